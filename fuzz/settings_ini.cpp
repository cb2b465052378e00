// The settings INI and the developer INI with the settings objects that read them.
#include "FuzzSupport.h"

#include "foundation/IniUnit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WriteScratchFile(QStringLiteral("Settings.INI"), FuzzBytes(data, size));
    // The file exists and is readable: a malformed value gives its default and nothing raises.
    {
        TTessoraINI settings;
        settings.SetFolder(ScratchFolder());
        settings.SetFileName(QStringLiteral("Settings.INI"));
        settings.Load();
        // Each kind of read once: the getters read the file again at each call.
        settings.GetVESKADisabled();
        settings.ModuleTypes().Translate(QStringLiteral("D8"));
        const QString unitType = QStringLiteral("D8M");
        settings.GetLoginTimeout(unitType);
        settings.GetUsbDevPids(unitType);
        TStringArray options{QStringLiteral("1.0")};
        TIntegerArray values{1};
        int defaultIndex = 0;
        settings.GetConfigVersions(unitType, options, values, defaultIndex);
    }
    {
        TTessoraDevINI developer;
        developer.SetFolder(ScratchFolder());
        developer.SetFileName(QStringLiteral("Settings.INI"));
        developer.GetRedirectedIniFile();
        developer.GetAppBinConfig();
        developer.GetDebugLevel();
        developer.GetXMLObjectFileNames();
        developer.GetTelnetPort();
    }
    return 0;
}
