/*
 * Moves a unit's configuration to and from XML files and in-memory texts, and checks the result,
 * the errors raised and what a refusal leaves alone. Loading without a controller compares the
 * file's version with the list for the product named in it; a controller given to the load
 * replaces that check. TAnsweringController scripts agreement, refusal or failure and hands the
 * real reading and writing back to the unit. The fixture holds a project with one D8M unit, the
 * settings that have to be loaded before it, and the clock behind the version stamp.
 */
#include "UnitTestSupport.h"

#include "objectmodel/ProgrammingController.h"
#include "platform/LockedFile.h"
#include "project/UnitClassD8.h"
#include "project/XMLConfig.h"

#include "common/Raised.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The unit's own list refuses 256 and 259; the Z8UZ section takes 259.
const QByteArray TransferIni =
    "[MODULE_TYPES]\r\nD8M=D8 Mesh Unit\r\nZ8UZ=Z8 Mesh Unit\r\n"
    "[D8M]\r\nConfigVersionOptions=Config file version 1.1\r\n"
    "ConfigVersionValues=257\r\n"
    "[Z8UZ]\r\nConfigVersionOptions=Config file version 1.1,Config file version 1.3\r\n"
    "ConfigVersionValues=257,259\r\n";

const QString ConfigFilter = QStringLiteral("Config Files (*.xml)|*.xml|All Files (*.*)|*.*");
const QString VersionError = QStringLiteral("EUnitXMLConfigReadError: There is an error in the "
                                            "configuration/format version information. \r\n\r\n"
                                            "This configuration can not be loaded");

// The version arrives as major.minor text, while the lists hold one number, major * 256 + minor:
// 1.3 is 259 and 1.0 is 256.
QString Unsupported(const char* version) {
    return "EUnitXMLConfigReadError: This configuration file version (" + QString::fromLatin1(version) +
           ") is not supported!\r\n\r\nThere may be another version of this software which will support it.";
}

// A module file named "Loaded" of the product with the version items given (nil leaves an item out).
QByteArray ModuleFile(const char* product, const char* major, const char* minor,
                      const char* root = "D8Config") {
    // A null value leaves the element out altogether, which is not the same as an item with an
    // empty value. Major "1" with a null minor gives a file that has half a version.
    const auto item = [](const char* name, const char* value) {
        return value ? QByteArray("<item name=\"") + name + "\"><val>" + value + "</val></item>"
                     : QByteArray();
    };
    return QByteArray("<group name=\"") + root + "\"><group name=\"identification\">" +
           item("DeviceName", "Loaded") + item("ProductName", product) +
           "</group><group name=\"Configuration\">" + item("Version_major", major) +
           item("Version_minor", minor) + "</group></group>";
}

// A controller that answers as told, reading and writing through the unit when it agrees.
class TAnsweringController : public TProgrammingController {
public:
    bool HandlesReadItem(TObjectBasic*) override { return false; }
    bool HandlesItem(TObjectBasic*) override { return false; }
    bool ReadDocument(TObjectBase* unit, TXMLBase* document, bool recursive, const TXMLConfigFormat& format,
                      const TXmlNode& node) override {
        // Counted before the raise and the answer, so a failed or refused call counts as well.
        ++Reads;
        Version = format.Version;
        if (Raise)
            throw Exception(QStringLiteral("controller failed"));
        // The unit does the reading, and just on agreement, so a refusal leaves it as it was.
        if (Answer)
            unit->ReadCfgContent(document, node, recursive, format);
        return Answer;
    }
    TXmlNode WriteDocument(TObjectBase* unit, TXMLBase* document, bool recursive,
                           const TXMLConfigFormat& format) override {
        ++Writes;
        if (Raise)
            throw Exception(QStringLiteral("controller failed"));
        // An empty node is the refusal; it is returned before the unit puts any content into the
        // document.
        if (!Answer)
            return {};
        const TXmlNode root = unit->WriteCfgContent(document, {}, recursive, format);
        document->SetDocumentElement(root);
        document->EnableAutoIndent();
        return root;
    }

