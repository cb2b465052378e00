#pragma once

#include "common/Fixtures.h"
#include "objectmodel/BaseObject.h"

#include <QString>

#include <cstdint>

// A valid module file format of the version.
inline TXMLConfigFormat Format(std::int32_t version) {
    TXMLConfigFormat format;
    InitXMLConfigFormat(format);
    format.Valid = true;
    format.Version = version;
    return format;
}

// A module configuration file of tests/fixtures/config.
inline QString ConfigFixture(const char* name) {
    return FixturesFolder() + QStringLiteral("/config/") + QString::fromLatin1(name);
}
