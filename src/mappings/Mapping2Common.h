// The value records that mappings are assigned with.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>

// A mesh mapping's destination as the dialog delivers it: the unit's ID (empty for the own unit and for a
// typed address), the IPv4 address and the ID of the unit's interface ("eth0", "IPRadio0").
struct TIPDeviceDestination {
    QString UnitID;
    std::uint32_t IPAddress = 0;
    QString DeviceID;
};

// A register number with an ID text.
struct TIntegerIDRecord {
    std::int32_t Value = 0;
    QString ID;
};

// One register pair of a gather/scatter mapping, local first.
struct TIntegerIDFieldPair {
    TIntegerIDRecord Local;
    TIntegerIDRecord Remote;
};

using TIORegs = QList<TIntegerIDFieldPair>;
