// The settings INI and developer INI objects and their start-up.
#pragma once

#include "CommonTypesAndConstants.h"
#include "INIObj.h"
#include "KvAesUnt.h"
#include "PasswordToAESKey.h"
#include "TranslatorObject.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// Values the program once built in; each can be replaced in section "SECURITY" of the settings INI.
namespace BuiltInSecrets {
// User name and password of a module's telnet and FTP login.
inline const QString DeviceLogin = QStringLiteral("vade");
// AES-256 key of the definition file.
inline constexpr TAESKey256 DefinitionFileKey = {
    0x79, 0xB3, 0x5D, 0x1A, 0x43, 0xC5, 0x0E, 0x12, 0xF8, 0x8F, 0xE1, 0x3D, 0x9C, 0xC3, 0x98, 0xBB,
    0xDF, 0x64, 0xD6, 0x8E, 0x8B, 0x1D, 0xDF, 0x95, 0xB9, 0xC5, 0x31, 0xB0, 0x51, 0x03, 0xAB, 0x22};
// Key base and mask of the project-password key.
inline constexpr TAESKey128 ProjectKeyBase = kPasswordKeyBase;
inline constexpr TAESKey128 ProjectKeyMask = kPasswordKeyMask;
} // namespace BuiltInSecrets

// The two words of a VTQ module's save command unless section "VTQ" gives them.
inline constexpr std::uint16_t DefaultVTQSaveKey1 = 0x5AA5;
inline constexpr std::uint16_t DefaultVTQSaveKey2 = 0xA55A;

// The settings INI beside the program.
class TTessoraINI : public TINIObj {
    T_DECLARE_CLASS(TTessoraINI)
public:
    explicit TTessoraINI(bool optional = true);

    // Reads every value that is loaded once; false when the file cannot be opened.
    bool Load();

    // [APPLICATION] "VESKADisabled" and [D8] "DisplayAOTScaling", read at each call.
    bool GetVESKADisabled();
    bool GetDisplayAOTScaling();
    // [VTQ] "FactoryPages": whether the expansion module configurator shows its calibration and results
    // pages; no unless given. Read at each call.
    bool GetVTQFactoryPages();
    // [VTQ] "SaveKey1" and "SaveKey2" (decimal or "$" hexadecimal): the words of a module's save command;
    // a value outside 0..65535 counts as absent. Read at each call.
    std::uint16_t GetVTQSaveKey1();
    std::uint16_t GetVTQSaveKey2();

    const TTranslator& ExpansionTypes() const { return FExpansionTypes; }
    const TTranslator& ModuleTypes() const { return FModuleTypes; }

    const QString& GetProjectFileExt() const { return FProjectFileExt; }
    const QString& GetProjectFileFilter() const { return FProjectFileFilter; }
    const QString& GetBrandStr() const { return FBrandStr; }
    bool GetVersionBrandBlankBypass() const { return FVersionBrandBlankBypass; }
    const QString& GetTitle() const { return FTitle; }
    bool GetShowBrand() const { return FShowBrand; }
    const QString& GetBrand() const { return FBrand; }
    const QString& GetRegistryKey() const { return FRegistryKey; }
    int GetRecentProjectsMax() const { return FRecentProjectsMax; }
    const QString& GetHelpLink() const { return FHelpLink; }
    // Path of a unit's frame view definition, relative to the unit's definition node.
    const QString& GetUnitFrameViewRef() const { return FUnitFrameViewRef; }
    // Path of the unit list's frame view definition from the definition root.
    const QString& GetUnitListFrameViewPath() const { return FUnitListFrameViewPath; }
    // [COM_PORTS] "COM<n>=<device>": serial devices given their port numbers; other lines are ignored.
    const QMap<int, QString>& GetComPorts() const { return FComPorts; }

