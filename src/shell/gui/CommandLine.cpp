/*
 * Turns the argument list into a TCommandLine and later carries out the actions that need no main
 * window. Parsing only fills the record and reads no settings; RunCommandLineAction reads them for
 * the title and the definition file names. An exit code handed back ends the program, while no
 * value lets the normal start go on to the files.
 */
#include "CommandLine.h"

#include "definitions/XMLApp.h"
#include "foundation/IniUnit.h"
#include "platform/UiServices.h"

#include <QFileInfo>

#include <cstdio>

namespace {

const QString ApplicationTitle = QStringLiteral("Tessora");

QStringList DevObjectFiles() {
    return TessoraDevINI() ? TessoraDevINI()->GetXMLObjectFileNames() : QStringList();
}

QStringList DevViewFiles() {
    return TessoraDevINI() ? TessoraDevINI()->GetXMLViewFileNames() : QStringList();
}

TCommandLine ParseBuildMode(const QStringList& arguments) {
    TCommandLine commandLine;
    commandLine.Action = TStartAction::BuildDefinitions;
    // Past the end of the list value() gives an empty string, so a bare "--AppCfg" takes this
    // branch too, without an index check.
    if (arguments.value(2) != QStringLiteral("-EncryptDump"))
        commandLine.ExitCode = acNoEncryptDump;
    commandLine.DateCheck = arguments.value(3) == QStringLiteral("-DateCheck");
    return commandLine;
}

QString Title() {
    return TessoraINI() ? TessoraINI()->GetTitle() : ApplicationTitle;
}

} // namespace

TCommandLine ParseCommandLine(const QStringList& arguments) {
    if (arguments.value(1) == QStringLiteral("--AppCfg"))
        return ParseBuildMode(arguments);
    TCommandLine commandLine;
    for (int i = 1; i < arguments.size() && !arguments.at(i).isEmpty(); ++i) {
        const QString& argument = arguments.at(i);
        // Only the slash forms use the lower-case copy: "/H" asks for help, while "-H" is taken as
        // a file name.
        const QString option = argument.toLower();
        const bool box = option == QStringLiteral("/?") || option == QStringLiteral("/h");
        if (box || argument == QStringLiteral("--help") || argument == QStringLiteral("-h")) {
            commandLine.Action = TStartAction::ShowHelp;
            commandLine.ExitCode = 0;
            commandLine.HelpBox = box;
            return commandLine;
        }
        // An absolute path begins with "/" too: an existing file is a file, not an option.
        if (!argument.startsWith(u'/') || QFileInfo(argument).isFile())
            commandLine.Files.append(argument);
    }
    return commandLine;
}

std::optional<int> RunCommandLineAction(const TCommandLine& commandLine) {
    switch (commandLine.Action) {
    case TStartAction::OpenFiles:
        return std::nullopt;
    case TStartAction::ShowHelp: {
        const QString help = Title() + QStringLiteral(": Files name may be specified on the command line.");
        std::fputs(qPrintable(help + u'\n'), stdout);
        std::fflush(stdout);
        if (commandLine.HelpBox)
            TUiServices::Instance().ShowInformation(help);
        return commandLine.ExitCode;
    }
    case TStartAction::BuildDefinitions:
        // Tests that a code is present, not that it is non-zero; with one set, nothing is built.
        if (commandLine.ExitCode)
            return commandLine.ExitCode;
        return BuildApplicationConfig(commandLine.DateCheck, DevObjectFiles(), DevViewFiles());
    }
    return std::nullopt;
}
