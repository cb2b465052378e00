// IP addresses written as text in tests.
#pragma once

#include "foundation/IPAddressUtils.h"

#include <QString>

#include <cstdint>

// The address of the dotted text.
inline std::uint32_t Ip(const char* text) {
    return ParseIPAddress(QString::fromLatin1(text));
}
