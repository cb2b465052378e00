// The DNP3 settings frame of a D8M unit's "DNP3" node.
#include "DNP3ViewsTestSupport.h"

#include "definitions/XMLReferenceObjectManagerObject.h"
#include "foundation/gui/SpinEdit.h"
#include "mappings/gui/FrameViewDNP3_1.h"
#include "objectmodel/ErrorListObject.h"
#include "objectmodel/IntegerFields.h"
#include "platform/XmlDom.h"
#include "views/FrameIPAddress.h"
#include "views/FrameViewFieldCheckBox.h"
#include "views/FrameViewFieldComboBox.h"
#include "views/FrameViewFieldIPAddress.h"
#include "views/FrameViewFieldSpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include <memory>
#include <utility>

namespace {

// The frame's definition without "KeepAlive".
constexpr char kDnp3WithoutKeepAlive[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<TessoraDef>
  <FrameView ID="NoKeepAlive" Type="TFrame_ViewDNP3_1">
    <FieldView ID="Enabled" Type="TFrame_ViewFieldCheckBox" StructRefID="Enabled"><Caption>On</Caption></FieldView>
    <FieldView ID="ConType" Type="TFrame_ViewFieldComboBox" StructRefID="ConType"/>
    <FieldView ID="Address" Type="TFrame_ViewFieldSpinEdit" StructRefID="Address"/>
    <FieldView ID="MasterAddress" Type="TFrame_ViewFieldSpinEdit" StructRefID="MasterAddress"/>
    <FieldView ID="MasterIPAddress" Type="TFrame_ViewFieldIPAddress" StructRefID="MasterIPAddress" UseCheckBox="yes"/>
    <FieldView ID="OutstationPort" Type="TFrame_ViewFieldSpinEdit" StructRefID="OutstationPort"/>
    <FieldView ID="MasterPort" Type="TFrame_ViewFieldSpinEdit" StructRefID="MasterPort"/>
    <FieldView ID="InitUDPPort" Type="TFrame_ViewFieldSpinEdit" StructRefID="InitUDPPort"/>
  </FrameView>
</TessoraDef>
)";

// Drives the frame through its widgets and checks the outcome in two places: the field objects of
// the unit's "DNP3_1" object and the module file generated from the unit.
class Dnp3Settings : public Dnp3Views {
protected:
    TFrame_ViewDNP3_1* Frame() { return Show<TFrame_ViewDNP3_1>({QStringLiteral("DNP3")}); }
    TObjectBase& Settings() const { return *Unit->FindObjectBase(QStringLiteral("DNP3_1")); }
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the signal is sent by hand. The events then run so that the frame has reacted before the
    // caller looks at it.
    static void ChooseType(TFrame_ViewDNP3_1& frame, int type) {
        QComboBox* combo = frame.Frame_ViewFieldComboBoxConType->ComboBox;
        combo->setCurrentIndex(type);
        Q_EMIT combo->activated(type);
        RunMainWindowEvents();
    }
    std::int32_t Stored(const QString& field) const {
        return AsFieldInteger(Settings().FindField(field))->GetAsInteger();
    }
};

TEST_F(Dnp3Settings, TheConnectionTypeDecidesThePortsAndWhetherTheMasterAddressMayBeUnused) {
    TFrame_ViewDNP3_1* frame = Frame();
    ASSERT_NE(frame, nullptr);
    QCheckBox* use = frame->Frame_ViewFieldIPAddrDNP3Master->CheckBox_NotNull;
    // Type 0 shows both ports and forces the master address to be used. Type 1 hides both ports
    // and offers the check box. Type 2 shows the master port, but neither the initial UDP port nor
    // the check box.
    ChooseType(*frame, 0);
    EXPECT_EQ(Stored(QStringLiteral("ConType")), 0);
    EXPECT_FALSE(frame->Frame_ViewFieldSpinEditMasterPort->isHidden());
    EXPECT_FALSE(frame->Frame_ViewFieldSpinEditInitUDPPort->isHidden());
    // isHidden tells whether the widget itself was hidden, so the check does not depend on which
    // tab page is in front.
    EXPECT_TRUE(use->isHidden());
    EXPECT_TRUE(use->isChecked());

    ChooseType(*frame, 1);
    EXPECT_EQ(Stored(QStringLiteral("ConType")), 1);
    EXPECT_TRUE(frame->Frame_ViewFieldSpinEditMasterPort->isHidden());
    EXPECT_TRUE(frame->Frame_ViewFieldSpinEditInitUDPPort->isHidden());
    EXPECT_FALSE(use->isHidden());
    // Clearing the box makes the field null instead of storing an address such as 0.0.0.0.
    use->click();
    EXPECT_FALSE(use->isChecked());
    EXPECT_TRUE(Settings().FindField(QStringLiteral("MasterIPAddress"))->IsNull());

    // The box was cleared under type 1 and is hidden under type 0, where the user could not tick
    // it again, so the change of type has to tick it.
    ChooseType(*frame, 0);
    EXPECT_TRUE(use->isHidden());
    EXPECT_TRUE(use->isChecked()) << "UDP always uses the master's address";
    EXPECT_FALSE(frame->Frame_ViewFieldSpinEditInitUDPPort->isHidden());

    ChooseType(*frame, 2);
    SaveScreenshot(*frame, QStringLiteral("dnp3-settings"));
    EXPECT_FALSE(frame->Frame_ViewFieldSpinEditMasterPort->isHidden());
    EXPECT_TRUE(frame->Frame_ViewFieldSpinEditInitUDPPort->isHidden());
    EXPECT_TRUE(use->isHidden());
}

TEST_F(Dnp3Settings, ABlankMasterAddressShowsBlankAndIsWrittenOnlyOnceTyped) {
    TFrame_ViewDNP3_1* frame = Frame();
    ASSERT_NE(frame, nullptr);
    TFieldDynamic* master = Settings().FindField(QStringLiteral("MasterIPAddress"));
    ASSERT_TRUE(master->IsNull());
    TFrame_IPAddress* entry = frame->Frame_ViewFieldIPAddrDNP3Master->Frame_IPAddress;
    // Goes through the three types because each change refreshes the address entry, and none of
    // those refreshes may turn a null field into an address.
    for (int type : {0, 1, 2}) {
        SCOPED_TRACE(type);
        ChooseType(*frame, type);
        for (int byte = 0; byte < 4; ++byte)
            EXPECT_EQ(entry->ByteEdit(byte)->text(), "") << "byte " << byte;
        EXPECT_TRUE(master->IsNull()) << "showing the address writes nothing";
    }
    ASSERT_TRUE(frame->Frame_ViewFieldIPAddrDNP3Master->CheckBox_NotNull->isChecked());
    SaveScreenshot(*frame, QStringLiteral("dnp3-settings-blank-master"));
    // Byte 3 is the leftmost part of the address and byte 0 the rightmost, so 192, 168 and 0 go
    // into bytes 3, 2 and 1, and the 7 below completes 192.168.0.7.
    for (const auto& [byte, text] : {std::pair{3, "192"}, std::pair{2, "168"}, std::pair{1, "0"}}) {
        entry->ByteEdit(byte)->setText(QString::fromLatin1(text));
        // setText is no keystroke, so a Return key press is sent to the edit to end the entry as a
        // user would.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(entry->ByteEdit(byte), &enter);
        EXPECT_TRUE(master->IsNull()) << "three bytes are no address";
        EXPECT_EQ(entry->ByteEdit(0)->text(), "") << "the untyped byte stays blank";
    }
    // With the fourth byte the address is complete, and this is the first moment at which the
    // field may stop being null.
    entry->ByteEdit(0)->setText(QStringLiteral("7"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(entry->ByteEdit(0), &enter);
    EXPECT_EQ(master->GetValueStr(), "192.168.0.7");
    EXPECT_EQ(ModuleTexts(QStringLiteral("item[@name='MasterIPAddress']/val")), QStringList({"192.168.0.7"}));
}

TEST_F(Dnp3Settings, AnUnknownTypeHidesThePagesAndAKnownOneShowsThemAgain) {
    TFrame_ViewDNP3_1* frame = Frame();
    ASSERT_NE(frame, nullptr);
    // Leaves the first page on purpose; otherwise the later check that a load returns to it would
    // pass without proving anything.
    frame->PageControl_DNP3->setCurrentIndex(1);
    auto* type = AsFieldInteger(Settings().FindField(QStringLiteral("ConType")));
    // 7 is outside the types 0 to 2 that the frame handles. It is set on the field and not through
    // the combo box, and CommitChange has to follow before the frame can be expected to react.
    type->SetAsInteger(7);
    type->CommitChange(nullptr);
    RunMainWindowEvents();
    EXPECT_TRUE(frame->PageControl_DNP3->isHidden());
    type->SetAsInteger(0);
    type->CommitChange(nullptr);
    RunMainWindowEvents();
    EXPECT_FALSE(frame->PageControl_DNP3->isHidden());
    // Showing the pages again is not what resets the tab, so an explicit load is made before the
    // current page is checked.
    frame->LoadFromObject();
    EXPECT_EQ(frame->PageControl_DNP3->currentWidget(), frame->TabSheet_Outstation)
        << "every load shows the first page";
    EXPECT_EQ(frame->PageControl_DNP3->tabText(0), "DNP3 Outstation Configuration");
    EXPECT_EQ(frame->PageControl_DNP3->tabText(1), "Advanced");
}

TEST_F(Dnp3Settings, TheFramesShowTheirCaptionsAndWriteAtOnceIntoTheModuleGroup) {
    TFrame_ViewDNP3_1* frame = Frame();
    ASSERT_NE(frame, nullptr);
    // Pairs each field frame with the caption expected from the unit's own definition; the last
    // test of this file shows that another definition can replace them.
    const QList<QPair<TFrame_ViewFieldDynamic*, QString>> captions = {
        {frame->Frame_ViewFieldCheckBoxDNP3Enabled, "DNP3 Enabled"},
        {frame->Frame_ViewFieldComboBoxConType, "Connection Type"},
        {frame->Frame_ViewFieldSpinEditOSDNP3Addr, "Outstation DNP3 Address"},
        {frame->Frame_ViewFieldSpinEditKeepAlive, "Keep Alive"},
        {frame->Frame_ViewFieldSpinEditMDNP3Addr, "Master DNP3 Address"},
        {frame->Frame_ViewFieldIPAddrDNP3Master, "Master IP Address"},
        {frame->Frame_ViewFieldSpinEditOSPort, "Outstation Port"},
        {frame->Frame_ViewFieldSpinEditMasterPort, "Master Port"},
        {frame->Frame_ViewFieldSpinEditInitUDPPort, "Inital UDP Port"},
    };
    for (const auto& [field, caption] : captions)
        EXPECT_EQ(field->Label_FieldName->text(), caption);
    EXPECT_EQ(frame->FieldFrames().size(), 9);
    // The order of the field frames counts as well as their number: the outstation address comes
    // second, directly after the check box.
    EXPECT_EQ(frame->FieldFrames().value(1), frame->Frame_ViewFieldSpinEditOSDNP3Addr);

    // No OK or commit step follows these edits. The values have to be in the object and in the
    // module file as soon as the events have run.
    frame->Frame_ViewFieldSpinEditOSDNP3Addr->SpinEdit->SetValue(1234);
    frame->Frame_ViewFieldSpinEditKeepAlive->SpinEdit->SetValue(30);
    ChooseType(*frame, 2);
    RunMainWindowEvents();
    EXPECT_EQ(Stored(QStringLiteral("Address")), 1234);
    EXPECT_EQ(ModuleTexts(QStringLiteral("item[@name='Address']/val")), QStringList({"1234"}));
    EXPECT_EQ(ModuleTexts(QStringLiteral("item[@name='KeepAlive']/val")), QStringList({"30"}));
    EXPECT_EQ(ModuleTexts(QStringLiteral("item[@name='ConType']/val")), QStringList({"2"}));
    // The port is not touched in this test, so 20000 is the value a new unit starts with.
    EXPECT_EQ(ModuleTexts(QStringLiteral("item[@name='OutstationPort']/val")), QStringList({"20000"}));
    EXPECT_EQ(ModuleTexts(QStringLiteral("item[@name='Enabled']/val")).size(), 1);
}

TEST_F(Dnp3Settings, AMissingFieldViewIsReportedAndTheOthersStillBind) {
    TXmlDocument document;
    document.LoadFromText(QString::fromUtf8(kDnp3WithoutKeepAlive));
    // One document is passed for both arguments, so the fixture text is the source of all
    // definitions used here.
    const std::unique_ptr<TXMLReferenceObjectManager> root =
        TXMLReferenceObjectManager::Create(&document, &document);
    auto* definition = dynamic_cast<TXMLReferenceFrameDNP3_1*>(root->FindOrCreateByPath(
        TXMLReferenceFrameDNP3_1::ClassRef(), QStringLiteral("FrameView[@ID=\"NoKeepAlive\"]"), true));
    ASSERT_NE(definition, nullptr);
    ASSERT_NE(definition->ErrorList(), nullptr);
    QStringList keys;
    for (int i = 0; i < definition->ErrorList()->Count(); ++i)
        keys.append(definition->ErrorList()->GetErrorMessage(i)->Key());
    // The key joins "FieldMissing:" and the ID of the absent view. A single entry means that the
    // eight views present were accepted.
    EXPECT_EQ(keys, QStringList({"FieldMissing:KeepAlive"}));

    // Built without a parent, so the unique_ptr owns the frame. It is declared after root and is
    // therefore destroyed before the manager through which its definition was found.
    std::unique_ptr<TFrame_View> built(TFrame_View::BuildOfClassForDefinition(
        TFrame_ViewDNP3_1::ClassRef(), nullptr, nullptr, &Settings(), definition));
    auto* frame = dynamic_cast<TFrame_ViewDNP3_1*>(built.get());
    ASSERT_NE(frame, nullptr);
    // The frame for the missing view still exists and can be dereferenced; it is merely bound to
    // no field.
    EXPECT_EQ(frame->Frame_ViewFieldSpinEditKeepAlive->FieldDynamic(), nullptr);
    EXPECT_EQ(frame->Frame_ViewFieldSpinEditOSPort->FieldDynamic(),
              Settings().FindField(QStringLiteral("OutstationPort")));
    // "On" comes from the Caption in the fixture and takes the place of the usual "DNP3 Enabled".
    EXPECT_EQ(frame->Frame_ViewFieldCheckBoxDNP3Enabled->Label_FieldName->text(), "On");
    EXPECT_EQ(frame->Frame_ViewFieldSpinEditOSPort->SpinEdit->Value(), 20000);
}

} // namespace
