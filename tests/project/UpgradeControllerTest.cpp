/*
 * Checks the upgrade of stored project files end to end: a project is built and saved, its file is
 * edited as text to look older, newer or damaged, then it is reopened and run through
 * TUpgradeProjectCntrlr. Text edits have to fall between MakeFile, which destroys the writing
 * project, and Open, which reads the file. Upgrade then runs the controller and the saves that
 * follow it, and the tests compare the reopened model, the document's count of saves and the
 * file's bytes. The tests share one open project, FOpened, so whatever was obtained from it ends
 * with the next Open or reset. Clock, lookup tables and country question are global hooks, which
 * the fixture sets before a test and withdraws after it.
 */
#include "UnitTestSupport.h"
#include "common/Fixtures.h"

#include "definitions/QueryNetworkFunctions.h"
#include "foundation/FixedFormats.h"
#include "foundation/IPAddressUtils.h"
#include "mappings/Mappings2Object.h"
#include "mappings/ModbusTCPObject.h"
#include "mappings/SerialObject.h"
#include "objectmodel/ConfigObjects.h"
#include "project/IOAnalogueObject.h"
#include "project/NetworkDeviceObject.h"
#include "project/NetworkObject.h"
#include "project/SensitivityBlockObject.h"
#include "project/UnitClassD8.h"
#include "project/UpgradeController.h"

#include "common/Raised.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <tuple>

namespace {

struct TUpgradeUnitValues {
    const char* Name;
    const char* Address;
    const char* Mask;
};

const TUpgradeUnitValues PlainUnits[] = {{"Pump", "10.0.0.7", "255.255.0.0"},
                                         {"Tank", "10.0.5.3", "255.255.255.0"}};

// A plain function, because its address is assigned to the document's Clock. The fixed result lets
// a test look for this exact date in the file.
TDateTime LaterTime() {
    TDateTime date = 0;
    TDateTime time = 0;
    TryEncodeDate(2025, 11, 20, date);
    TryEncodeTime(9, 15, 0, 0, time);
    return CombineDateTime(date, time);
}

QString Field(TObjectBasic* object, const char* path) {
    TFieldDynamic* field = object->FindField(QLatin1String(path));
    return field ? field->GetValueStr() : QStringLiteral("<none>");
}

// The first analogue input of the unit.
TIOAnalogue* FirstAnalogue(TUnitBase* unit) {
    for (TIO* point : unit->IOs()->Points())
        if (TIOAnalogue* analogue = AsIOAnalogue(point))
            return analogue;
    // Null when no point is an analogue one; MakeProject then leaves out the scaling.
    return nullptr;
}

} // namespace

// Project files of D8M units written by this program, then stamped with an older or newer version; each
// reopened as the shell opens it and upgraded, with every write of the file counted.
class ProjectUpgradeTest : public ProjectTest {
protected:
    // The clock and the tables are global and have to be in place before MakeProject creates the
    // first unit.
    ProjectUpgradeTest() {
        TUnitD8Base::ConfigClock = &FixedTime;
        LoadCountryAndUnitTypeTables();
        // Takes the place of the country dialog. The lambda reads Answer and Country through the
        // fixture when the question is asked, so a test may change them at any time before
        // Upgrade.
        TUpgradeProjectCntrlr::SetLocationQuestion(
            [this](QObject*, TProject* project, const QString& textID, bool hideSkip) {
                // The suffix makes a question with a hidden skip choice differ from the plain text
                // ID, so comparing Questions also checks the hideSkip argument.
                Questions.append(textID + (hideSkip ? " hidden" : ""));
                // The country reaches the project only on OK; after Cancel the project is as it
                // was before the question.
                if (Answer == mrOk)
                    project->SetCountryCodeDefault(Country);
                return Answer;
            });
    }
    ~ProjectUpgradeTest() override {
        // The project goes first, while the clock and the tables are still there. As a member it
        // would otherwise live on until after this body.
        FOpened.reset();
        // The installed lambda holds this fixture's pointer, so it must not stay behind in the
        // global hook.
        TUpgradeProjectCntrlr::SetLocationQuestion({});
        TUnitD8Base::ConfigClock = nullptr;
        CountryTable().clear();
        UnitTypeTable().clear();
    }

