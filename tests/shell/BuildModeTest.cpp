/*
 * Runs the built program as a separate process to check the mode that turns the XML definitions
 * into Tessora.bin. The fixture gives each test its own folder with program and data, and Run
 * starts the program there and keeps its exit code and output. The last test then loads the built
 * file inside the test process, first through a normal start and then directly.
 */
#include "definitions/XMLApp.h"
#include "definitions/XMLReferenceBaseObject.h"
#include "definitions/XMLReferenceScriptInterface.h"
#include "definitions/XMLReferenceValueObject.h"
#include "platform/ProgramFile.h"
#include "platform/ScriptedUiServices.h"
#include "shell/ApplicationContext.h"
#include "shell/ProgramStart.h"

#include "common/Fixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The system keeps the low 8 bits of a process's exit code.
constexpr int SeenExitCode(int code) {
    // For example, -1 comes back as 255, while 3 stays 3. Expected codes pass through here before
    // they are compared with Run's result.
    return code & 0xFF;
}

// The real program with the shipped data beside it, in a folder of its own.
class BuildModeTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        const QString program = Path("Tessora");
        // A hard link can't cross file systems and link() then returns non-zero; a full copy takes
        // its place.
        if (::link(TESSORA_PROGRAM, QFile::encodeName(program).constData()) != 0) {
            ASSERT_TRUE(QFile::copy(QStringLiteral(TESSORA_PROGRAM), program));
        }
        ASSERT_TRUE(CopyFolder(QStringLiteral(TESSORA_DATA), Dir.path()));
    }

    QString Path(const QString& name) const { return Dir.filePath(name); }

    // Runs the program in its folder; the exit code as the system reports it, -1 when it did not end
    // normally.
    int Run(const QStringList& arguments) {
        QProcess process;
        process.setProgram(Path("Tessora"));
        process.setArguments(arguments);
        // The working directory is deliberately not the program's folder, so the data is found
        // only if the program looks beside itself.
        process.setWorkingDirectory(QDir::tempPath());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The rest of the environment is passed on; this entry lets the program run without a
        // display.
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(environment);
        process.start();
        // After 60 seconds the process is killed, and the second wait collects it before QProcess
        // is destroyed. Errors and Output then keep the texts of the run before.
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        Errors = QString::fromLocal8Bit(process.readAllStandardError());
        Output = QString::fromLocal8Bit(process.readAllStandardOutput());
        // A crash gives -1, which can't be mistaken for a real exit code because those arrive as 0
        // to 255.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // ReadWrite opens the file without truncating it, so only the modification time changes.
    void SetDate(const QString& name, const QDateTime& date) const {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(date, QFileDevice::FileModificationTime));
    }

    // QTemporaryDir beside the build tree, so that the program can be hard-linked.
    QTemporaryDir Dir{QFileInfo(QStringLiteral(TESSORA_PROGRAM)).path() + "/../BuildModeTest-XXXXXX"};
    QString Errors;
    QString Output;
};

TEST_F(BuildModeTest, HelpGoesToStandardOutputWithoutAWindow) {
    for (const char* option : {"--help", "-h"}) {
        EXPECT_EQ(Run({QLatin1String(option)}), 0) << option;
        EXPECT_EQ(Output, "Tessora: Files name may be specified on the command line.\n") << option;
    }
}

TEST_F(BuildModeTest, BuildsTheDefinitionFile) {
    EXPECT_EQ(Run({"--AppCfg", "-EncryptDump"}), SeenExitCode(acBuilt));
    QFile bin(Path("Tessora.bin"));
    ASSERT_TRUE(bin.open(QIODevice::ReadOnly));
    // The plain header is 23 bytes long: 11 for the first line, 5 for "1.0", 3 for "1" and 4 for
    // two empty lines, each with its CR LF.
    EXPECT_EQ(bin.read(23), QByteArray("AppConfig\r\n1.0\r\n1\r\n\r\n\r\n"));
    // readAll continues after the header, so this looks at the body alone, where the XML root's
    // name must not appear in plain text.
    EXPECT_FALSE(bin.readAll().contains("TessoraDef"));
}

TEST_F(BuildModeTest, DateCheckLeavesANewerFileAlone) {
    ASSERT_EQ(Run({"--AppCfg", "-EncryptDump"}), SeenExitCode(acBuilt));
    // The built file is dated 120 seconds ahead and so is newer than its sources: nothing is
    // built. Dating TessoraO.XML 180 seconds ahead reverses the order, and the file is built
    // again.
    const QDateTime later = QDateTime::currentDateTime().addSecs(120);
    SetDate("Tessora.bin", later);
    EXPECT_EQ(Run({"--AppCfg", "-EncryptDump", "-DateCheck"}), SeenExitCode(acUpToDate));
    EXPECT_EQ(QFileInfo(Path("Tessora.bin")).lastModified(), later);
    SetDate("TessoraO.XML", later.addSecs(60));
    EXPECT_EQ(Run({"--AppCfg", "-EncryptDump", "-DateCheck"}), SeenExitCode(acBuilt));
}

TEST_F(BuildModeTest, Failures) {
    EXPECT_EQ(Run({"--AppCfg"}), SeenExitCode(acNoEncryptDump));
    // The option is compared with regard to case, so this spelling counts as missing.
    EXPECT_EQ(Run({"--AppCfg", "-encryptdump"}), SeenExitCode(acNoEncryptDump));
    EXPECT_FALSE(QFile::exists(Path("Tessora.bin")));
    ASSERT_TRUE(QFile::remove(Path("TessoraO.XML")));
    EXPECT_EQ(Run({"--AppCfg", "-EncryptDump"}), SeenExitCode(acObjectDefinitions));
    EXPECT_TRUE(
        Errors.contains("Application Configuration File Generation : Error  opening object defintions"))
        << Errors.toStdString();
}

TEST_F(BuildModeTest, RoundTripThroughTheNormalMode) {
    ASSERT_EQ(Run({"--AppCfg", "-EncryptDump"}), SeenExitCode(acBuilt));
    // The test process itself now takes the temporary folder as the program's place, so both loads
    // below use the file just built.
    SetProgramFilePath(Path("Tessora"));
    {
        // The normal mode reaches its message loop without a message.
        const TTempConfigHome configHome;
        TScriptedUiServices ui;
        const TUiServicesScope uiScope(ui);
        TProgram program(ParseCommandLine({"Tessora"}));
        EXPECT_FALSE(program.Start().has_value());
        EXPECT_TRUE(ui.Requests().isEmpty());
    }
    // The program started above has to be gone by now, since a second context can't be created
    // while one exists.
    const TApplicationContext context;
    TApplicationDefinitions definitions;
    definitions.Load(true, {}, {});
    // Reset before the first ASSERT that could leave the test early, so the path doesn't stay set
    // for later tests.
    SetProgramFilePath(QString());
    // The single built file serves both purposes, so the two calls return the same object.
    EXPECT_EQ(definitions.ObjectDefinitions(), definitions.ViewDefinitions());
    ASSERT_NE(definitions.ObjScript(), nullptr);
    EXPECT_TRUE(definitions.ObjScript()->LoadScriptSource().contains("function IsBlank"));
    // Loading makes the script source available but doesn't compile it.
    EXPECT_FALSE(definitions.ObjScript()->ScriptInterface()->IsCompiled());
    ASSERT_NE(definitions.ViewScript(), nullptr);
    EXPECT_NE(definitions.ObjectDefinitions()->Definitions()->FindConstant("CountryTable"), nullptr);
}

} // namespace
