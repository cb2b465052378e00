// The operations a unit offers its views and menus: deleting it from its project, the overwrite
// warning, the address entries, its navigator node and the dialogs it launches.
#include "UnitTestSupport.h"
#include "mappings/MappingTestSupport.h"

#include "common/Raised.h"
#include "project/ProjectNavigator.h"
#include "project/UnitViewInterfaces.h"

#include <QObject>

#include <functional>

namespace {

// D8M units A, B, C and D: B maps to A, C maps twice and D once to B.
class UnitDeleteTest : public MappingTest {
protected:
    // The mappings give every kind of referrer a test needs: B is referred to by two units, A by
    // one, C and D by none.
    UnitDeleteTest() {
        A = AddUnit(QStringLiteral("A"));
        B = AddUnit(QStringLiteral("B"));
        C = AddUnit(QStringLiteral("C"));
        D = AddUnit(QStringLiteral("D"));
        AddWrite(*B, Radio(*A), 40001, 1);
        AddWrite(*C, Radio(*B), 40001, 1);
        AddRead(*C, Radio(*B), 40002, 1);
        AddWrite(*D, Radio(*B), 40003, 1);
        // Saving comes last, so that the file at FPath holds all four units and their mappings.
        // Tests reopen it to start over or to see what reached the disk.
        Document().Save();
        FPath = Document().FileName();
    }
    TXMLProject& Document() const { return *FProject->GetXMLProject(); }
    QStringList Names() const {
        QStringList names;
        for (int i = 0; i < FProject->Units()->Count(); ++i)
            names.append(FProject->Units()->GetUnit(i)->GetUnitName());
        return names;
    }
    // The message boxes asked, as type and text.
    QStringList Questions() const {
        // The numeric box type goes in front of the text, so that the right words in the wrong
        // kind of box still fail the comparison.
        QStringList texts;
        for (const TScriptedUiServices::TRequest& request : FUi.Requests())
            texts.append(QString::number(int(request.Type)) + " " + request.Text);
        return texts;
    }