    // A new project with the units and a network "Old", saved; the units' acknowledge flags are off,
    // their device names unprogrammed, their parts tagged and one analogue input custom-scaled.
    std::unique_ptr<TSeamProject> MakeProject(std::initializer_list<TUpgradeUnitValues> units,
                                              const QString& password = {}) {
        // The counter gives each project of one test its own name, Site0, Site1 and so on, for
        // tests that make several.
        auto project = NewProject<TSeamProject>("Site" + QString::number(FFiles++), password);
        // The rebuild test expects this number again in the rebuilt networks and in the units, and
        // the refused-text test searches the file for it.
        project->SetSystemAddress(4321);
        AddNetwork(*project, "Old", "172.16.0.0", "255.255.0.0");
        for (const TUpgradeUnitValues& values : units) {
            std::unique_ptr<TUnitBase> created = project->Units()->CreateUnit(QStringLiteral("D8M"));
            created->SetProductNameID(QStringLiteral("D8M"));
            created->SetRadioType(QStringLiteral("AU915"));
            // Ownership moves into the unit list, which leaves created empty; from here on only
            // the returned pointer may be used.
            auto* unit = AsUnitD8M(project->Units()->AddUnit(std::move(created)));
            unit->SetUnitName(nullptr, QLatin1String(values.Name));
            unit->Radio()->SetIPAddressValue(ParseIPAddress(QLatin1String(values.Address)));
            unit->Radio()->SetIPNetworkMaskValue(ParseIPAddress(QLatin1String(values.Mask)));
            // Starts as off so that the step which turns it on can be seen.
            unit->SetDeviceNameProg(false);
            // 600 is neither of the ports the upgrade assigns, 503 and 504, so a kept number and a
            // replaced one can be told apart.
            AsSerialModbusTCP(unit->RS232()->RTUMasterSettings())->SetPortNumber(600);
            if (TIOAnalogue* analogue = FirstAnalogue(unit)) {
                // The custom scale gives the input-list step something to change: the version test
                // watches the analogue input's RegHigh move.
                analogue->SetZero(0);
                analogue->SetSpan(12.75f);
            }
            // The units start as not programmed; the version test asserts this before the upgrade
            // and reads a later true as the tags having been cleared.
            unit->SetProgrammed(nullptr, false);
        }
        // Saves only the state reached here. A test that changes the model afterwards has to call
        // SaveToXML again before MakeFile, which just drops the project and edits the file.
        project->SaveToXML(true, true);
        return project;
    }
    // The id serves as NetworkID and as NetworkName, so a unit can be linked to the network by the
    // same text that the name checks look for.
    static TObjectBase* AddNetwork(TProject& project, const QString& id, const QString& address,
                                   const QString& mask) {
        TFieldValueList values;
        values.AddValue(QStringLiteral("NetworkID"), Variant(id));
        values.AddValue(QStringLiteral("NetworkName"), Variant(id));
        // Type 2 and locale AU differ from the 3 and US that the rebuild gives for the default
        // answer, so values carried over by mistake would show.
        values.AddValue(QStringLiteral("NetworkType"), Variant(2));
        values.AddValue(QStringLiteral("Locale"), Variant(QStringLiteral("AU")));
        values.AddValue(QStringLiteral("NetworkAddress"), Variant(address));
        values.AddValue(QStringLiteral("NetworkAddressMask"), Variant(mask));
        // The count of 7 and the time-out of 5000 differ from the unit's own 3 and 2500 in the
        // acknowledge test, which makes a copy from the network visible.
        values.AddValue(QStringLiteral("TxAckCount"), Variant(7));
        values.AddValue(QStringLiteral("TxAckTimeout"), Variant(5000));
        values.AddValue(QStringLiteral("TxUnAckCount"), Variant(2));
        return project.GetNetworkList()->AddItemWithValueList(nullptr, values, true);
    }
    // The file's "SWV" replaced by the version, or removed for nil.
    static void Stamp(const QString& path, const char* version) {
        QString text = FileText(path);
        // The leading blank belongs to the match, so removing the attribute leaves no double blank
        // and replacing it puts one back.
        static const QRegularExpression swv(QStringLiteral(" SWV=\"[^\"]*\""));
        text.replace(swv, version ? QStringLiteral(" SWV=\"%1\"").arg(QLatin1String(version)) : QString());
        WriteText(path, text);
    }
    // An RS232 mapping in the units' unit-level RTU list, which files before 1.7.0.170 hold.
    static void AddUnitLevelMapping(const QString& path) {
        QString text = FileText(path);
        // Matches only where the client mappings directly follow the opening Client tag. The group
        // keeps the white space and the tag's start, and \1 puts them back behind the inserted
        // table.
        static const QRegularExpression client(QStringLiteral("<Client>(\\s*<ClientMappings)"));
        text.replace(client,
                     QStringLiteral("<Client><RTUMappings><tr><LocalRegister>40020</LocalRegister>"
                                    "<IOCount>3</IOCount><FunctionCode>2</FunctionCode>"
                                    "<DestinationRegister>40100</DestinationRegister><DeviceId>9</DeviceId>"
                                    "<SerialPort>0</SerialPort><ResponseTimeout>2500</ResponseTimeout>"
                                    "<CommFailRegister>0</CommFailRegister></tr></RTUMappings>\\1"));
        WriteText(path, text);
    }
    // Returns void because ASSERT_TRUE needs it. A failed open ends this function only: the test
    // is marked as failed, but the caller runs on with the file as it was.
    static void WriteText(const QString& path, const QString& text) {
        // The project files are UTF-16 with a byte order mark, so the edited text goes back in the
        // same encoding.
        QStringEncoder encoder(QStringEncoder::Utf16, QStringConverter::Flag::WriteBom);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        WriteAll(file, encoder.encode(text));
    }
    // The file made by the project, stamped with the version; the project is gone.
    QString MakeFile(std::unique_ptr<TSeamProject> project, const char* version) {
        // The path is read first because the project is destroyed before its file is edited.
        const QString path = project->GetFileName();
        project.reset();
        Stamp(path, version);
        return path;
    }
    // Opens the file as the shell does, answering the version warning with Yes and a password prompt
    // with the password; the reopened document stamps a later date.
    TSeamProject& Open(const QString& path, const QString& password = {}) {
        // The answers are queued before the opening, since the prompts appear while OpenProject
        // runs.
        FUi.QueueResult(mrYes);
        if (!password.isEmpty())
            FUi.QueuePassword(true, password);
        // The new project is opened before the assignment destroys the old one. Tests that reopen
        // the same file therefore reset FOpened first, so that two projects never hold it at once.
        FOpened = OpenProject<TSeamProject>(path);
        // Drops an answer nobody asked for, such as the Yes when the file raised no version
        // warning, so that it can't answer a later prompt.
        FUi.Clear();
        // Set only after the opening, so the later date in a file proves a write that happened
        // since then.
        FOpened->Document()->Clock = &LaterTime;
        return *FOpened;
    }
    // The upgrade as the shell runs it: on success a changed document is saved at once and the navigator
    // saves whatever is pending; the event loop drains in every case.
    bool Upgrade(TSeamProject& project) {
        // An exception from Execute leaves this method at once: nothing is saved and the events
        // aren't drained here, which is why FailedUpgrade drains them itself.
        const auto controller = TUpgradeController::Build<TUpgradeProjectCntrlr>(nullptr, &project);
        const bool result = controller->Execute();
        if (result) {
            // Both ways of saving run one after the other, as in the shell. If the upgrade had
            // saved already and still left the document modified or a save pending, the count of
            // saves would exceed one.
            if (project.Document()->Modified())
                project.Document()->Save();
            project.SaveIfPending();
        }
        // Work posted to the event loop runs before the caller counts saves, so a late write can't
        // slip past the checks.
        QCoreApplication::processEvents();
        return result;
    }
    // The upgrade that must fail: its text, and the file untouched.
    QString FailedUpgrade(TSeamProject& project) {
        // The file has to be at rest before its bytes are taken, or an unfinished save would look
        // like a change made by the upgrade.
        project.WaitForSave();
        const QByteArray before = FileBytes(project.GetFileName());
        const QString text = RaisedText([&] { Upgrade(project); });
        QCoreApplication::processEvents();
        EXPECT_EQ(project.Document()->Saves, 0);
        EXPECT_EQ(FileBytes(project.GetFileName()), before) << "byte-identical";
        return text;
    }
    // The index follows the order in which MakeProject got the units. The pointer belongs to
    // FOpened and ends with it.
    TUnitD8M* Unit(int index) const { return AsUnitD8M(FOpened->Units()->GetUnit(index)); }
    // One text per network in list order, so comparing the result checks the order of the networks
    // as well as their values.
    QStringList NetworkTexts(const char* path) const {
        QStringList texts;
        TNetworkList* list = FOpened->GetNetworkList();
        for (int i = 0; i < list->Count(); ++i)
            texts.append(Field(AsObjectBasic(list->GetItem(i)), path));
        return texts;
    }
    static std::array<bool, 3> Flags(TUnitBase* unit) {
        return {Field(unit, "RadioTxAckCountOverride") == "1",
                Field(unit, "RadioTxAckTimeoutOverride") == "1",
                Field(unit, "RadioTxUnAckCountOverride") == "1"};
    }

