/*
 * Checks a project's unit collection from several sides: which class a type text leads to, how
 * IDs, names and addresses are handed out, how units enter, leave and replace each other, when the
 * file is written, what loading accepts, and how destination rows are built and sorted. Views are
 * made through makers attached to classes, so the tests put recording classes into the registry
 * first and then compare the texts those objects give. Tests that look at the stored result take
 * the path, release the project and open the file again.
 */
#include "UnitTestSupport.h"

#include "foundation/Exceptions.h"
#include "foundation/IPAddressUtils.h"
#include "objectmodel/ErrorListObject.h"
#include "project/UnitViewInterfaces.h"

#include "common/BackgroundWriteGate.h"
#include "common/FileSizeLimit.h"
#include "common/Raised.h"

#include <QObject>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>

namespace {

// A destination row as the view framework makes them: "<class>:<unit name>:<interface ID>".
class TRecordingRow : public QObject, public TObject, public IDestinationRow {
public:
    // The class name settles the kind of the local host and entry rows, and the device that of
    // interface rows. A unit row matches no branch and keeps 0 until SetDestinationKind is called;
    // the sorting test expects dkUnit of it once the list is built.
    TRecordingRow(const TClassRef& rowClass, TObjectBase* object) : FClass(rowClass.ClassName()) {
        FDevice = AsNetworkDevice(object);
        FUnit = FindOwnerUnit(object);
        if (FClass == u"TListViewLocalHost")
            FKind = dkLocalHost;
        else if (FClass == u"TListViewAddressEnter")
            FKind = dkAddressEnter;
        else if (FClass == u"TListViewIPAddressEnter")
            FKind = dkIPAddressEnter;
        else if (FDevice)
            FKind = FDevice->GetKind() == NetworkDeviceRadio ? dkRadio : dkEthernet;
    }
    int DestinationKind() const override { return FKind; }
    void SetDestinationKind(int kind) override { FKind = kind; }
    TObject* DestinationUnit() const override { return FUnit; }
    QString DestinationUnitID() const override { return FUnit ? FUnit->GetCaption() : QString(); }
    QString DestinationDeviceID() const override { return FDevice ? FDevice->GetCaption() : QString(); }
    QString DestinationText() const override {
        // Cuts "TListView" off the class name, so a unit row of Alpha reads "Unit:Alpha:" and an
        // address entry without unit and device reads "AddressEnter::".
        return FClass.mid(QStringLiteral("TListView").size()) + ":" + (FUnit ? FUnit->GetUnitName() : "") +
               ":" + DestinationDeviceID();
    }

private:
    QString FClass;
    TUnit* FUnit = nullptr;
    TNetworkDevice* FDevice = nullptr;
    int FKind = 0;
};

// Stand-ins of the shell's classes of the same names, which they replace in the registry.
#define DECLARE_ROW_CLASS(Name)                                                                              \
    class Name : public TObject {                                                                            \
        T_DECLARE_CLASS(Name)                                                                                \
    };                                                                                                       \
    T_DEFINE_CLASS(Name, TObject)

DECLARE_ROW_CLASS(TListViewLocalHost)
DECLARE_ROW_CLASS(TListViewAddressEnter)
DECLARE_ROW_CLASS(TListViewIPAddressEnter)
DECLARE_ROW_CLASS(TListViewUnit)
DECLARE_ROW_CLASS(TListViewNetworkDevice)

// Combo box items in memory.
class TComboItems : public IComboItems {
public:
    void ClearItems() override { Items.clear(); }
    void AddItem(const QString& text, TObject* object) override { Items.append({text, object}); }
    int ItemCount() const override { return int(Items.size()); }
    // The index has to be valid. The objects are plain pointers that the combo box does not own.
    TObject* ItemObject(int index) const override { return Items.at(index).second; }
    int SelectedIndex() const override { return Selected; }
    QStringList Texts() const {
        QStringList texts;
        for (const auto& item : Items)
            texts.append(item.first);
        return texts;
    }

    QList<std::pair<QString, TObject*>> Items;
    // -1 stands for no selection.
    int Selected = -1;
};

// The unit type selection dialog as a stand-in: it answers with the type code and modal result given.
class TForm_UnitTypeSelection : public QObject, public TObject, public IUnitTypeSelection {
    T_DECLARE_CLASS(TForm_UnitTypeSelection)
public:
    QString GetSelectedTypeCode() const override { return TypeCode; }
    // The collection makes the dialog itself through a maker, so a test can set the answers only
    // through static members, before the call.
    static inline QString TypeCode;
    static inline int ModalResult = 0;
    static inline int Shown = 0;
};
T_DEFINE_CLASS(TForm_UnitTypeSelection, TObject)

class UnitsTest : public UnitTest {
protected:
    // Must run before a destination list is built. All five classes get the same maker, which
    // passes the requested class on, so that one row type can tell which class it was made for.
    static void RegisterRowClasses() {
        for (const TClassRef* rowClass : {&TListViewLocalHost::ClassRef(), &TListViewAddressEnter::ClassRef(),
                                          &TListViewIPAddressEnter::ClassRef(), &TListViewUnit::ClassRef(),
                                          &TListViewNetworkDevice::ClassRef()}) {
            rowClass->SetFactory<TListItemMaker>([](const TListItemRequest& request) -> QObject* {
                // The new row is handed over to the requester, which takes over its ownership.
                return std::make_unique<TRecordingRow>(request.ItemClass, request.Object).release();
            });
            RegisterViewClass(*rowClass);
        }
    }
    // Every item has to be an IDestinationRow, which the makers of RegisterRowClasses see to; the
    // cast is not checked.
    static QStringList RowTexts(const TUnitViewList& list) {
        QStringList texts;
        for (TObject* item : list)
            texts.append(dynamic_cast<IDestinationRow*>(item)->DestinationText());
        return texts;
    }
    // Reads the document's elements and not the unit objects, so a test can see that both have the
    // same units in the same order.
    static QStringList UnitElementAttributes(const TXMLProject& document, const char* attribute) {
        QStringList values;
        for (const TXmlNode& element :
             TXMLBase::GetChildElementsByName(document.UnitsNode(), QStringLiteral("Unit"), false, 0))
            values.append(element.AttributeValue(QLatin1String(attribute)));
        return values;
    }
};

} // namespace

