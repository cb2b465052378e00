/*
 * Turns two pairs of register and engineering values into the geometry of a chart.
 * InputScalingLine and OutputScalingLine both derive a slope and an offset from the two points,
 * ask RegisterAxisRange for a somewhat wider register axis and extend the line to its ends; they
 * differ in which quantity lies on X. DeadbandLines takes the slope and offset of an input line
 * and inverts that line to place a register band on the engineering axis. Sums run in double and
 * are narrowed to float when a point or coefficient is stored.
 */
#include "ScalingCommon.h"

#include "foundation/FixedFormats.h"
#include "platform/FormatSettings.h"
#include "platform/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr std::int32_t kAxisFloor = -32768;
constexpr std::int32_t kAxisCeiling = 65535;

TScalingPoint ScalingCommonPoint(double x, double y) {
    return {float(x), float(y)};
}

} // namespace

bool ParseEngineeringValue(const QString& text, float& value) {
    double parsed = 0.0;
    if (!TryStrToFloat(text, parsed, LocalFormatSettings()))
        return false;
    // Narrowing here gives a typed value the precision FindScalingRecord compares in; 16777217,
    // for example, becomes 16777216.
    value = float(parsed);
    return true;
}

const TScalingRecordArray& StandardScalingRecords() {
    static const TScalingRecordArray records{
        {QStringLiteral("0 - 20mA"), 16384, 49152, 4000.0F, 20000.0F, QStringLiteral("µA")},
        {QStringLiteral("0 - 5V"), 16384, 49152, 0.0F, 5000.0F, QStringLiteral("mV")},
        {QStringLiteral("0 - 20V"), 8192, 49152, 0.0F, 20000.0F, QStringLiteral("mV")},
        {QStringLiteral("0 - 40V"), 8192, 49152, 0.0F, 40000.0F, QStringLiteral("mV")},
        {QStringLiteral("0 - 100Hz"), 16384, 49152, 0.0F, 1000.0F, QStringLiteral("Hz x10")},
        {QStringLiteral("No Scaling"), 0, 65535, 0.0F, 65535.0F, QString()},
    };
    return records;
}

int FindScalingRecord(const TScalingRecordArray& records, std::int32_t regLow, std::int32_t regHigh,
                      float engLow, float engHigh) {
    for (int i = 0; i < records.size(); ++i) {
        const TScalingRecord& record = records.at(i);
        if (record.RegLow == regLow && record.RegHigh == regHigh && record.EngLow == engLow &&
            record.EngHigh == engHigh)
            return i;
    }
    return -1;
}

TRegisterAxisRange RegisterAxisRange(std::int32_t regLow, std::int32_t regHigh) {
    const std::int32_t low = std::min(regLow, regHigh);
    const double span = double(regHigh) - double(regLow);
    // The base is the lower end cut to a multiple of ten. For 16384 to 49152 it is 16380 and the
    // span 32768, so the axis runs from 16380 - 1638 = 14742 to 16380 + 34406 = 50786.
    const double base = double(Trunc(low / 10.0) * 10);
    const double minimum = base - double(Round(span / 20.0));
    const double maximum = base + double(Round(span / 20.0 * 21.0));
    // The clip takes effect for wide ranges: 0 to 65535 works out as -3277 to 68812 and so ends at
    // 65535.
    return {std::int32_t(std::max(minimum, double(kAxisFloor))),
            std::int32_t(std::min(maximum, double(kAxisCeiling)))};
}