    // Grows over the whole test; a loop over several files has to clear it for each one.
    QStringList Questions;
    int Answer = mrOk;
    QString Country = QStringLiteral("US");
    std::unique_ptr<TSeamProject> FOpened;
    int FFiles = 0;
};

// The file's stored version; what the upgrade does with it. Every file carries a unit-level mapping of
// the older formats, which the running version no longer keeps there; only an upgrade the user agreed to
// writes, so the file of the running version stays as it was.
struct TUpgradeVersionCase {
    // Null means a file without the version attribute, which is not the same as a version that
    // can't be parsed, such as "1.x".
    const char* Stored;
    bool Asked;
    bool History;
    // True where the network "Old" must be gone after the rebuild.
    bool Networks;
    // Covers two effects checked together: the three acknowledge override flags go on, and the
    // unit-level mapping moves to the RS232 port.
    bool Overrides;
    bool DeviceNames;
    bool IOLists;
    // True demands exactly one save and the later date in the file; false demands the same bytes
    // as before the opening.
    bool Written;
};
const TUpgradeVersionCase VersionCases[] = {
    {ProgramVersionText, false, false, false, false, false, false, false},
    {"1.6.0.160", false, true, false, true, false, false, true},
    {"1.5.0.150", false, true, false, true, false, true, true},
    {"1.2.0.0", true, true, true, true, true, true, true},
    {nullptr, true, true, true, true, true, true, true},
    {"1.x", true, true, true, true, true, true, true},
    {"9.9.9.9", false, true, false, false, false, false, true},
};

TEST_F(ProjectUpgradeTest, EachStoredVersionRunsItsStepsAndWritesTheFileOnceIfAtAll) {
    for (const TUpgradeVersionCase& c : VersionCases) {
        SCOPED_TRACE(c.Stored ? c.Stored : "no SWV");
        Questions.clear();
        const QString path = MakeFile(MakeProject({PlainUnits[0]}), c.Stored);
        AddUnitLevelMapping(path);
        // Taken after both edits, so the unwritten case is compared with exactly what Open reads.
        const QByteArray opened = FileBytes(path);
        TSeamProject& project = Open(path);
        TUnitD8M* unit = Unit(0);
        // Read before the upgrade, because the check is only whether the step changed the value,
        // not which value it set.
        const std::int32_t regHigh = FirstAnalogue(unit)->GetRegHigh();
        ASSERT_FALSE(unit->IsProgrammed());

        ASSERT_TRUE(Upgrade(project));
        EXPECT_EQ(project.Document()->Saves, c.Written ? 1 : 0) << "one write, also after the shell's saves";
        EXPECT_FALSE(project.SavePending());
        EXPECT_FALSE(project.Document()->Modified());
        EXPECT_EQ(Questions, c.Asked ? QStringList{"CountryUpgradeText"} : QStringList());
        const QString line = "\r\n" + FixedDateTimeToStr(LaterTime()) + " : " +
                             QLatin1String(c.Stored ? c.Stored : "") + " --> " + ProgramVersionText;
        EXPECT_EQ(project.GetUpgradeHistory(), c.History ? line : QString());
        EXPECT_EQ(NetworkTexts("NetworkName").contains("Old"), !c.Networks);
        // In the file of the running version the inserted row isn't moved to the port, so the
        // count there stays 0.
        EXPECT_EQ(unit->RS232()->RTUMappings()->Count(), c.Overrides ? 1 : 0) << "moved to its port";
        EXPECT_EQ(Flags(unit), (std::array<bool, 3>{c.Overrides, c.Overrides, c.Overrides}));
        EXPECT_EQ(unit->GetDeviceNameProg(), c.DeviceNames);
        EXPECT_EQ(unit->IsProgrammed(), c.DeviceNames) << "tags cleared with the device names";
        EXPECT_EQ(FirstAnalogue(unit)->GetRegHigh() != regHigh, c.IOLists);

        const QString text = FileText(path);
        // Holds for the unwritten file too, since it was stamped with the running version.
        EXPECT_TRUE(text.contains(QStringLiteral("SWV=\"%1\"").arg(ProgramVersionText)));
        EXPECT_TRUE(text.contains(QStringLiteral("FV=\"1.0\"")));
        if (c.Written)
            EXPECT_TRUE(text.contains("Date=\"" + FixedDateTimeToStr(LaterTime()) + "\"")) << "a new date";
        else
            EXPECT_EQ(FileBytes(path), opened) << "byte-identical";
    }
}

