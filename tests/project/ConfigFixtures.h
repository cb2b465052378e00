#pragma once

#include "common/Fixtures.h"

#include <QString>

// A module configuration file of tests/fixtures/config.
inline QString ConfigFixture(const char* name) {
    return FixturesFolder() + QStringLiteral("/config/") + QString::fromLatin1(name);
}