    // [SECURITY] values that replace the built-in ones; the built-in ones until loaded.
    const QString& GetDeviceLogin() const { return FDeviceLogin; }
    // Each is given as hexadecimal digits; a value of the wrong length or not hexadecimal is ignored.
    const TAESKey256& GetDefinitionFileKey() const { return FDefinitionFileKey; }
    const TAESKey128& GetProjectKeyBase() const { return FProjectKeyBase; }
    const TAESKey128& GetProjectKeyMask() const { return FProjectKeyMask; }

    // Values of the section named after a unit type, read at each call.
    int GetLoginTimeout(const QString& unitType);
    QString GetUsbDevVid(const QString& unitType);
    QString GetUsbDevPid(const QString& unitType);
    QStringList GetUsbDevPids(const QString& unitType);
    QString GetDeviceInfoProductName(const QString& unitType);
    // Replaces the unit class's own version choices with those of the file, where present. The default
    // index is the file's when it names an entry, else the last entry.
    void GetConfigVersions(const QString& unitType, TStringArray& options, TIntegerArray& values,
                           int& defaultIndex);

private:
    void LoadKeys();
    void LoadComPorts();
    std::uint16_t ReadWord(const QString& section, const QString& key, std::uint16_t defaultValue);
    template <std::size_t N>
    std::array<std::uint8_t, N> ReadKey(const QString& key, const std::array<std::uint8_t, N>& defaultKey);

    TTranslator FExpansionTypes;
    TTranslator FModuleTypes;
    QString FProjectFileExt;
    QString FProjectFileFilter;
    QString FBrandStr;
    bool FVersionBrandBlankBypass = false;
    QString FTitle;
    bool FShowBrand = false;
    QString FBrand;
    QString FRegistryKey;
    int FRecentProjectsMax = 6;
    QString FHelpLink;
    QString FUnitFrameViewRef;
    QString FUnitListFrameViewPath;
    QMap<int, QString> FComPorts;
    QString FDeviceLogin = BuiltInSecrets::DeviceLogin;
    TAESKey256 FDefinitionFileKey = BuiltInSecrets::DefinitionFileKey;
    TAESKey128 FProjectKeyBase = BuiltInSecrets::ProjectKeyBase;
    TAESKey128 FProjectKeyMask = BuiltInSecrets::ProjectKeyMask;
};

// The optional developer INI beside the program; every value is read at each call.
class TTessoraDevINI : public TINIObj {
    T_DECLARE_CLASS(TTessoraDevINI)
public:
    explicit TTessoraDevINI(bool optional = true);

    // The [Redirection] "INIFILE" path when the developer INI exists and that file exists, else empty.
    // A relative path counts from the program's folder.
    QString GetRedirectedIniFile();
    bool GetAppBinConfig();
    bool GetDevMode();
    int GetDebugLevel();
    QStringList GetXMLObjectFileNames();
    QStringList GetXMLViewFileNames();
    // [Dev] "TelnetPort" and "FtpPort": the module ports, 23 and 21 unless given.
    int GetTelnetPort();
    int GetFtpPort();

private:
    int ReadPort(const QString& key, int defaultPort);
};

// The settings objects; nullptr outside InitialiseIniUnit .. FinaliseIniUnit.
TTessoraINI* TessoraINI();
TTessoraDevINI* TessoraDevINI();
// The default login word of a module (user name and password alike): the setting while the settings are
// loaded, else the built-in one.
QString DefaultDeviceLogin();
// The settings file named by the developer INI, empty when none.
const QString& RedirectedIniFile();
// The extra definition files named in the redirection notice (view files first).
const QStringList& RedirectedXMLFiles();

// Creates and loads both settings objects, showing the notices and errors through TUiServices. The exit
// code to end the program with, or nothing when it goes on.
std::optional<int> InitialiseIniUnit();
// Frees both settings objects and clears the globals.
void FinaliseIniUnit();

// Frees the settings objects when it ends, however the start-up ends.
class TIniUnitScope {
public:
    TIniUnitScope() = default;
    ~TIniUnitScope() { FinaliseIniUnit(); }
    TIniUnitScope(const TIniUnitScope&) = delete;
    TIniUnitScope& operator=(const TIniUnitScope&) = delete;
};