// ---- device types ----

TEST_F(UnitsTest, TypeTableKindsAndClasses) {
    // Letter case does not matter, but spaces do: "d8m" gives 3 while "D8M " gives 0, the value
    // for an unknown text.
    const struct {
        const char* Text;
        int Kind;
    } cases[] = {{"D8", 3},  {"d8m", 3}, {"D8M", 3}, {"Z8UZ", 4}, {"z8uz", 4}, {"d8b", 2},
                 {"D8B", 2}, {"XYZ", 0}, {"", 0},    {" D8B", 0}, {"D8M ", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(UnitKindFromTypeName(QLatin1String(c.Text)), c.Kind) << c.Text;

    EXPECT_EQ(&UnitClassFromTypeName("d8b"), &TUnitD8BroadcastGroup::ClassRef());
    EXPECT_EQ(&UnitClassFromKind(2), &TUnitD8BroadcastGroup::ClassRef());
    // The fixture has registered the test unit for kind 3, so D8M leads to it. Kind 4 is untouched
    // at this point and still gives TUnitD8M.
    EXPECT_EQ(&UnitClassFromTypeName("d8m"), &TTestUnit::ClassRef());
    EXPECT_EQ(RaisedText([] { UnitClassFromTypeName("XYZ"); }),
              "EUnrecognisedUnitType: Unrecognised Module Type 'XYZ'");
    EXPECT_EQ(RaisedText([] { UnitClassFromKind(5); }), "EUnrecognisedUnitType: Unrecognised Module Type");
    EXPECT_EQ(&UnitClassFromTypeName("Z8UZ"), &TUnitD8M::ClassRef()) << "kind 4 is the D8 module class";
    EXPECT_EQ(&UnitClassFromKind(1), &TUnitD8::ClassRef()) << "kind 1 is reached only by class";

    // The class receives the type text unchanged.
    RegisterUnitKindClass(4, &TTestUnit::ClassRef());
    auto project = NewProject("Types");
    EXPECT_EQ(project->Units()->CreateUnit("z8uz")->TypeName(), "z8uz");
    // Passing null takes the replacement back. It is done here because the fixture's destructor
    // resets kind 3 alone.
    RegisterUnitKindClass(4, nullptr);
    EXPECT_TRUE(AsUnitD8BroadcastGroup(project->Units()->CreateUnit("D8B").get()));
    EXPECT_EQ(RaisedText([&] { project->Units()->CreateUnit("XYZ"); }),
              "EUnrecognisedUnitType: Unrecognised Module Type 'XYZ'");
    // The two IDs went to the "z8uz" and "D8B" units above; the failed call did not advance the
    // counter.
    EXPECT_EQ(project->Units()->UnitCounter(), 2) << "an unknown type takes no ID";
}

TEST_F(UnitsTest, DisplayNamesComeFromTheSettings) {
    // These two checks have to come before the settings object exists, for it loads the INI in its
    // constructor.
    EXPECT_EQ(ModuleTypeDisplayName("D8B"), "D8B") << "without settings";
    EXPECT_EQ(WrongDeviceTypeMessage("D8B"), "This configuration file is for another device type.");

    // The entries hold edge cases on purpose: a value with spaces around it, and a key without a
    // value. The settings stay loaded until this object goes out of scope at the end of the test.
    const TSettingsFile settings("[MODULE_TYPES]\r\nD8B= Mesh Unit \r\nEMPTY=\r\n"
                                 "[EXPANSION_TYPES]\r\nVTQ11=Digital I/O Module\r\n");
    ASSERT_TRUE(settings.Loaded);
    // The key is found despite its spaces and lower case, and the value comes back trimmed and in
    // capitals. An empty or missing entry falls back to the type text.
    EXPECT_EQ(ModuleTypeDisplayName(" d8b "), "MESH UNIT");
    EXPECT_EQ(ModuleTypeDisplayName("EMPTY"), "EMPTY");
    EXPECT_EQ(ModuleTypeDisplayName("XYZ"), "XYZ");
    EXPECT_EQ(ExpansionTypeDisplayName("vtq11"), "DIGITAL I/O MODULE");
    // The message names the type only if the settings have a display name for it, so "XYZ" gets
    // the plain sentence.
    EXPECT_EQ(WrongDeviceTypeMessage("D8B"),
              "This configuration file is for another device type. (MESH UNIT)");
    EXPECT_EQ(WrongDeviceTypeMessage("XYZ"), "This configuration file is for another device type.");

    auto project = NewProject("Names");
    for (int i = 0; i < 3; ++i)
        project->Units()->AddNewUnit("D8B");
    // A new unit is named after its type's display name, and the second and third get the numbers
    // 1 and 2.
    EXPECT_EQ(UnitNames(*project->Units()), QStringList({"MESH UNIT", "MESH UNIT (1)", "MESH UNIT (2)"}));
    EXPECT_EQ(project->Units()->GetUnit(1)->GetTypeDisplayName(), "MESH UNIT");
    EXPECT_EQ(project->Units()->AddNewUnit("D8M")->GetUnitName(), "D8M") << "a type without entry";
}

// ---- IDs, names and addresses ----

TEST_F(UnitsTest, IDsComeFromTheCounterAndAreNeverGivenTwice) {
    auto project = NewProject("IDs");
    TUnits& units = *project->Units();
    units.AddNewUnit("D8B");
    units.AddNewUnit("D8B");
    EXPECT_EQ(UnitIDs(units), QStringList({"UID1", "UID2"}));
    EXPECT_EQ(units.UnitCounter(), 2);

    // Frees UID2 by renaming its unit to UID3 and sets the counter back to 1. The next number, 2,
    // is then free; 3 is taken and skipped, which gives UID4.
    units.GetUnit(1)->SetCaption("UID3");
    units.SetUnitCounter(1);
    EXPECT_EQ(units.NewUnitID(), "UID2");
    EXPECT_EQ(units.NewUnitID(), "UID4") << "UID3 is taken";
    EXPECT_EQ(units.FindUnitByID("UID3"), units.GetUnit(1));
    // Lookups by ID and by name tell upper from lower case.
    EXPECT_EQ(units.FindUnitByID("uid3"), nullptr);
    EXPECT_EQ(units.FindUnitByName("D8B (1)"), units.GetUnit(1));
    EXPECT_EQ(units.FindUnitByName("d8b (1)"), nullptr);
}

TEST_F(UnitsTest, UniqueNamesNumberTheBase) {
    auto project = NewProject("Unique");
    TUnits& units = *project->Units();
    TUnitBase* a = AddUnit(*project, "D8B", "Pump");
    AddUnit(*project, "D8B", "Pump (1)");
    // "Pump" and "Pump (1)" are both in use, so 2 is the first free number.
    EXPECT_EQ(units.MakeUniqueUnitName("Pump", nullptr), "Pump (2)");
    // The unit passed along is left out of the comparison, so a unit can keep the name it already
    // has.
    EXPECT_EQ(units.MakeUniqueUnitName("Pump", a), "Pump");
    EXPECT_EQ(units.MakeUniqueUnitName("pump", nullptr), "pump");
    // An existing number is not read as one: the whole text is the base, and the new number goes
    // behind it.
    EXPECT_EQ(a->GetUniqueName("Pump (1)"), "Pump (1) (1)");
    EXPECT_TRUE(units.IsNameTaken("Pump", nullptr));
    EXPECT_FALSE(units.IsNameTaken("Pump", a));
}

TEST_F(UnitsTest, FreeUnitAddressesListEveryUnusedAddress) {
    auto project = NewProject("Addresses");
    TUnits& units = *project->Units();
    // With no units, the list runs over the full range from 1 to 65535.
    const QStringList none = units.FreeUnitAddresses().split("\r\n");
    EXPECT_EQ(none.size(), 65535);
    EXPECT_EQ(none.first(), "1");
    EXPECT_EQ(none.last(), "65535");

    // Address 2 is given twice, so four units take three addresses, and 65535 - 3 remain. The list
    // starts with 3 and goes on with 5.
    for (int address : {4, 2, 1, 2})
        units.AddNewUnit("D8B")->SetUnitAddress(nullptr, address);
    const QString text = units.FreeUnitAddresses();
    EXPECT_TRUE(text.startsWith("3\r\n5\r\n6\r\n"));
    EXPECT_TRUE(text.endsWith("\r\n65534\r\n65535"));
    EXPECT_EQ(text.split("\r\n").size(), 65535 - 3);

    units.GetUnit(0)->SetUnitAddress(nullptr, 65535);
    EXPECT_FALSE(units.FreeUnitAddresses().endsWith("65535"));
    // After the change the units hold 65535, 2, 1 and 2 in list order. Sorted, the one with 1
    // comes first, the two with 2 keep their order, and the first unit goes last.
    EXPECT_EQ(units.SortedByAddress()->UnitNamesString(), "'D8B (2)', 'D8B (1)', 'D8B (3)', 'D8B'");
}

// ---- entering and leaving ----

// A second add while the first one's write is still going on neither waits for it nor encrypts on this
// thread: its save is queued behind it, and the file then holds both units.
TEST_F(UnitsTest, ASecondAddWhileTheFirstIsWrittenIsQueuedBehindIt) {
    for (const QString& password : {QString(), QStringLiteral("units pw")}) {
        SCOPED_TRACE(password.isEmpty() ? "plain" : "encrypted");
        auto project = NewProject<TSeamProject>(password.isEmpty() ? "Plain" : "Encrypted", password);
        TUnits& units = *project->Units();
        // The count is kept for each thread, so an unchanged number shows that the encryption did
        // not happen on the calling thread.
        const int encryptions = TXMLBase::DataEncryptionsOnThisThread();
        TBackgroundWriteGate gate;
        ASSERT_NE(units.AddNewUnit("D8B"), nullptr);
        // Makes sure that the first write has reached the worker and is held there. Otherwise the
        // second add might come before it, and the test would prove nothing.
        ASSERT_TRUE(gate.WaitForWorker());
        ASSERT_NE(units.AddNewUnit("D8B"), nullptr);
        // The gate is still shut although the second add has returned, so that call cannot have
        // waited for the write.
        EXPECT_TRUE(gate.Holds()) << "the second add waited for the first one's write";
        EXPECT_EQ(TXMLBase::DataEncryptionsOnThisThread(), encryptions);
        // The gate must open before the wait below, which could not end while the worker is held.
        gate.Open();
        project->WaitForSave();
        EXPECT_FALSE(project->Document()->Modified());
        EXPECT_FALSE(project->SavePending());
        const QString path = project->GetFileName();
        project.reset();
        // The encrypted file asks for its password on opening, so the answer is queued first.
        if (!password.isEmpty())
            FUi.QueuePassword(true, password);
        const auto reopened = OpenProject(path);
        EXPECT_EQ(UnitNames(*reopened->Units()), QStringList({"D8B", "D8B (1)"}));
    }
}

// The write of an added unit is the save after a commit: printed and written on a worker, once.
TEST_F(UnitsTest, AddedUnitsAreWrittenInTheBackgroundAndAnnounced) {
    auto project = NewProject<TSeamProject>("Add");
    TUnits& units = *project->Units();
    QStringList log;
    TRecordsView unitsView("units", log);
    TRecordsView projectView("project", log);
    units.RegisterView(&unitsView);
    project->RegisterView(&projectView);
    // Later checks compare with this number, because creating the project may already have saved.
    const int saves = project->Document()->Saves;

    TUnitBase* unit = units.AddNewUnit("D8B");
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(project->Document()->Saves, saves) << "not at once in this thread";
    EXPECT_FALSE(project->SavePending()) << "one write takes the unit and its announcement";
    project->WaitForSave();
    EXPECT_FALSE(project->Document()->Modified());
    EXPECT_TRUE(FileText(project->GetFileName()).contains(QStringLiteral("ID=\"UID1\"")));
    EXPECT_EQ(units.GetUnit(0), unit);
    EXPECT_EQ(unit->Parent(), &units);
    EXPECT_EQ(UnitElementAttributes(*project->Document(), "ID"), QStringList({"UID1"}));
    ASSERT_EQ(unitsView.Kinds().count(vnListItemAdded), 1);
    // Filling in the unit sends records of its own, and the one for the list has to follow them,
    // so that a view meets a finished unit.
    ASSERT_EQ(unitsView.Kinds().last(), vnListItemAdded) << "after the unit's field changes (1100)";
    EXPECT_EQ(unitsView.Records.last().Obj, &units);
    EXPECT_EQ(unitsView.Records.last().Data, unit);

    // The unit is created and added in two steps. AddUnit takes ownership, so the returned pointer
    // is the one to use afterwards.
    auto existing = units.CreateUnit("D8B");
    TUnitBase* added = units.AddUnit(std::move(existing));
    EXPECT_EQ(units.GetUnit(1), added);
    EXPECT_EQ(UnitElementAttributes(*project->Document(), "ID"), QStringList({"UID1", "UID2"}));
    // Nothing is pending, but the file is whole only once the save in flight has written it.
    project->SaveIfPending();
    EXPECT_FALSE(project->Document()->SaveInFlight());
    EXPECT_TRUE(FileText(project->GetFileName()).contains(QStringLiteral("ID=\"UID2\"")));
    EXPECT_TRUE(FUi.Texts(TMsgDlgType::Error).isEmpty());

    // The parameter accepts a more general object, so a wrong type shows up when the program runs,
    // as an exception.
    EXPECT_EQ(RaisedText([&] { units.AddUnit(TObjectBasic::Build<TObjectBase>()); }),
              "ENotAUnit: Object is not a TUnit");

    // This project has no document to hold a unit element, so adding returns null and the list
    // stays empty.
    auto bare = TProject::Build(&FObjects, "Bare", &FViews);
    EXPECT_EQ(bare->Units()->AddNewUnit("D8B"), nullptr) << "no document";
    EXPECT_EQ(bare->Units()->Count(), 0);
}

TEST_F(UnitsTest, UnitsAddedInOneBatchAreWrittenOnce) {
    auto project = NewProject<TSeamProject>("Batch");
    TUnits& units = *project->Units();
    const int saves = project->Document()->Saves;
    {
        // Batches nest: the inner commits write nothing while the outer one is open, and the outer
        // commit makes one save for all three units.
        TUnits::TBatch batch(units);
        for (int i = 0; i < 3; ++i) {
            TUnits::TBatch inner(units);
            ASSERT_NE(units.AddNewUnit("D8B"), nullptr);
            inner.Commit();
        }
        EXPECT_EQ(project->Document()->Saves, saves) << "nothing written inside the batch";
        batch.Commit();
    }
    // Unlike a single add, the committed batch has been through Save() by the time Commit returns.
    EXPECT_EQ(project->Document()->Saves, saves + 1);
    EXPECT_EQ(UnitElementAttributes(*project->Document(), "ID"), QStringList({"UID1", "UID2", "UID3"}));
    {
        TUnits::TBatch empty(units);
        empty.Commit();
    }
    EXPECT_EQ(project->Document()->Saves, saves + 1) << "a batch that entered nothing writes nothing";

    // Clears the flag, so that the pending state checked at the end can come only from the failing
    // batch.
    project->ClearSavePending();
    try {
        // The exception leaves the scope without a commit. The batch then writes nothing and takes
        // nothing back: the three earlier units and this one make four, and the project is left
        // marked for saving.
        TUnits::TBatch failing(units);
        units.AddNewUnit("D8B");
        throw Exception(QStringLiteral("the user action failed"));
    } catch (const Exception&) {
    }
    EXPECT_EQ(project->Document()->Saves, saves + 1);
    EXPECT_EQ(units.Count(), 4) << "the entered unit stays";
    EXPECT_TRUE(project->SavePending()) << "and the next save writes it";
}

// A failed write is reported as the save after a commit reports it: shown, the file whole, the unit kept
// and the project save-pending, so that the next save writes it.
TEST_F(UnitsTest, AFailedWriteOfAnAddedUnitIsShownAndTheNextSaveWritesIt) {
    auto project = NewProject<TSeamProject>("Failing");
    TUnits& units = *project->Units();
    AddUnit(*project, "D8B", "Kept");
    // Waits for the write in progress, so that the bytes read next are those of a complete file.
    project->WaitForSave();
    const QByteArray before = FileBytes(project->GetFileName());
    {
        // Room for less than the file, as a full disk.
        const TFileSizeLimit limit(rlim_t(before.size() / 2));
        // Not every environment lets the limit be set. The test is then skipped, as the write
        // would simply succeed.
        if (!limit.Set())
            GTEST_SKIP() << "The file size limit cannot be set here: " << std::strerror(errno);
        ASSERT_NE(units.AddNewUnit("D8B"), nullptr);
        // The wait belongs inside the block: once the limit is lifted, a write still running could
        // go through.
        project->WaitForSave();
    }
    const QStringList errors = FUi.Texts(TMsgDlgType::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith("Cannot create file \"" + project->GetFileName() + "\"."))
        << errors.first().toStdString();
    // The failed attempt must leave the earlier file byte for byte as it was.
    EXPECT_EQ(FileBytes(project->GetFileName()), before);
    EXPECT_EQ(UnitNames(units), QStringList({"Kept", "D8B"}));
    EXPECT_TRUE(project->SavePending());
    // The limit is gone by now, so the pending save can write the unit that was kept in memory.
    project->SaveIfPending();
    EXPECT_TRUE(FileText(project->GetFileName()).contains(QStringLiteral("ID=\"UID2\"")));
}

TEST_F(UnitsTest, ReplaceUnitKeepsPlaceIDAndJoinsTheNotes) {
    auto project = NewProject<TSeamProject>("Replace");
    TUnits& units = *project->Units();
    AddUnit(*project, "D8B", "A");
    AddUnit(*project, "D8B", "B");
    AddUnit(*project, "D8B", "C");

    // The line break is put between two notes only when both have text; with one empty, the other
    // stands alone.
    const struct {
        const char* OldNote;
        const char* NewNote;
        const char* Joined;
    } notes[] = {{"old", "new", "old\r\nnew"}, {"", "new", "new"}, {"old", "", "old"}, {"", "", ""}};
    for (const auto& n : notes) {
        SCOPED_TRACE(n.Joined);
        // Each pass replaces the unit the pass before put in, so the same place is used four times
        // over.
        TUnitBase* old = units.GetUnit(1);
        old->SetNote(QLatin1String(n.OldNote));
        std::unique_ptr<TUnitBase> fresh = units.CreateUnit("D8B");
        // The first unit is called "A" as well, so the name has to be made unique. The unit being
        // replaced does not count, which is why later passes get "A (1)" again and not "A (2)".
        fresh->StoreUnitName("A");
        fresh->SetNote(QLatin1String(n.NewNote));
        // ReplaceUnit empties the smart pointer on success, so the address is kept for the
        // comparisons.
        TUnitBase* replacing = fresh.get();

        QStringList log;
        TRecordsView unitsView("units", log);
        TRecordsView oldView("old", log);
        units.RegisterView(&unitsView);
        old->RegisterView(&oldView);
        const int saves = project->Document()->Saves;

        std::unique_ptr<TUnitBase> replaced = units.ReplaceUnit(old, fresh);
        // The old unit is returned to the caller and stays alive in this pass, so its pointer may
        // still be compared.
        EXPECT_EQ(replaced.get(), old);
        EXPECT_FALSE(fresh);
        EXPECT_EQ(project->Document()->Saves, saves + 1);
        EXPECT_EQ(units.GetUnit(1), replacing);
        // The new unit gives up the ID it was created with and takes the old one's, so that
        // references by ID still find a unit.
        EXPECT_EQ(replacing->GetCaption(), "UID2");
        EXPECT_EQ(replacing->GetUnitName(), "A (1)");
        EXPECT_EQ(replacing->GetNote(), QLatin1String(n.Joined));
        EXPECT_EQ(UnitElementAttributes(*project->Document(), "ID"), QStringList({"UID1", "UID2", "UID3"}));
        EXPECT_EQ(UnitElementAttributes(*project->Document(), "name"), QStringList({"A", "A (1)", "C"}));
        EXPECT_EQ(replacing->UnitElement().ParentNode(), project->Document()->UnitsNode());

        // The list's views hear of the exchange before those of the old unit. Other records are
        // filtered out, since only these two codes matter for the order.
        ASSERT_EQ(log.filter(QRegularExpression(":1505|:1104")), QStringList({"units:1505", "old:1104"}));
        EXPECT_EQ(log.last(), "old:1104");
        const TViewNotification& listed = unitsView.Records.last();
        EXPECT_EQ(listed.Obj, &units);
        EXPECT_EQ(listed.Data, replacing);
        EXPECT_EQ(listed.Index, 1);
        EXPECT_EQ(listed.Extra, old);
        const TViewNotification& told = oldView.Records.first();
        EXPECT_EQ(told.Obj, old);
        EXPECT_EQ(told.Extra, replacing);
    }

    // A unit that is not in the list cannot be replaced. The call returns null and does not take
    // the new unit.
    std::unique_ptr<TUnitBase> stranger = units.CreateUnit("D8B");
    std::unique_ptr<TUnitBase> fresh = units.CreateUnit("D8B");
    EXPECT_EQ(units.ReplaceUnit(stranger.get(), fresh), nullptr);
    EXPECT_TRUE(fresh) << "the new unit stays with the caller";

    const QString path = project->GetFileName();
    project.reset();
    auto opened = OpenProject(path);
    EXPECT_EQ(UnitNames(*opened->Units()), QStringList({"A", "A (1)", "C"}));
    EXPECT_EQ(UnitIDs(*opened->Units()), QStringList({"UID1", "UID2", "UID3"}));
    // The last pass joined two empty notes, hence the empty text after reopening.
    EXPECT_EQ(opened->Units()->GetUnit(1)->GetNote(), "");
}

TEST_F(UnitsTest, RemoveUnitHandsTheUnitBack) {
    auto project = NewProject("Remove");
    TUnits& units = *project->Units();
    TUnitBase* a = AddUnit(*project, "D8B", "A");
    AddUnit(*project, "D8B", "B");
    QStringList log;
    TRecordsView view("units", log);
    units.RegisterView(&view);

    std::unique_ptr<TUnitBase> removed = units.RemoveUnit(a);
    EXPECT_EQ(removed.get(), a);
    EXPECT_EQ(UnitNames(units), QStringList({"B"}));
    // The unit is still alive, held by the pointer above, but no longer in the list, so a second
    // removal finds nothing.
    EXPECT_EQ(units.RemoveUnit(a), nullptr);
    // One record is expected for both removals and this call together, so telling the views is a
    // separate step for the caller.
    units.NotifyUnitDeleted(a);
    ASSERT_EQ(view.Kinds(), QList<int>({vnListItemDeleted}));
    EXPECT_EQ(view.Records.first().Data, a);
}

TEST_F(UnitsTest, NewUnitFromTypeSelectionAddsTheChosenType) {
    auto project = NewProject("Selection");
    TUnits& units = *project->Units();
    const TClassRef& formClass = TForm_UnitTypeSelection::ClassRef();
    formClass.SetFactory<TFormViewMaker>([](const TFormViewRequest& request) -> QObject* {
        EXPECT_TRUE(AsUnits(request.Object));
        return std::make_unique<TForm_UnitTypeSelection>().release();
    });
    // The second function takes the place of showing the form: it counts the call and returns the
    // prepared result without waiting for a user.
    formClass.SetFactory<TFormModalRunner>([](QObject*) {
        ++TForm_UnitTypeSelection::Shown;
        return TForm_UnitTypeSelection::ModalResult;
    });
    RegisterViewClass(formClass);
    // Adding needs both an accepted dialog and a type code; each of the first two cases lacks one
    // of them.
    const struct {
        const char* TypeCode;
        int ModalResult;
        bool Added;
    } cases[] = {{"D8B", mrCancel, false}, {"", mrOk, false}, {"D8B", mrOk, true}};
    for (const auto& c : cases) {
        TForm_UnitTypeSelection::TypeCode = QLatin1String(c.TypeCode);
        TForm_UnitTypeSelection::ModalResult = c.ModalResult;
        TUnitBase* unit = units.NewUnitFromTypeSelection(nullptr);
        EXPECT_EQ(unit != nullptr, c.Added) << c.TypeCode << c.ModalResult;
    }
    EXPECT_EQ(TForm_UnitTypeSelection::Shown, 3);
    EXPECT_EQ(UnitNames(units), QStringList({"D8B"}));
    // The class keeps its functions beyond this test, so they are removed.
    formClass.SetFactory<TFormViewMaker>({});
    formClass.SetFactory<TFormModalRunner>({});
}

// ---- loading ----

namespace {

// Appends a unit element with the attributes to the project's "Units" and saves the file.
void AppendUnitElement(TProject& project, const QString& tag,
                       std::initializer_list<std::pair<const char*, const char*>> attributes) {
    // Writes to the document directly and goes round the unit list, which makes it possible to
    // store elements the list would not create. The open project's unit objects do not change; the
    // elements count on the next opening.
    TXMLProject& document = *project.GetXMLProject();
    const TXmlNode element = document.AddChild(document.UnitsNode(), tag, -1);
    for (const auto& [name, value] : attributes)
        TXMLBase::SetAttribute(element, QLatin1String(name), true, QLatin1String(value));
    document.Save();
}

} // namespace

TEST_F(UnitsTest, LoadTakesUnitElementsOfAnyCaseWithAllThreeAttributes) {
    auto project = NewProject("Load");
    const QString path = project->GetFileName();
    AddUnit(*project, "D8B", "First");
    AppendUnitElement(*project, "unit", {{"name", "Second"}, {"ID", "UID7"}, {"Type", "d8b"}});
    // This element has no "Type", so loading passes over it without an error.
    AppendUnitElement(*project, "Unit", {{"name", "Third"}, {"ID", "UID8"}});
    project.reset();

    auto opened = OpenProject(path);
    TUnits& units = *opened->Units();
    EXPECT_EQ(UnitNames(units), QStringList({"First", "Second"}));
    EXPECT_EQ(UnitIDs(units), QStringList({"UID1", "UID7"}));
    EXPECT_EQ(units.GetUnit(1)->TypeName(), "d8b");
    // Loading UID7 does not raise the counter. What keeps that ID from being given again is the
    // check for taken IDs when a new one is made.
    EXPECT_EQ(units.UnitCounter(), 1);
    EXPECT_TRUE(AsUnitD8BroadcastGroup(units.GetUnit(1)));

    // An unknown type is treated differently from a missing one: it stops the opening with an
    // exception.
    AppendUnitElement(*opened, "Unit", {{"name", "Fourth"}, {"ID", "UID9"}, {"Type", "XYZ"}});
    opened.reset();
    EXPECT_EQ(RaisedText([&] { OpenProject(path); }),
              "EUnrecognisedUnitType: Unrecognised Module Type 'XYZ'");
}

// Units of a file that share an ID: the first keeps it, each other gets a free one, and the units' error
// list warns of each, so that mappings and references never mean two units.
TEST_F(UnitsTest, UnitsSharingAnIDAtOpenAreToldApartAndReported) {
    auto project = NewProject("Shared");
    const QString path = project->GetFileName();
    AddUnit(*project, "D8B", "First");
    AppendUnitElement(*project, "Unit", {{"name", "Second"}, {"ID", "UID1"}, {"Type", "D8B"}});
    AppendUnitElement(*project, "Unit", {{"name", "Third"}, {"ID", "UID1"}, {"Type", "D8B"}});
    project.reset();

    auto opened = OpenProject(path);
    TUnits& units = *opened->Units();
    EXPECT_EQ(UnitNames(units), QStringList({"First", "Second", "Third"}));
    EXPECT_EQ(UnitIDs(units), QStringList({"UID1", "UID2", "UID3"}));
    EXPECT_EQ(units.FindUnitByID("UID1"), units.GetUnit(0));
    TErrorListObject& errors = *units.ErrorList();
    ASSERT_EQ(errors.CountKind(emkWarning), 2);
    // The messages follow the order of the elements. Both name "First", the unit that kept the ID,
    // even though "Second" had it in the file too.
    EXPECT_EQ(errors.GetErrorMessage(0)->Text(),
              "The unit 'Second' had the ID 'UID1' of the unit 'First'; it now has the ID 'UID2'.");
    EXPECT_EQ(errors.GetErrorMessage(1)->Text(),
              "The unit 'Third' had the ID 'UID1' of the unit 'First'; it now has the ID 'UID3'.");
}

// ---- lists and destination rows ----

TEST_F(UnitsTest, UnitListsSortNameAndFillCombos) {
    auto project = NewProject("Lists");
    AddUnit(*project, "D8B", "beta")->SetUnitAddress(nullptr, 3);
    AddUnit(*project, "D8B", "Alpha")->SetUnitAddress(nullptr, 9);
    AddUnit(*project, "D8B", "Charlie")->SetUnitAddress(nullptr, 3);
    // The list is separate from the project's own: sorting it leaves the project's order alone, so
    // "beta" is still unit 0 at the end.
    std::unique_ptr<TUnitList> list = AsUnitList(*project->Units());
    EXPECT_EQ(list->UnitNamesString(), "'beta', 'Alpha', 'Charlie'");
    list->SortByUnitName();
    // Capitals sort before small letters here, which puts "beta" last.
    EXPECT_EQ(list->UnitNamesString(), "'Alpha', 'Charlie', 'beta'");
    list->SortByUnitAddress();
    // Charlie and beta share address 3 and stay in the order the sort by name gave them; Alpha has
    // 9.
    EXPECT_EQ(list->UnitNamesString(), "'Charlie', 'beta', 'Alpha'") << "equal addresses keep their order";
    EXPECT_EQ(list->UnitNameString(2), "Alpha");
    // An item that is no unit may be in the list. It has an empty name and gives a null unit.
    list->Add(project.get());
    EXPECT_EQ(list->UnitNameString(3), "");
    EXPECT_EQ(list->UnitIndex(3), nullptr);
    EXPECT_EQ(TUnitList().UnitNamesString(), "");

    TComboItems combo;
    // This entry must be gone afterwards, which shows that filling the box clears it first.
    combo.AddItem("stale", nullptr);
    list->Delete(3);
    list->InitComboBox(combo);
    EXPECT_EQ(combo.Texts(), QStringList({"Charlie", "beta", "Alpha"}));
    EXPECT_EQ(combo.ItemObject(1), project->Units()->GetUnit(0));
}

TEST_F(UnitsTest, DestinationRowsSortNumbersInNamesByValue) {
    RegisterRowClasses();
    auto project = NewProject("Numbered");
    TUnitBase* own = AddUnit(*project, "D8M", "Pump (1)");
    for (const char* name : {"Pump (10)", "Pump (2)", "pump (3)"})
        AddUnit(*project, "D8M", name);
    // The 3 asks for both kinds of interface; the next test shows that 1 gives the Ethernet rows
    // and 2 the radio rows.
    std::unique_ptr<TUnitViewList> list =
        project->Units()->BuildDestinationList(own, false, false, true, false, 3);
    list->SortRadioFirst();
    QStringList radios = RowTexts(*list).filter(QStringLiteral(":IPRadio0"));
    // Comparing character by character would put 10 before 2. "pump (3)" between the two shows
    // that this sort ignores case as well. The own unit's row comes after the others and is cut
    // off.
    EXPECT_EQ(radios.mid(0, 3),
              QStringList({"NetworkDevice:Pump (2):IPRadio0", "NetworkDevice:pump (3):IPRadio0",
                           "NetworkDevice:Pump (10):IPRadio0"}));
}

TEST_F(UnitsTest, DestinationRowsSortRadioFirst) {
    RegisterRowClasses();
    auto project = NewProject("Destinations");
    TUnitBase* beta = AddUnit(*project, "D8M", "beta");
    TUnitBase* alpha = AddUnit(*project, "D8M", "Alpha");
    TUnitBase* charlie = AddUnit(*project, "D8M", "Charlie");
    AddUnit(*project, "D8B", "Broadcast");

    std::unique_ptr<TUnitViewList> list =
        project->Units()->BuildDestinationList(beta, true, true, true, true, 3);
    EXPECT_EQ(list->Unit(), beta);
    // The units follow in order of name, capitals first. The broadcast unit has a row of its own
    // but no interfaces below it.
    EXPECT_EQ(RowTexts(*list),
              QStringList({"LocalHost:beta:", "AddressEnter::", "IPAddressEnter::", "Unit:Alpha:",
                           "NetworkDevice:Alpha:IPRadio0", "NetworkDevice:Alpha:eth0", "Unit:Broadcast:",
                           "Unit:Charlie:", "NetworkDevice:Charlie:IPRadio0", "NetworkDevice:Charlie:eth0",
                           "Unit:beta:", "NetworkDevice:beta:IPRadio0", "NetworkDevice:beta:eth0"}));
    EXPECT_EQ(dynamic_cast<IDestinationRow*>(list->Items(3))->DestinationKind(), IDestinationRow::dkUnit);

    // Moves the other units' radios up behind the local host, then their Ethernet interfaces, the
    // two entries and the unit rows. The rows of the own unit, beta, go to the end.
    list->SortRadioFirst();
    EXPECT_EQ(
        RowTexts(*list),
        QStringList({"LocalHost:beta:", "NetworkDevice:Alpha:IPRadio0", "NetworkDevice:Charlie:IPRadio0",
                     "NetworkDevice:Alpha:eth0", "NetworkDevice:Charlie:eth0",
                     "AddressEnter::", "IPAddressEnter::", "Unit:Alpha:", "Unit:Broadcast:", "Unit:Charlie:",
                     "Unit:beta:", "NetworkDevice:beta:IPRadio0", "NetworkDevice:beta:eth0"}));

    TComboItems combo;
    list->SetComboBox(&combo);
    // The filter works on the own unit's rows: of those, only the one with the text stays, and the
    // local host row goes. Other units' rows and the entries remain, with or without a match.
    list->SetFilterText("IPRadio0");
    list->ComboBoxInit();
    EXPECT_EQ(combo.Texts(),
              QStringList({"NetworkDevice:Alpha:IPRadio0", "NetworkDevice:Charlie:IPRadio0",
                           "NetworkDevice:Alpha:eth0", "NetworkDevice:Charlie:eth0",
                           "AddressEnter::", "IPAddressEnter::", "Unit:Alpha:", "Unit:Broadcast:",
                           "Unit:Charlie:", "NetworkDevice:beta:IPRadio0"}));
    // Charlie's eth0 is at index 3. With the flag set, the device ID is ignored and the unit's own
    // row at index 8 is found.
    EXPECT_EQ(FindDestinationIndex(combo, charlie->GetCaption(), false, "eth0"), 3);
    EXPECT_EQ(FindDestinationIndex(combo, charlie->GetCaption(), true, "eth0"), 8);
    EXPECT_EQ(FindDestinationIndex(combo, alpha->GetCaption(), false, "eth1"), -1);
    EXPECT_EQ(FindIPAddressEnterIndex(combo), 5);
    EXPECT_EQ(GetSelectedDestinationUnit(combo), nullptr);
    combo.Selected = 1;
    EXPECT_EQ(GetSelectedDestinationUnit(combo), charlie);
    // Index 4 is the address entry, which has no unit, so null is returned although something is
    // selected.
    combo.Selected = 4;
    EXPECT_EQ(GetSelectedDestinationUnit(combo), nullptr);

    // The combo box still holds plain pointers to the rows, so this comes after the last lookup in
    // it.
    list->FreeViews();
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(
        RowTexts(*project->Units()->BuildDestinationList(alpha, false, false, false, false, 1)),
        QStringList({"NetworkDevice:Alpha:eth0", "NetworkDevice:Charlie:eth0", "NetworkDevice:beta:eth0"}));
    EXPECT_EQ(RowTexts(*project->Units()->BuildDestinationList(alpha, false, false, false, false, 2)),
              QStringList({"NetworkDevice:Alpha:IPRadio0", "NetworkDevice:Charlie:IPRadio0",
                           "NetworkDevice:beta:IPRadio0"}));
}

TEST_F(UnitsTest, InterfaceListsAndAddressSearches) {
    auto project = NewProject("Devices");
    TUnits& units = *project->Units();
    auto* a = TestUnit(AddUnit(*project, "D8M", "A"));
    AddUnit(*project, "D8B", "Broadcast");
    auto* b = TestUnit(AddUnit(*project, "D8M", "B"));
    const std::uint32_t shared = ParseIPAddress("10.0.0.5");
    a->Radio()->SetIPAddressValue(shared);
    b->Ethernet()->SetIPAddressValue(shared);

    // The devices follow the order of the units, each with its radio first; the broadcast unit
    // adds none.
    EXPECT_EQ(units.NetworkDevices(),
              QList<TNetworkDevice*>({a->Radio(), a->Ethernet(), b->Radio(), b->Ethernet()}));
    EXPECT_EQ(units.NetworkDeviceList()->Count(), 4);
    EXPECT_EQ(a->GetNetworkDevices()->Count(), 2);

    // The excluded object may be a unit, its interface collection or a single interface. The first
    // two leave out all devices of the unit, the last just itself.
    const auto found = [&](const TObject* excluded) {
        const std::unique_ptr<TNetworkDeviceList> list = units.DevicesWithAddress(shared, excluded);
        return QList<TObject*>(list->begin(), list->end());
    };
    EXPECT_EQ(found(nullptr), QList<TObject*>({a->Radio(), b->Ethernet()}));
    EXPECT_EQ(found(a), QList<TObject*>({b->Ethernet()}));
    EXPECT_EQ(found(a->Interfaces()), QList<TObject*>({b->Ethernet()}));
    EXPECT_EQ(found(b->Ethernet()), QList<TObject*>({a->Radio()}));
    EXPECT_TRUE(units.DevicesWithAddress(ParseIPAddress("10.0.0.6"), nullptr)->Count() == 0);

    // A radio takes only an address no interface of another unit has.
    EXPECT_FALSE(b->Radio()->IsAddressAcceptable(shared));
    a->Ethernet()->SetIPAddressValue(ParseIPAddress("10.0.0.7"));
    EXPECT_TRUE(a->Radio()->IsAddressAcceptable(ParseIPAddress("10.0.0.7"))) << "an address of its own unit";
    EXPECT_TRUE(b->Radio()->IsAddressAcceptable(ParseIPAddress("10.0.0.6")));
    EXPECT_TRUE(a->Ethernet()->IsAddressAcceptable(ParseIPAddress("10.0.0.5"))) << "Ethernet takes any";
    // A unit outside the collection has no other units to compare with, so even the shared address
    // is accepted.
    std::unique_ptr<TUnitBase> loose = units.CreateUnit("D8M");
    EXPECT_TRUE(TestUnit(loose.get())->Radio()->IsAddressAcceptable(shared)) << "outside the collection";
}
