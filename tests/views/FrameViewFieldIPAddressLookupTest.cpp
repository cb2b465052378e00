/*
 * Checks the look-up variant of the IP address field frame, in which a combo box of kinds decides
 * whether the address is looked up or typed. The fixture loads object definitions from a fixture
 * file and view definitions from a string, fills a units list and gives the rows list's record
 * info to an owner widget. A test then builds a frame by its view ID, picks a kind or forces a
 * state, and compares the values offered for the new row.
 */
#include "ViewBasesTestSupport.h"
#include "common/Fixtures.h"
#include "foundation/IPAddressUtils.h"
#include "objectmodel/DataBaseCommon.h"
#include "objectmodel/FieldInfo.h"
#include "objectmodel/FieldLookupManager.h"
#include "platform/Exception.h"
#include "platform/ScriptedUiServices.h"
#include "views/FrameIPAddress.h"
#include "views/FrameViewFieldIPAddressLookupAndBoolean.h"
#include "views/ViewsRegistrations.h"

#include <QCheckBox>
#include <QComboBox>

namespace {

// The project class of these tests: its children come from its definition.
class TLookupProject : public TObjectBase {
    T_DECLARE_CLASS(TLookupProject)
};
T_DEFINE_OBJECT_CLASS(TLookupProject, TObjectBase)

// A dialog stand-in that offers the row columns of a list for a new record.
class TRecordInfoOwner : public QWidget, public TObject, public IRecordInfoProvider {
public:
    TRecordInfo* GetRecordInfo() override { return Info.get(); }
    std::unique_ptr<TRecordInfo> Info;
};

// Both views edit the same Address field. The caption of the nested Label view becomes the text of
// the boolean box; the outer caption "Peer" does not.
const char* const kLookupViews = R"(<?xml version="1.0" encoding="UTF-8"?>
<TessoraDef>
  <FieldView ID="Peer" Type="TFrame_ViewFieldIPAddressLookup" StructRefID="Address" UseCheckBox="yes" EditMode="WorkingCopy"><Caption>Peer</Caption></FieldView>
  <FieldView ID="PeerFlag" Type="TFrame_ViewFieldIPAddressLookupAndBoolean" StructRefID="Address" EditMode="WorkingCopy">
    <Caption>Peer</Caption>
    <FieldView StructRefID="Label"><Caption>Labelled</Caption></FieldView>
  </FieldView>
</TessoraDef>
)";

// The rows table of tests/fixtures/definitions/Lookups.xml, whose Address is a unit's (U1 10.0.0.1,
// U2 10.0.0.2) or typed ("Manual"), offered to look-up frames of a new row.
class IPAddressLookupFrame : public testing::Test {
protected:
    IPAddressLookupFrame()
        : FObjects(std::make_unique<TXMLApp>(nullptr)), FViews(std::make_unique<TXMLApp>(nullptr)) {
        // The project class is set through a static call and outlives the fixture, so the
        // destructor has to clear it or it would still be set for later tests.
        TObjectBasic::SetProjectClass(&TLookupProject::ClassRef());
        FObjects->LoadFromFile(FixturesFolder() + QStringLiteral("/definitions/Lookups.xml"));
        FObjects->CreateReferenceManager();
        FViews->LoadFromText(QString::fromUtf8(kLookupViews));
        FViews->CreateReferenceManager();
        FProject = TObjectBasic::BuildFromDefinition<TLookupProject>(nullptr, ObjectDefinition("Root"),
                                                                     FObjects.get(), FObjects.get());
        FUnits = AsObjectListBase(FProject->FindObject("Units"));
        // The order of these calls fixes the combo box indexes: U1 becomes kind 0 and U2 kind 1,
        // with Manual behind them at 2.
        AddUnit("U1", "10.0.0.1");
        AddUnit("U2", "10.0.0.2");
        FRows = AsObjectListBase(FProject->FindObject("Rows"));
        FOwner.Info = FRows->CreateRowInfo(&FContext);
    }
    ~IPAddressLookupFrame() override { TObjectBasic::SetProjectClass(nullptr); }

    TXMLReferenceBaseObject* ObjectDefinition(const QString& id) const {
        return FObjects->Definitions()->FindOrCreateByPath<TXMLReferenceBaseObject>(
            QStringLiteral("Object[@ID=\"%1\"]").arg(id), true);
    }
    void AddUnit(const QString& id, const QString& address) {
        auto unit = TObjectBasic::BuildFromDefinition<TObjectBase>(FUnits, ObjectDefinition("Unit"),
                                                                   FObjects.get(), FObjects.get());
        unit->FindField("UnitID")->SetValueStr(id);
        unit->FindField("Address")->SetValueStr(address);
        // The list takes the unit over through release(); otherwise the unique_ptr would delete it
        // at the end of the method and leave a dangling pointer in the list.
        FUnits->Items().Add(unit.release());
    }
    // The class that gets built comes from the Type attribute of the view, and T must match it or
    // the cast gives null. Container and mode are set before the refresh, so the controls fill as
    // for a row that does not exist yet.
    template <class T> T* Frame(const QString& id) {
        auto* definition = FViews->Definitions()->FindOrCreateByPath<TXMLReferenceFieldView>(
            QStringLiteral("FieldView[@ID=\"%1\"]").arg(id), true);
        auto* frame = qobject_cast<T*>(TFrame_ViewFieldDynamic::BuildOfClassForField(
            *definition->FieldViewClass(), &FOwner, FRows, nullptr, definition, &FOwner));
        EXPECT_NE(frame, nullptr);
        frame->SetContainer(FRows, bmNewObject);
        frame->RefreshAllUpdating();
        return frame;
    }
    static void Choose(TFrame_ViewFieldIPAddressLookup& frame, int kind) {
        frame.ComboBox->setCurrentIndex(kind);
        // Qt sends activated when the user picks an entry, not on setCurrentIndex, so it is
        // emitted here to make the frame react as to a real pick.
        Q_EMIT frame.ComboBox->activated(kind);
    }
    // Gives one text such as "Kind=U, LocalID=U1". A null value is printed as "null", which keeps
    // it apart from an empty text, printed as "Kind=".
    static QString Values(const TFieldValueArray& values) {
        QStringList texts;
        for (const TFieldValueRec& value : values)
            texts.append(value.FieldID + "=" + (value.Value.IsNull() ? "null" : value.Value.ToString()));
        return texts.join(", ");
    }

