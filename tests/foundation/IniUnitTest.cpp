/*
 * Checks how settings are read from INI files, with their defaults and limits, and how start-up
 * finds, loads and redirects them. Each test has its own temporary folder that poses as the
 * program folder, and a scripted UI service that records message boxes and answers them. The
 * simpler tests work on settings objects directly. The start-up tests write the files first, call
 * InitialiseIniUnit and then look at the global objects: an empty result means that the program
 * goes on, a number that it ends.
 */
#include "common/Fixtures.h"
#include "platform/ScriptedUiServices.h"

#include "foundation/IniUnit.h"
#include "foundation/PasswordToAESKey.h"
#include "platform/ProgramFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

namespace {

// A kernel setting that no user may read, root included: the kernel checks its write-only mode itself
// instead of the capabilities that let root read other files.
constexpr char kWriteOnlyFile[] = "/proc/sys/vm/drop_caches";

// The message ends with the file that failed and a reason.
bool NamesTheFailure(const QString& message, const QString& path) {
    // The wording of the reason depends on the system, so only its presence is checked: a message
    // that stops right after the colon fails.
    const QString failure = QStringLiteral("Cannot read the file \"") + path + QStringLiteral("\": ");
    return message.contains(failure) && !message.endsWith(failure);
}

// A program folder with its settings files.
class IniUnitTest : public testing::Test {
protected:
    // No program needs to exist at this path; the settings objects take just the folder and the
    // base name "Tessora" from it.
    void SetUp() override {
        SetProgramFilePath(FDir.filePath(QStringLiteral("Tessora")));
        TUiServices::Install(&FUi);
    }
    // The UI service is a member of the fixture and is destroyed after this, so the global pointer
    // to it has to be cleared here. FinaliseIniUnit also runs after tests that never started the
    // unit or have already ended it, and must allow both.
    void TearDown() override {
        FinaliseIniUnit();
        TUiServices::Install(nullptr);
        SetProgramFilePath(QString());
    }

    // Missing subfolders are created, as "other/Alt.ini" needs, and an existing file is replaced,
    // so a test can change its settings halfway. The file is closed when the method returns, so
    // the text is on disk before anything reads it.
    QString Write(const QString& name, const QByteArray& text) {
        const QString path = FDir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        WriteAll(file, text);
        return path;
    }
    QString WriteSettings(const QByteArray& text) { return Write(QStringLiteral("Tessora.INI"), text); }
    QString WriteDev(const QByteArray& text) { return Write(QStringLiteral("Tessora.ini._Dev.INI"), text); }

    // A settings object over Tessora.INI, loaded.
    std::unique_ptr<TTessoraINI> Loaded(const QByteArray& text) {
        // Folder and name are set before Load because the path is built from both. Each call
        // rewrites the same Tessora.INI, so an object from an earlier call sees the new text
        // wherever it reads at each use.
        WriteSettings(text);
        auto ini = std::make_unique<TTessoraINI>();
        ini->UseProgramFolder();
        ini->UseProgramName();
        EXPECT_TRUE(ini->Load());
        return ini;
    }
    // No Load is called here: the developer getters are used on an object that knows only its
    // folder and name.
    std::unique_ptr<TTessoraDevINI> Dev() {
        auto dev = std::make_unique<TTessoraDevINI>();
        dev->UseProgramFolder();
        dev->UseProgramNameWithSuffix(QStringLiteral(".ini._Dev"));
        return dev;
    }

    // InitialiseIniUnit with the file in place but unreadable: a link to a file that no user can read.
    std::optional<int> InitialiseUnableToRead(const QString& path) {
        // The checks prove that the file still counts as present but cannot be opened. If either
        // failed, the test could end up on the path for an absent file instead.
        EXPECT_TRUE(QFile::remove(path));
        EXPECT_TRUE(QFile::link(QString::fromLatin1(kWriteOnlyFile), path));
        EXPECT_TRUE(QFileInfo(path).isFile());
        EXPECT_FALSE(QFile(path).open(QIODevice::ReadOnly)) << "the file must be unreadable";
        return InitialiseIniUnit();
    }

    // QTemporaryDir deletes the folder and its files when the fixture is destroyed.
    QTemporaryDir FDir;
    TScriptedUiServices FUi;
};

} // namespace