    bool Answer = true;
    bool Raise = false;
    int Reads = 0;
    int Writes = 0;
    // -1 is no version used in these tests, so a changed value proves that ReadDocument ran and
    // shows the word it got, such as 257 for 1.1.
    std::int32_t Version = -1;
};

// The file's bytes with every "CfgVersion" value blanked.
QByteArray WithoutCfgVersion(const QByteArray& bytes) {
    // Two captures keep the tags on either side, and the replacement drops what stood between
    // them. The \s* allows for the line break and indent that an indented document has in front of
    // val.
    static const QRegularExpression stamp(
        QStringLiteral(R"((<item name="CfgVersion">\s*<val>)[^<]*(</val>))"));
    return QString::fromUtf8(bytes).replace(stamp, QStringLiteral("\\1\\2")).toUtf8();
}

// The device name item's value of a module file.
QString DeviceName(const QByteArray& bytes) {
    TXMLConfig document(nullptr);
    document.LoadFromBytes(bytes);
    const TXmlNode identification =
        TXMLBase::FindNamedChild(document.DocumentElement(), "group", true, true, 0, "identification");
    return TXMLBase::ReadItemValue(identification, QStringLiteral("DeviceName"));
}

// The "name" attributes of the element's child elements, in order.
QStringList ChildNames(const TXmlNode& element) {
    QStringList names;
    for (TXmlNode child = element.FirstChild(); child; child = child.NextSibling())
        if (child.NodeType() == ntElement)
            names.append(child.AttributeValue(QStringLiteral("name")));
    return names;
}

} // namespace

// D8M units of a project made from the shipped definitions, with the transfer settings and a clock the
// test moves.
class UnitConfigTransferTest : public ProjectTest {
protected:
    UnitConfigTransferTest() {
        // ConfigClock is shared by the whole class, and the lambda holds this fixture's address.
        // The destructor has to clear it, or a later call would reach into a fixture that is gone.
        TUnitD8Base::ConfigClock = [this] { return FNow; };
        FProject = NewProject(QStringLiteral("Transfer"));
        // FUnit is a plain pointer to a unit in the project's list and is valid no longer than
        // FProject.
        FUnit = FProject->Units()->AddUnit(NewUnit());
        FUnit->SetUnitName(nullptr, QStringLiteral("Pump 4"));
    }
    ~UnitConfigTransferTest() override { TUnitD8Base::ConfigClock = nullptr; }

    // A D8M unit outside the collection.
    std::unique_ptr<TUnitBase> NewUnit() { return FProject->Units()->CreateUnit(QStringLiteral("D8M")); }
    QString WriteFile(const QString& name, const QByteArray& bytes) {
        const QString path = PathOf(name);
        WriteFileAtomically(path, bytes);
        return path;
    }
    // Marked valid by hand with version 257, the one value the D8M section lists. The controller
    // is optional; the tests keep it alive themselves for as long as the format is used.
    static TXMLConfigFormat Format(TProgrammingController* controller = nullptr) {
        TXMLConfigFormat format;
        InitXMLConfigFormat(format);
        format.Valid = true;
        format.Version = 257;
        format.Controller = controller;
        return format;
    }
    // Whether another writer can take the file now.
    static bool Unlocked(const QString& path) {
        try {
            // Asking for read and write access fails while another handle holds the file. The
            // probe's own handle goes out of scope at the return, so it is not left open for the
            // steps that follow.
            TLockedFile file(path, TLockedFile::ReadWrite);
            return true;
        } catch (const EFOpenError&) {
            return false;
        }
    }

    // Declared ahead of FProject, so the settings are in place before the constructor creates
    // units and outlast them at the end.
    TSettingsFile FSettings{TransferIni};
    TDateTime FNow = FixedTime();
    std::unique_ptr<TProject> FProject;
    TUnitBase* FUnit = nullptr;
};

