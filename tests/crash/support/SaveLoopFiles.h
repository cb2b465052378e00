// The files of the save loop: a project, a module configuration file and the recent-files list, each
// stepped through a fixed sequence of states, so that a file shows which complete save it holds.
#pragma once

#include "definitions/XMLApp.h"
#include "shell/ApplicationContext.h"

#include <QString>
#include <QStringList>

#include <memory>

class TProject;
class TTessoraRegEntries;
class TUnitBase;

// What the save loop writes at each step. Step 0 is the file as first created.
namespace SaveLoopStates {
inline constexpr const char* Password = "Kill loop 1234";
// Whether the project is encrypted after the step: by turns for seven steps each.
bool Encrypted(int step);
// The radio networks after the step as "ID=name", in list order.
QStringList Networks(int step);
// The text the module configuration file carries after the step (a unit's location, at most 50 letters).
QString ConfigPayload(int step);
// The recent-files list after the step, most recent first.
QStringList RecentFiles(int step);
} // namespace SaveLoopStates

// A file that does not load or holds no state of the sequence.
struct TSaveLoopFault {
    QString Text;
};

// The three files in one folder, read and written with the program's own loaders and saves.
class TSaveLoopFiles {
public:
    explicit TSaveLoopFiles(QString folder);
    ~TSaveLoopFiles();
    TSaveLoopFiles(const TSaveLoopFiles&) = delete;
    TSaveLoopFiles& operator=(const TSaveLoopFiles&) = delete;

    QString ProjectPath() const;
    QString ConfigPath() const;
    QString RegistryPath() const;

    // The step each file holds, -1 when it does not exist. Throws TSaveLoopFault when the file does not
    // load or differs from every state of the sequence.
    int ReadProjectStep();
    int ReadConfigStep();
    int ReadRecentStep();

    // Opens the project (creating it at step 0 when missing) and returns its step; the project stays open
    // for the steps.
    int OpenProject();
    void CloseProject();
    // Changes the open project to the step's state and saves it at once, as the project's close does.
    void SaveProjectStep(int step);
    // The same, saved as the program does after a commit: written on a worker, every other step with a
    // second save queued behind the first; returns once the file is written.
    void SaveProjectStepInBackground(int step);
    // Writes the step into a unit (its description and location) and saves the unit into the configuration
    // file as the user's save does.
    void SaveConfigStep(int step);
    // Adds the step's file to the recent-files list.
    void SaveRecentStep(int step);

private:
    std::unique_ptr<TProject> LoadProject(const QString& password);
    void ChangeProjectToStep(int step);
    void CheckProject(TProject& project, int step);

    QString FFolder;
    TApplicationContext FContext;
    TXMLApp FObjects{nullptr};
    TXMLApp FViews{nullptr};
    std::unique_ptr<TProject> FProject;
    std::unique_ptr<TUnitBase> FConfigUnit;
    std::unique_ptr<TTessoraRegEntries> FRegistry;
};