TEST_F(ProjectUpgradeTest, AnUnchangedFileOfTheRunningVersionIsNotWritten) {
    const QString path = MakeFile(MakeProject({PlainUnits[0]}), ProgramVersionText);
    const QByteArray before = FileBytes(path);
    TSeamProject& project = Open(path);
    ASSERT_TRUE(Upgrade(project));
    EXPECT_EQ(project.Document()->Saves, 0);
    EXPECT_FALSE(project.SavePending());
    EXPECT_FALSE(project.Document()->Modified());
    // Stronger than the checks before it: opening and upgrading must leave the model equal to what
    // was read, not merely unsaved.
    EXPECT_FALSE(project.Document()->ChangedSinceLoad());
    EXPECT_EQ(FileBytes(path), before) << "byte-identical, no new date";
}

// Only an upgrade the user agreed to writes: what the opening changed in the model of a file of the running
// version stays unwritten until a save.
TEST_F(ProjectUpgradeTest, AFileOfTheRunningVersionIsLeftAsOpenedWhateverTheOpeningChanged) {
    const QString path = MakeFile(MakeProject({PlainUnits[0]}), ProgramVersionText);
    const QByteArray opened = FileBytes(path);
    TSeamProject& project = Open(path);
    // Plays the part of a change made during the opening: the model now differs from the file, yet
    // no user has agreed to a write.
    project.FindField(QStringLiteral("ProjectUpgradeHist"))
        ->SetValueStr(QStringLiteral("changed while opening"));
    ASSERT_TRUE(Upgrade(project));
    EXPECT_EQ(project.Document()->Saves, 0);
    EXPECT_FALSE(project.Document()->Modified());
    EXPECT_FALSE(project.SavePending());
    EXPECT_EQ(FileBytes(path), opened) << "byte-identical";
}

TEST_F(ProjectUpgradeTest, AFileOfTheRunningVersionWhoseChangeTheUserAgreedToIsWrittenOnce) {
    const QString path = MakeFile(MakeProject({PlainUnits[0]}), ProgramVersionText);
    // A differing brand makes the opening ask although the version is current. Open's queued Yes
    // agrees, and that alone makes the upgrade write.
    WriteText(path, FileText(path).replace(QStringLiteral("Brand=\"KavroTech\""),
                                           QStringLiteral("Brand=\"Other\"")));
    TSeamProject& project = Open(path);
    EXPECT_TRUE(project.Document()->VersionChangeAgreed());
    ASSERT_TRUE(Upgrade(project));
    EXPECT_EQ(project.Document()->Saves, 1);
    EXPECT_TRUE(FileText(path).contains(QStringLiteral("Brand=\"KavroTech\"")));
}

