// The arithmetic of a two-point scaling as the scaling dialogs chart it: the predefined scale types, the
// register axis range, the line through the two points and the dead band drawn around its middle.
#pragma once

#include <QList>
#include <QString>

#include <array>
#include <cstdint>

// An engineering value typed in the user's number format, as a single; false (value as it was) when the
// text is no number.
bool ParseEngineeringValue(const QString& text, float& value);

// One predefined scale type.
struct TScalingRecord {
    QString Name;
    std::int32_t RegLow = 0;
    std::int32_t RegHigh = 0;
    float EngLow = 0.0F;
    float EngHigh = 0.0F;
    QString EngUnits;
};
using TScalingRecordArray = QList<TScalingRecord>;

// "0 - 20mA", "0 - 5V", "0 - 20V", "0 - 40V", "0 - 100Hz" and "No Scaling"; "Custom" follows them.
const TScalingRecordArray& StandardScalingRecords();
// The first entry whose four values equal these exactly (single precision); -1 when none.
int FindScalingRecord(const TScalingRecordArray& records, std::int32_t regLow, std::int32_t regHigh,
                      float engLow, float engHigh);

struct TScalingPoint {
    float X = 0.0F;
    float Y = 0.0F;
};

// The register axis of a chart: a twentieth of the span below the range, twenty-one twentieths above its
// base, within -32768..65535.
struct TRegisterAxisRange {
    std::int32_t Minimum = 0;
    std::int32_t Maximum = 0;
};
TRegisterAxisRange RegisterAxisRange(std::int32_t regLow, std::int32_t regHigh);

// The two points of a scaling and its line drawn across the whole register axis, in ascending X.
struct TScalingLine {
    std::array<TScalingPoint, 2> Scaling;
    std::array<TScalingPoint, 2> FullRange;
    float Slope = 0.0F;
    float Offset = 0.0F;
};
// X the engineering value, Y the register value; the slope in register counts per engineering unit and the
// offset the register value at engineering 0.
TScalingLine InputScalingLine(std::int32_t regLow, std::int32_t regHigh, float engLow, float engHigh);
// X the register value, Y the engineering value; the slope in engineering units per register count and
// the offset the engineering value at register 0.
TScalingLine OutputScalingLine(std::int32_t regLow, std::int32_t regHigh, float engLow, float engHigh);

// The four lines of a register dead band centred on the middle of the register range of an input line,
// in the order top, bottom, left, right; each from its first point to its second.
using TDeadbandLines = std::array<std::array<TScalingPoint, 2>, 4>;
TDeadbandLines DeadbandLines(std::int32_t regLow, std::int32_t regHigh, std::int32_t deadBand, float slope,
                             float offset);
