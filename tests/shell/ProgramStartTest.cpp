/*
 * Checks the start of the program inside the test process, with message boxes answered and
 * recorded by scripted UI services. ProgramStartTest covers the parsing of the command line and
 * the actions that follow from it, with settings and context already set up. RunProgramTest leaves
 * that set-up to the program and follows the start through its stages, each test stopping it at a
 * different one. Both point the program path at a temporary folder, so settings and definitions
 * come from there.
 */
#include "shell/ProgramStart.h"
#include "definitions/XMLApp.h"
#include "definitions/XMLReferenceScriptInterface.h"
#include "foundation/IniUnit.h"
#include "foundation/gui/ComPorts.h"
#include "foundation/gui/GuiUtilities.h"
#include "objectmodel/SystemObject.h"
#include "platform/ProgramFile.h"
#include "platform/ScriptedUiServices.h"
#include "shell/ApplicationContext.h"

#include "common/Fixtures.h"

#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ProgramStartTest : public testing::Test {
protected:
    void SetUp() override {
        // The path has to be set before InitialiseIniUnit, which reads the settings file beside
        // the program.
        SetProgramFilePath(Dir.filePath("Tessora"));
        CopyTestFile(QStringLiteral(TESSORA_DATA "/Tessora.INI"), Dir.filePath("Tessora.INI"));
        ASSERT_FALSE(InitialiseIniUnit().has_value());
    }
    void TearDown() override {
        // Undone in reverse order: the settings are closed while the program path they were opened
        // with still holds.
        FinaliseIniUnit();
        SetProgramFilePath(QString());
    }

    // Puts the program name first, as in argv, because the parser expects the real arguments after
    // it.
    static QStringList Args(const QStringList& arguments) { return QStringList{"Tessora"} + arguments; }

    QTemporaryDir Dir;
    TScriptedUiServices Ui;
    // Refers to Ui and so must be declared after it. Members are destroyed in reverse order, which
    // also ends Context while the scripted services are still in place.
    TUiServicesScope UiScope{Ui};
    TApplicationContext Context;
};

TEST_F(ProgramStartTest, HelpOptionsShowTheTitleAndEnd) {
    for (const QString option : {"/?", "/h", "/H"}) {
        // Drops the box of the previous option, so the list below holds just this round's message.
        Ui.Clear();
        // The option stands between two file names to show that help wins wherever it appears.
        const TCommandLine commandLine = ParseCommandLine(Args({"a.cdb", option, "b.cdb"}));
        EXPECT_EQ(commandLine.ExitCode, 0);
        EXPECT_EQ(RunCommandLineAction(commandLine), 0);
        EXPECT_EQ(Ui.Texts(TMsgDlgType::Information),
                  QStringList{"Tessora: Files name may be specified on the command line."});
    }
}

TEST_F(ProgramStartTest, TerminalHelpOptionsAreNoFilesAndNeedNoWindow) {
    for (const QString option : {"--help", "-h"}) {
        Ui.Clear();
        const TCommandLine commandLine = ParseCommandLine(Args({option, "b.cdb"}));
        EXPECT_EQ(commandLine.Action, TStartAction::ShowHelp);
        EXPECT_TRUE(commandLine.Files.isEmpty());
        EXPECT_TRUE(commandLine.WithoutGui()) << "help on standard output only";
        EXPECT_EQ(RunCommandLineAction(commandLine), 0);
        EXPECT_TRUE(Ui.Requests().isEmpty()) << "no box";
    }
    // The slash form shows its text in a message box, unlike the two options above.
    EXPECT_FALSE(ParseCommandLine(Args({"/?"})).WithoutGui()) << "the box needs a display";
}