// The write of an agreed upgrade keeps every stored text the fields refused, as the opening's report says.
TEST_F(ProjectUpgradeTest, TheUpgradeWriteKeepsTheStoredTextsTheFieldsRefused) {
    // Each refused text is out of range or not a value of its kind: 99999999999 exceeds 32 bits,
    // 70000 exceeds 65535, 1e400 overflows a double, and "maybe" is no flag.
    const struct {
        const char* Element;
        const char* Refused;
    } cases[] = {
        {"<SystemAddress>4321</SystemAddress>", "<SystemAddress>99999999999</SystemAddress>"},
        {"<IDNumb>1</IDNumb>", "<IDNumb>-3</IDNumb>"},
        {"<RegHigh>49152</RegHigh>", "<RegHigh>70000</RegHigh>"},
        {"<SPLow>0</SPLow>", "<SPLow>NaN</SPLow>"},
        {"<UpdateTime>5</UpdateTime>", "<UpdateTime>1e400</UpdateTime>"},
        {"<SPInvert>0</SPInvert>", "<SPInvert>maybe</SPInvert>"},
    };
    const QString path = MakeFile(MakeProject({PlainUnits[0]}), "1.6.0.160");
    QString text = FileText(path);
    for (const auto& c : cases) {
        // Searched afresh for every case because the replacements change the length of the text.
        // Only the first occurrence is altered, so each case causes one refusal. The element must
        // match the saved default exactly; if that default changes, the assertion names the
        // element.
        const qsizetype at = text.indexOf(QLatin1String(c.Element));
        ASSERT_GE(at, 0) << c.Element;
        text.replace(at, qsizetype(qstrlen(c.Element)), QLatin1String(c.Refused));
    }
    WriteText(path, text);
    QStringList refused;
    {
        // Must exist before Open, since it collects what the fields refuse during the opening; the
        // block ends the collecting together with its scope.
        TRefusedStoredValues values;
        TSeamProject& project = Open(path);
        for (const TRefusedStoredValue& value : values.Values())
            refused.append(value.StoredText);
        ASSERT_TRUE(Upgrade(project));
        EXPECT_EQ(project.Document()->Saves, 1);
        // The model holds 0 while the file must still hold the refused text, so the write can't
        // have taken it from the field's value.
        EXPECT_EQ(project.SystemAddress(), 0);
    }
    // Sorted so that the test doesn't depend on the order of loading; the expected list is in
    // character order, with "-3" first and lower case last.
    refused.sort();
    EXPECT_EQ(refused, QStringList({"-3", "1e400", "70000", "99999999999", "NaN", "maybe"}));
    const QString written = FileText(path);
    EXPECT_TRUE(written.contains(QStringLiteral("SWV=\"%1\"").arg(ProgramVersionText))) << "upgraded";
    for (const auto& c : cases)
        EXPECT_TRUE(written.contains(QLatin1String(c.Refused))) << c.Refused;
}

