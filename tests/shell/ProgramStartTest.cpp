#include "shell/ProgramStart.h"
#include "definitions/ApplicationContext.h"
#include "definitions/XMLApp.h"
#include "foundation/IniUnit.h"
#include "platform/ProgramFile.h"
#include "platform/ScriptedUiServices.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ProgramStartTest : public testing::Test {
protected:
    void SetUp() override {
        SetProgramFilePath(Dir.filePath("Tessora"));
        QFile::copy(QStringLiteral(TESSORA_DATA "/Tessora.INI"), Dir.filePath("Tessora.INI"));
        ASSERT_FALSE(InitialiseIniUnit().has_value());
    }
    void TearDown() override {
        FinaliseIniUnit();
        SetProgramFilePath(QString());
    }

    static QStringList Args(const QStringList& arguments) { return QStringList{"Tessora"} + arguments; }

    QTemporaryDir Dir;
    TScriptedUiServices Ui;
    TUiServicesScope UiScope{Ui};
    TApplicationContext Context;
};

TEST_F(ProgramStartTest, HelpOptionsShowTheTitleAndEnd) {
    for (const QString option : {"/?", "/h", "/H"}) {
        Ui.Clear();
        const TCommandLine commandLine = ParseCommandLine(Args({"a.cdb", option, "b.cdb"}));
        EXPECT_EQ(commandLine.ExitCode, 0);
        EXPECT_EQ(Ui.Texts(TMsgDlgType::Information),
                  QStringList{"Tessora: Files name may be specified on the command line."});
    }
}

TEST_F(ProgramStartTest, CollectsFilesIgnoresOtherOptionsAndStopsAtAnEmptyArgument) {
    const TCommandLine commandLine =
        ParseCommandLine(Args({"One.cdb", "/x", "/HELP", "two.CDB", "", "three.cdb"}));
    EXPECT_FALSE(commandLine.ExitCode.has_value());
    EXPECT_EQ(commandLine.Files, QStringList({"One.cdb", "two.CDB"}));
    EXPECT_TRUE(Ui.Requests().isEmpty());
}

TEST_F(ProgramStartTest, BuildModeNeedsEncryptDumpExactly) {
    for (const QStringList& arguments : {QStringList{"--AppCfg"}, QStringList{"--AppCfg", "-encryptdump"},
                                         QStringList{"--AppCfg", "x", "-EncryptDump"}}) {
        const TCommandLine commandLine = ParseCommandLine(Args(arguments));
        EXPECT_EQ(commandLine.ExitCode, acNoEncryptDump);
    }
    EXPECT_TRUE(Ui.Requests().isEmpty());
    EXPECT_FALSE(ParseCommandLine(Args({"--appcfg", "-EncryptDump"})).ExitCode.has_value());
}

} // namespace