TEST_F(ProgramStartTest, CollectsFilesIgnoresOtherOptionsAndStopsAtAnEmptyArgument) {
    // Only the two names before the empty argument are kept: "/x" and "/HELP" are dropped as
    // unknown options, and the empty one ends the parsing before "three.cdb".
    const TCommandLine commandLine =
        ParseCommandLine(Args({"One.cdb", "/x", "/HELP", "two.CDB", "", "three.cdb"}));
    EXPECT_FALSE(commandLine.ExitCode.has_value());
    EXPECT_EQ(commandLine.Files, QStringList({"One.cdb", "two.CDB"}));
    EXPECT_TRUE(Ui.Requests().isEmpty());
}

TEST_F(ProgramStartTest, AnAbsolutePathIsAFileWhenTheFileExists) {
    // An absolute path starts with a slash just as an option does, so the file's existence
    // decides. The existing path is collected, while "missing.cdb" is passed over like an unknown
    // option.
    const QString existing = Dir.filePath("Tessora.INI");
    EXPECT_EQ(ParseCommandLine(Args({existing, Dir.filePath("missing.cdb"), "/h"})).Files,
              QStringList{existing});
}

TEST_F(ProgramStartTest, BuildModeNeedsEncryptDumpExactly) {
    // The third case has the right option but in the wrong place: it must follow --AppCfg
    // directly.
    for (const QStringList& arguments : {QStringList{"--AppCfg"}, QStringList{"--AppCfg", "-encryptdump"},
                                         QStringList{"--AppCfg", "x", "-EncryptDump"}}) {
        const TCommandLine commandLine = ParseCommandLine(Args(arguments));
        EXPECT_EQ(commandLine.ExitCode, acNoEncryptDump);
    }
    EXPECT_TRUE(Ui.Requests().isEmpty());
    EXPECT_FALSE(ParseCommandLine(Args({"--appcfg", "-EncryptDump"})).ExitCode.has_value());
}

TEST_F(ProgramStartTest, TheSystemObjectOwnsTheScriptErrorsWhileItLives) {
    std::unique_ptr<TSystemObject> systemObject = CreateSystemObject();
    ASSERT_NE(systemObject, nullptr);
    EXPECT_EQ(systemObject->Parent(), nullptr);
    EXPECT_EQ(systemObject->Definition(), nullptr);
    EXPECT_TRUE(TScriptInterface::HasErrorListOwner());
    // Destroying the object has to give up the ownership, or the flag would stay set after its
    // owner is gone.
    systemObject.reset();
    EXPECT_FALSE(TScriptInterface::HasErrorListOwner());
}

} // namespace

namespace {

// The whole start-up, with its own settings and application context.
class RunProgramTest : public testing::Test {
protected:
    // No settings file is written here; each test supplies its own, and the first one runs
    // without.
    void SetUp() override { SetProgramFilePath(Dir.filePath("Tessora")); }
    void TearDown() override { SetProgramFilePath(QString()); }