    // Members are built in this order, so services, registrations and look-up context exist before
    // the two TXMLApp objects. Destruction runs backwards: FOwner drops its row info while the
    // project still exists.
    TScriptedUiServices FUi;
    TUiServicesScope FUiScope{FUi};
    TModelRegistrations FRegistrations;
    TViewsRegistrations FViewRegistrations{FRegistrations.ScriptExports()};
    TObject FContext;
    TLookupQueryContextScope FContextScope{&FContext};
    std::unique_ptr<TXMLApp> FObjects;
    std::unique_ptr<TXMLApp> FViews;
    std::unique_ptr<TLookupProject> FProject;
    TObjectListBase* FUnits = nullptr;
    TObjectListBase* FRows = nullptr;
    TRecordInfoOwner FOwner;
};

} // namespace

TEST_F(IPAddressLookupFrame, KindsGiveTheRecordsOfTheNewObject) {
    auto* frame = Frame<TFrame_ViewFieldIPAddressLookup>("Peer");
    ASSERT_NE(frame->Lookup(), nullptr);
    ASSERT_EQ(frame->ComboBox->count(), 3);
    EXPECT_EQ(frame->ComboBox->itemText(2), "Manual");
    EXPECT_EQ(frame->ComboBox->currentIndex(), 0);
    EXPECT_EQ(IPAddressToStr(frame->Frame_IPAddress->GetAddress()), "10.0.0.1");
    EXPECT_TRUE(frame->Frame_IPAddress->IsLocked()) << "a looked-up kind is shown read-only";
    EXPECT_EQ(Values(frame->GetFieldValues()), "Kind=U, LocalID=U1");

    int changes = 0;
    frame->SetOnChange([&](QObject*) { ++changes; });
    Choose(*frame, 1);
    // Choose both sets the index and emits activated, yet one pick must be reported once.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(IPAddressToStr(frame->Frame_IPAddress->GetAddress()), "10.0.0.2");
    EXPECT_EQ(Values(frame->GetFieldValues()), "Kind=U, LocalID=U2");

    Choose(*frame, 2);
    EXPECT_FALSE(frame->Frame_IPAddress->IsLocked()) << "a direct kind is typed";
    frame->Frame_IPAddress->SetAddress(ParseIPAddress("10.9.9.9"));
    // The second record changes with the kind: LocalID drops out and Typed carries the entered
    // address.
    EXPECT_EQ(Values(frame->GetFieldValues()), "Kind=M, Typed=10.9.9.9");
}

TEST_F(IPAddressLookupFrame, MustBeNullGivesAnEmptyKindAndMustBeSetTheFirstKind) {
    auto* frame = Frame<TFrame_ViewFieldIPAddressLookup>("Peer");
    frame->SetStateMustBeNull();
    EXPECT_EQ(frame->ComboBox->currentIndex(), -1);
    EXPECT_FALSE(frame->ComboBox->isEnabled());
    EXPECT_TRUE(frame->Frame_IPAddress->IsEmpty());
    // The kind is an empty text here, not null, and neither LocalID nor Typed follows it.
    EXPECT_EQ(Values(frame->GetFieldValues()), "Kind=");

    frame->SetStateMustBeSet();
    EXPECT_TRUE(frame->ComboBox->isEnabled());
    EXPECT_EQ(frame->ComboBox->currentIndex(), 0);
    EXPECT_TRUE(frame->CheckBox_NotNull->isChecked());
    EXPECT_EQ(Values(frame->GetFieldValues()), "Kind=U, LocalID=U1");
}

TEST_F(IPAddressLookupFrame, NoValidKindRaisesWithTheCaption) {
    auto* frame = Frame<TFrame_ViewFieldIPAddressLookup>("Peer");
    // The must-be-null state also has index -1, but there it yields an empty kind. Set directly,
    // without that state, the same index counts as a missing choice and raises.
    frame->ComboBox->setCurrentIndex(-1);
    try {
        frame->GetFieldValues();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Invalid selection for 'Peer'");
    }
}

TEST_F(IPAddressLookupFrame, TheBooleanBoxTakesItsCaptionFromTheChildView) {
    auto* frame = Frame<TFrame_ViewFieldIPAddressLookupAndBoolean>("PeerFlag");
    EXPECT_EQ(frame->CheckBox_Boolean->text(), "Labelled");
    EXPECT_FALSE(frame->CheckBox_Boolean->isEnabled()) << "a looked-up kind locks the entry and the box";
    Choose(*frame, 2);
    EXPECT_TRUE(frame->CheckBox_Boolean->isEnabled());
    // The comparison stops after the 7 characters of "Kind=M," and leaves the values behind it
    // open.
    EXPECT_EQ(Values(frame->GetFieldValues()).left(7), "Kind=M,");
}
