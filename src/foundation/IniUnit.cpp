/*
 * Loads the application's settings at startup and keeps them, with a second INI file of
 * development options, in two objects owned here. InitialiseIniUnit looks first at the development
 * file, which can point to another application INI file, then sets the final path and calls Load.
 * Load holds the file open while it fills the fields; the other getters usually run later and open
 * the file just for their own read. The accessors give null or empty answers until
 * InitialiseIniUnit has run and again after FinaliseIniUnit.
 */
#include "IniUnit.h"

#include "platform/ProgramFile.h"
#include "platform/SysUtils.h"
#include "platform/UiServices.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <memory>

T_DEFINE_CLASS(TTessoraINI, TINIObj)
T_DEFINE_CLASS(TTessoraDevINI, TINIObj)

namespace {

const QString UnitFrameViewRefDefault = QStringLiteral("UnitFrameView[@ID=\"Default\"]");
const QString UnitListFrameViewPathDefault =
    QStringLiteral("Views[@ID=\"D8M\"]/TVNView/UnitFrameView[@ID=\"Default\"]");
constexpr int RecentProjectsMaxDefault = 6;
constexpr int RecentProjectsMaxLow = 4;
constexpr int RecentProjectsMaxHigh = 40;
constexpr int LoginTimeoutDefault = 5000;

// These own both objects; TessoraINI and TessoraDevINI hand out plain pointers, which must not be
// kept past FinaliseIniUnit or another InitialiseIniUnit.
std::unique_ptr<TTessoraINI> gTessoraINI;
std::unique_ptr<TTessoraDevINI> gTessoraDevINI;
// Holds the path as the development file writes it, so a relative one must go through
// FromProgramFolder before use.
QString gRedirectedIniFile;
QStringList gRedirectedXMLFiles;

QString FromProgramFolder(const QString& path) {
    return QFileInfo(path).isAbsolute() ? path : ProgramFolder() + path;
}

// The key's Boolean; the default when it is absent or no Boolean word.
bool BooleanOf(TINIObj& ini, const QString& section, const QString& key, bool defaultValue) {
    bool value = defaultValue;
    ini.ReadBoolean(section, key, defaultValue, value);
    return value;
}

// The key's list; empty when it is absent.
QStringList ListOf(TINIObj& ini, const QString& section, const QString& key) {
    QStringList list;
    ini.ReadList(section, key, list);
    return list;
}

bool IsHex(const QString& text) {
    // An empty text passes as well, so ReadKey relies on its length check to refuse one.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return HexDigitValue(c) >= 0; });
}

} // namespace

TTessoraINI::TTessoraINI(bool optional) : TINIObj(optional) {}

bool TTessoraINI::Load() {
    if (!OpenIniFile())
        return false;
    // Closes the file on each way out, exceptions included. LoadComPorts and the calls through
    // IniFile() below need it open, as IniFile() is null otherwise.
    const auto closer = qScopeGuard([this] { CloseIniFile(); });
    FHelpLink = ReadTrimmedText(QStringLiteral("HELP_ABOUT"), QStringLiteral("LINK"), QString());
    const QString application = QStringLiteral("APPLICATION");
    FTitle = ReadTrimmedText(application, QStringLiteral("TITLE"), QString());
    ReadBoolean(application, QStringLiteral("SHOWBRANDE"), false, FShowBrand);
    FBrand = ReadTrimmedText(application, QStringLiteral("BRAND"), QString());
    FRegistryKey = ReadTrimmedText(application, QStringLiteral("REGISTRY_KEY"), QString());
    // An absent key gives 6; numbers outside 4..40 move to the nearer end, so 100 becomes 40.
    FRecentProjectsMax = std::clamp(
        ReadPlainInteger(application, QStringLiteral("RECENT_PROJECTS_MAX"), RecentProjectsMaxDefault),
        RecentProjectsMaxLow, RecentProjectsMaxHigh);
    const QString configDb = QStringLiteral("CONFIG_DB");
    FProjectFileExt = ReadTrimmedText(configDb, QStringLiteral("FILE_EXT"), QString());
    // ReadTrimmedText keeps a ";" in the text, where ReadValue would cut a filter list off at the
    // first one.
    FProjectFileFilter = ReadTrimmedText(configDb, QStringLiteral("FILE_EXT_FILTER_LIST"), QString());
    FBrandStr = ReadTrimmedText(configDb, QStringLiteral("BRANDStr"), QString());
    ReadBoolean(configDb, QStringLiteral("VersionBrandBlankBypass"), false, FVersionBrandBlankBypass);
    const QString d8 = QStringLiteral("D8");
    FUnitFrameViewRef = ReadTrimmedText(d8, QStringLiteral("UnitFrameViewRef"), UnitFrameViewRefDefault);
    // A file that sets its own UnitFrameViewRef gets the same view for the list unless
    // UnitListFrameViewPath says otherwise; the built-in list path applies only when neither key
    // is there.
    const QString listDefault = IniFile()->ValueExists(d8, QStringLiteral("UnitFrameViewRef"))
                                    ? FUnitFrameViewRef
                                    : UnitListFrameViewPathDefault;
    FUnitListFrameViewPath = ReadTrimmedText(d8, QStringLiteral("UnitListFrameViewPath"), listDefault);
    LoadKeys();
    LoadComPorts();
    FModuleTypes.LoadFromIni(IniFile(), QStringLiteral("MODULE_TYPES"));
    FExpansionTypes.LoadFromIni(IniFile(), QStringLiteral("EXPANSION_TYPES"));
    return true;
}