TEST_F(IniUnitTest, FilesAreNamedAfterTheProgram) {
    TINIObj ini;
    ini.UseProgramFolder();
    // The suffix goes between the program name and ".INI", which gives the doubled-looking
    // "Tessora.ini._Dev.INI".
    ini.UseProgramNameWithSuffix(QStringLiteral(".ini._Dev"));
    EXPECT_EQ(ini.GetPath(), FDir.path() + QStringLiteral("/Tessora.ini._Dev.INI"));
    // A closing slash is added once. An empty folder stays empty; adding a slash there would turn
    // it into the root folder.
    ini.SetFolder(QStringLiteral("/a/b"));
    EXPECT_EQ(ini.GetFolder(), QStringLiteral("/a/b/"));
    ini.SetFolder(QStringLiteral("/a/b/"));
    EXPECT_EQ(ini.GetFolder(), QStringLiteral("/a/b/"));
    ini.SetFolder(QString());
    EXPECT_EQ(ini.GetFolder(), QString());
}

TEST_F(IniUnitTest, ComPortsMapPortNumbersToDevices) {
    // The number in the key becomes the map key, in any letter case, and a comment after the
    // device is dropped. The first COM3 wins over the later one, and COM03 adds nothing. COMX,
    // COM0, the entry without a device and LPT1 are skipped.
    const auto ini = Loaded("[com_ports]\nCOM3=/dev/ttyUSB1 ; adapter\ncom12 = /dev/pts/4\nCOM3=/dev/other\n"
                            "COM03=/dev/third\nCOMX=/dev/x\nCOM0=/dev/y\nCOM5=\nLPT1=/dev/lp0\n");
    const QMap<int, QString> expected = {{3, "/dev/ttyUSB1"}, {12, "/dev/pts/4"}};
    EXPECT_EQ(ini->GetComPorts(), expected);
    EXPECT_TRUE(Loaded("[APPLICATION]\n")->GetComPorts().isEmpty());
}

TEST_F(IniUnitTest, RecentProjectsMaxIsClamped) {
    // Numbers are held within 4 to 40, and an absent or unreadable one gives 6. A trailing comment
    // makes the value unreadable here, so "10 ; c" gives 6 and not 10. Hexadecimal is accepted:
    // 0x0C is 12.
    const struct {
        const char* line;
        int expected;
    } cases[] = {{"RECENT_PROJECTS_MAX=2", 4},      {"RECENT_PROJECTS_MAX=100", 40},
                 {"RECENT_PROJECTS_MAX=x", 6},      {"RECENT_PROJECTS_MAX=10", 10},
                 {"RECENT_PROJECTS_MAX=10 ; c", 6}, {"", 6},
                 {"recent_projects_max=0x0C", 12}};
    for (const auto& c : cases)
        EXPECT_EQ(Loaded(QByteArray("[APPLICATION]\n") + c.line)->GetRecentProjectsMax(), c.expected)
            << c.line;
}

TEST_F(IniUnitTest, BooleansAcceptOnlyTheirWords) {
    // The digits 1 and -1 do not count as true, although StrToBoolean accepts them. A value that
    // is not one of the known words leaves the default, false for this setting.
    const struct {
        const char* value;
        bool expected;
    } cases[] = {{"Yes ; comment", true}, {"TRUE", true}, {"on", true},   {"1", false},
                 {"-1", false},           {"", false},    {"yess", false}};
    for (const auto& c : cases)
        EXPECT_EQ(Loaded(QByteArray("[Application]\nShowBrandE=") + c.value)->GetShowBrand(), c.expected)
            << c.value;

    WriteSettings("[S]\nA=Off\nB=0\nC=maybe\n");
    TINIObj ini;
    ini.UseProgramFolder();
    ini.UseProgramName();
    // The result tells whether a known word was found; if not, the output receives the default.
    // With a default of true, "B=0" therefore gives true.
    bool value = true;
    EXPECT_TRUE(ini.ReadBoolean(QStringLiteral("S"), QStringLiteral("A"), true, value));
    EXPECT_FALSE(value);
    EXPECT_FALSE(ini.ReadBoolean(QStringLiteral("S"), QStringLiteral("B"), true, value));
    EXPECT_TRUE(value);
    EXPECT_FALSE(ini.ReadBoolean(QStringLiteral("S"), QStringLiteral("C"), false, value));
    EXPECT_FALSE(value);
    EXPECT_FALSE(ini.ReadBoolean(QStringLiteral("S"), QStringLiteral("Absent"), true, value));
    EXPECT_TRUE(value);
}

