// The program in a private folder: shipped data, per-user settings and a scripted user interface.
#pragma once

#include "platform/ScriptedUiServices.h"
#include "platform/UiServices.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class TForm_Main;
class TProgram;

// How the program finds its definition documents.
enum class TDefinitionsFrom {
    Xml, // developer mode: TessoraO.XML and TessoraV.XML, read by a developer INI
    Bin  // the shipped way: Tessora.bin as the build made it, with the settings and report templates
};

// A temporary folder that holds, for as long as the sandbox lives:
// - "program/": a copy of the data folder (or Tessora.bin and Tessora.INI) beside a program file, so
//   ProgramFilePath and every file beside the program point there;
// - "config/": XDG_CONFIG_HOME, so the registry settings and recent files stay in the sandbox;
// - "work/": a folder for the test's own files (WorkPath).
// It installs its scripted TUiServices (Ui) for file dialogs, message boxes and prompts, and resets the
// counter of new project names. Everything is restored on destruction, the program freed first.
class TProgramSandbox {
public:
    explicit TProgramSandbox(TDefinitionsFrom definitions = TDefinitionsFrom::Xml);
    ~TProgramSandbox();
    TProgramSandbox(const TProgramSandbox&) = delete;
    TProgramSandbox& operator=(const TProgramSandbox&) = delete;

    // Whether every folder and copy was made; check it first (ASSERT_TRUE(sandbox.Ready())).
    bool Ready() const { return FReady; }
    QString ProgramPath(const QString& name) const;
    QString ConfigPath() const;
    QString WorkPath(const QString& name) const;
    // Adds the value to the [Dev] section of the developer INI beside the program (made when there is
    // none), where the program reads it at each use, such as the module ports "TelnetPort" and "FtpPort";
    // whether the file was written. A second [Dev] section would never be read.
    bool SetDeveloperValue(const QString& key, const QString& value);

    // Starts the program through its start function up to its message loop, with these arguments after
    // the program name; nil (and a test failure) when it ends before the loop. Frees an earlier one.
    TForm_Main* Start(const QStringList& arguments = {});
    // Frees the program and runs the deferred deletions it left.
    void Stop();
    TProgram* Program() const { return FProgram.get(); }
    TForm_Main* Main() const;

    TScriptedUiServices Ui;

private:
    bool Prepare(TDefinitionsFrom definitions);

    QTemporaryDir FDir;
    QByteArray FOldConfigHome;
    TUiServicesScope FUiScope{Ui};
    std::unique_ptr<TProgram> FProgram;
    bool FReady = false;
};

// Waits until the saves in flight of the projects open in every main window are on disk: the navigator
// saves a committed change in the background.
void WaitForProjectSaves();
// The text of a UTF-16 file such as a project file, after WaitForProjectSaves; empty when it cannot be read.
QString Utf16FileText(const QString& path);
