#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the command line asks for: project files to open, or the exit code the program ends with (the
// definition build mode, the help text).
struct TCommandLine {
    QStringList Files;
    std::optional<int> ExitCode;
};

// The arguments after the program name. "--AppCfg" "-EncryptDump" ["-DateCheck"] builds the definition
// file; "/?" and "/h" (any case) show the help text; other "/" arguments are ignored; the scan stops at
// the first empty argument. Needs the settings (title, developer files).
TCommandLine ParseCommandLine(const QStringList& arguments);

// The program's start in its fixed order: settings, application context, PC network monitor, picture
// folder and COM port map, command line, registry settings, definitions. arguments as
// QCoreApplication::arguments(). Returns the exit code.
int RunProgram(const QStringList& arguments);
