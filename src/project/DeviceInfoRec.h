// The identity record of a module, as read from its configuration file or from the module itself.
#pragma once

#include "foundation/XMLCommon.h"

#include <QString>

#include <cstdint>

class TObject;
class TXMLBase;

// The root element's name of a D8 module's configuration document.
inline const QString D8ConfigRootName = QStringLiteral("D8Config");

struct TDeviceInfoRec {
    QString DeviceCode;
    QString GreetingText1;
    QString GreetingText2;
    QString ModelName;
    QString DeviceName;
    QString Location;
    QString Description;
    QString Owner;
    QString Contact;
    QString SystemAddressText;
    QString CfgVersion;
    QString IPAddress;
    QString IPNetmask;
    QString ConfigTypeText;
    QString VersionMajorText;
    QString VersionMinorText;
    std::int32_t ConfigVersion = 0;
    bool ConfigVersionValid = false;
    QString Locale;
    QString ProductName;
    QString Radio;
    std::int32_t PreamblePeriod = -1;
    std::int32_t Hopset = -1;
    std::int32_t Encryption = 0;
    QString EncryptionKey;
};

// The record every identity starts from.
const TDeviceInfoRec& DefaultDeviceInfo();
void ClearDeviceInfo(TDeviceInfoRec& info);

// Fills the record from a loaded module configuration; only a root "group" named "D8Config" is read, any
// other document leaves the default record. The version word is derived with the default.
void ReadDeviceInfo(const TXMLBase& document, TDeviceInfoRec& info, std::int32_t defaultVersion);
// The identity, networking and (for product "D8M") radio items below the root.
void ReadDeviceInfoGroups(const IXMLNode& root, TDeviceInfoRec& info);
// The version and type texts of group "Configuration".
void ReadDeviceInfoConfiguration(const IXMLNode& root, TDeviceInfoRec& info);
// Loads the file into a module configuration document of the owner and reads it; load errors pass through.
// With remarks: what the file holds that the readers pass over (ConfigFileRemarks).
void ReadDeviceInfoFromFile(TObject* owner, const QString& fileName, TDeviceInfoRec& info,
                            std::int32_t defaultVersion, QString* remarks = nullptr);
// What the readers of a module configuration file pass over without a word, one paragraph (ending in
// "\r\n\r\n") each: groups that repeat below one parent (only the first of each is read), and text that is
// not valid in the encoding it is read in. Empty when there is none.
QString ConfigFileRemarks(const QString& fileName, const QByteArray& bytes, const TXMLBase& document);
// The encoding that the bytes of an XML document are read in (by their byte-order mark, their first
// characters or their declaration) when their text is not valid in it; empty when it is valid.
QString InvalidTextEncoding(const QByteArray& bytes);

// The version word of major and minor texts, each converted strictly (no trimming). Both empty give the
// default when it is 1 or more. False leaves the word unchanged.
bool ConfigVersionFromStrings(const QString& majorText, const QString& minorText, std::int32_t& word,
                              std::int32_t defaultVersion);
// Derives ConfigVersion and ConfigVersionValid from the record's version texts.
void UpdateDeviceInfoConfigVersion(TDeviceInfoRec& info, std::int32_t defaultVersion);
bool GetDeviceInfoConfigVersion(const TDeviceInfoRec& info, std::int32_t& word, std::int32_t defaultVersion);