    TUnitD8M* A;
    TUnitD8M* B;
    TUnitD8M* C;
    TUnitD8M* D;
    QString FPath;
};

// These prefixes match what Questions() puts before a text, so an expected entry is one of them
// plus the message.
const QString Warning = QString::number(int(TMsgDlgType::Warning)) + " ";
const QString Question = QString::number(int(TMsgDlgType::Confirmation)) + " ";

// Each row deletes one unit with one answer. A unit nobody refers to gets a Yes/No confirmation; a
// referred unit gets an OK/Cancel warning that lists its referrers, with "unit" for one name and
// "units" for several.
TEST_F(UnitDeleteTest, TheQuestionsNameTheReferringUnitsInListOrderAndDecide) {
    const struct {
        char Unit;
        int Answer;
        const char* Text;
        bool Deleted;
    } cases[] = {
        {'C', mrYes, "Are you sure you want to delete unit 'C' from this project?", true},
        {'C', mrNo, "Are you sure you want to delete unit 'C' from this project?", false},
        {'A', mrOk,
         "You may delete this unit (A)! however any references to this unit from unit 'B' will be replaced "
         "with relevant IP Addresses.",
         true},
        {'B', mrCancel,
         "You may delete this unit (B)! however any references to this unit from units 'C', 'D' will be "
         "replaced with relevant IP Addresses.",
         false},
        {'B', mrOk,
         "You may delete this unit (B)! however any references to this unit from units 'C', 'D' will be "
         "replaced with relevant IP Addresses.",
         true},
    };
    for (const auto& c : cases) {
        // Every case starts from the saved file, because an earlier one may have deleted a unit.
        // The old project is released before the file is opened again, and from here on A to D
        // point into a project that is gone, so the unit is looked up by name.
        FProject.reset();
        FProject = OpenProject(FPath);
        FUi.Clear();
        // The answer has to be queued before the delete, which asks its question while it runs.
        FUi.QueueResult(c.Answer);
        TUnitBase* unit = FProject->Units()->FindUnitByName(QString(QChar::fromLatin1(c.Unit)));
        ASSERT_NE(unit, nullptr);
        // C is the one unit in the table that no mapping leads to; A is used by B, and B by C and
        // D.
        const bool referred = c.Unit != 'C';
        unit->DeleteFromProject();
        EXPECT_EQ(Questions(), QStringList({(referred ? Warning : Question) + c.Text})) << c.Unit << c.Answer;
        EXPECT_EQ(FUi.Requests().first().Buttons, referred ? mbOK | mbCancel : mbYes | mbNo);
        EXPECT_EQ(Names().contains(QString(QChar::fromLatin1(c.Unit))), !c.Deleted) << c.Unit << c.Answer;
    }
}

TEST_F(UnitDeleteTest, DeletingAReferredUnitTurnsTheReferencesIntoAddresses) {
    // The ID is copied now, since B cannot be asked for it after the deletion.
    const QString idB = B->GetCaption();
    const QString addressB = QStringLiteral("192.168.50.2");
    // Two units refer to B, but the count is 3: it matches C's write and read plus D's write, so
    // it follows the mappings and not the units.
    ASSERT_EQ(FProject->Units()->FindReferringUnits(B)->Count(), 3);
    // B's write leaves one use on A's register 40001. Deleting B must also take this use back,
    // which is checked as 0 further down.
    ASSERT_EQ(Uses(*A, 40001), 1);

    // Both views write into the same log, which makes the order of records from the list and from
    // the unit comparable.
    QStringList log;
    TRecordsView unitsView("units", log);
    TRecordsView unitView("B", log);
    FProject->Units()->RegisterView(&unitsView);
    B->RegisterView(&unitView);
    FUi.QueueResult(mrOk);
    B->DeleteFromProject();
    // The list's view is taken off here, while B is not touched again once the call has returned.
    FProject->Units()->UnregisterView(&unitsView);

    EXPECT_EQ(Names(), QStringList({"A", "C", "D"}));
    // A missing entry gives index -1. The first check catches that for the list's record, and the
    // second fails for a missing unit record too, since no index from 0 up is less than -1.
    const int deleted = log.indexOf("units:1504");
    ASSERT_GE(deleted, 0);
    EXPECT_LT(deleted, log.indexOf("B:1102"));
    EXPECT_EQ(Uses(*A, 40001), 0);
    for (const TXmlNode& element :
         TXMLBase::GetChildElementsByName(Document().UnitsNode(), QStringLiteral("Unit"), false, 0))
        EXPECT_NE(element.AttributeValue(QStringLiteral("ID")), idB);

    Document().Save();
    const QString text = FileText(FPath);
    // The quotes make this a match of a whole attribute value, so an ID such as UID2 would not be
    // found inside UID20.
    EXPECT_FALSE(text.contains("\"" + idB + "\"")) << "no reference to B is left";
    EXPECT_EQ(text.count(addressB), 3) << "each of the three mappings holds B's address";
    FProject.reset();
    FProject = OpenProject(FPath);
    EXPECT_EQ(Names(), QStringList({"A", "C", "D"}));
}

// Deleting touches the list, the document and the register uses, yet the project's views must hear
// of one modification, not one for each step. C has no referrers, hence the Yes answer.
TEST_F(UnitDeleteTest, OneModifiedNoticeForTheDeletion) {
    QStringList log;
    TRecordsView projectView("project", log);
    FProject->RegisterView(&projectView);
    FUi.QueueResult(mrYes);
    C->DeleteFromProject();
    FProject->UnregisterView(&projectView);
    EXPECT_EQ(log.count("project:1901"), 1);
    EXPECT_EQ(Names(), QStringList({"A", "B", "D"}));
}

TEST_F(UnitDeleteTest, DecliningChangesNothing) {
    // Each answer is paired with the unit whose box offers it: Cancel goes to B, which is referred
    // to, and No to C, which is not.
    for (const int answer : {mrCancel, mrNo}) {
        FUi.QueueResult(answer);
        (answer == mrCancel ? static_cast<TUnitBase*>(B) : C)->DeleteFromProject();
    }
    // Saving and reopening after the refusals shows that the document was left alone as well as
    // the objects in memory.
    Document().Save();
    EXPECT_EQ(Names(), QStringList({"A", "B", "C", "D"}));
    EXPECT_EQ(FProject->Units()->FindReferringUnits(B)->Count(), 3);
    EXPECT_EQ(Uses(*A, 40001), 1);
    FProject.reset();
    FProject = OpenProject(FPath);
    // B is found by name because the member B belonged to the project that was just released.
    EXPECT_EQ(FProject->Units()->FindReferringUnits(FProject->Units()->FindUnitByName("B"))->Count(), 3);
}

TEST_F(UnitDeleteTest, OutsideAUnitListNothingIsAsked) {
    // CreateUnit builds a unit without entering it in the list, so the caller owns it and all
    // three operations must return without asking.
    std::unique_ptr<TUnitBase> loose = FProject->Units()->CreateUnit(QStringLiteral("D8M"));
    FUi.Clear();
    loose->DeleteFromProject();
    loose->EditBroadcastAddress(nullptr);
    loose->EditUnitAddress(nullptr);
    EXPECT_TRUE(FUi.Requests().isEmpty());
}

// The method asks and hands the chosen button back; acting on the answer is left to its caller.
TEST_F(UnitDeleteTest, OverwriteQuestionNamesTheUnit) {
    for (const int answer : {mrYes, mrNo}) {
        FUi.Clear();
        FUi.QueueResult(answer);
        EXPECT_EQ(B->ConfirmOverwriteUnitConfig(), answer);
        EXPECT_EQ(Questions(),
                  QStringList({Warning + "Are you sure you want to replace this 'B' configuration "
                                         "with a configuration in a connected module?"}));
        EXPECT_EQ(FUi.Requests().first().Buttons, mbYes | mbNo);
    }
}

// ---- address entries ----

TEST_F(UnitDeleteTest, BroadcastAddressTakesOnlyValuesInRange) {
    QStringList log;
    TRecordsView view("B", log);
    B->RegisterView(&view);
    // 20 is the starting value of each case, so a result of 20 means that the answer was refused.
    B->SetBroadcastAddress(nullptr, 20);
    // 0 and 65536 lie one step outside the range 1 to 65535 and are refused even though the dialog
    // was accepted, so the unit checks the number itself and does not rely on the limits it
    // passes. 300 is in range: it is refused when cancelled and taken when accepted.
    const struct {
        bool Ok;
        std::int32_t Answer;
        std::int32_t Result;
    } cases[] = {{true, 0, 20}, {true, 65536, 20}, {false, 300, 20}, {true, 300, 300}};
    for (const auto& c : cases) {
        FUi.Clear();
        log.clear();
        FUi.QueueNumber(c.Ok, c.Answer);
        B->EditBroadcastAddress(nullptr);
        ASSERT_EQ(FUi.Requests().size(), 1);
        const TScriptedUiServices::TRequest& request = FUi.Requests().first();
        EXPECT_EQ(request.Kind, TScriptedUiServices::TRequestKind::Number);
        EXPECT_EQ(request.Caption, "Change Broadcast Address");
        EXPECT_EQ(request.Text, "Broadcast Address");
        EXPECT_EQ(request.Value, 20);
        EXPECT_EQ(request.Minimum, 1);
        EXPECT_EQ(request.Maximum, 65535);
        EXPECT_EQ(B->BroadcastAddress(), c.Result) << c.Answer;
        // A refused answer must not tell the views of a change either.
        EXPECT_EQ(log.count("B:1151"), c.Result == 300 ? 1 : 0) << c.Answer;
        if (c.Result == 20)
            continue;
        // Puts the start value back after an accepted answer, so that a case added below would
        // again see 20 offered.
        B->SetBroadcastAddress(nullptr, 20);
    }
    // The view is local to the test while B lives on with the fixture, so it has to be taken off
    // before it goes out of scope.
    B->UnregisterView(&view);
}

// A unit address dialog that records what it is given and answers as told.
class TRecordingAddressDialog : public IUnitAddressDialog {
public:
    // The address is written even when Ok is false. A caller that ignores the return value would
    // therefore take over the answer of a cancelled dialog, and the test would notice.
    bool ChooseUnitAddress(const QString& unitName, const QString& addresses,
                           std::int32_t& address) override {
        Name = unitName;
        Addresses = addresses;
        address = Answer;
        return Ok;
    }
    QString Name;
    QString Addresses;
    bool Ok = false;
    std::int32_t Answer = 0;
};

// Without a dialog, and after a cancelled one, the address stays at 2. It changes to 5 only when
// the dialog is accepted.
TEST_F(UnitDeleteTest, UnitAddressComesFromTheDialogOverTheFreeAddresses) {
    A->SetUnitAddress(nullptr, 1);
    B->SetUnitAddress(nullptr, 2);
    C->SetUnitAddress(nullptr, 4);
    D->SetUnitAddress(nullptr, 4);
    B->EditUnitAddress(nullptr);
    EXPECT_EQ(B->UnitAddress(), 2) << "no dialog";

    TRecordingAddressDialog dialog;
    SetUnitAddressDialog(&dialog);
    B->EditUnitAddress(nullptr);
    EXPECT_EQ(dialog.Name, "B");
    // Taken are 1, 2 and twice 4, so the free addresses begin with 3, 5 and 6. B's own address 2
    // is not offered.
    EXPECT_TRUE(dialog.Addresses.startsWith("3\r\n5\r\n6\r\n"));
    EXPECT_EQ(B->UnitAddress(), 2) << "cancelled";
    dialog.Ok = true;
    dialog.Answer = 5;
    B->EditUnitAddress(nullptr);
    EXPECT_EQ(B->UnitAddress(), 5);
    // The registration holds a pointer to a local object and is shared by all units, so it is
    // cleared before the dialog goes out of scope.
    SetUnitAddressDialog(nullptr);
}

// ---- launchers ----

// The register selection dialog as a stand-in: logs every call and answers as told.
class TForm_ViewUnitIOSelector : public QObject, public TObject, public IIOSelectorDialog {
    T_DECLARE_CLASS(TForm_ViewUnitIOSelector)
public:
    // Logging the destruction lets a test see whether the launcher freed the dialog or left it to
    // the caller, and when.
    ~TForm_ViewUnitIOSelector() override { Calls.append(QStringLiteral("freed")); }
    void SetAllowUsedRegisters(bool allow) override { Calls.append(QStringLiteral("allow %1").arg(allow)); }
    void SetIgnoreUsedRegisters(bool ignore) override {
        Calls.append(QStringLiteral("ignore %1").arg(ignore));
    }
    void SetSelectionCount(int count) override { Calls.append(QStringLiteral("count %1").arg(count)); }
    void SetCurrentRegister(std::int32_t registerNumber) override {
        Calls.append(QStringLiteral("current %1").arg(registerNumber));
    }
    void AddTypePages(const TDataTypeArray& types, std::uint8_t direction, bool inputsFirst, bool sort,
                      bool rangeChoice) override {
        // Types are logged by their numeric codes in the order given, and the flags as 1 or 0, so
        // one string holds the whole call.
        QStringList codes;
        for (const TDataType type : types)
            codes.append(QString::number(int(type)));
        Calls.append(QStringLiteral("types %1 direction %2 inputs %3 sort %4 choice %5")
                         .arg(codes.join(','))
                         .arg(direction)
                         .arg(inputsFirst)
                         .arg(sort)
                         .arg(rangeChoice));
    }
    void AddRangePages(const TIOAddressRestrictionRangeArray& ranges) override {
        // A range is represented in the log by its first register alone.
        QStringList firsts;
        for (const TIOAddressRestrictionRange* range : ranges)
            firsts.append(QString::number(range->First()));
        Calls.append("ranges " + firsts.join(','));
    }
    void SelectRange(int count, std::int32_t start) override {
        Calls.append(QStringLiteral("select %1 from %2").arg(count).arg(start));
    }
    int ShowModal() override {
        Calls.append(QStringLiteral("show"));
        return Result;
    }
    // The register is returned whatever ShowModal answered, so a launcher has to look at the modal
    // result before using it.
    std::int32_t GetSelectedRegister() const override { return Selected; }

