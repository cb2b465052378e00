// The program's command line: what it asks for, read before any window exists.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the command line asks the program to do.
enum class TStartAction {
    OpenFiles,        // the normal start; Files are opened once the main window shows
    ShowHelp,         // show the help text and end
    BuildDefinitions, // the definition build mode: build the definition file and end
};

// What the command line asks for, not yet done: the action, the project files to open, whether the build
// mode checks dates, and the exit code when the command line alone fixes it (help, a build mode without
// "-EncryptDump").
struct TCommandLine {
    TStartAction Action = TStartAction::OpenFiles;
    QStringList Files;
    bool DateCheck = false;
    std::optional<int> ExitCode;
    // The help text also shows in an information box ("/?" and "/h"; "--help" and "-h" only print it).
    bool HelpBox = false;

    // The definition build mode and the help for a terminal run without a display.
    bool WithoutGui() const {
        return Action == TStartAction::BuildDefinitions || (Action == TStartAction::ShowHelp && !HelpBox);
    }
};

// The arguments after the program name. "--AppCfg" "-EncryptDump" ["-DateCheck"] builds the definition
// file ("--AppCfg" alone ends with 5002); "/?" and "/h" (any case) show the help text in a box and on
// standard output, "--help" and "-h" only on standard output; other "/"
// arguments are ignored unless they name an existing file (an absolute path); the scan stops at the
// first empty argument.
TCommandLine ParseCommandLine(const QStringList& arguments);

// Carries out the help and build actions (needs the settings and the application's registrations). The
// exit code the program ends with, or nothing when it goes on to open Files.
std::optional<int> RunCommandLineAction(const TCommandLine& commandLine);
