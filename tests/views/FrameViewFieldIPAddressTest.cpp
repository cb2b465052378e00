/*
 * Checks the frame that edits one IP address field through four byte edits, a use box that stands
 * for null or not null, and a box for overriding a followed source. Frames are built on the shared
 * site object by view ID, and bytes are committed with Enter. The view decides when a commit
 * reaches the field: at once, or on WriteValue for a working copy. Scripts can force the use box,
 * and a source field can take over the shown address.
 */
#include "IPFieldFramesTestSupport.h"

#include "definitions/XMLReferenceScriptInterface.h"
#include "foundation/IPAddressUtils.h"
#include "objectmodel/AddressFields.h"
#include "views/FieldFrameControls.h"
#include "views/FrameIPAddress.h"
#include "views/FrameViewFieldIPAddress.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

class IPAddressFieldFrame : public IPFieldFrameTest {
protected:
    TFrame_ViewFieldIPAddress* Frame(const QString& id) {
        // The field name is read from the view because the two can differ: "GatewayCopy" edits
        // Gateway and "Mask" edits Host.
        return Build<TFrame_ViewFieldIPAddress>(id, FSite, FieldDefinition(id)->StructRefID(), nullptr,
                                                bmOneObject);
    }
    TFieldIPAddress* Field(const QString& name) const { return AsFieldIPAddress(FSite->FindField(name)); }
    // Types the text into the edit of the byte and presses Enter.
    static void Commit(TFrame_ViewFieldIPAddress& frame, int byteNumber, const QString& text) {
        QLineEdit* edit = frame.Frame_IPAddress->ByteEdit(byteNumber);
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    void RunScript(const QString& function, TFrame_ViewFieldIPAddress* frame) {
        // The script functions belong to the frame view "Fields", not to the field's own view, and
        // receive the frame as their one argument.
        auto* fields = FApp->Definitions()->FindOrCreateByPath<TXMLReferenceFrameView>(
            QStringLiteral("FrameView[@ID=\"Fields\"]"), true);
        fields->Script()->ScriptInterface()->RunFunction(nullptr, function, {TScriptValue::Object(frame)});
    }
};

} // namespace

TEST_F(IPAddressFieldFrame, ACommittedByteIsWrittenAtOnceAndAnUnchangedOneChangesNothing) {
    TFrame_ViewFieldIPAddress* frame = Frame("Gateway");
    EXPECT_EQ(frame->Label_FieldName->text(), "Gateway");
    EXPECT_FALSE(frame->CheckBox_NotNull->isHidden());
    EXPECT_EQ(frame->CheckBox_NotNull->text(), "Use");
    EXPECT_TRUE(frame->CheckBox_NotNull->isChecked());
    EXPECT_EQ(frame->Frame_IPAddress->GetAddress(), ParseIPAddress("10.0.0.1"));
    EXPECT_EQ(frame->EditorControl(), frame->Frame_IPAddress->Edit_Byte0);
    EXPECT_GT(frame->Frame_IPAddress->x(), frame->CheckBox_NotNull->x());
    // Called for its reset: reading the count also clears it, so the next check covers the commit
    // and not the set-up.
    TakeDocumentModified();

    Commit(*frame, 0, "5");
    EXPECT_EQ(Field("Gateway")->GetValueStr(), "10.0.0.5");
    EXPECT_GT(TakeDocumentModified(), 0);
    // The project file holds the address as it is now.
    Field("Gateway")->SetProjectCopyUpToDate(true);
    // Enter on the same text and leaving an untouched edit both run the commit path, and neither
    // may mark the document modified.
    Commit(*frame, 0, "5");
    FireControlExit(frame->Frame_IPAddress->Edit_Byte2);
    EXPECT_EQ(TakeDocumentModified(), 0);
    EXPECT_EQ(frame->GetValue().ToString(), "10.0.0.5");
}

TEST_F(IPAddressFieldFrame, UnusedWritesNullAndUsedTheShownAddressAgain) {
    TFrame_ViewFieldIPAddress* frame = Frame("Gateway");
    frame->CheckBox_NotNull->click();
    EXPECT_TRUE(Field("Gateway")->IsNull());
    EXPECT_EQ(Field("Gateway")->GetValueStr(), "");
    EXPECT_TRUE(frame->GetValue().IsNull());
    EXPECT_TRUE(frame->Frame_IPAddress->IsEmpty());
    EXPECT_EQ(frame->Frame_IPAddress->Edit_Byte3->text(), "");
    EXPECT_TRUE(frame->ValidateValue()) << "an unused address is always valid";

    // The address comes back although the field was null and the edits were blank in between, so
    // unticking the box does not lose it.
    frame->CheckBox_NotNull->click();
    EXPECT_FALSE(Field("Gateway")->IsNull());
    EXPECT_EQ(Field("Gateway")->GetValueStr(), "10.0.0.1");
    EXPECT_EQ(frame->Frame_IPAddress->Edit_Byte3->text(), "10");

    // A frame over a null field shows the box unchecked and the entry empty.
    frame->CheckBox_NotNull->click();
    // The first frame still exists; the new one has to take its unused state from the field.
    TFrame_ViewFieldIPAddress* again = Frame("Gateway");
    EXPECT_FALSE(again->CheckBox_NotNull->isChecked());
    EXPECT_TRUE(again->Frame_IPAddress->IsEmpty());
}