template <std::size_t N>
std::array<std::uint8_t, N> TTessoraINI::ReadKey(const QString& key,
                                                 const std::array<std::uint8_t, N>& defaultKey) {
    QString text;
    ReadValue(QStringLiteral("SECURITY"), key, QString(), text);
    // Length and digits are checked before decoding because fromHex skips characters that are not
    // hex. The check also makes the decoded bytes fill the array exactly: an N of 16 needs 32
    // digits. An absent key reads as empty and takes the default.
    if (text.size() != 2 * qsizetype(N) || !IsHex(text))
        return defaultKey;
    const QByteArray bytes = QByteArray::fromHex(text.toLatin1());
    std::array<std::uint8_t, N> result{};
    std::copy(bytes.cbegin(), bytes.cend(), result.begin());
    return result;
}

void TTessoraINI::LoadKeys() {
    FDeviceLogin = ReadTrimmedText(QStringLiteral("SECURITY"), QStringLiteral("DeviceLogin"), QString());
    // A key that is present but blank falls back to the built-in login just as an absent one does.
    if (FDeviceLogin.isEmpty())
        FDeviceLogin = BuiltInSecrets::DeviceLogin;
    FDefinitionFileKey = ReadKey(QStringLiteral("DefinitionFileKey"), BuiltInSecrets::DefinitionFileKey);
    FProjectKeyBase = ReadKey(QStringLiteral("ProjectKeyBase"), BuiltInSecrets::ProjectKeyBase);
    FProjectKeyMask = ReadKey(QStringLiteral("ProjectKeyMask"), BuiltInSecrets::ProjectKeyMask);
}

void TTessoraINI::LoadComPorts() {
    const QString section = QStringLiteral("COM_PORTS");
    const QString prefix = QStringLiteral("COM");
    FComPorts.clear();
    for (const QString& key : IniFile()->ReadSection(section)) {
        std::int32_t port = 0;
        QString device;
        // A key must be "COM" in any case plus a number from 1 up, so "com3" is port 3 and "COMX"
        // is passed over. Once a port has a device, later keys for the same number are ignored.
        if (!key.startsWith(prefix, Qt::CaseInsensitive) || !TryStrToInt(key.mid(prefix.size()), port) ||
            port < 1 || FComPorts.contains(port))
            continue;
        // An entry without a device is not stored, which leaves the port open to a later key with
        // the same number.
        if (ReadValue(section, key, QString(), device) && !device.isEmpty())
            FComPorts.insert(port, device);
    }
}

bool TTessoraINI::GetVESKADisabled() {
    // Unlike the two getters that follow, this one answers true when the key is absent or holds no
    // Boolean word.
    return BooleanOf(*this, QStringLiteral("APPLICATION"), QStringLiteral("VESKADisabled"), true);
}

bool TTessoraINI::GetDisplayAOTScaling() {
    return BooleanOf(*this, QStringLiteral("D8"), QStringLiteral("DisplayAOTScaling"), false);
}

bool TTessoraINI::GetVTQFactoryPages() {
    return BooleanOf(*this, QStringLiteral("VTQ"), QStringLiteral("FactoryPages"), false);
}

std::uint16_t TTessoraINI::ReadWord(const QString& section, const QString& key, std::uint16_t defaultValue) {
    const int value = ReadPlainInteger(section, key, defaultValue);
    // Out-of-range numbers give the default instead of being cut to 16 bits, which would turn
    // 70000 into 4464.
    return value >= 0 && value <= 0xFFFF ? std::uint16_t(value) : defaultValue;
}

