/*
 * Tests fields whose value is looked up: a kind field and an ID field beside them decide whether
 * it comes from a record in a list or from a directly typed field. The fixture loads the
 * Lookups.xml definitions, builds a project, adds two units and keeps the object "Ref", whose
 * selector fields the tests write directly or through the lookup manager. Reading the looked-up
 * field resolves a pending lookup, so many checks depend on whether the read comes before or after
 * them. A committed change or the removal of a unit reaches the fields that refer to it, while a
 * bare SetValueStr on a unit's field does not.
 */
#include "ObjectModelSupport.h"

#include "definitions/XMLApp.h"
#include "definitions/XMLReferenceConfigObject.h"
#include "foundation/MessageObject.h"
#include "foundation/ViewRegisterObject.h"
#include "objectmodel/AddressFields.h"
#include "objectmodel/ConfigObjects.h"
#include "objectmodel/FieldInfo.h"
#include "objectmodel/FieldListDynamic.h"
#include "objectmodel/FieldLookupManager.h"

#include "common/Raised.h"

namespace {

// The registration class a project installs; it names its key in the debug text.
class TTestLookupRegistration : public TFieldLookupRegistration {
    T_DECLARE_CLASS(TTestLookupRegistration)
public:
    using TFieldLookupRegistration::TFieldLookupRegistration;
    QString GetDebugText() const override { return " ID = '" + Key() + "'; "; }
};
T_DEFINE_CLASS(TTestLookupRegistration, TFieldLookupRegistration)

// A view that records the codes it is told.
class TCodeView : public TObject, public IConfigObjView {
public:
    TViewNotifyRoutine GetNotifyRoutine() override {
        // The routine captures this, so the view has to outlive its registration. The tests
        // declare the view first and the TViewRegistration after it, which destroys the
        // registration first.
        return [this](TObject*, const TViewNotification& record) {
            Codes.append(record.Kind);
            // Kept as bare pointers for comparing identity. Codes and Senders grow in step, but a
            // test that clears only Codes loses the match between their indexes.
            Senders.append(record.Obj);
        };
    }
    QString GetViewName() const override { return QStringLiteral("Codes"); }
    QList<int> Codes;
    QList<TObject*> Senders;
};

// The root of tests/fixtures/definitions/Lookups.xml with units U1 (10.0.0.1) and U2 (10.0.0.2) and the
// referring object "Ref": Kind, LocalID, Typed and the looked-up Address.
class FieldLookupTest : public ObjectModelTest {
protected:
    // The order matters: the definitions must be loaded before "Root" can be found, and FUnits
    // must be set before AddUnit, which uses it both as the owner and as the list to fill.
    FieldLookupTest() {
        FApp = std::make_unique<TXMLApp>(nullptr);
        FApp->LoadFromFile(FixturesFolder() + QStringLiteral("/definitions/Lookups.xml"));
        FApp->CreateReferenceManager();
        FProject = TObjectBasic::BuildFromDefinition<TTestProject>(
            nullptr, AppDefinition("Object[@ID=\"Root\"]"), FApp.get(), FApp.get());
        FUnits = AsObjectListBase(FProject->FindObject("Units"));
        // U1 gets index 0 and U2 index 1; the tests address units and candidates by these
        // positions.
        AddUnit("U1", "10.0.0.1");
        AddUnit("U2", "10.0.0.2");
        FRef = AsObjectBase(FProject->FindObject("Ref"));
    }