TEST_F(IniUnitTest, PlainTextsKeepTheirComments) {
    // Outer blanks are trimmed, but a semicolon stays part of these values, unlike in numbers,
    // booleans and lists, where it can start a comment.
    const auto ini = Loaded("[APPLICATION]\nTITLE=  Tool ; x  \nBRAND=Kavro\nREGISTRY_KEY=Kavro\\Tool\n"
                            "[HELP_ABOUT]\nLINK=https://example.invalid/help\n"
                            "[CONFIG_DB]\nFILE_EXT=tsp\nFILE_EXT_FILTER_LIST=Projects|*.tsp\nBRANDStr=KT\n"
                            "VersionBrandBlankBypass=yes\n");
    EXPECT_EQ(ini->GetTitle(), QStringLiteral("Tool ; x"));
    EXPECT_EQ(ini->GetBrand(), QStringLiteral("Kavro"));
    EXPECT_EQ(ini->GetRegistryKey(), QStringLiteral("Kavro\\Tool"));
    EXPECT_EQ(ini->GetHelpLink(), QStringLiteral("https://example.invalid/help"));
    EXPECT_EQ(ini->GetProjectFileExt(), QStringLiteral("tsp"));
    EXPECT_EQ(ini->GetProjectFileFilter(), QStringLiteral("Projects|*.tsp"));
    EXPECT_EQ(ini->GetBrandStr(), QStringLiteral("KT"));
    EXPECT_TRUE(ini->GetVersionBrandBlankBypass());
    // Load does not leave the file open behind it.
    EXPECT_EQ(ini->IniFile(), nullptr);
}

TEST_F(IniUnitTest, SectionsAndKeysAreFoundInAnyCase) {
    const auto ini = Loaded("[application]\ntitle=Lower\n[Module_Types]\nd8m=Radio\n");
    EXPECT_EQ(ini->GetTitle(), QStringLiteral("Lower"));
    // The key matches in any letter case, and the translated name comes back in upper case.
    EXPECT_EQ(ini->ModuleTypes().Translate(QStringLiteral("D8M")), QStringLiteral("RADIO"));
}