std::uint16_t TTessoraINI::GetVTQSaveKey1() {
    return ReadWord(QStringLiteral("VTQ"), QStringLiteral("SaveKey1"), DefaultVTQSaveKey1);
}

std::uint16_t TTessoraINI::GetVTQSaveKey2() {
    return ReadWord(QStringLiteral("VTQ"), QStringLiteral("SaveKey2"), DefaultVTQSaveKey2);
}

int TTessoraINI::GetLoginTimeout(const QString& unitType) {
    // ReadInteger leaves the value alone when the key is absent or invalid, so the default set
    // here survives. The unit type serves as the section name.
    int value = LoginTimeoutDefault;
    ReadInteger(unitType, QStringLiteral("LoginTimeout"), value);
    return value;
}

QString TTessoraINI::GetUsbDevVid(const QString& unitType) {
    return ReadTrimmedText(unitType, QStringLiteral("USB_DEV_VID"), QString());
}

QString TTessoraINI::GetUsbDevPid(const QString& unitType) {
    return ReadTrimmedText(unitType, QStringLiteral("USB_DEV_PID"), QString());
}

QStringList TTessoraINI::GetUsbDevPids(const QString& unitType) {
    return ListOf(*this, unitType, QStringLiteral("USB_DEV_PIDs"));
}

QString TTessoraINI::GetDeviceInfoProductName(const QString& unitType) {
    return ReadTrimmedText(unitType, QStringLiteral("DEVICE_INFO_Product_Name"), QString());
}

// Options and values are in and out: the caller fills them with defaults, which stay when the file
// has no usable list.
void TTessoraINI::GetConfigVersions(const QString& unitType, TStringArray& options, TIntegerArray& values,
                                    int& defaultIndex) {
    QStringList list;
    if (ReadList(unitType, QStringLiteral("ConfigVersionOptions"), list) && !list.isEmpty())
        options = list;
    if (ReadList(unitType, QStringLiteral("ConfigVersionValues"), list) && !list.isEmpty()) {
        TIntegerArray numbers;
        for (const QString& item : list) {
            std::int32_t number = 0;
            // The values are taken all or none. "1, x, 3" stops after one number, the counts 1 and
            // 3 differ, and the caller's values stay.
            if (!TryStrToInt(item, number))
                break;
            numbers.append(number);
        }
        if (numbers.size() == list.size())
            values = numbers;
    }
    int index = -1;
    const bool read = ReadInteger(unitType, QStringLiteral("ConfigVersionDefaultIndex"), index) == irRead;
    // An absent, invalid or out-of-range index selects the last option: with three options, 5
    // becomes 2. With no options the result is -1.
    defaultIndex = read && index >= 0 && index < options.size() ? index : int(options.size()) - 1;
}

TTessoraDevINI::TTessoraDevINI(bool optional) : TINIObj(optional) {}

QString TTessoraDevINI::GetRedirectedIniFile() {
    if (!FileExists())
        return QString();
    QString path;
    if (!ReadValue(QStringLiteral("Redirection"), QStringLiteral("INIFILE"), QString(), path) ||
        path.isEmpty())
        return QString();
    // The target must exist, or the redirection is dropped without a message. The path is returned
    // as written, not resolved.
    return QFileInfo(FromProgramFolder(path)).isFile() ? path : QString();
}

bool TTessoraDevINI::GetAppBinConfig() {
    return BooleanOf(*this, QStringLiteral("Dev"), QStringLiteral("AppBinConfig"), true);
}

bool TTessoraDevINI::GetDevMode() {
    return BooleanOf(*this, QStringLiteral("Dev"), QStringLiteral("DevMode"), false);
}

int TTessoraDevINI::GetDebugLevel() {
    int value = 0;
    ReadInteger(QStringLiteral("Debug"), QStringLiteral("DebugLevel"), value);
    return value;
}

QStringList TTessoraDevINI::GetXMLObjectFileNames() {
    return ListOf(*this, QStringLiteral("Dev"), QStringLiteral("XMLObjectFileNames"));
}

QStringList TTessoraDevINI::GetXMLViewFileNames() {
    return ListOf(*this, QStringLiteral("Dev"), QStringLiteral("XMLViewFileNames"));
}

int TTessoraDevINI::GetTelnetPort() {
    return ReadPort(QStringLiteral("TelnetPort"), 23);
}