TEST_F(IPAddressFieldFrame, AWorkingCopyReportsTheCommitAndWritesOnlyWhenAsked) {
    TFrame_ViewFieldIPAddress* frame = Frame("GatewayCopy");
    int changes = 0;
    frame->SetOnChange([&](QObject*) { ++changes; });
    Commit(*frame, 1, "7");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Field("Gateway")->GetValueStr(), "10.0.0.1");
    EXPECT_EQ(frame->GetFieldValues().value(0).Value.ToString(), "10.0.7.1");
    EXPECT_TRUE(frame->WriteValue());
    EXPECT_EQ(Field("Gateway")->GetValueStr(), "10.0.7.1");
}

TEST_F(IPAddressFieldFrame, AMaskRefusesAllOnesAndKeepsTheField) {
    Field("Host")->SetValueStr("255.255.255.0");
    TFrame_ViewFieldIPAddress* frame = Frame("Mask");
    EXPECT_EQ(frame->Frame_IPAddress->GetAddressKind(), akNetworkMask);
    EXPECT_TRUE(frame->ValidateValue());
    Commit(*frame, 0, "255");
    EXPECT_FALSE(frame->ValidateValue());
    EXPECT_EQ(frame->ErrorText, "Invalid IP Address");
    EXPECT_EQ(frame->Label_FieldName->toolTip(), "Invalid IP Address");
    EXPECT_EQ(TextColour(frame->Label_FieldName), ErrorTextColour());
    EXPECT_EQ(Field("Host")->GetValueStr(), "255.255.255.0");

    Commit(*frame, 0, "0");
    EXPECT_TRUE(frame->ValidateValue());
    EXPECT_EQ(frame->Label_FieldName->toolTip(), "");
}

TEST_F(IPAddressFieldFrame, ScriptsSetTheStatesOfTheUseBox) {
    // An empty text makes the field null, so the frame starts with the use box unticked.
    Field("Gateway")->SetValueStr("");
    TFrame_ViewFieldIPAddress* frame = Frame("Gateway");
    EXPECT_FALSE(frame->CheckBox_NotNull->isChecked());
    RunScript("MustBeSet", frame);
    EXPECT_TRUE(frame->CheckBox_NotNull->isChecked());
    EXPECT_FALSE(frame->CheckBox_NotNull->isEnabled());
    EXPECT_TRUE(frame->IsMustBeSet());
    // Being in use and having an address are separate states: after MustBeSet the entry no longer
    // counts as empty, yet its bytes are blank and the field stays null.
    EXPECT_FALSE(frame->Frame_IPAddress->IsEmpty());
    EXPECT_EQ(frame->Frame_IPAddress->ByteEdit(3)->text(), "") << "a blank address shows blank";
    EXPECT_TRUE(Field("Gateway")->IsNull()) << "and is no address to write";

    RunScript("MustBeNull", frame);
    EXPECT_FALSE(frame->CheckBox_NotNull->isChecked());
    EXPECT_FALSE(frame->CheckBox_NotNull->isEnabled());
    EXPECT_TRUE(frame->IsMustBeNull());
    EXPECT_TRUE(Field("Gateway")->IsNull());
}

TEST_F(IPAddressFieldFrame, WithoutUseCheckBoxTheBoxStaysHidden) {
    TFrame_ViewFieldIPAddress* frame = Frame("Plain");
    EXPECT_TRUE(frame->CheckBox_NotNull->isHidden());
    EXPECT_EQ(frame->Frame_IPAddress->GetAddressKind(), akHostAddress);
    EXPECT_EQ(frame->GetValue().ToString(), "192.168.1.10");
}

TEST_F(IPAddressFieldFrame, AnOverriddenFieldShowsTheSourceAddress) {
    TFrame_ViewFieldIPAddress* frame = Frame("Followed");
    EXPECT_TRUE(frame->CheckBox_Override->isChecked());
    EXPECT_EQ(frame->GetValue().ToString(), "192.168.1.10");
    FSite->FindField("FromNetwork")->SetValueStr("True");
    // Once FromNetwork is committed, the frame unticks the override box, disables the entry and
    // shows 192.168.50.0. Host keeps its own address underneath, as the last check confirms.
    FSite->FindField("FromNetwork")->CommitChange(nullptr);
    EXPECT_FALSE(frame->CheckBox_Override->isChecked());
    EXPECT_EQ(IPAddressToStr(frame->Frame_IPAddress->GetAddress()), "192.168.50.0");
    EXPECT_FALSE(frame->Frame_IPAddress->isEnabled());
    EXPECT_EQ(Field("Host")->GetValueStr(), "192.168.1.10");
}
