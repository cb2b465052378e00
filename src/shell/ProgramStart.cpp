#include "ProgramStart.h"

#include "comms/PCNetworkTools.h"
#include "definitions/ApplicationContext.h"
#include "definitions/XMLApp.h"
#include "foundation/Exceptions.h"
#include "foundation/IniUnit.h"
#include "foundation/TessoraRegistryUnit.h"
#include "foundation/gui/ComPorts.h"
#include "foundation/gui/GuiUtilities.h"
#include "platform/UiServices.h"
#include "platform/netlink/NetlinkPcNetBackend.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>

namespace {

const QString ApplicationTitle = QStringLiteral("Tessora");

// Frees the settings objects when the start-up ends, however it ends.
class TIniUnitScope {
public:
    TIniUnitScope() = default;
    ~TIniUnitScope() { FinaliseIniUnit(); }
    TIniUnitScope(const TIniUnitScope&) = delete;
    TIniUnitScope& operator=(const TIniUnitScope&) = delete;
};

QStringList DevObjectFiles() {
    return TessoraDevINI() ? TessoraDevINI()->GetXMLObjectFileNames() : QStringList();
}

QStringList DevViewFiles() {
    return TessoraDevINI() ? TessoraDevINI()->GetXMLViewFileNames() : QStringList();
}

int RunBuildMode(const QStringList& arguments) {
    if (arguments.value(2) != QStringLiteral("-EncryptDump"))
        return acNoEncryptDump;
    const bool dateCheck = arguments.value(3) == QStringLiteral("-DateCheck");
    return BuildApplicationConfig(dateCheck, DevObjectFiles(), DevViewFiles());
}

QString Title() {
    return TessoraINI() ? TessoraINI()->GetTitle() : ApplicationTitle;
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

} // namespace

TCommandLine ParseCommandLine(const QStringList& arguments) {
    TCommandLine commandLine;
    if (arguments.value(1) == QStringLiteral("--AppCfg")) {
        commandLine.ExitCode = RunBuildMode(arguments);
        return commandLine;
    }
    for (int i = 1; i < arguments.size() && !arguments.at(i).isEmpty(); ++i) {
        const QString& argument = arguments.at(i);
        if (!argument.startsWith(u'/')) {
            commandLine.Files.append(argument);
            continue;
        }
        const QString option = argument.toLower();
        if (option == QStringLiteral("/?") || option == QStringLiteral("/h")) {
            TUiServices::Instance().ShowInformation(
                Title() + QStringLiteral(": Files name may be specified on the command line."));
            commandLine.ExitCode = 0;
            return commandLine;
        }
    }
    return commandLine;
}

int RunProgram(const QStringList& arguments) {
    if (const std::optional<int> exitCode = InitialiseIniUnit())
        return *exitCode;
    const TIniUnitScope iniScope;
    const TApplicationContext context;
    const TPCNetworkMonitorScope pcNetworkMonitor(std::make_unique<TNetlinkPcNetBackend>());
    LoadApplicationIcon();
    SetApplicationTitle(TessoraINI()->GetTitle());
    InitImageFolder();
    TComPortResolver::Instance().SetMappedPorts(TessoraINI()->GetComPorts());
    const TCommandLine commandLine = ParseCommandLine(arguments);
    if (commandLine.ExitCode)
        return *commandLine.ExitCode;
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
    } catch (const std::exception& e) {
        TUiServices::Instance().ShowError(ExceptionMessage(e));
        return 0;
    }
    return 0;
}