    TXMLReferenceBaseObject* AppDefinition(const QString& path) const {
        return FApp->Definitions()->FindOrCreateByPath<TXMLReferenceBaseObject>(path, true);
    }
    // Fills both fields before the unit enters the list, so it joins with its ID and address
    // complete. The list takes over the object, and the returned pointer is only borrowed.
    TObjectBase* AddUnit(const QString& id, const QString& address) {
        auto unit = TObjectBasic::BuildFromDefinition<TObjectBase>(
            FUnits, AppDefinition("Object[@ID=\"Unit\"]"), FApp.get(), FApp.get());
        unit->FindField("UnitID")->SetValueStr(id);
        unit->FindField("Address")->SetValueStr(address);
        // Taken before release(), which leaves the unique_ptr empty.
        TObjectBase* added = unit.get();
        FUnits->Items().Add(unit.release());
        return added;
    }
    TFieldDynamic* Ref(const QString& name) const { return FRef->FindField(name); }
    // The manager of Ref's Address only; other lookup fields are reached through their own
    // LookupManager().
    TFieldLookupManager* Manager() const { return Ref("Address")->LookupManager(); }
    TFieldDynamic* UnitField(int index, const QString& name) const {
        return AsObjectBase(FUnits->GetItem(index))->FindField(name);
    }