// Refused texts where the upgrade writes anew: a list whose items are written as new elements, the ports'
// settings of the older versions' mapping move, a field newer than the file. Each is listed at the opening
// and the upgrade's write keeps it.
TEST_F(ProjectUpgradeTest, RefusedTextsWhereTheUpgradeWritesAnewAreListedAndKept) {
    const struct {
        const char* Name;
        const char* Version;
        const char* Format; // FV; nil: as written
        // Where the search for the tag begins. ScanRate occurs in several places, and the anchor
        // picks the port's or the Modbus TCP one.
        const char* Anchor;
        const char* Tag;
        const char* Stored;
    } cases[] = {
        {"sensitivity block, agreed format", ProgramVersionText, "0.9", "<Sensitivity", "FirstRegister",
         "99999999999"},
        {"sensitivity block, older version", "1.6.0.0", nullptr, "<Sensitivity", "Sensitivity", "1e400"},
        {"port's scan rate, older version", "1.6.0.0", nullptr, "<modbus", "ScanRate", "99999999999"},
        {"Modbus TCP scan rate, older version", "1.6.0.0", nullptr, "<Client", "ScanRate", "99999999999"},
        {"mapping, older version", "1.6.0.0", nullptr, "<ScatterMapping", "UpdatePeriod", "99999999999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto made = MakeProject({PlainUnits[0]});
        // Adds a mapping and, below, a sensitivity block, so that the file holds the elements the
        // anchors and tags search for.
        TIORegs pairs(1);
        pairs[0].Local.Value = 30001;
        pairs[0].Remote.Value = 40001;
        ASSERT_NE(made->Units()->GetUnit(0)->Mappings()->GatherScatterMeshList()->AddMapping(
                      nullptr, false, true, {QString(), 0x7F000001, QString()}, 0, 0, pairs,
                      QStringLiteral("Scatter"), 1, false, false, 0, 600, false),
                  nullptr);
        ASSERT_NE(AsUnitD8M(made->Units()->GetUnit(0))
                      ->SensitivityBlocks()
                      ->AddBlockAndSave(nullptr, 30001, 12, 1000),
                  nullptr);
        // MakeProject saved before these additions, so they reach the file only through this
        // second save.
        made->SaveToXML(true, true);
        const QString path = MakeFile(std::move(made), c.Version);
        QString text = FileText(path);
        if (c.Format)
            text.replace(QStringLiteral(" FV=\"1.0\""),
                         QStringLiteral(" FV=\"%1\"").arg(QLatin1String(c.Format)));
        // The anchors have no closing bracket, so they also match tags with attributes or longer
        // names.
        const qsizetype from = text.indexOf(QLatin1String(c.Anchor));
        ASSERT_GE(from, 0);
        // Matches only an element without children, since the content may not contain "<". For the
        // tag Sensitivity this passes over an enclosing element whose name starts the same way.
        // The two groups keep the tags with their attributes while the content is exchanged.
        const QRegularExpression element("(<" + QLatin1String(c.Tag) + "[^>]*>)[^<]*(</" +
                                         QLatin1String(c.Tag) + ">)");
        const QRegularExpressionMatch match = element.match(text, from);
        ASSERT_TRUE(match.hasMatch());
        const QString stored = match.captured(1) + QLatin1String(c.Stored) + match.captured(2);
        text.replace(match.capturedStart(), match.capturedLength(), stored);
        WriteText(path, text);
        QStringList refused;
        {
            TRefusedStoredValues values;
            TSeamProject& project = Open(path);
            ASSERT_TRUE(Upgrade(project));
            EXPECT_EQ(project.Document()->Saves, 1);
            // Read after the upgrade, unlike in the test above, so a refusal the upgrade itself
            // reported would count as well. Exactly one entry is expected: listed, and not listed
            // twice.
            for (const TRefusedStoredValue& value : values.Values())
                refused.append(value.StoredText);
        }
        EXPECT_EQ(refused, QStringList{QLatin1String(c.Stored)});
        const QString written = FileText(path);
        EXPECT_TRUE(written.contains(QStringLiteral("SWV=\"%1\"").arg(ProgramVersionText))) << "upgraded";
        const QRegularExpression kept("<" + QLatin1String(c.Tag) + "[^>]*>" +
                                      QRegularExpression::escape(QLatin1String(c.Stored)) + "</");
        EXPECT_TRUE(kept.match(written).hasMatch()) << stored.toStdString();
        // Closes this case's project before the next one is built.
        FOpened.reset();
    }
}

TEST_F(ProjectUpgradeTest, OldFilesGetTheLegacyRTUGatewayPorts) {
    const QString path = MakeFile(MakeProject({PlainUnits[0]}), "1.2.0.0");
    // MakeProject set the RS232 port to 600, so the 503 below can only come from the upgrade.
    ASSERT_TRUE(Upgrade(Open(path)));
    EXPECT_EQ(AsSerialModbusTCP(Unit(0)->RS232()->RTUMasterSettings())->GetPortNumber(), 503);
    EXPECT_EQ(AsSerialModbusTCP(Unit(0)->RS485()->RTUMasterSettings())->GetPortNumber(), 504);

    const QString newer = MakeFile(MakeProject({PlainUnits[0]}), "1.6.0.160");
    ASSERT_TRUE(Upgrade(Open(newer)));
    EXPECT_EQ(AsSerialModbusTCP(Unit(0)->RS232()->RTUMasterSettings())->GetPortNumber(), 600)
        << "kept from 1.2.0.49 on";
}

TEST_F(ProjectUpgradeTest, SerialMappingsMoveToTheirPortsWithTheirTimeouts) {
    auto project = MakeProject({PlainUnits[0]});
    auto* unit = AsUnitD8M(project->Units()->GetUnit(0));
    TModbusTCPMappings* client = unit->ModbusTCP()->ClientMappings();
    // Adds to the Modbus TCP client list, where the older versions kept serial mappings too,
    // addressed to the local host and a gateway port.
    const auto add = [&](std::uint32_t address, std::int32_t port, std::int32_t regRemote,
                         std::int32_t timeout) {
        TModbusMappingValues values;
        values.ServerIP = address;
        values.ServerPort = port;
        values.RegRemote = regRemote;
        // The leading digit of the register by integer division: 30001 / 10000 = 3.
        values.Group = regRemote / 10000;
        values.ResponseTimeout = timeout;
        client->AddMapping(nullptr, values);
    };
    constexpr std::uint32_t LocalHost = 0x7F000001;
    add(LocalHost, 503, 30001, 2500);
    add(0x0A000005, 502, 30002, 1000);
    add(LocalHost, 504, 30003, 800);
    add(LocalHost, 503, 30004, 1500);
    project->SaveToXML(true, true);
    const QString path = MakeFile(std::move(project), "1.1.0.0");
    ASSERT_TRUE(Upgrade(Open(path)));

    const auto remotes = [](TModbusTCPMappings& list) {
        QStringList texts;
        for (int i = 0; i < list.Count(); ++i)
            texts.append(QString::number(list.MappingAt(i)->GetRegRemote()));
        return texts;
    };
    TUnitD8M* upgraded = Unit(0);
    EXPECT_EQ(remotes(*upgraded->ModbusTCP()->ClientMappings()), QStringList{"30002"});
    // The unit-level list must end up empty, with the mappings in the ports' own lists.
    EXPECT_EQ(upgraded->ModbusTCP()->RTUMappings()->Count(), 0);
    // The two rows keep their order although rows for other targets stood between them.
    EXPECT_EQ(remotes(*upgraded->RS232()->RTUMappings()), QStringList({"30001", "30004"}));
    EXPECT_EQ(remotes(*upgraded->RS485()->RTUMappings()), QStringList{"30003"});
    // The port takes the longest time-out of its mappings if that exceeds its own: 2500 out of
    // 2500 and 1500 for RS232. The 800 for RS485 is below the port's 1000 and changes nothing.
    EXPECT_EQ(upgraded->RS232()->RTUMasterSettings()->GetResponseTimeout(), 2500) << "raised";
    EXPECT_EQ(upgraded->RS485()->RTUMasterSettings()->GetResponseTimeout(), 1000) << "kept";

    // Reads the file back to show that the move was stored and not just made in memory.
    FOpened.reset();
    Open(path);
    TUnitD8M* reopened = Unit(0);
    EXPECT_EQ(remotes(*reopened->RS232()->RTUMappings()), QStringList({"30001", "30004"}));
    EXPECT_EQ(remotes(*reopened->RS485()->RTUMappings()), QStringList{"30003"});
    EXPECT_FALSE(FileText(path).contains(QStringLiteral("<SerialPort>"))) << "no unit-level element";
}

TEST_F(ProjectUpgradeTest, CancellingTheCountryQuestionWritesNothing) {
    const QString path = MakeFile(MakeProject({PlainUnits[0]}), "1.2.0.0");
    const QByteArray before = FileBytes(path);
    TSeamProject& project = Open(path);
    // Concerns the country question alone; the version warning was already answered with Yes in
    // Open.
    Answer = mrCancel;
    EXPECT_FALSE(Upgrade(project));
    EXPECT_EQ(Questions, QStringList{"CountryUpgradeText"});
    EXPECT_EQ(project.Document()->Saves, 0);
    // Closing the project and draining the events comes before the comparison, so a write put off
    // until then would be caught.
    FOpened.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(FileBytes(path), before);
}

TEST_F(ProjectUpgradeTest, TheRebuildMakesOneNetworkPerContainingSubnet) {
    const QString path = MakeFile(
        MakeProject({{"Far", "192.168.1.9", "255.255.255.0"}, PlainUnits[1], PlainUnits[0]}), "1.2.0.0");
    ASSERT_TRUE(Upgrade(Open(path)));
    EXPECT_EQ(NetworkTexts("NetworkName"), QStringList({"RadioNetwork", "RadioNetwork1"}))
        << "the /16 first, since it holds the /24's unit";
    EXPECT_EQ(NetworkTexts("NetworkAddress"), QStringList({"10.0.0.0", "192.168.1.0"}));
    EXPECT_EQ(NetworkTexts("NetworkAddressMask"), QStringList({"255.255.0.0", "255.255.255.0"}));
    EXPECT_EQ(NetworkTexts("default"), QStringList({"1", "0"}));
    EXPECT_EQ(NetworkTexts("SystemAddress"), QStringList({"4321", "4321"}));
    EXPECT_EQ(NetworkTexts("NetworkType"), QStringList({"3", "3"})) << "the row of US";
    EXPECT_EQ(NetworkTexts("Locale"), QStringList({"US", "US"}));
    // The IDs are read from the list instead of being predicted; the test checks only that each
    // unit points to the right one.
    const QStringList ids = NetworkTexts("NetworkID");
    // In unit order: Far belongs to the second network, Tank and Pump to the first.
    const QStringList expected{ids[1], ids[0], ids[0]};
    for (int i = 0; i < 3; ++i) {
        TUnitD8M* unit = Unit(i);
        SCOPED_TRACE(unit->GetUnitName().toStdString());
        EXPECT_EQ(unit->RadioNetworkID(), expected[i]);
        EXPECT_EQ(unit->GetSystemAddress(), 4321);
        // The units were made with AU915, so US915 shows that the chosen country also reached
        // their radio type.
        EXPECT_EQ(QStringList({unit->Locale(), unit->RadioType(), unit->ProductNameID()}),
                  QStringList({"US", "US915", "D8M"}));
    }
    EXPECT_EQ(FOpened->GetCountryCodeDefault(), "US");
}

TEST_F(ProjectUpgradeTest, FailuresNameTheirCauseAndLeaveTheFileAlone) {
    auto project = MakeProject({PlainUnits[0], {"Odd", "10.1.0.1", "255.255.0.0"}});
    AsUnitD8M(project->Units()->GetUnit(1))->Radio()->SetIPNetworkMaskValue(0xFF00FF00);
    project->SaveToXML(true, true);
    EXPECT_EQ(FailedUpgrade(Open(MakeFile(std::move(project), "1.2.0.0"))),
              "Exception: Upgrader Error : Error in modules ('Odd') Subnet Mask");

    TSeamProject& noList = Open(MakeFile(MakeProject({PlainUnits[0]}), "1.2.0.0"));
    // Renamed in the open model only: the lookup by path fails during the upgrade, while the file
    // on disk stays intact.
    noList.FindObject(QStringLiteral("/SystemNetworks/NetworkList"))->SetName(QStringLiteral("Elsewhere"));
    EXPECT_EQ(FailedUpgrade(noList), "Exception: Upgrade Failed - Network List not Found");

    TSeamProject& broken = Open(MakeFile(
        MakeProject(std::initializer_list<TUpgradeUnitValues>{PlainUnits[0], PlainUnits[1]}), "1.6.0.160"));
    Unit(1)->FindField(QStringLiteral("RadioTxAckTimeoutOverride"))->SetFieldName(QStringLiteral("Gone"));
    EXPECT_EQ(FailedUpgrade(broken), "Exception: Error upgrading unit 'Tank' mappings parameters.");
}

TEST_F(ProjectUpgradeTest, AcknowledgeValuesFollowTheNetworkUnlessOverridden) {
    auto project = MakeProject({PlainUnits[0]});
    TUnitBase* unit = project->Units()->GetUnit(0);
    // Links the unit to "Old" by ID; the values to copy come from the network with this ID.
    unit->SetRadioNetworkID(QStringLiteral("Old"));
    unit->SetRadioTxAckTimeout(2500);
    unit->FindField(QStringLiteral("RadioTxAckTimeoutOverride"))->SetValueStr(QStringLiteral("1"));
    // Proves the starting point: the unit's 3 differs from the network's 7, so the 7 below must
    // have been copied.
    ASSERT_EQ(unit->GetRadioTxAckCount(), 3);
    project->SaveToXML(true, true);
    // This version is past the network rebuild, so "Old" and the unit's link to it are still there
    // when the values are copied.
    ASSERT_TRUE(Upgrade(Open(MakeFile(std::move(project), "1.6.0.160"))));
    TUnitD8M* upgraded = Unit(0);
    EXPECT_EQ(upgraded->GetRadioTxAckCount(), 7) << "copied from the network";
    EXPECT_EQ(upgraded->GetRadioTxAckTimeout(), 2500) << "overridden: the unit's own";
    EXPECT_EQ(upgraded->GetRadioTxUnAckCount(), 2);
    // All three flags go on, also for the copied values, which from now on count as the unit's
    // own.
    EXPECT_EQ(Flags(upgraded), (std::array<bool, 3>{true, true, true}));
}

TEST_F(ProjectUpgradeTest, OnlyAProjectIsUpgradedAndAnEncryptedOneStaysEncrypted) {
    auto project = MakeProject({PlainUnits[0]});
    // A unit isn't a project, so Build must refuse it before any upgrade can run.
    EXPECT_EQ(RaisedText([&] {
                  TUpgradeController::Build<TUpgradeProjectCntrlr>(nullptr, project->Units()->GetUnit(0));
              }),
              "Exception: No Project to Upgrade");
    // The base controller has no steps of its own: Execute just succeeds, and the project serves
    // both as its object and as its list.
    const auto base = TUpgradeController::Build<TUpgradeController>(nullptr, project.get());
    EXPECT_TRUE(base->Execute());
    EXPECT_EQ(base->ObjectBase(), project.get());
    EXPECT_EQ(base->ObjectList(), project.get());
    EXPECT_EQ(base->Field(), nullptr);
    EXPECT_EQ(base->RunningVersion(), GetAppVersionFull());
    project.reset();

    const QString password = QStringLiteral("correct horse");
    const QString path = MakeFile(MakeProject({PlainUnits[0]}, password), "1.2.0.0");
    ASSERT_TRUE(Upgrade(Open(path, password)));
    EXPECT_EQ(FOpened->Document()->Saves, 1);
    FOpened.reset();
    const QString text = FileText(path);
    // The element name tells the two forms apart: the upgrade's save must not turn the encrypted
    // body into the plain one.
    EXPECT_TRUE(text.contains(QStringLiteral("<DBE>")));
    EXPECT_FALSE(text.contains(QStringLiteral("<DB>")));
    // Opening again with the same password shows that the content survived, not just the element's
    // name.
    TSeamProject& reopened = Open(path, password);
    EXPECT_EQ(reopened.GetXMLProject()->GetAppVersionText(), QString::fromLatin1(ProgramVersionText));
    EXPECT_EQ(Unit(0)->GetUnitName(), "Pump");
    EXPECT_EQ(reopened.GetCountryCodeDefault(), "US");
}

TEST_F(ProjectUpgradeTest, TheProgramIsNoOlderThanItsNewestUpgradeStep) {
    // Files this program writes must not count as older on the next opening.
    TIntegerDotObj running;
    ASSERT_TRUE(running.Parse(GetAppVersionFull()));
    // The list is kept by hand, so the threshold of a new upgrade step has to be added here to be
    // covered.
    for (const char* threshold :
         {TUpgradeProjectCntrlr::PortNumbersBefore, TUpgradeProjectCntrlr::NetworksBefore,
          TUpgradeProjectCntrlr::DeviceNamesBefore, TUpgradeProjectCntrlr::IOListsBefore,
          TUpgradeProjectCntrlr::SerialMappingsBefore})
        EXPECT_GE(running.CompareWithText(QLatin1String(threshold)), 0) << threshold;
}

// What the upgrade sets must reopen as the upgrade left it: the ports' time-outs (one raised past its
// field's maximum), their numbers, the acknowledge values and flags, the device-name flags and the
// rebuilt networks.
TEST_F(ProjectUpgradeTest, EveryValueTheUpgradeSetsReopensAsWritten) {
    auto project = MakeProject({PlainUnits[0], PlainUnits[1]});
    TModbusTCPMappings* client = AsUnitD8M(project->Units()->GetUnit(0))->ModbusTCP()->ClientMappings();
    // Port, remote register and time-out. The 20000 exceeds the field's maximum of 10000 and must
    // be cut to it; an uncut value could be refused when the file is read again.
    for (const auto& [port, regRemote, timeout] :
         {std::tuple{503, 30001, 20000}, std::tuple{504, 30003, 2500}}) {
        TModbusMappingValues values;
        values.ServerIP = 0x7F000001;
        values.ServerPort = port;
        values.RegRemote = regRemote;
        values.Group = regRemote / 10000;
        values.ResponseTimeout = timeout;
        client->AddMapping(nullptr, values);
    }
    project->SaveToXML(true, true);
    const QString path = MakeFile(std::move(project), "1.1.0.0");
    ASSERT_TRUE(Upgrade(Open(path)));

    // Looks at FOpened at the time of each call, so the same lambda describes the project before
    // and after the reopening.
    const auto values = [this] {
        QStringList texts;
        for (int i = 0; i < FOpened->Units()->Count(); ++i) {
            TUnitD8M* unit = Unit(i);
            for (TSerial* port : {unit->RS232(), unit->RS485()}) {
                texts.append(
                    QStringLiteral("time-out %1").arg(port->RTUMasterSettings()->GetResponseTimeout()));
                texts.append(QStringLiteral("port %1").arg(
                    AsSerialModbusTCP(port->RTUMasterSettings())->GetPortNumber()));
            }
            for (const char* name : {"RadioTxAckCount", "RadioTxAckTimeout", "RadioTxUnAckCount",
                                     "RadioTxAckCountOverride", "RadioTxAckTimeoutOverride",
                                     "RadioTxUnAckCountOverride", "RadioNetworkID", "DeviceNameProg"})
                texts.append(QString::fromLatin1(name) + u'=' + Field(unit, name));
        }
        for (const char* name : {"NetworkName", "NetworkAddress", "NetworkAddressMask", "SystemAddress"})
            texts.append(QString::fromLatin1(name) + u'=' + NetworkTexts(name).join(u','));
        return texts;
    };
    const QStringList upgraded = values();
    EXPECT_TRUE(upgraded.contains(QStringLiteral("time-out 10000"))) << "raised to the field's maximum";
    EXPECT_TRUE(upgraded.contains(QStringLiteral("time-out 2500")));
    FOpened.reset();
    Open(path);
    // The lists are compared entry by entry in a fixed order, so a lost, changed or misplaced
    // value fails the test.
    EXPECT_EQ(values(), upgraded);
}
