// The program started in a private folder with the shipped settings and definition documents, its
// per-user settings in a temporary folder and a scripted user interface.
#pragma once

#include "common/Fixtures.h"
#include "platform/ProgramFile.h"
#include "platform/ScriptedUiServices.h"
#include "project/ProjectObject.h"
#include "shell/ProgramStart.h"
#include "shell/gui/FormViewProjectLocationSelection.h"
#include "shell/support/ProgramSandbox.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Runs the action on the modal window once it shows.
inline void OnModal(std::function<void(QWidget*)> action) {
    QTimer::singleShot(0, [action] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        action(modal);
    });
}

// Answers the next location dialog with the country row (-1: "Uninitialised") and OK, or with Cancel.
inline void AnswerLocation(bool ok, int row = 0) {
    OnModal([ok, row](QWidget* modal) {
        auto* dialog = qobject_cast<TForm_ViewProjectLocationSelection*>(modal);
        ASSERT_NE(dialog, nullptr);
        if (!ok) {
            dialog->BitBtn_Cancel->click();
            return;
        }
        QComboBox* combo = dialog->ComboBox_CountryLocation;
        combo->setCurrentIndex(row < 0 ? combo->count() - 1 : row);
        dialog->BitBtn_OK->click();
    });
}

class MainWindowTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        for (const char* name : {"Tessora.INI", "TessoraO.XML", "TessoraV.XML"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(TESSORA_DATA "/") + name, Dir.filePath(name)));
        QFile devIni(Dir.filePath("Tessora.ini._Dev.INI"));
        ASSERT_TRUE(devIni.open(QIODevice::WriteOnly));
        WriteAll(devIni, DevIni());
        devIni.close();
        SetProgramFilePath(Dir.filePath("Tessora"));
        ResetNewProjectNameCounter();
    }
    void TearDown() override {
        Program.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetProgramFilePath(QString());
    }

    virtual QByteArray DevIni() const { return "[Dev]\r\nAppBinConfig=no\r\n"; }

    // Starts the program up to its message loop with these project files on the command line.
    TForm_Main& Start(const QStringList& files = {}) {
        Program = std::make_unique<TProgram>(ParseCommandLine(QStringList{"Tessora"} + files));
        const std::optional<int> exitCode = Program->Start();
        EXPECT_FALSE(exitCode.has_value());
        return *Program->MainForm();
    }
    TForm_Main& Main() const { return *Program->MainForm(); }
    QString PathOf(const QString& name) const { return Dir.filePath(name); }
    int ProjectCount() const { return Main().Navigator()->GetProjectCount(); }

    // A new project through File/New, saved as the file.
    void NewProject(const QString& fileName, int countryRow = 0) {
        AnswerLocation(true, countryRow);
        Ui.QueueFileName(true, fileName);
        Main().M_NewClick();
    }
    static QString FileText(const QString& path) { return Utf16FileText(path); }
    // The posted events, with the navigator's saves they start, until the saves are on disk.
    static void RunPosted() {
        QCoreApplication::sendPostedEvents();
        WaitForProjectSaves();
    }

    TTempConfigHome ConfigHome;
    QTemporaryDir Dir;
    TScriptedUiServices Ui;
    TUiServicesScope UiScope{Ui};
    std::unique_ptr<TProgram> Program;
};