int TTessoraDevINI::GetFtpPort() {
    return ReadPort(QStringLiteral("FtpPort"), 21);
}

int TTessoraDevINI::ReadPort(const QString& key, int defaultPort) {
    int port = defaultPort;
    // ReadInteger has already overwritten port when the number is out of range, so the default is
    // returned explicitly; TelnetPort=70000 gives 23.
    if (ReadInteger(QStringLiteral("Dev"), key, port) != irRead || port < 1 || port > 65535)
        return defaultPort;
    return port;
}

TTessoraINI* TessoraINI() {
    return gTessoraINI.get();
}

TTessoraDevINI* TessoraDevINI() {
    return gTessoraDevINI.get();
}

QString DefaultDeviceLogin() {
    // Callers get a login even before the settings object exists.
    return gTessoraINI ? gTessoraINI->GetDeviceLogin() : BuiltInSecrets::DeviceLogin;
}

const QString& RedirectedIniFile() {
    return gRedirectedIniFile;
}

const QStringList& RedirectedXMLFiles() {
    return gRedirectedXMLFiles;
}

namespace {

// Shows the redirection notice; false when it is not confirmed.
bool ConfirmRedirection(TTessoraDevINI& devIni, const QString& path) {
    const QStringList views = devIni.GetXMLViewFileNames();
    const QStringList objects = devIni.GetXMLObjectFileNames();
    // Stored before the user answers, views ahead of objects. A refusal does not clear it;
    // FinaliseIniUnit does.
    gRedirectedXMLFiles = views + objects;
    QString list = views.join(QStringLiteral("\r\n"));
    if (!list.isEmpty())
        list += QStringLiteral("\r\n");
    list += objects.join(QStringLiteral("\r\n"));
    if (!list.isEmpty())
        list.prepend(QStringLiteral("\r\n\r\nThe following XML definition files will be included:\r\n\r\n"));
    const QString text = QStringLiteral("Development mode: Using alternate INI File '") + path + u'\'' + list;
    return TUiServices::Instance().MessageBox(TMsgDlgType::Information, text, mbOK, mrOk) == mrOk;
}

QString SettingsPath() {
    // An exception can arise before the settings object is made, and the error text still needs a
    // path then.
    return gTessoraINI ? gTessoraINI->GetPath() : AppFilePath(QStringLiteral(".INI"));
}

} // namespace

// Answers nullopt when the settings are loaded, and 0 after a refused redirection, a missing file
// or an exception.
std::optional<int> InitialiseIniUnit() {
    // Drops what an earlier call left, so a repeated call starts from empty state.
    FinaliseIniUnit();
    try {
        gTessoraDevINI = std::make_unique<TTessoraDevINI>(true);
        gTessoraDevINI->UseProgramFile(QStringLiteral(".ini._Dev"));
        // Being optional, a missing file makes Load answer false and leads to the "is missing"
        // message below. A file that exists but cannot be read raises an exception instead, which
        // the handler reports with its own text.
        gTessoraINI = std::make_unique<TTessoraINI>(true);
        gTessoraINI->UseProgramFile(QString());
        gRedirectedIniFile = gTessoraDevINI->GetRedirectedIniFile();
        if (!gRedirectedIniFile.isEmpty()) {
            if (!ConfirmRedirection(*gTessoraDevINI, gRedirectedIniFile))
                return 0;
            // Folder and name must be replaced before Load, which opens whatever path is set at
            // that time.
            const QFileInfo redirected(FromProgramFolder(gRedirectedIniFile));
            gTessoraINI->SetFolder(redirected.path());
            gTessoraINI->SetFileName(redirected.fileName());
        }
        if (!gTessoraINI->Load()) {
            TUiServices::Instance().ShowError(QStringLiteral("Application INI Error: '") +
                                              gTessoraINI->GetPath() + QStringLiteral("' is missing"));
            return 0;
        }
    } catch (const Exception& e) {
        TUiServices::Instance().ShowError(QStringLiteral("Application INI Error: '") + SettingsPath() +
                                          QStringLiteral("'\r\n\r\n") + e.Message());
        return 0;
    }
    return std::nullopt;
}

void FinaliseIniUnit() {
    // Destroys both objects, so pointers obtained from the accessors end here; the cleared texts
    // make the redirection getters answer empty.
    gTessoraINI.reset();
    gTessoraDevINI.reset();
    gRedirectedIniFile.clear();
    gRedirectedXMLFiles.clear();
}
