// The settings INI and the developer INI with the settings objects that read them.
#include "FuzzSupport.h"

#include "foundation/IniUnit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WriteScratchFile(QStringLiteral("Settings.INI"), FuzzBytes(data, size));
    ReadAllowingProgramErrors([] {
        TTessoraINI settings;
        settings.SetFolder(ScratchFolder());
        settings.SetFileName(QStringLiteral("Settings.INI"));
        settings.Load();
        settings.GetVESKADisabled();
        settings.GetDisplayAOTScaling();
        settings.ModuleTypes().Translate(QStringLiteral("D8"));
        settings.ExpansionTypes().FindCode(QStringLiteral("VTQ"));
        for (const QString& unitType : {QStringLiteral("D8M"), QStringLiteral("NONE")}) {
            settings.GetLoginTimeout(unitType);
            settings.GetUsbDevVid(unitType);
            settings.GetUsbDevPid(unitType);
            settings.GetUsbDevPids(unitType);
            settings.GetDeviceInfoProductName(unitType);
            TStringArray options{QStringLiteral("1.0")};
            TIntegerArray values{1};
            int defaultIndex = 0;
            settings.GetConfigVersions(unitType, options, values, defaultIndex);
        }
    });
    ReadAllowingProgramErrors([] {
        TTessoraDevINI developer;
        developer.SetFolder(ScratchFolder());
        developer.SetFileName(QStringLiteral("Settings.INI"));
        developer.GetRedirectedIniFile();
        developer.GetAppBinConfig();
        developer.GetDevMode();
        developer.GetDebugLevel();
        developer.GetXMLObjectFileNames();
        developer.GetXMLViewFileNames();
        developer.GetTelnetPort();
        developer.GetFtpPort();
    });
    return 0;
}
