// The identity record of a module, as read from its configuration file or from the module itself.
#pragma once

#include <QString>

#include <cstdint>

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