TEST_F(UnitConfigTransferTest, LoadingChecksTheVersionAgainstTheListOfTheFilesProduct) {
    ASSERT_TRUE(FSettings.Loaded);
    // Neither group is closed, so the parse fails and the load reports a wrong file.
    const QString garbled = WriteFile(QStringLiteral("garbled.xml"), "<group name=\"D8Config\"><group>");
    const QString missing = PathOf(QStringLiteral("missing.xml"));
    const auto wrongFile = [this](const QString& path) {
        return "EUnitXMLConfigReadError: '" + path + "\r\n is not an " + FUnit->GetTypeDisplayName() +
               " Configuration File";
    };
    // A case gives either Text, which is written to load.xml first, or Path, which is used as it
    // is. An empty Raised stands for a successful load and also picks the expected name: Loaded
    // after success, Before after an error.
    const struct {
        const char* Case;
        QByteArray Text; // empty: the file named by Path
        QString Path;
        QString Raised; // empty: loads
    } cases[] = {
        {"own product, own version", ModuleFile("D8M", "1", "1"), {}, {}},
        {"another product's section takes it", ModuleFile("Z8UZ", "1", "3"), {}, {}},
        {"the own list refuses 1.3", ModuleFile("D8M", "1", "3"), {}, Unsupported("1.3")},
        {"no product: the empty section's default list", ModuleFile(nullptr, "1", "1"), {}, {}},
        {"no version items: the default 256", ModuleFile("D8M", nullptr, nullptr), {}, Unsupported("1.0")},
        {"major without minor", ModuleFile("D8M", "1", nullptr), {}, VersionError},
        {"a root whose name differs in case", ModuleFile("D8M", "1", "1", "d8config"), {}, VersionError},
        {"not well-formed", {}, garbled, wrongFile(garbled)},
        {"missing", {}, missing, wrongFile(missing)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        // A new unit for each case, since one successful load would leave its name behind for the
        // next.
        auto unit = NewUnit();
        unit->StoreUnitName(QStringLiteral("Before"));
        QString path = c.Text.isEmpty() ? c.Path : WriteFile(QStringLiteral("load.xml"), c.Text);
        // The inner expectation is reached only when the load returns; a raise skips it, and
        // RaisedText hands back class and message instead.
        const QString raised =
            RaisedText([&] { EXPECT_TRUE(unit->LoadConfigurationFile(nullptr, path, nullptr, false)); });
        EXPECT_EQ(raised, c.Raised.isEmpty() ? QStringLiteral("no exception") : c.Raised);
        EXPECT_EQ(unit->GetUnitName(), c.Raised.isEmpty() ? "Loaded" : "Before");
        if (QFileInfo::exists(path)) {
            EXPECT_TRUE(Unlocked(path)) << "the document let the file go";
        }
    }
    EXPECT_FALSE(FUnit->IsConfigVersionSupported(259)) << "1.3 came through the Z8UZ section only";
}

TEST_F(UnitConfigTransferTest, TheOpenDialogAndTheControllerDecideTheLoad) {
    const QString good = WriteFile(QStringLiteral("good.xml"), ModuleFile("D8M", "1", "1"));
    auto unit = NewUnit();
    unit->StoreUnitName(QStringLiteral("Before"));

    QString name = PathOf(QStringLiteral("start/here.xml"));
    // The dialog is cancelled. The starting name is still split into folder and file for the
    // request, and it comes back unchanged.
    FUi.QueueFileName(false);
    EXPECT_FALSE(unit->LoadConfigurationFile(nullptr, name, nullptr, true));
    EXPECT_EQ(name, PathOf(QStringLiteral("start/here.xml")));
    ASSERT_EQ(FUi.Requests().size(), 1);
    const TScriptedUiServices::TRequest& request = FUi.Requests().at(0);
    EXPECT_EQ(request.Kind, TScriptedUiServices::TRequestKind::OpenFile);
    EXPECT_EQ(request.FileRequest.Filter, ConfigFilter);
    EXPECT_EQ(request.FileRequest.InitialDir, PathOf(QStringLiteral("start")));
    EXPECT_EQ(request.FileRequest.FileName, QStringLiteral("here.xml"));

    const QString missing = PathOf(QStringLiteral("gone.xml"));
    // A file is chosen that is not there. The error carries the chosen path and not the one held
    // in name.
    FUi.QueueFileName(true, missing);
    EXPECT_EQ(RaisedText([&] { unit->LoadConfigurationFile(nullptr, name, nullptr, true); }),
              "EFileDoesNotExist: File '" + missing + "' does not exist");
    EXPECT_EQ(unit->GetUnitName(), "Before") << "a cancelled or failed dialog changes nothing";

    TAnsweringController controller;
    // A refusal after a confirmed dialog: the version, 257 from the items 1 and 1, reaches the
    // controller, and the unit keeps its name.
    controller.Answer = false;
    FUi.QueueFileName(true, good);
    EXPECT_FALSE(unit->LoadConfigurationFile(nullptr, name, &controller, true));
    EXPECT_EQ(controller.Reads, 1);
    EXPECT_EQ(controller.Version, 257);
    EXPECT_EQ(name, good) << "the chosen name comes back";
    EXPECT_EQ(unit->GetUnitName(), "Before");

    // With a controller no version list is asked: the controller has made the checks.
    controller.Answer = true;
    // Without version items the word is 256, which the D8M list of 257 refuses when no controller
    // is given; the loading test shows that error for the same content.
    name = WriteFile(QStringLiteral("old.xml"), ModuleFile("D8M", nullptr, nullptr));
    EXPECT_TRUE(unit->LoadConfigurationFile(nullptr, name, &controller, false));
    EXPECT_EQ(controller.Version, 256) << "the default version word";
    EXPECT_EQ(unit->GetUnitName(), "Loaded");
}

TEST_F(UnitConfigTransferTest, WritingMergesIntoTheFileKeepingWhatTheUnitDoesNotWrite) {
    // Three things here are foreign to the unit: the Vendor group, the Serial item inside a group
    // the unit does write, and the Extra table. DeviceName, in contrast, is replaced in place.
    const QString path =
        WriteFile(QStringLiteral("module.xml"),
                  "<group name=\"D8Config\">"
                  "<group name=\"Vendor\"><item name=\"Build\"><val>77</val></item></group>"
                  "<group name=\"identification\"><item name=\"Serial\"><val>S-1</val></item>"
                  "<item name=\"DeviceName\"><val>Old</val></item></group>"
                  "<table name=\"Extra\"><tr><val>1</val></tr></table></group>");
    QString name = path;
    ASSERT_TRUE(FUnit->WriteToConfigurationFile(nullptr, name, false, Format()));
    const QByteArray first = FileBytes(path);
    EXPECT_TRUE(first.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<group name=\"D8Config\">\n"
                                 "  <group name=\"Vendor\">\n    <item name=\"Build\">\n"));
    TXMLConfig document(nullptr);
    document.LoadFromBytes(first);
    const TXmlNode root = document.DocumentElement();
    // Just the leading names are compared, as the unit may add more behind them. Old elements keep
    // their order, and identification is reused where it stood.
    EXPECT_EQ(ChildNames(root).mid(0, 3), (QStringList{"Vendor", "identification", "Extra"}));
    const TXmlNode identification = TXMLBase::FindNamedChild(root, "group", true, true, 0, "identification");
    EXPECT_EQ(ChildNames(identification).mid(0, 2), (QStringList{"Serial", "DeviceName"}));
    EXPECT_EQ(DeviceName(first), "Pump 4");
    EXPECT_TRUE(first.contains("<table name=\"Extra\">\n    <tr>\n      <val>1</val>"));
    EXPECT_TRUE(Unlocked(path));

    // Dates count in days, so this is one hour. Without the step both writes would carry the same
    // stamp and the bytes would not differ.
    FNow += 1.0 / 24;
    ASSERT_TRUE(FUnit->WriteToConfigurationFile(nullptr, name, false, Format()));
    const QByteArray second = FileBytes(path);
    EXPECT_NE(second, first) << "a new configuration version";
    // With the stamps blanked, equal bytes show that a second merge adds no duplicates and moves
    // nothing.
    EXPECT_EQ(WithoutCfgVersion(second).toStdString(), WithoutCfgVersion(first).toStdString());
}