    void WriteIni(const QByteArray& text) const {
        QFile file(Dir.filePath("Tessora.INI"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        WriteAll(file, text);
    }

    TTempConfigHome ConfigHome;
    QTemporaryDir Dir;
    TScriptedUiServices Ui;
    TUiServicesScope UiScope{Ui};
};

TEST_F(RunProgramTest, MissingSettingsEnd) {
    // The start ends with exit code 0 even on an error, so these tests tell the outcomes apart by
    // the recorded boxes.
    EXPECT_EQ(RunProgram({"Tessora"}), 0);
    EXPECT_EQ(Ui.Texts(TMsgDlgType::Error),
              QStringList{"Application INI Error: '" + Dir.filePath("Tessora.INI") + "' is missing"});
}

TEST_F(RunProgramTest, HelpComesBeforeTheRegistryKeyCheck) {
    // This file has no REGISTRY_KEY. MissingRegistryKeyEnds uses the same text and gets an error,
    // so the absence of one here shows that help is handled earlier.
    WriteIni("[APPLICATION]\r\nTITLE=Test Title\r\n");
    EXPECT_EQ(RunProgram({"Tessora", "/H"}), 0);
    EXPECT_EQ(Ui.Texts(TMsgDlgType::Information),
              QStringList{"Test Title: Files name may be specified on the command line."});
    EXPECT_TRUE(Ui.Texts(TMsgDlgType::Error).isEmpty());
}

TEST_F(RunProgramTest, IconBesideTheProgramBecomesTheApplicationIcon) {
    WriteIni("[APPLICATION]\r\nTITLE=Test Title\r\n");
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    // The file holds PNG data despite its .ico suffix, so it loads only when the reader goes by
    // content.
    ASSERT_TRUE(image.save(Dir.filePath("tessora.ico"), "PNG"));
    // The icon belongs to the whole application. Clearing it first proves that this run set it,
    // and clearing it afterwards keeps it from later tests.
    QGuiApplication::setWindowIcon(QIcon());
    EXPECT_EQ(RunProgram({"Tessora", "/?"}), 0);
    EXPECT_FALSE(QGuiApplication::windowIcon().isNull());
    QGuiApplication::setWindowIcon(QIcon());
}

TEST_F(RunProgramTest, MissingRegistryKeyEnds) {
    WriteIni("[APPLICATION]\r\nTITLE=Test Title\r\n");
    EXPECT_EQ(RunProgram({"Tessora", "project.cdb"}), 0);
    EXPECT_EQ(Ui.Texts(TMsgDlgType::Error),
              QStringList{"Application INI 'REGISTRY_KEY' entry missing\r\n\r\nApplication is terminating"});
}

TEST_F(RunProgramTest, StartSetsThePictureFolderAndTheComPortMap) {
    WriteIni("[APPLICATION]\r\nTITLE=Test Title\r\n[COM_PORTS]\r\nCOM7=/dev/pts/9\r\n");
    // Help ends the run early, yet the picture folder and the port map are already set at that
    // point.
    EXPECT_EQ(RunProgram({"Tessora", "/H"}), 0);
    EXPECT_EQ(ImageFolder(), Dir.filePath("IMG/"));
    EXPECT_EQ(TComPortResolver::Instance().DevicePath(7), "/dev/pts/9");
    // The resolver is a single shared instance, so the mapping of COM7 is removed for the tests
    // that follow.
    TComPortResolver::Instance().SetMappedPorts({});
}

TEST_F(RunProgramTest, DefinitionsThatCannotBeLoadedEnd) {
    // With the registry key present the start gets one stage further, to the definitions, and ends
    // there because the folder has no Tessora.bin.
    WriteIni("[APPLICATION]\r\nREGISTRY_KEY=Test\\Tessora\r\n");
    EXPECT_EQ(RunProgram({"Tessora"}), 0);
    EXPECT_EQ(Ui.Texts(TMsgDlgType::Error),
              QStringList{"Application configuration file is missing!\r\n\r\nFile name: '" +
                          Dir.filePath("Tessora.bin") + "'"});
}

TEST_F(RunProgramTest, DeveloperModeLoadsTheShippedXmlFiles) {
    // Tessora.bin is left out on purpose: the start can then succeed only by reading the two XML
    // files.
    for (const char* name : {"Tessora.INI", "TessoraO.XML", "TessoraV.XML"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(TESSORA_DATA "/") + name, Dir.filePath(name)));
    QFile devIni(Dir.filePath("Tessora.ini._Dev.INI"));
    ASSERT_TRUE(devIni.open(QIODevice::WriteOnly));
    WriteAll(devIni, "[Dev]\r\nAppBinConfig=no\r\n");
    // Closing flushes the buffered text to disk before the program reads it.
    devIni.close();
    TProgram program(ParseCommandLine({"Tessora"}));
    // An empty result means that the start didn't end early; a value would be the exit code.
    EXPECT_FALSE(program.Start().has_value()) << "the message loop would run next";
    ASSERT_NE(program.MainForm(), nullptr);
    EXPECT_NE(program.MainForm()->SystemObject(), nullptr);
    EXPECT_TRUE(Ui.Requests().isEmpty());
}

} // namespace
