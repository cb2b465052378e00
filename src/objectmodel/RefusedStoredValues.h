// The stored integers of the project file that no field holds, refused as the fields refuse theirs.
#pragma once

#include "foundation/Globals.h"

#include <QString>

#include <cstdint>
#include <optional>

// A stored integer of the project file that no field holds ("Details/SystemAddress", "Units/IDNumb"). A
// text that is no integer within the limits is refused like a field's: noted with TRefusedStoredValues,
// read as the default and kept in the file while the value is still the one taken in its place.
class TRefusedStoredInteger {
public:
    // The value of the trimmed text; the default for an empty text and for a refused one.
    std::int32_t Read(const QString& storedText, const TIntRange& limits, const QString& name);
    // Whether a save writes the value: not while it is the default taken for a refused text.
    bool Writes(std::int32_t value);
    // The value was set: the stored text no longer stands for it.
    void Forget() { FTakenForRefused.reset(); }

private:
    std::optional<std::int32_t> FTakenForRefused;
};
