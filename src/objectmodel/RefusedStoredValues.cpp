/*
 * Reads a stored integer and remembers the default given for a refused text, so that a save can
 * tell it from a changed value.
 */
#include "RefusedStoredValues.h"

#include "FieldDynamic.h"

std::int32_t TRefusedStoredInteger::Read(const QString& storedText, const TIntRange& limits,
                                         const QString& name) {
    FTakenForRefused.reset();
    const QString text = storedText.trimmed();
    if (text.isEmpty())
        return limits.Default;
    bool converted = false;
    const std::int32_t value = text.toInt(&converted);
    if (converted && value >= limits.Min && value <= limits.Max)
        return value;
    FTakenForRefused = limits.Default;
    TRefusedStoredValues::Note({name, text});
    return limits.Default;
}

bool TRefusedStoredInteger::Writes(std::int32_t value) {
    // With limits 1..10 and default 5, "99" reads as 5 and Writes(5) is false; after Writes(6)
    // even 5 is written.
    if (FTakenForRefused && *FTakenForRefused == value)
        return false;
    FTakenForRefused.reset();
    return true;
}
