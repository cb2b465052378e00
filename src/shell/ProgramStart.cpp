#include "ProgramStart.h"

#include "ApplicationContext.h"
#include "definitions/QueryNetworkFunctions.h"
#include "definitions/XMLApp.h"
#include "definitions/XMLReferenceScriptInterface.h"
#include "foundation/Exceptions.h"
#include "foundation/IniUnit.h"
#include "foundation/TessoraRegistryUnit.h"
#include "foundation/gui/ComPorts.h"
#include "foundation/gui/GuiUtilities.h"
#include "objectmodel/SystemObject.h"
#include "platform/UiServices.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>

namespace {

const QString ApplicationTitle = QStringLiteral("Tessora");

QStringList DevObjectFiles() {
    return TessoraDevINI() ? TessoraDevINI()->GetXMLObjectFileNames() : QStringList();
}

QStringList DevViewFiles() {
    return TessoraDevINI() ? TessoraDevINI()->GetXMLViewFileNames() : QStringList();
}

// The title of every window; none without a GUI.
void SetApplicationTitle(const QString& title) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setApplicationDisplayName(title);
}

// The program's icon: the file beside it named after it with the ending ".ICO", when there is one.
void LoadApplicationIcon() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    const QString path = AppFilePath(QStringLiteral(".ICO"));
    if (QFileInfo(path).isFile())
        QGuiApplication::setWindowIcon(QIcon(path));
}

TCommandLine ParseBuildMode(const QStringList& arguments) {
    TCommandLine commandLine;
    commandLine.Action = TStartAction::BuildDefinitions;
    if (arguments.value(2) != QStringLiteral("-EncryptDump"))
        commandLine.ExitCode = acNoEncryptDump;
    commandLine.DateCheck = arguments.value(3) == QStringLiteral("-DateCheck");
    return commandLine;
}

QString Title() {
    return TessoraINI() ? TessoraINI()->GetTitle() : ApplicationTitle;
}

} // namespace

std::unique_ptr<TSystemObject> CreateSystemObject() {
    auto systemObject = TObjectBasic::BuildWithParent<TSystemObject>(nullptr);
    TScriptInterface::SetErrorListOwner(systemObject.get());
    return systemObject;
}

TCommandLine ParseCommandLine(const QStringList& arguments) {
    if (arguments.value(1) == QStringLiteral("--AppCfg"))
        return ParseBuildMode(arguments);
    TCommandLine commandLine;
    for (int i = 1; i < arguments.size() && !arguments.at(i).isEmpty(); ++i) {
        const QString& argument = arguments.at(i);
        if (!argument.startsWith(u'/')) {
            commandLine.Files.append(argument);
            continue;
        }
        const QString option = argument.toLower();
        if (option == QStringLiteral("/?") || option == QStringLiteral("/h")) {
            commandLine.Action = TStartAction::ShowHelp;
            commandLine.ExitCode = 0;
            return commandLine;
        }
    }
    return commandLine;
}

std::optional<int> RunCommandLineAction(const TCommandLine& commandLine) {
    switch (commandLine.Action) {
    case TStartAction::OpenFiles:
        return std::nullopt;
    case TStartAction::ShowHelp:
        TUiServices::Instance().ShowInformation(
            Title() + QStringLiteral(": Files name may be specified on the command line."));
        return commandLine.ExitCode;
    case TStartAction::BuildDefinitions:
        if (commandLine.ExitCode)
            return commandLine.ExitCode;
        return BuildApplicationConfig(commandLine.DateCheck, DevObjectFiles(), DevViewFiles());
    }
    return std::nullopt;
}

int RunProgram(const TCommandLine& commandLine) {
    TApplicationContext context;
    if (const std::optional<int> exitCode = context.LoadSettings())
        return *exitCode;
    LoadApplicationIcon();
    SetApplicationTitle(TessoraINI()->GetTitle());
    InitImageFolder();
    TComPortResolver::Instance().SetMappedPorts(TessoraINI()->GetComPorts());
    if (const std::optional<int> exitCode = RunCommandLineAction(commandLine))
        return *exitCode;
    const QString registryKey = TessoraINI()->GetRegistryKey();
    if (registryKey.isEmpty()) {
        TUiServices::Instance().ShowError(
            QStringLiteral("Application INI 'REGISTRY_KEY' entry missing\r\n\r\nApplication is terminating"));
        return 0;
    }
    TTessoraRegEntries registry;
    registry.SetProgramKey(registryKey);
    TApplicationDefinitions definitions;
    try {
        definitions.Load(TessoraDevINI()->GetAppBinConfig(), DevObjectFiles(), DevViewFiles());
        LoadCountryAndUnitTypeTables();
    } catch (const std::exception& e) {
        TUiServices::Instance().ShowError(ExceptionMessage(e));
        return 0;
    }
    const std::unique_ptr<TSystemObject> systemObject = CreateSystemObject();
    return 0;
}

int RunProgram(const QStringList& arguments) {
    return RunProgram(ParseCommandLine(arguments));
}
