#include "project/DeviceInfoRec.h"

#include "project/XMLConfig.h"

#include "definitions/ConfigTagPaths.h"
#include "platform/SysUtils.h"

#include <memory>

namespace {

const QString RadioProduct = QStringLiteral("D8M");
constexpr std::int32_t RadioValueMax = 65535;

IXMLNode FindGroup(const IXMLNode& node, const QString& name) {
    return TXMLBase::FindNamedChild(node, GroupTag, true, true, 0, name);
}

// Trimmed and converted; no integer or a value outside 0..65535 gives the fallback.
std::int32_t RadioInteger(const QString& text, std::int32_t fallback) {
    std::int32_t value = 0;
    if (!TryStrToInt(Trim(text), value) || value < 0 || value > RadioValueMax)
        return fallback;
    return value;
}

std::int32_t RadioIntegerAt(const IXMLNode& root, const TXMLTagDescriptionArray& path,
                            std::int32_t fallback) {
    return TXMLBase::ReadIntegerChecked(TXMLBase::FindPath(root, path, true, true), 0, RadioValueMax,
                                        fallback, fallback);
}

QString ValueAt(const IXMLNode& root, const TXMLTagDescriptionArray& path) {
    return TXMLBase::ReadValChild(TXMLBase::FindPath(root, path, true, true));
}

void ReadIdentification(const IXMLNode& root, TDeviceInfoRec& info) {
    const IXMLNode group = FindGroup(root, QStringLiteral("identification"));
    const auto item = [&](const char* name) {
        return TXMLBase::ReadItemValue(group, QString::fromLatin1(name));
    };
    info.DeviceName = item("DeviceName");
    info.Contact = item("Contact");
    info.Description = item("Description");
    info.Owner = item("Owner");
    info.Location = item("Location");
    info.CfgVersion = item("CfgVersion");
    info.Locale = item("Locale");
    info.ProductName = item("ProductName");
    info.Radio = item("Radio");
}

void ReadNetworking(const IXMLNode& root, TDeviceInfoRec& info) {
    const IXMLNode er0 = FindGroup(FindGroup(root, QStringLiteral("networking")), QStringLiteral("er0"));
    info.SystemAddressText = TXMLBase::ReadItemValue(er0, QStringLiteral("SystemAddress"));
    info.IPAddress = TXMLBase::ReadItemValue(er0, QStringLiteral("IP_Address"));
    info.IPNetmask = TXMLBase::ReadItemValue(er0, QStringLiteral("IP_Netmask"));
}

void ReadRadio(const IXMLNode& root, TDeviceInfoRec& info) {
    info.PreamblePeriod = RadioIntegerAt(root, RadioPreamblePeriodPath(), -1);
    info.Hopset = RadioIntegerAt(root, RadioHopsetPath(), -1);
    info.Encryption = RadioInteger(ValueAt(root, RadioEncryptionPath()), 0);
    info.EncryptionKey = ValueAt(root, RadioEncryptionKeyPath());
}

} // namespace

const TDeviceInfoRec& DefaultDeviceInfo() {
    static const TDeviceInfoRec Default;
    return Default;
}

void ClearDeviceInfo(TDeviceInfoRec& info) {
    info = DefaultDeviceInfo();
}

void ReadDeviceInfo(const TXMLBase& document, TDeviceInfoRec& info, std::int32_t defaultVersion) {
    ClearDeviceInfo(info);
    const IXMLNode root = document.DocumentElement();
    if (TXMLBase::MatchesNamedTag(root, GroupTag, D8ConfigRootName, true, true, true) != 0)
        return;
    ReadDeviceInfoGroups(root, info);
    UpdateDeviceInfoConfigVersion(info, defaultVersion);
}

void ReadDeviceInfoGroups(const IXMLNode& root, TDeviceInfoRec& info) {
    info.ModelName.clear();
    ReadIdentification(root, info);
    ReadNetworking(root, info);
    if (info.ProductName == RadioProduct)
        ReadRadio(root, info);
    ReadDeviceInfoConfiguration(root, info);
}

void ReadDeviceInfoConfiguration(const IXMLNode& root, TDeviceInfoRec& info) {
    const IXMLNode group = FindGroup(root, QStringLiteral("Configuration"));
    info.VersionMajorText = TXMLBase::ReadItemValue(group, QStringLiteral("Version_major"));
    info.VersionMinorText = TXMLBase::ReadItemValue(group, QStringLiteral("Version_minor"));
    info.ConfigTypeText = TXMLBase::ReadItemValue(group, QStringLiteral("Type"));
}

void ReadDeviceInfoFromFile(TObject* owner, const QString& fileName, TDeviceInfoRec& info,
                            std::int32_t defaultVersion) {
    const auto document = std::make_unique<TXMLConfig>(owner);
    document->SetReadOnly(true);
    document->SetKeepFileOpen(false);
    document->SetFileName(fileName);
    document->Load();
    ReadDeviceInfo(*document, info, defaultVersion);
}

bool ConfigVersionFromStrings(const QString& majorText, const QString& minorText, std::int32_t& word,
                              std::int32_t defaultVersion) {
    if (majorText.isEmpty() && minorText.isEmpty()) {
        if (defaultVersion < 1)
            return false;
        word = defaultVersion;
        return true;
    }
    std::int32_t major = 0;
    std::int32_t minor = 0;
    if (!TryStrToInt(majorText, major) || !TryStrToInt(minorText, minor))
        return false;
    word = static_cast<std::int32_t>(((static_cast<std::uint32_t>(major) << 8) & 0xFF00u) |
                                     (static_cast<std::uint32_t>(minor) & 0xFFu));
    return true;
}

void UpdateDeviceInfoConfigVersion(TDeviceInfoRec& info, std::int32_t defaultVersion) {
    info.ConfigVersionValid = ConfigVersionFromStrings(info.VersionMajorText, info.VersionMinorText,
                                                       info.ConfigVersion, defaultVersion);
}

bool GetDeviceInfoConfigVersion(const TDeviceInfoRec& info, std::int32_t& word, std::int32_t defaultVersion) {
    return ConfigVersionFromStrings(info.VersionMajorText, info.VersionMinorText, word, defaultVersion);
}
