// The user's register names as the expansion-module descriptions ask for them.
#pragma once

#include "IOCommon.h"

#include <QString>

#include <cstdint>

// A source of user names for registers; the unit's user I/O names table implements it. Not
// reference-counted: the table's owner keeps it alive.
class IUserIONames {
public:
    // The name of the register's entry; empty when it has none.
    virtual QString GetRegisterUserName(std::int32_t registerNumber) = 0;
    // The (register, name) pairs of the entries with first <= register <= last, in ascending register order.
    virtual TIORegisterUserDescriptionArray GetUserDescriptionsInRange(std::int32_t first,
                                                                       std::int32_t last) = 0;

protected:
    ~IUserIONames() = default;
};