TEST_F(IniUnitTest, UnitTypeSections) {
    // Each unit type has a section of its own name. A bad number gives the same default, 5000, as
    // an absent section. The list drops its blank entry and the comment at its end.
    const auto ini =
        Loaded("[D8M]\nLoginTimeout=abc\nUSB_DEV_VID=0525\nUSB_DEV_PID=a4a2\n"
               "USB_DEV_PIDs= a4a1, ,a4a3 ; old\nDEVICE_INFO_Product_Name=D8 Radio\n"
               "ConfigVersionOptions=1.0, 2.0\nConfigVersionValues=10,20\nConfigVersionDefaultIndex=0\n"
               "[D8E]\nLoginTimeout=2500 ; ms\nConfigVersionValues=1,x\nConfigVersionDefaultIndex=9\n");
    const QString d8m = QStringLiteral("d8m");
    EXPECT_EQ(ini->GetLoginTimeout(d8m), 5000);
    EXPECT_EQ(ini->GetLoginTimeout(QStringLiteral("D8E")), 2500);
    EXPECT_EQ(ini->GetLoginTimeout(QStringLiteral("None")), 5000);
    EXPECT_EQ(ini->GetUsbDevVid(d8m), QStringLiteral("0525"));
    EXPECT_EQ(ini->GetUsbDevPid(d8m), QStringLiteral("a4a2"));
    EXPECT_EQ(ini->GetUsbDevPids(d8m), QStringList({QStringLiteral("a4a1"), QStringLiteral("a4a3")}));
    EXPECT_EQ(ini->GetDeviceInfoProductName(d8m), QStringLiteral("D8 Radio"));

    // The arrays passed in are the defaults; they are replaced here because the section holds
    // usable lists.
    TStringArray options{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    TIntegerArray values{1, 2, 3};
    int index = -1;
    ini->GetConfigVersions(d8m, options, values, index);
    EXPECT_EQ(options, TStringArray({QStringLiteral("1.0"), QStringLiteral("2.0")}));
    EXPECT_EQ(values, TIntegerArray({10, 20}));
    EXPECT_EQ(index, 0);

    // This section has no options, and "1,x" is not a list of numbers, so the caller's arrays stay
    // as they were. The index 9 is cut to 2, the last of the three entries.
    options = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    values = {1, 2, 3};
    ini->GetConfigVersions(QStringLiteral("D8E"), options, values, index);
    EXPECT_EQ(options.size(), 3);
    EXPECT_EQ(values, TIntegerArray({1, 2, 3}));
    EXPECT_EQ(index, 2);
}

TEST_F(IniUnitTest, ValueReadersAndTheirResults) {
    WriteSettings("[S]\nInt=12 ; twelve\nBad=12a\nList=a,,b , c;d\nEmpty=\n");
    TINIObj ini;
    ini.UseProgramFolder();
    ini.UseProgramName();
    const QString s = QStringLiteral("S");
    QString text;
    EXPECT_FALSE(ini.ReadValue(s, QStringLiteral("Absent"), QStringLiteral("def"), text));
    EXPECT_EQ(text, QStringLiteral("def"));
    // A key with an empty value counts as present, so the default is not used; it is for absent
    // keys.
    EXPECT_TRUE(ini.ReadValue(s, QStringLiteral("Empty"), QStringLiteral("def"), text));
    EXPECT_EQ(text, QString());
    int value = -1;
    // The three results tell a read, an invalid and an absent number apart. The output changes
    // only on irRead: it is still 12 after the two failures, so a caller can preset its own
    // default. "12a" is refused whole, not read as 12.
    EXPECT_EQ(ini.ReadInteger(s, QStringLiteral("Int"), value), irRead);
    EXPECT_EQ(value, 12);
    EXPECT_EQ(ini.ReadInteger(s, QStringLiteral("Bad"), value), irInvalid);
    EXPECT_EQ(ini.ReadInteger(s, QStringLiteral("Absent"), value), irAbsent);
    EXPECT_EQ(value, 12);
    QStringList list;
    // Blank entries are dropped and the others trimmed. The semicolon ends the list even without a
    // blank before it, so d is lost.
    EXPECT_TRUE(ini.ReadList(s, QStringLiteral("List"), list));
    EXPECT_EQ(list, QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    // Unlike ReadInteger, an absent key clears the output.
    EXPECT_FALSE(ini.ReadList(s, QStringLiteral("Absent"), list));
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(IniUnitTest, ValuesReadAtEachUseSeeTheFileNow) {
    const auto ini = Loaded("[APPLICATION]\nTITLE=T\n");
    EXPECT_TRUE(ini->GetVESKADisabled());
    EXPECT_FALSE(ini->GetDisplayAOTScaling());
    // The file changes behind the loaded object. The two switches follow it at once, while the
    // title keeps the value taken by Load, although the new file has none.
    WriteSettings("[APPLICATION]\nVESKADisabled=no\n[D8]\nDisplayAOTScaling=yes\n");
    EXPECT_FALSE(ini->GetVESKADisabled());
    EXPECT_TRUE(ini->GetDisplayAOTScaling());
    EXPECT_EQ(ini->GetTitle(), QStringLiteral("T"));
}

TEST_F(IniUnitTest, UnitFrameViewPaths) {
    // The list path is chosen in three steps: its own setting, then UnitFrameViewRef if that is
    // set, then this built-in path. The built-in path differs from the default of
    // UnitFrameViewRef.
    const QString listDefault = QStringLiteral("Views[@ID=\"D8M\"]/TVNView/UnitFrameView[@ID=\"Default\"]");
    auto ini = Loaded("[D8]\n");
    EXPECT_EQ(ini->GetUnitFrameViewRef(), QStringLiteral("UnitFrameView[@ID=\"Default\"]"));
    EXPECT_EQ(ini->GetUnitListFrameViewPath(), listDefault);
    ini = Loaded("[D8]\nUnitFrameViewRef=UnitFrameView[@ID=\"Big\"]\n");
    EXPECT_EQ(ini->GetUnitFrameViewRef(), QStringLiteral("UnitFrameView[@ID=\"Big\"]"));
    EXPECT_EQ(ini->GetUnitListFrameViewPath(), QStringLiteral("UnitFrameView[@ID=\"Big\"]"));
    ini = Loaded("[D8]\nUnitFrameViewRef=A\nUnitListFrameViewPath=Views/B\n");
    EXPECT_EQ(ini->GetUnitListFrameViewPath(), QStringLiteral("Views/B"));
}

TEST_F(IniUnitTest, BuiltInSecretsAreSettings) {
    // The built-in values are in place before any file is loaded, so code that runs without
    // settings still has keys to work with.
    const TTessoraINI unloaded;
    EXPECT_EQ(unloaded.GetDeviceLogin(), BuiltInSecrets::DeviceLogin);
    EXPECT_EQ(unloaded.GetDefinitionFileKey(), BuiltInSecrets::DefinitionFileKey);
    EXPECT_EQ(unloaded.GetProjectKeyBase(), kPasswordKeyBase);
    EXPECT_EQ(unloaded.GetProjectKeyMask(), kPasswordKeyMask);
    auto ini = Loaded("[APPLICATION]\n");
    EXPECT_EQ(ini->GetDeviceLogin(), BuiltInSecrets::DeviceLogin);
    EXPECT_EQ(ini->GetDefinitionFileKey(), BuiltInSecrets::DefinitionFileKey);
    EXPECT_EQ(ini->GetProjectKeyBase(), kPasswordKeyBase);
    EXPECT_EQ(ini->GetProjectKeyMask(), kPasswordKeyMask);
    // The login keeps its semicolon, while the key base may carry a comment and mix the case of
    // its 32 hex digits. A mask of the wrong length and a file key made of 64 letters z are passed
    // over, and the built-in values stay in use without an error.
    ini = Loaded("[SECURITY]\nDeviceLogin=op;1\nProjectKeyBase=000102030405060708090A0B0C0D0e0f ; new\n"
                 "ProjectKeyMask=0011\nDefinitionFileKey=" +
                 QByteArray(64, 'z') + "\n");
    EXPECT_EQ(ini->GetDeviceLogin(), QStringLiteral("op;1"));
    EXPECT_EQ(ini->GetProjectKeyBase(), TAESKey128({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(ini->GetProjectKeyMask(), kPasswordKeyMask);
    EXPECT_EQ(ini->GetDefinitionFileKey(), BuiltInSecrets::DefinitionFileKey);
}

TEST_F(IniUnitTest, DeveloperSettingsDefaultWithoutTheFile) {
    // The file does not exist in this test, so each getter has to give its default; 23 and 21 are
    // the standard Telnet and FTP ports.
    const auto dev = Dev();
    EXPECT_TRUE(dev->GetAppBinConfig());
    EXPECT_FALSE(dev->GetDevMode());
    EXPECT_EQ(dev->GetDebugLevel(), 0);
    EXPECT_TRUE(dev->GetXMLObjectFileNames().isEmpty());
    EXPECT_EQ(dev->GetRedirectedIniFile(), QString());
    EXPECT_EQ(dev->GetTelnetPort(), 23);
    EXPECT_EQ(dev->GetFtpPort(), 21);
    EXPECT_FALSE(dev->OpenIniFile());
}

TEST_F(IniUnitTest, DeveloperSettings) {
    // 70000 is above the highest port number, 65535, so FtpPort falls back to 21. A debug level
    // that is not a number gives 0.
    WriteDev(
        "[Dev]\nAppBinConfig=false\nDevMode=On\nXMLObjectFileNames=a.xml, b.xml\nXMLViewFileNames=v.xml\n"
        "TelnetPort=2323\nFtpPort=70000\n[Debug]\nDebugLevel=x\n");
    const auto dev = Dev();
    EXPECT_FALSE(dev->GetAppBinConfig());
    EXPECT_TRUE(dev->GetDevMode());
    EXPECT_EQ(dev->GetDebugLevel(), 0);
    EXPECT_EQ(dev->GetXMLObjectFileNames(), QStringList({QStringLiteral("a.xml"), QStringLiteral("b.xml")}));
    EXPECT_EQ(dev->GetXMLViewFileNames(), QStringList({QStringLiteral("v.xml")}));
    EXPECT_EQ(dev->GetTelnetPort(), 2323);
    EXPECT_EQ(dev->GetFtpPort(), 21);
}

TEST_F(IniUnitTest, OpeningAnUnreadableRequiredFileShowsAnError) {
    // A folder with the file's name exists but cannot be opened as a file, whichever user runs the
    // test.
    ASSERT_TRUE(QDir(FDir.path()).mkdir(QStringLiteral("Tessora.INI")));
    TINIObj ini;
    ini.UseProgramFolder();
    ini.UseProgramName();
    EXPECT_FALSE(ini.OpenIniFile());
    // ASSERT stops the test if no message was shown, so the lines below do not index an empty
    // list.
    ASSERT_EQ(FUi.Requests().size(), 1);
    EXPECT_EQ(FUi.Requests()[0].Type, TMsgDlgType::Error);
    EXPECT_EQ(FUi.Requests()[0].Text, QStringLiteral("Error opening ") + ini.GetPath());
}

TEST_F(IniUnitTest, StartUpLoadsTheSettings) {
    WriteSettings("[APPLICATION]\nTITLE=Tessora\n[MODULE_TYPES]\nD8M=Radio\n");
    EXPECT_EQ(InitialiseIniUnit(), std::nullopt);
    EXPECT_TRUE(FUi.Requests().isEmpty());
    // The lines below go through these pointers, so a null one must end the test here.
    ASSERT_NE(TessoraINI(), nullptr);
    ASSERT_NE(TessoraDevINI(), nullptr);
    EXPECT_EQ(TessoraINI()->GetTitle(), QStringLiteral("Tessora"));
    EXPECT_EQ(RedirectedIniFile(), QString());
    FinaliseIniUnit();
    EXPECT_EQ(TessoraINI(), nullptr);
    EXPECT_EQ(TessoraDevINI(), nullptr);
}

TEST_F(IniUnitTest, StartUpFindsBothFilesInEitherLetterCase) {
    struct Case {
        const char* settings;
        const char* developer;
    };
    // On a case-sensitive file system these are different files, so start-up has to compare names
    // without regard to case.
    for (const Case& c :
         {Case{"tessora.ini", "tessora.INI._DEV.ini"}, Case{"TESSORA.INI", "Tessora.ini._Dev.INI"}}) {
        SCOPED_TRACE(c.settings);
        const QString settings = Write(QString::fromLatin1(c.settings), "[APPLICATION]\nTITLE=Cased\n");
        const QString developer = Write(QString::fromLatin1(c.developer), "[Dev]\nAppBinConfig=false\n");
        EXPECT_EQ(InitialiseIniUnit(), std::nullopt);
        ASSERT_NE(TessoraINI(), nullptr);
        // The path carries the name as it is on disk, not the one built from the program name.
        EXPECT_EQ(TessoraINI()->GetPath(), settings);
        EXPECT_EQ(TessoraINI()->GetTitle(), QStringLiteral("Cased"));
        EXPECT_FALSE(TessoraDevINI()->GetAppBinConfig());
        FinaliseIniUnit();
        // Both files are removed before the next round; otherwise two spellings would lie side by
        // side and the test could load the old one.
        QFile::remove(settings);
        QFile::remove(developer);
    }
}

TEST_F(IniUnitTest, StartUpWithoutTheSettingsEnds) {
    EXPECT_EQ(InitialiseIniUnit(), 0);
    ASSERT_EQ(FUi.Requests().size(), 1);
    EXPECT_EQ(FUi.Requests()[0].Type, TMsgDlgType::Error);
    EXPECT_EQ(FUi.Requests()[0].Text, QStringLiteral("Application INI Error: '") + FDir.path() +
                                          QStringLiteral("/Tessora.INI' is missing"));
}

TEST_F(IniUnitTest, RedirectionNamesTheFileAndTheExtraDefinitions) {
    WriteSettings("[APPLICATION]\nTITLE=Local\n");
    const QString other = Write(QStringLiteral("other/Alt.ini"), "[APPLICATION]\nTITLE=Alternate\n");
    // The redirection drops a comment after the file name. The notice and RedirectedXMLFiles both
    // list the view files first and the object files after them.
    WriteDev("[Redirection]\nINIFILE=" + other.toUtf8() +
             " ; note\n[Dev]\nXMLViewFileNames=v1.xml,v2.xml\nXMLObjectFileNames=o1.xml\n");
    EXPECT_EQ(InitialiseIniUnit(), std::nullopt);
    ASSERT_EQ(FUi.Requests().size(), 1);
    EXPECT_EQ(FUi.Requests()[0].Type, TMsgDlgType::Information);
    EXPECT_EQ(FUi.Requests()[0].Buttons, unsigned(mbOK));
    EXPECT_EQ(FUi.Requests()[0].Text,
              QStringLiteral("Development mode: Using alternate INI File '") + other +
                  QStringLiteral("'\r\n\r\nThe following XML definition files will be "
                                 "included:\r\n\r\nv1.xml\r\nv2.xml\r\no1.xml"));
    EXPECT_EQ(TessoraINI()->GetPath(), other);
    EXPECT_EQ(TessoraINI()->GetTitle(), QStringLiteral("Alternate"));
    // This stays empty unless a redirection took place, so it also tells whether one is active.
    EXPECT_EQ(RedirectedIniFile(), other);
    EXPECT_EQ(RedirectedXMLFiles(),
              QStringList({QStringLiteral("v1.xml"), QStringLiteral("v2.xml"), QStringLiteral("o1.xml")}));
}

TEST_F(IniUnitTest, RedirectionWithoutExtraFilesAndRelativeToTheProgram) {
    WriteSettings("[APPLICATION]\nTITLE=Local\n");
    Write(QStringLiteral("Alt.ini"), "[APPLICATION]\nTITLE=Alternate\n");
    // A relative name is looked up in the program folder, but the notice shows it as written in
    // the file.
    WriteDev("[Redirection]\nINIFILE=Alt.ini\n[Dev]\nXMLObjectFileNames=o1.xml\n");
    EXPECT_EQ(InitialiseIniUnit(), std::nullopt);
    ASSERT_EQ(FUi.Requests().size(), 1);
    EXPECT_EQ(FUi.Requests()[0].Text, QStringLiteral("Development mode: Using alternate INI File 'Alt.ini'"
                                                     "\r\n\r\nThe following XML definition files will be "
                                                     "included:\r\n\r\no1.xml"));
    EXPECT_EQ(TessoraINI()->GetTitle(), QStringLiteral("Alternate"));

    // Without extra definition files the notice ends after the file name.
    WriteDev("[Redirection]\nINIFILE=Alt.ini\n");
    // The first notice is discarded so that the count of 1 belongs to the second start. That start
    // runs without FinaliseIniUnit before it, so the unit must be able to start again while
    // loaded.
    FUi.Clear();
    EXPECT_EQ(InitialiseIniUnit(), std::nullopt);
    ASSERT_EQ(FUi.Requests().size(), 1);
    EXPECT_EQ(FUi.Requests()[0].Text, QStringLiteral("Development mode: Using alternate INI File 'Alt.ini'"));
}

TEST_F(IniUnitTest, RedirectionToAMissingFileIsIgnored) {
    WriteSettings("[APPLICATION]\nTITLE=Local\n");
    // The redirection names a file that does not exist, so the local settings are used and no
    // message appears.
    WriteDev("[Redirection]\nINIFILE=" + FDir.filePath(QStringLiteral("none/Alt.ini")).toUtf8() + "\n");
    EXPECT_EQ(InitialiseIniUnit(), std::nullopt);
    EXPECT_TRUE(FUi.Requests().isEmpty());
    EXPECT_EQ(TessoraINI()->GetTitle(), QStringLiteral("Local"));
    EXPECT_EQ(RedirectedIniFile(), QString());
}

TEST_F(IniUnitTest, DismissedRedirectionNoticeEnds) {
    WriteSettings("[APPLICATION]\n");
    Write(QStringLiteral("Alt.ini"), "[APPLICATION]\n");
    WriteDev("[Redirection]\nINIFILE=Alt.ini\n");
    // The answer is queued first because the notice is shown and answered inside
    // InitialiseIniUnit. Anything but a confirmation ends the start, and no second message
    // follows.
    FUi.QueueResult(mrCancel);
    EXPECT_EQ(InitialiseIniUnit(), 0);
    EXPECT_EQ(FUi.Requests().size(), 1);
}

TEST_F(IniUnitTest, FailureWhileReadingEnds) {
    WriteSettings("[APPLICATION]\n");
    const QString dev = WriteDev("[Redirection]\nINIFILE=Alt.ini\n");
    // The settings file itself is readable here. The message still opens with its path, while the
    // failure at its end names the developer file, which is the one that could not be read.
    EXPECT_EQ(InitialiseUnableToRead(dev), 0);
    ASSERT_EQ(FUi.Requests().size(), 1);
    EXPECT_TRUE(FUi.Requests()[0].Text.startsWith(QStringLiteral("Application INI Error: '") + FDir.path() +
                                                  QStringLiteral("/Tessora.INI'\r\n\r\n")));
    EXPECT_TRUE(NamesTheFailure(FUi.Requests()[0].Text, dev)) << FUi.Requests()[0].Text.toStdString();
}

TEST_F(IniUnitTest, UnreadableSettingsEndWithTheFailure) {
    const QString path = WriteSettings("[APPLICATION]\n");
    // A file that is present but unreadable gives a different message from an absent one: the path
    // is followed by the reason instead of "is missing".
    EXPECT_EQ(InitialiseUnableToRead(path), 0);
    ASSERT_EQ(FUi.Requests().size(), 1);
    EXPECT_TRUE(FUi.Requests()[0].Text.startsWith(QStringLiteral("Application INI Error: '") + path +
                                                  QStringLiteral("'\r\n\r\n")));
    EXPECT_TRUE(NamesTheFailure(FUi.Requests()[0].Text, path)) << FUi.Requests()[0].Text.toStdString();
}

// The shipped settings must name the same keys as the built-in values, or saved projects and the
// definition file become unreadable.
TEST_F(IniUnitTest, ShippedSettingsKeepTheBuiltInSecrets) {
    // The data folder is compiled in as a string. Loaded copies the text into the temporary
    // folder, so the shipped file is only read.
    QFile shipped(QStringLiteral(TESSORA_DATA "/Tessora.INI"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const auto ini = Loaded(shipped.readAll());
    EXPECT_EQ(ini->GetDeviceLogin(), BuiltInSecrets::DeviceLogin);
    EXPECT_EQ(ini->GetDefinitionFileKey(), BuiltInSecrets::DefinitionFileKey);
    EXPECT_EQ(ini->GetProjectKeyBase(), BuiltInSecrets::ProjectKeyBase);
    EXPECT_EQ(ini->GetProjectKeyMask(), BuiltInSecrets::ProjectKeyMask);
    // There is no built-in value to compare with, so the key just has to be set.
    EXPECT_FALSE(ini->GetRegistryKey().isEmpty());
}

TEST_F(IniUnitTest, PasswordKeysFollowTheLoadedSettings) {
    const QString password = QStringLiteral("secret");
    // This key must be derived before start-up, while no settings are loaded; it relies on
    // TearDown having released those of the test before.
    const TAESKey128 builtIn = DeriveAESKeyFromPassword(password);
    EXPECT_EQ(builtIn, DeriveAESKeyFromPassword(password, kPasswordKeyBase, kPasswordKeyMask));

    WriteSettings("[SECURITY]\nProjectKeyBase=000102030405060708090A0B0C0D0E0F\n");
    ASSERT_EQ(InitialiseIniUnit(), std::nullopt);
    const TAESKey128 base = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    // The settings give a new base but no mask, so the short form must combine the new base with
    // the built-in mask. The last check shows that the base really changes the key.
    EXPECT_EQ(DeriveAESKeyFromPassword(password), DeriveAESKeyFromPassword(password, base, kPasswordKeyMask));
    EXPECT_NE(DeriveAESKeyFromPassword(password), builtIn);
}