TEST_F(UnitConfigTransferTest, ANewFileReadsBackIntoAFreshUnitWithEqualFields) {
    QString name = PathOf(QStringLiteral("new.xml"));
    ASSERT_TRUE(FUnit->WriteToConfigurationFile(nullptr, name, false, Format()));
    EXPECT_TRUE(Unlocked(name));
    auto fresh = NewUnit();
    ASSERT_TRUE(fresh->LoadConfigurationFile(nullptr, name, nullptr, false));
    EXPECT_EQ(fresh->GetUnitName(), "Pump 4");

    // An empty text is filled with a complete document, as a new file is. The clock has not moved
    // since the file was written, so even the stamps have to match.
    QByteArray again;
    ASSERT_TRUE(fresh->MergeIntoDownloadedConfiguration(nullptr, again, Format()));
    EXPECT_EQ(again.toStdString(), FileBytes(name).toStdString()) << "every written field came back";
}

TEST_F(UnitConfigTransferTest, TheSaveDialogAndTheControllerDecideTheWrite) {
    const QString existing = WriteFile(QStringLiteral("existing.xml"), ModuleFile("D8M", "1", "1"));
    const QByteArray before = FileBytes(existing);
    QString name = PathOf(QStringLiteral("cancelled.xml"));
    FUi.QueueFileName(false);
    EXPECT_FALSE(FUnit->WriteToConfigurationFile(nullptr, name, true, Format()));
    EXPECT_FALSE(QFileInfo::exists(PathOf(QStringLiteral("cancelled.xml"))));
    ASSERT_EQ(FUi.Requests().size(), 1);
    const TScriptedUiServices::TRequest& request = FUi.Requests().at(0);
    EXPECT_EQ(request.Kind, TScriptedUiServices::TRequestKind::SaveFile);
    EXPECT_EQ(request.FileRequest.Filter, ConfigFilter);
    EXPECT_FALSE(request.FileRequest.ConfirmOverwrite);
    EXPECT_EQ(request.FileRequest.FileName, QStringLiteral("cancelled.xml"));

    TAnsweringController controller;
    // One file goes through a refusal, a raise and a success. The first two must keep its bytes
    // and leave no lock on it.
    controller.Answer = false;
    name = existing;
    EXPECT_FALSE(FUnit->WriteToConfigurationFile(nullptr, name, false, Format(&controller)));
    controller.Raise = true;
    EXPECT_EQ(RaisedText([&] { FUnit->WriteToConfigurationFile(nullptr, name, false, Format(&controller)); }),
              "Exception: controller failed");
    EXPECT_EQ(FileBytes(existing), before) << "refused writes leave the file as it was";
    EXPECT_TRUE(Unlocked(existing));

    // Choosing an existing file asks nothing more; the controller writes it.
    controller.Raise = false;
    controller.Answer = true;
    FUi.QueueFileName(true, existing);
    // Emptied to prove that the name comes from the dialog.
    name.clear();
    EXPECT_TRUE(FUnit->WriteToConfigurationFile(nullptr, name, true, Format(&controller)));
    EXPECT_EQ(name, existing);
    // 3 is the refusal, the raise and the success; the cancelled dialog was asked without a
    // controller.
    EXPECT_EQ(controller.Writes, 3);
    EXPECT_EQ(FUi.Requests().size(), 2) << "no overwrite question";
    EXPECT_EQ(DeviceName(FileBytes(existing)), "Pump 4");
}