    // Declaration order counts here. The context and its scope are set up before the constructor
    // body builds any field, and they are destroyed after the project. FApp likewise outlives
    // FProject, which was built from its definitions.
    TObject FContext;
    TLookupQueryContextScope FContextScope{&FContext};
    std::unique_ptr<TXMLApp> FApp;
    std::unique_ptr<TTestProject> FProject;
    // FUnits and FRef point into the project and are not owned here.
    TObjectListBase* FUnits = nullptr;
    TObjectBase* FRef = nullptr;
};

TEST_F(FieldLookupTest, CandidatesAreTheUnitsFollowedByTheDirectKind) {
    ASSERT_NE(Manager(), nullptr);
    EXPECT_TRUE(Manager()->LoadCandidates(false));
    // Two units in list order take indexes 0 and 1, and the direct kind follows at 2.
    EXPECT_EQ(Manager()->GetCandidateCount(), 3);
    EXPECT_EQ(Manager()->GetCandidateTexts(), "Unit U1\r\nUnit U2\r\nManual");
    EXPECT_EQ(Manager()->GetCandidateID(1), "U2");
    // The direct candidate has no record behind it, so its ID is empty and only its kind "M"
    // identifies it.
    EXPECT_EQ(Manager()->GetCandidateID(2), "");
    EXPECT_EQ(Manager()->GetCandidateKindID(2), "M");
    EXPECT_EQ(Manager()->GetCandidateIDFieldName(0), "LocalID");
    EXPECT_EQ(Manager()->GetCandidateValueFieldName(2), "Typed");
    EXPECT_TRUE(Manager()->IsDirectCandidate(2));
    EXPECT_FALSE(Manager()->IsDirectCandidate(0));
    // An index past the last candidate also counts as direct: 7 with three candidates.
    EXPECT_TRUE(Manager()->IsDirectCandidate(7));
    // A candidate is the field that would supply the value: the unit's own Address for a record,
    // or Ref's Typed field for the direct kind.
    EXPECT_EQ(Manager()->GetCandidate(1), UnitField(1, "Address"));
    EXPECT_EQ(Manager()->GetCandidate(2), Ref("Typed"));
    EXPECT_EQ(Manager()->FindCandidateOfKind("M"), 2);
    EXPECT_EQ(Manager()->FindCandidateOfKind("X"), -1);
    EXPECT_EQ(Manager()->GetKindFieldName(), "Kind");
    EXPECT_EQ(Manager()->CurrentIndex(), 0); // no local ID yet
}

TEST_F(FieldLookupTest, ChoosingTheDirectKindTakesTheTypedValue) {
    Manager()->LoadCandidates(false);
    // Selecting writes the selector fields. Index 2 sets Kind to "M" and leaves LocalID empty, so
    // Address then takes its text from Typed.
    Manager()->SelectCandidate(2);
    EXPECT_EQ(Ref("Kind")->GetValueStr(), "M");
    EXPECT_EQ(Ref("LocalID")->GetValueStr(), "");
    Ref("Typed")->SetValueStr("10.9.9.9");
    Ref("Typed")->CommitChange(nullptr);
    EXPECT_EQ(Ref("Address")->GetValueStr(), "10.9.9.9");
}

TEST_F(FieldLookupTest, ChoosingAUnitFollowsItThroughChangesAndDeletion) {
    Manager()->LoadCandidates(false);
    // Index 1 is U2, so Kind becomes "U", LocalID becomes "U2" and Address reads 10.0.0.2.
    Manager()->SelectCandidate(1);
    EXPECT_EQ(Ref("Kind")->GetValueStr(), "U");
    EXPECT_EQ(Ref("LocalID")->GetValueStr(), "U2");
    EXPECT_EQ(Ref("Address")->GetValueStr(), "10.0.0.2");
    EXPECT_EQ(Manager()->ErrorText(), "");
    ASSERT_NE(Manager()->ListWatcher(), nullptr);
    // The watcher on the list is keyed by the ID of the record referred to, not by its position.
    EXPECT_EQ(Manager()->ListWatcher()->Key(), "U2");
    // With U2 as the current reference, the call answers true for the other unit and false for U2
    // itself. The steps below still count on Address following U2.
    EXPECT_TRUE(Ref("Address")->ResolveReference("UnitID", "U1"));
    EXPECT_FALSE(Ref("Address")->ResolveReference("UnitID", "U2"));

    TCodeView view;
    TViewRegistration registration(Ref("Address")->ViewRegister(), &view);
    UnitField(1, "Address")->SetValueStr("10.0.0.22");
    UnitField(1, "Address")->CommitChange(nullptr);
    EXPECT_TRUE(view.Codes.contains(vnValueChanged));
    // The change only marks the lookup as unresolved. This has to be checked before GetValueStr,
    // because that read resolves it and fetches 10.0.0.22.
    EXPECT_FALSE(Manager()->Resolved());
    EXPECT_EQ(Ref("Address")->GetValueStr(), "10.0.0.22");

    view.Codes.clear();
    TObject* unit = FUnits->GetItem(1);
    // Extract takes the unit out without destroying it, so the test deletes it.
    FUnits->Items().Extract(unit);
    delete unit;
    EXPECT_TRUE(view.Codes.contains(vnValueChanged));
    // Losing the record raises nothing: the field keeps the last value it had, and the manager's
    // error text names the missing ID.
    EXPECT_EQ(Ref("Address")->GetValueStr(), "10.0.0.22");
    EXPECT_EQ(Manager()->ErrorText(), "Record ID 'U2'not found!");
}

TEST_F(FieldLookupTest, SelectByValueTakesOnlyAUniqueMatch) {
    Ref("Kind")->SetValueStr("M");
    Ref("Typed")->SetValueStr("10.0.0.2");
    EXPECT_EQ(Ref("Address")->GetValueStr(), "10.0.0.2");
    // Now U2 and U3 share 10.0.0.2. With two matches nothing is chosen, and the kind stays "M".
    AddUnit("U3", "10.0.0.2");
    EXPECT_FALSE(Manager()->SelectByValue(nullptr, true));
    EXPECT_EQ(Ref("Kind")->GetValueStr(), "M");

    UnitField(2, "Address")->SetValueStr("10.0.0.3");
    EXPECT_TRUE(Manager()->SelectByValue(FUnits, true));
    EXPECT_EQ(Ref("Kind")->GetValueStr(), "U");
    EXPECT_EQ(Ref("LocalID")->GetValueStr(), "U2");
    // A reference to a record is left as it is.
    EXPECT_FALSE(Manager()->SelectByValue(nullptr, true));
}

TEST_F(FieldLookupTest, WithASingleKindTheKindTextDoesNotMatter) {
    auto* single = AsObjectBase(FProject->FindObject("Single"));
    // This object's lookup has one kind, so the text matches no kind and still does no harm:
    // LocalID alone leads to U1 and 10.0.0.1.
    single->FindField("Kind")->SetValueStr("anything");
    single->FindField("LocalID")->SetValueStr("U1");
    EXPECT_EQ(single->FindField("Peer")->GetValueStr(), "10.0.0.1");
}

TEST_F(FieldLookupTest, CompanionShowsTheCaptionFormattedText) {
    Manager()->LoadCandidates(false);
    // The selection is made on Address, yet Label changes too, because its manager runs in
    // companion mode and follows the one of Address. Its three candidates match those of Address.
    Manager()->SelectCandidate(0);
    EXPECT_EQ(Ref("Label")->GetValueStr(), "Name: U1");
    EXPECT_TRUE(Ref("Label")->LookupManager()->CompanionMode());
    EXPECT_EQ(Ref("Label")->LookupManager()->GetCandidateCount(), 3);
}

TEST_F(FieldLookupTest, MissingPartsRaiseTheirMessages) {
    auto* broken = AsObjectBase(FProject->FindObject("Broken"));
    const struct {
        const char* Field;
        const char* Raised;
    } cases[] = {
        {"NoKindField",
         "Exception: Lookup field Error: Field \"NoKindField\". IDRefTypeField \"Missing\" not found"},
        {"NoLocalID", "Exception: Lookup field Error: Field 'NoLocalID'. LocalIDField 'Nowhere' not found"},
        {"NoList", "Exception: Lookup field Error: Field 'NoList'. StructRefID '/Nothing' not found"},
        {"NoSource", "Exception: Lookup field Error: Field 'NoSource'. LookupField 'Gone' not found"},
        {"NoOwnSource", "Exception: Lookup field Error: Field 'NoOwnSource'. LookupField 'Gone' not found"},
    };
    // Each field fails for a different missing part, and only when its value is read, since that
    // is when the lookup resolves. The texts are compared exactly, including the double quotes
    // that only the first message uses.
    for (const auto& c : cases) {
        TFieldDynamic* field = broken->FindField(c.Field);
        ASSERT_NE(field, nullptr) << c.Field;
        EXPECT_EQ(RaisedText([&] { field->GetValueStr(); }), c.Raised) << c.Field;
    }
}

TEST_F(FieldLookupTest, DetachKeepsTheValueAndForgetsTheReference) {
    Manager()->LoadCandidates(false);
    Manager()->SelectCandidate(0);
    Ref("Address")->RefreshReference(false);
    EXPECT_EQ(Ref("Kind")->GetValueStr(), "");
    EXPECT_EQ(Ref("LocalID")->GetValueStr(), "");
    EXPECT_EQ(Ref("Address")->GetValueStr(), "10.0.0.1");
}

TEST_F(FieldLookupTest, CentralReselectionTurnsATypedAddressIntoAReference) {
    Ref("Kind")->SetValueStr("M");
    Ref("Typed")->SetValueStr("10.0.0.2");
    EXPECT_EQ(Ref("Address")->GetValueStr(), "10.0.0.2");
    // The central registration is checked only after this call, which sets up the lookups of the
    // whole field list.
    FRef->FieldList()->RefreshLookups();
    ASSERT_NE(FRef->FieldList()->CentralLookupRegistration(), nullptr);
    const TViewNotification added =
        MakeViewNotificationEx(vnListItemAdded, FUnits, -1, FUnits->GetItem(1), 1, nullptr);
    EXPECT_TRUE(ReselectFieldLookups(FProject.get(), added, FUnits));
    EXPECT_EQ(Ref("Kind")->GetValueStr(), "U");
    EXPECT_EQ(Ref("LocalID")->GetValueStr(), "U2");
    // A plain value change is not a reason to reselect, so the call reports that nothing was done.
    EXPECT_FALSE(
        ReselectFieldLookups(FProject.get(), MakeViewNotification(vnValueChanged, FUnits, -1), FUnits));
}

TEST_F(FieldLookupTest, AnAddressIDFieldWithAManagerResetsNothing) {
    auto* single = AsObjectBase(FProject->FindObject("Single"));
    single->FindField("LocalID")->SetValueStr("U2");
    TFieldDynamic* peer = single->FindField("Peer");
    EXPECT_EQ(peer->GetValueStr(), "10.0.0.2");
    EXPECT_TRUE(peer->ResetToDefault());
    EXPECT_EQ(peer->GetValueStr(), "10.0.0.2");
}

TEST_F(FieldLookupTest, RecordDescriptorsListTheLookedUpFields) {
    // Builds a second object from Ref's definition, this time owned by the unit list, so that the
    // descriptor has a list to report.
    auto item = TObjectBasic::BuildFromDefinition<TObjectBase>(
        FUnits, AppDefinition("Object[@ID=\"Root\"]/Group[@ID=\"Ref\"]"), FApp.get(), FApp.get());
    item->SetFieldsFormRecord(true);
    TObjectBase* row = item.get();
    FUnits->Items().Add(item.release());
    std::unique_ptr<TRecordInfo> info = row->CreateRecordInfo(nullptr);
    ASSERT_NE(info, nullptr);
    // Only the looked-up fields, Address and Label, are described; Kind merely steers them and is
    // left out.
    EXPECT_EQ(info->Fields().Count(), 2);
    ASSERT_NE(info->Find("Address"), nullptr);
    EXPECT_EQ(info->Find("Label")->FindSibling("Address"), info->Find("Address"));
    EXPECT_EQ(info->Find("Kind"), nullptr);
    EXPECT_EQ(info->List(), FUnits);
    // Without this setting an object has no record descriptor, and the result is null rather than
    // an empty one.
    FRef->SetFieldsFormRecord(false);
    EXPECT_EQ(FRef->CreateRecordInfo(nullptr), nullptr);
}

TEST_F(FieldLookupTest, RowDescriptorsGiveEveryColumnAManagerOverTheList) {
    auto* rows = AsObjectListBase(FProject->FindObject("Rows"));
    ASSERT_NE(rows, nullptr);
    std::unique_ptr<TRecordInfo> info = rows->CreateRowInfo(&FContext);
    EXPECT_EQ(info->List(), rows);
    // Unlike the record descriptor, which leaves Kind out, this one covers plain columns as well:
    // Kind is found below and has a manager too.
    ASSERT_EQ(info->Fields().Count(), 4);
    EXPECT_EQ(info->Fields().Item(3)->Name(), "Label");
    TFieldLookupManager* address = info->Find("Address")->LookupManager();
    EXPECT_TRUE(address->ColumnMode());
    EXPECT_EQ(address->ParentList(), rows);
    EXPECT_TRUE(address->LoadCandidates(true));
    EXPECT_EQ(address->GetCandidateTexts(), "Unit U1\r\nUnit U2\r\nManual");
    EXPECT_EQ(address->CurrentIndex(), 0);
    EXPECT_EQ(address->GetCandidate(2), nullptr); // a column has no field of its own

    TFieldLookupManager* label = info->Find("Label")->LookupManager();
    // Resolving the Label column links it to the manager of the Address column, so this comes
    // before the companion checks.
    EXPECT_TRUE(label->Resolve(false));
    EXPECT_EQ(label->CompanionManager(), address);
    ASSERT_NE(label->CompanionItem(), nullptr);
    EXPECT_EQ(label->CompanionItem()->Companion(), "Label");
    EXPECT_EQ(label->GetCandidateCount(), 3);
    EXPECT_TRUE(info->Find("Kind")->LookupManager()->Resolve(false)); // no lookup: self-sourced
}

TEST_F(FieldLookupTest, SettingValuesResolvesTheLookupsAgain) {
    Ref("Kind")->SetValueStr("U");
    Ref("LocalID")->SetValueStr("U1");
    EXPECT_EQ(Ref("Address")->GetValueStr(), "10.0.0.1");
    UnitField(0, "Address")->SetValueStr("10.0.0.11"); // no notification reaches the field
    TFieldValueArray values;
    AddFieldValue(values, "LocalID", Variant(QStringLiteral("U1")), QString());
    FRef->SetFieldValues(nullptr, values);
    EXPECT_EQ(Ref("Address")->GetValueStr(), "10.0.0.11");
}

TEST_F(FieldLookupTest, LegacyLookupFollowsBySelectionAndOverride) {
    auto* follower = AsObjectBase(FProject->FindObject("Follower"));
    follower->FindField("UnitRef")->SetValueStr("U1");
    // UnitRef is filled first, so the lookups are refreshed with U1 as the unit to follow.
    follower->FieldList()->RefreshLookups();
    const struct {
        const char* Field;
        const char* Keep;
        const char* Changed;
        const char* Key;
        // Expected result. All fields need a change to "Mode" in unit U1; Guarded also needs Keep
        // at "0" and Inverted needs it at "1", while Plain is tried only with "0".
        bool Follows;
    } cases[] = {
        {"Plain", "0", "Mode", "U1", true},    {"Plain", "0", "Other", "U1", false},
        {"Plain", "0", "Mode", "U2", false},   {"Guarded", "0", "Mode", "U1", true},
        {"Guarded", "1", "Mode", "U1", false}, {"Inverted", "0", "Mode", "U1", false},
        {"Inverted", "1", "Mode", "U1", true},
    };
    for (const auto& c : cases) {
        TFieldDynamic* field = follower->FindField(c.Field);
        ASSERT_NE(field->LegacyLookup(), nullptr);
        // The rows reuse the same fields, so an "L" tag left by an earlier row would hide a
        // failure in a later one. The view is new in each pass for the same reason.
        field->ClearModTags(false, false);
        follower->FindField("Keep")->SetValueStr(c.Keep);
        TObjectBase* unit = AsObjectBase(FUnits->GetItem(c.Key == QString("U1") ? 0 : 1));
        // The change record carries the names of the changed fields. No unit is really modified;
        // the notification alone drives the lookup.
        TMessageRecordChanged change(vnValueChanged, unit->GetCaption(), {QString::fromLatin1(c.Changed)});
        TCodeView view;
        TViewRegistration registration(follower->ViewRegister(), &view);
        FUnits->NotifyRecord(MakeViewNotificationEx(vnListItemOverrideChanged, FUnits, -1, unit,
                                                    c.Key == QString("U1") ? 0 : 1, &change),
                             nullptr);
        // The view is registered on the whole object, so the sender shows which field reacted.
        EXPECT_EQ(view.Senders.contains(field), c.Follows) << c.Field; // 1100 from the field
        EXPECT_EQ(field->ModTags().contains("L"), c.Follows)
            << c.Field << " " << c.Keep << " " << c.Changed << " " << c.Key;
    }
}

TEST_F(FieldLookupTest, ManagersTakeTheContextAndTheInstalledRegistrationClass) {
    EXPECT_EQ(Manager()->Context(), &FContext);
    TTestLookupRegistration::ClassRef().SetFactory<TFieldLookupRegistration::TMaker>(
        [](TFieldLookupManager* manager, const QString& key, TObjectListBase* list, TFieldDynamic* field) {
            return std::unique_ptr<TFieldLookupRegistration>(
                std::make_unique<TTestLookupRegistration>(manager, key, list, field));
        });
    // Installed before Address is first read, so that the watcher created when the lookup resolves
    // is made by the factory above.
    TFieldLookupRegistration::SetRegistrationClass(&TTestLookupRegistration::ClassRef());
    Ref("Kind")->SetValueStr("U");
    Ref("LocalID")->SetValueStr("U1");
    EXPECT_EQ(Ref("Address")->GetValueStr(), "10.0.0.1");
    ASSERT_NE(Manager()->ListWatcher(), nullptr);
    EXPECT_EQ(Manager()->ListWatcher()->ClassName(), "TTestLookupRegistration");
    EXPECT_EQ(Manager()->ListWatcher()->GetDebugText(), " ID = 'U1'; ");
    EXPECT_EQ(Manager()->ListWatcher()->FieldObject(), FRef);
    EXPECT_EQ(Manager()->ListWatcher()->FieldObjectList(), nullptr);
    // The class is set through a static call and would outlast this fixture, so it is cleared for
    // the tests that follow.
    TFieldLookupRegistration::SetRegistrationClass(nullptr);
}

TEST_F(FieldLookupTest, RowsWithoutAValueFieldKeepTheirPlaceAndNeverMatch) {
    auto bare = TObjectBasic::BuildFromDefinition<TObjectBase>(FUnits, AppDefinition("Object[@ID=\"Bare\"]"),
                                                               FApp.get(), FApp.get());
    bare->FindField("UnitID")->SetValueStr("B");
    // The new row lands at index 2 and pushes the direct kind to 3. A row that cannot supply a
    // value still gets an entry, with an error text and an empty ID, so candidate indexes stay in
    // line with the list.
    FUnits->Items().Add(bare.release());
    Manager()->LoadCandidates(false);
    EXPECT_EQ(Manager()->GetCandidateTexts(), "Unit U1\r\nUnit U2\r\nERROR: query failed\r\nManual");
    EXPECT_EQ(Manager()->GetCandidateID(2), "");
    EXPECT_EQ(Manager()->FindCandidateOfKind("M"), 3);
    Ref("Kind")->SetValueStr("M");
    // No unit has this address, and the row without a value must not be taken as a match for it
    // either.
    Ref("Typed")->SetValueStr("0.0.0.0");
    Ref("Typed")->CommitChange(nullptr);
    EXPECT_FALSE(Manager()->SelectByValue(nullptr, true));

    TFieldDynamic* noDisplay = FProject->FindField("Broken/NoDisplay");
    ASSERT_NE(noDisplay, nullptr);
    noDisplay->LookupManager()->LoadCandidates(false);
    // Here the display field is missing. The first entry carries the error, and loading goes on to
    // the entries after it.
    EXPECT_TRUE(
        noDisplay->LookupManager()->GetCandidateTexts().startsWith("ERROR: 'Missing' not found!\r\n"));
}

TEST_F(FieldLookupTest, ChangingTheKindFieldResolvesAgain) {
    Manager()->LoadCandidates(false);
    Manager()->SelectCandidate(0);
    // Reading Label now gives it a resolved value, which the last checks expect it to keep.
    EXPECT_EQ(Ref("Label")->GetValueStr(), "Name: U1");
    // Filled before the kind changes, so that the direct kind has a value to offer at once.
    Ref("Typed")->SetValueStr("10.7.7.7");
    TCodeView view;
    TViewRegistration registration(Ref("Address")->ViewRegister(), &view);
    Ref("Kind")->SetValueStr("M");
    Ref("Kind")->CommitChange(nullptr);
    EXPECT_TRUE(view.Codes.contains(vnValueChanged));
    // A change of kind also drops the loaded candidates, so they need loading again before an
    // index is used.
    EXPECT_FALSE(Manager()->CandidatesLoaded());
    EXPECT_EQ(Ref("Address")->GetValueStr(), "10.7.7.7");
    // The companion finds nothing to follow under the direct kind and keeps its last value.
    EXPECT_EQ(Ref("Label")->GetValueStr(), "Name: U1");
    EXPECT_EQ(Ref("Label")->LookupManager()->ErrorText(), "Companion Lookup Failed for field 'Label'");
}

TEST_F(FieldLookupTest, ANewObjectSeedsItsLocalCopyAndDetachRestoresIt) {
    TFieldDynamic* name = FProject->FindField("Seed/Name");
    ASSERT_NE(name, nullptr);
    TFieldLookupManager* manager = name->LookupManager();
    // The text is set while the manager is busy. SeedLocalCopy then writes it to the Copy field
    // and ends the busy state.
    manager->SetBusy(true);
    name->SetValueStr("typed");
    manager->SeedLocalCopy();
    EXPECT_FALSE(manager->Busy());
    EXPECT_EQ(FProject->FindField("Seed/Copy")->GetValueStr(), "typed");

    FProject->FindField("Seed/LocalID")->SetValueStr("U2");
    EXPECT_EQ(name->GetValueStr(), "U2");
    EXPECT_TRUE(manager->RecordLookup());
    // Detaching works through the local copy: Copy receives the looked-up "U2", replacing "typed",
    // and LocalID is emptied.
    name->RefreshReference(false);
    EXPECT_EQ(FProject->FindField("Seed/Copy")->GetValueStr(), "U2");
    EXPECT_EQ(FProject->FindField("Seed/LocalID")->GetValueStr(), "");
}

TEST_F(FieldLookupTest, DetachWithoutTargetRaises) {
    TFieldDynamic* field = FProject->FindField("Broken/NoTarget");
    ASSERT_NE(field, nullptr);
    // The lookup itself works and yields U1. Only detaching fails, as there is no field to take
    // over the value.
    EXPECT_EQ(field->GetValueStr(), "U1");
    EXPECT_EQ(RaisedText([&] { field->RefreshReference(false); }),
              "Exception: Can not revert field 'NoTarget");
}

} // namespace