    // These are static because the launcher makes the dialog itself and may have destroyed it
    // before the test can look. They carry over from one dialog to the next and must be reset
    // between cases.
    static inline QStringList Calls;
    static inline int Result = mrCancel;
    static inline std::int32_t Selected = -1;
};
T_DEFINE_CLASS(TForm_ViewUnitIOSelector, TObject)

// Load and program dialogs as stand-ins, made for the unit.
class TForm_ViewUnitLoad : public QObject, public TObject {
    T_DECLARE_CLASS(TForm_ViewUnitLoad)
};
T_DEFINE_CLASS(TForm_ViewUnitLoad, TObject)
class TForm_ViewUnitProgram : public QObject, public TObject {
    T_DECLARE_CLASS(TForm_ViewUnitProgram)
};
T_DEFINE_CLASS(TForm_ViewUnitProgram, TObject)

class UnitLaunchersTest : public MappingTest {
protected:
    // Gives the class a maker that notes the object a form is asked for. The maker keeps a
    // reference to madeFor, so that variable must live until the last form has been made.
    template <class T> static void Register(TObject*& madeFor) {
        T::ClassRef().template SetFactory<TFormViewMaker>(
            [&madeFor](const TFormViewRequest& request) -> QObject* {
                madeFor = request.Object;
                // Ownership passes to whoever asked for the form.
                return std::make_unique<T>().release();
            });
        RegisterViewClass(T::ClassRef());
    }
    // The makers refer to variables of the fixture or of a test body, which may be gone by now, so
    // they are removed. The log is static and is emptied for the next test.
    ~UnitLaunchersTest() override {
        for (const TClassRef* formClass :
             {&TForm_ViewUnitIOSelector::ClassRef(), &TForm_ViewUnitLoad::ClassRef(),
              &TForm_ViewUnitProgram::ClassRef()})
            formClass->SetFactory<TFormViewMaker>({});
        TForm_ViewUnitIOSelector::Calls.clear();
    }
    TObject* FMadeFor = nullptr;
};

TEST_F(UnitLaunchersTest, WithoutTheDialogClassesNothingIsShown) {
    // Stand-ins without makers take the place of the program's dialogs of these names.
    for (const TClassRef* formClass : {&TForm_ViewUnitIOSelector::ClassRef(), &TForm_ViewUnitLoad::ClassRef(),
                                       &TForm_ViewUnitProgram::ClassRef()})
        RegisterViewClass(*formClass);
    TUnitD8M* unit = AddUnit(QStringLiteral("U"));
    // 7 is a marker: finding it unchanged later proves that no launcher wrote to the output.
    std::int32_t selected = 7;
    EXPECT_EQ(unit->SelectIORegister(nullptr, 1, true, true, IODirIn, AllDataTypes(), false, 1, selected),
              mrCancel);
    // The two selecting calls differ when no dialog can be made: this one returns 0, the one above
    // mrCancel.
    EXPECT_EQ(unit->SelectIORegisterInRanges(nullptr, 1, {}, selected, 1), 0);
    EXPECT_EQ(unit->CreateIOSelectorForm(nullptr, 1, true, true, IODirIn, AllDataTypes(), false, 1), nullptr);
    unit->ShowIONamesEditor(nullptr);
    EXPECT_EQ(selected, 7);
    EXPECT_EQ(unit->CreateLoadForm(nullptr), nullptr);
    EXPECT_EQ(unit->CreateProgramForm(nullptr), nullptr);
}

TEST_F(UnitLaunchersTest, LoadAndProgramFormsAreMadeForTheUnit) {
    TObject* loadFor = nullptr;
    TObject* programFor = nullptr;
    Register<TForm_ViewUnitLoad>(loadFor);
    Register<TForm_ViewUnitProgram>(programFor);
    TUnitD8M* unit = AddUnit(QStringLiteral("U"));
    // The launchers hand over forms that the caller owns, so the test holds them in smart
    // pointers.
    const std::unique_ptr<QObject> load(unit->CreateLoadForm(nullptr));
    const std::unique_ptr<QObject> program(unit->CreateProgramForm(nullptr));
    EXPECT_NE(dynamic_cast<TForm_ViewUnitLoad*>(load.get()), nullptr);
    EXPECT_NE(dynamic_cast<TForm_ViewUnitProgram*>(program.get()), nullptr);
    EXPECT_EQ(loadFor, unit);
    EXPECT_EQ(programFor, unit);
}

TEST_F(UnitLaunchersTest, EachLauncherSetsUpTheDialogInOrder) {
    Register<TForm_ViewUnitIOSelector>(FMadeFor);
    TUnitD8M* unit = AddUnit(QStringLiteral("U"));
    // The unit returns a getter, which is called at once for the ranges. At least two are needed
    // because the "ranges" case passes the first two.
    const TIOAddressRestrictionRangeArray local = unit->LocalRangeGetter()();
    ASSERT_GE(local.size(), 2);
    QStringList localFirsts;
    for (const TIOAddressRestrictionRange* range : local)
        localFirsts.append(QString::number(range->First()));
    const QString bitAndWord = QStringLiteral("%1,%2").arg(int(DT_Bit)).arg(int(DT_Word));
    const TDataTypeArray types{DT_Bit, DT_Word};

    // Expected is what the call returns, and Selected is what the output variable holds
    // afterwards.
    struct TCase {
        const char* Name;
        int Result;
        std::function<int(std::int32_t&)> Call;
        QStringList Calls;
        int Expected;
        std::int32_t Selected;
    };
    const QList<TCase> cases = {
        {"select",
         mrOk,
         [&](std::int32_t& out) {
             // In this case, the next one and the unshown form below, the logged ignore, sort and
             // choice values equal the first, second and last flag passed. The allow value is 1
             // each time.
             return unit->SelectIORegister(nullptr, 2, true, true, IODirOut, types, false, 40001, out);
         },
         {"allow 1", "ignore 1", "types " + bitAndWord + " direction 2 inputs 1 sort 1 choice 0", "count 2",
          "current 40001", "select 2 from 40001", "show", "freed"},
         mrOk,
         40005},
        {"select used, cancelled",
         mrCancel,
         [&](std::int32_t& out) {
             // The dialog is cancelled although it has a register to offer, so the output must
             // keep its -7.
             return unit->SelectIORegister(nullptr, 1, false, false, IODirIn, types, true, 3, out);
         },
         {"allow 1", "ignore 0", "types " + bitAndWord + " direction 1 inputs 0 sort 0 choice 1", "count 1",
          "current 3", "select 1 from 3", "show", "freed"},
         mrCancel,
         -7},
        {"ranges",
         mrOk,
         [&](std::int32_t& out) {
             return unit->SelectIORegisterInRanges(nullptr, 3, local.mid(0, 2), out, 10001);
         },
         {"allow 1", "ignore 0", "ranges " + localFirsts.mid(0, 2).join(','), "count 3", "current 10001",
          "select 3 from 10001", "show", "freed"},
         mrOk,
         40005},
        {"names",
         mrOk,
         [&](std::int32_t&) {
             // The names editor returns nothing, so the lambda supplies -1 to fit the table. It
             // opens on all local ranges at register 1 and reports no selection, which leaves the
             // output at -7.
             unit->ShowIONamesEditor(nullptr);
             return -1;
         },
         {"allow 1", "ignore 0", "ranges " + localFirsts.join(','), "count 1", "current 1", "select 1 from 1",
          "show", "freed"},
         -1,
         -7},
    };
    for (const TCase& c : cases) {
        TForm_ViewUnitIOSelector::Calls.clear();
        TForm_ViewUnitIOSelector::Result = c.Result;
        // The dialog offers 40005 in every case while the output starts at -7, so the final value
        // tells whether the launcher took the selection over.
        TForm_ViewUnitIOSelector::Selected = 40005;
        // Clearing this shows that each case had its own form made for the unit.
        FMadeFor = nullptr;
        std::int32_t out = -7;
        EXPECT_EQ(c.Call(out), c.Expected) << c.Name;
        EXPECT_EQ(out, c.Selected) << c.Name;
        // The whole log is compared, so the order counts: setup first, then the showing, and
        // "freed" at the end, before the launcher returned.
        EXPECT_EQ(TForm_ViewUnitIOSelector::Calls, c.Calls) << c.Name;
        EXPECT_EQ(FMadeFor, unit) << c.Name;
    }

    // This launcher sets the form up in the same way but neither shows nor frees it. The log ends
    // at the selection until the caller drops the form.
    TForm_ViewUnitIOSelector::Calls.clear();
    std::unique_ptr<QObject> form =
        unit->CreateIOSelectorForm(nullptr, 4, true, false, IODirInOut, types, false, 30001);
    ASSERT_NE(dynamic_cast<IIOSelectorDialog*>(form.get()), nullptr);
    EXPECT_EQ(
        TForm_ViewUnitIOSelector::Calls,
        QStringList({"allow 1", "ignore 1", "types " + bitAndWord + " direction 0 inputs 1 sort 0 choice 0",
                     "count 4", "current 30001", "select 4 from 30001"}))
        << "not shown";
    form.reset();
    EXPECT_EQ(TForm_ViewUnitIOSelector::Calls.last(), "freed");
}

// ---- a release that fails ----

class UnitReleaseTest : public UnitTest {};

TEST_F(UnitReleaseTest, AFailingReleaseStillDeletes) {
    auto project = NewProject("Release");
    TTestUnit* unit = TestUnit(AddUnit(*project, "D8M", "Gone"));
    ASSERT_NE(unit, nullptr);
    // From here on the mapping container throws when it is asked to give up its register uses, in
    // the middle of the deletion.
    unit->Probe()->FailRelease = true;
    FUi.QueueResult(mrYes);
    unit->DeleteFromProject();
    // The exception must neither keep the unit in the project nor reach the user as an error box.
    EXPECT_EQ(project->Units()->Count(), 0);
    EXPECT_TRUE(FUi.Texts(TMsgDlgType::Error).isEmpty());
}

} // namespace