TEST_F(UnitConfigTransferTest, DownloadedTextsAreParsedAndMergedInMemory) {
    QString name = PathOf(QStringLiteral("fresh.xml"));
    ASSERT_TRUE(FUnit->WriteToConfigurationFile(nullptr, name, false, Format()));
    const QByteArray newDocument = FileBytes(name);
    // Sizes 0, 1 and 2: none of them holds a document, and each must give the same bytes as
    // writing a new file. The size printed on failure tells which start it was.
    for (const QByteArray& start : {QByteArray(), QByteArray("<"), QByteArray("\r\n")}) {
        QByteArray text = start;
        EXPECT_TRUE(FUnit->MergeIntoDownloadedConfiguration(nullptr, text, Format())) << start.size();
        EXPECT_EQ(text.toStdString(), newDocument.toStdString()) << "a complete new document";
    }

    const QByteArray module = "<group name=\"D8Config\"><group name=\"Vendor\"/></group>";
    QByteArray text = module;
    TAnsweringController controller;
    controller.Answer = false;
    EXPECT_FALSE(FUnit->MergeIntoDownloadedConfiguration(nullptr, text, Format(&controller)));
    EXPECT_EQ(text, module) << "a refused merge leaves the text byte for byte";
    EXPECT_TRUE(FUnit->MergeIntoDownloadedConfiguration(nullptr, text, Format()));
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<group name=\"D8Config\">\n"
                                "  <group name=\"Vendor\" />\n  <group name=\"identification\">"));

    // Parsing makes no version check; the controller's answer is the result.
    const QByteArray old = ModuleFile("D8M", nullptr, nullptr);
    auto unit = NewUnit();
    EXPECT_TRUE(unit->ParseDownloadedConfiguration(nullptr, old, Format()));
    EXPECT_EQ(unit->GetUnitName(), "Loaded");
    for (const bool answer : {false, true}) {
        controller.Answer = answer;
        EXPECT_EQ(NewUnit()->ParseDownloadedConfiguration(nullptr, old, Format(&controller)), answer);
    }
    // One read for each of the two answers. The refused merge went through WriteDocument, and the
    // first parse had no controller.
    EXPECT_EQ(controller.Reads, 2);
}