TEST_F(FieldLookupTest, AResolutionTakesOnlyTheLookupsThatArePending) {
    auto* rows = AsObjectListBase(FProject->FindObject("Rows"));
    // Rows 0 and 1 refer to U2, and rows 2 to 5 refer to U1.
    for (const char* unit : {"U2", "U2", "U1", "U1", "U1", "U1"}) {
        auto row = TObjectBasic::BuildFromDefinition<TObjectBase>(
            rows, AppDefinition("Object[@ID=\"Root\"]/Table[@ID=\"Rows\"]/RecordDef[@ID=\"Row\"]"),
            FApp.get(), FApp.get());
        ASSERT_NE(row->FindField("Address"), nullptr);
        ASSERT_NE(row->FindField("Address")->LookupManager(), nullptr);
        row->FindField("Kind")->SetValueStr("U");
        row->FindField("LocalID")->SetValueStr(QString::fromLatin1(unit));
        rows->Items().Add(row.release());
    }
    // Finds the row by its current position, so after the first row is removed address(0) means
    // the former row 1.
    const auto address = [&](int row) { return AsObjectBase(rows->GetItem(row))->FindField("Address"); };
    TFieldLookupManager::ResolvePendingWithin(rows);
    for (int row = 0; row < rows->Count(); ++row)
        ASSERT_TRUE(address(row)->LookupManager()->Resolved()) << row;
    // Counted once the rows are resolved, so it covers only lookups elsewhere. Subtracting it
    // later leaves the pending lookups of the rows.
    const int outside = TFieldLookupManager::PendingCount();
    EXPECT_GT(outside, 0) << "the fields outside the rows were never read";

    UnitField(1, "Address")->SetValueStr("10.0.0.22");
    UnitField(1, "Address")->CommitChange(nullptr);
    // A lower bound is checked, not an exact count, because a row can hold further lookups that
    // follow its Address.
    const int changed = TFieldLookupManager::PendingCount() - outside;
    EXPECT_GE(changed, 2) << "the two rows that refer to U2";
    for (int row = 2; row < rows->Count(); ++row)
        EXPECT_TRUE(address(row)->LookupManager()->Resolved()) << "row " << row << " refers to U1";

    EXPECT_FALSE(TFieldLookupManager::ResolvePendingWithin(FUnits)) << "no lookup below the units";
    // This counter keeps running, so only the difference is meaningful. It must equal the number
    // that became pending, which shows that no settled lookup was resolved again.
    const std::uint64_t before = TFieldLookupManager::PendingResolutions();
    EXPECT_TRUE(TFieldLookupManager::ResolvePendingWithin(rows));
    EXPECT_EQ(TFieldLookupManager::PendingResolutions() - before, std::uint64_t(changed));
    // Back at the starting count: the pending lookups outside the rows were left alone.
    EXPECT_EQ(TFieldLookupManager::PendingCount(), outside);
    EXPECT_TRUE(address(0)->LookupManager()->Resolved());
    EXPECT_EQ(address(1)->GetValueStr(), "10.0.0.22");

    TObject* first = rows->GetItem(0);
    rows->Items().Extract(first);
    // This row referred to U2. The next change to U2 must reach only the remaining row that refers
    // to it, and the pending count must return to the same base.
    delete first;
    UnitField(1, "Address")->SetValueStr("10.0.0.23");
    UnitField(1, "Address")->CommitChange(nullptr);
    EXPECT_TRUE(TFieldLookupManager::ResolvePendingWithin(rows)) << "a freed row leaves the pending ones";
    EXPECT_EQ(TFieldLookupManager::PendingCount(), outside);
    EXPECT_EQ(address(0)->GetValueStr(), "10.0.0.23");
}