TScalingLine InputScalingLine(std::int32_t regLow, std::int32_t regHigh, float engLow, float engHigh) {
    TScalingLine line;
    line.Scaling = {ScalingCommonPoint(engLow, regLow), ScalingCommonPoint(engHigh, regHigh)};
    line.FullRange = line.Scaling;
    const float engSpan = engHigh - engLow;
    const std::int32_t regSpan = regHigh - regLow;
    // With either span at zero there is no slope to divide by when the axis ends are projected, so
    // the line keeps slope and offset 0 and just its two points.
    if (engSpan == 0.0F || regSpan == 0)
        return line;
    // For 16384 to 49152 over 4000 to 20000 the slope is 32768 / 16000 = 2.048 and the offset
    // 16384 - 4000 * 2.048 = 8192.
    line.Slope = float(double(regSpan) / double(engSpan));
    line.Offset = float(double(regLow) - double(engLow) * double(line.Slope));
    const TRegisterAxisRange axis = RegisterAxisRange(regLow, regHigh);
    line.FullRange = {
        ScalingCommonPoint((axis.Minimum - double(line.Offset)) / double(line.Slope), axis.Minimum),
        ScalingCommonPoint((axis.Maximum - double(line.Offset)) / double(line.Slope), axis.Maximum)};
    // A falling line meets the axis minimum at its larger engineering value, so the ends trade
    // places to keep X ascending.
    if (line.Slope < 0.0F)
        std::swap(line.FullRange[0], line.FullRange[1]);
    return line;
}

TScalingLine OutputScalingLine(std::int32_t regLow, std::int32_t regHigh, float engLow, float engHigh) {
    TScalingLine line;
    line.Scaling = {ScalingCommonPoint(regLow, engLow), ScalingCommonPoint(regHigh, engHigh)};
    line.FullRange = line.Scaling;
    const std::int32_t regSpan = regHigh - regLow;
    // Here the register span is the one divisor; equal engineering values simply give slope 0, a
    // level line.
    if (regSpan == 0)
        return line;
    const float engSpan = engHigh - engLow;
    line.Slope = float(double(engSpan) / double(regSpan));
    line.Offset = float(double(engLow) - double(regLow) * double(line.Slope));
    const TRegisterAxisRange axis = RegisterAxisRange(regLow, regHigh);
    line.FullRange = {
        ScalingCommonPoint(axis.Minimum, axis.Minimum * double(line.Slope) + double(line.Offset)),
        ScalingCommonPoint(axis.Maximum, axis.Maximum * double(line.Slope) + double(line.Offset))};
    return line;
}

TDeadbandLines DeadbandLines(std::int32_t regLow, std::int32_t regHigh, std::int32_t deadBand, float slope,
                             float offset) {
    const double band = deadBand;
    const double bottom = ((double(regHigh) + double(regLow)) - band) / 2.0;
    const auto engineeringAt = [&](double registerValue) {
        return (registerValue - double(offset)) / double(slope);
    };
    // On a falling line the upper register edge has the smaller engineering value. Starting from
    // it keeps e0 left of e1 for both directions.
    const double r0 = slope > 0.0F ? bottom : bottom + band;
    const double r1 = slope > 0.0F ? bottom + band : bottom;
    const double e0 = engineeringAt(r0);
    const double e1 = engineeringAt(r1);
    // The overhang of the top and bottom lines. With slope 2.048, offset 8192 and a band of 1000
    // around 32768, the edges 32268 and 33268 lie at about 11755.9 and 12244.1, so it is about
    // 244.1.
    const double half = std::abs(e1 - e0) / 2.0;
    TDeadbandLines lines;
    if (slope > 0.0F) {
        lines[0] = {ScalingCommonPoint(e0, r1), ScalingCommonPoint(e1 + half, r1)};
        lines[1] = {ScalingCommonPoint(e0 - half, r0), ScalingCommonPoint(e1, r0)};
    } else {
        lines[0] = {ScalingCommonPoint(e0 - half, r0), ScalingCommonPoint(e1, r0)};
        lines[1] = {ScalingCommonPoint(e0, r1), ScalingCommonPoint(e1 + half, r1)};
    }
    lines[2] = {ScalingCommonPoint(e0, r0), ScalingCommonPoint(e0, r1)};
    lines[3] = {ScalingCommonPoint(e1, r0), ScalingCommonPoint(e1, r1)};
    return lines;
}