TEST_F(UnitConfigTransferTest, TheLastFolderStartsAtTheUnitsOrTheListsFolder) {
    TUnits& units = *FProject->Units();
    units.SetLastConfigFolder(PathOf(QStringLiteral("list/")));
    // The first question fixes the list's folder in the unit, which is why the later change of the
    // list is not seen.
    EXPECT_EQ(FUnit->GetLastConfigFolder(), PathOf(QStringLiteral("list/")));
    units.SetLastConfigFolder(PathOf(QStringLiteral("later/")));
    EXPECT_EQ(FUnit->GetLastConfigFolder(), PathOf(QStringLiteral("list/"))) << "the unit keeps it";

    FUi.QueueFileName(false);
    // No path is given, so the unit's folder fills the request, without its trailing slash, and
    // the file name is empty.
    EXPECT_FALSE(FUnit->OpenConfigurationFile(nullptr, {}, nullptr, true));
    EXPECT_EQ(FUi.Requests().at(0).FileRequest.InitialDir, PathOf(QStringLiteral("list")));
    EXPECT_EQ(FUi.Requests().at(0).FileRequest.FileName, QString());

    QDir(FDir.path()).mkdir(QStringLiteral("files"));
    const QString file = WriteFile(QStringLiteral("files/unit.xml"), ModuleFile("D8M", "1", "1"));
    // A successful load moves the unit's folder to that of the file, kept with a trailing slash.
    // The list's folder is not empty and stays.
    ASSERT_TRUE(FUnit->OpenConfigurationFile(nullptr, file, nullptr, false));
    EXPECT_EQ(FUnit->GetLastConfigFolder(), PathOf(QStringLiteral("files/")));
    EXPECT_EQ(units.LastConfigFolder(), PathOf(QStringLiteral("later/"))) << "the list's folder was set";

    FUi.QueueFileName(true, PathOf(QStringLiteral("saved/unit.xml")));
    // The folder has to exist before the save, as the file is created in it.
    QDir(FDir.path()).mkdir(QStringLiteral("saved"));
    ASSERT_TRUE(FUnit->SaveToConfigurationFile(nullptr, {}, true, Format()));
    EXPECT_EQ(FUi.Requests().at(1).FileRequest.InitialDir, PathOf(QStringLiteral("files")));
    EXPECT_EQ(FUnit->GetLastConfigFolder(), PathOf(QStringLiteral("saved/")));

    // Emptied so that the first folder set on the second unit, /a/, also fills the list. The next
    // one, /b/, finds it filled and stays with the unit.
    units.SetLastConfigFolder({});
    TUnitBase* second = units.AddUnit(NewUnit());
    second->SetLastConfigFolder(QStringLiteral("/a/"));
    EXPECT_EQ(units.LastConfigFolder(), "/a/") << "an empty list folder is filled";
    second->SetLastConfigFolder(QStringLiteral("/b/"));
    EXPECT_EQ(units.LastConfigFolder(), "/a/");
    EXPECT_EQ(second->GetLastConfigFolder(), "/b/");
}
