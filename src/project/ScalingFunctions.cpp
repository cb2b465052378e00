/*
 * Turns register counts into engineering or percentage values and back, computing in long double
 * and narrowing at the end. Conversions to integers go through RoundExtended or TruncExtended,
 * which share a range check that throws before a cast could overflow. No state is kept between
 * calls.
 */
#include "ScalingFunctions.h"

#include "foundation/FixedFormats.h"
#include "platform/Exception.h"

#include <cmath>
#include <limits>

namespace {

constexpr long double LevelZero = 16384;

void CheckInt64(long double value) {
    constexpr long double limit = 9223372036854775808.0L; // 2^63
    // The upper bound is excluded because 2^63 does not fit a signed 64-bit integer, while -2^63
    // does. The finite test catches NaN, for which both comparisons are false.
    if (!std::isfinite(value) || value >= limit || value < -limit)
        throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
}

// The coding texts: significant digits and three decimals, with thousands separators.
QString CodingText(long double value, int precision) {
    return FloatToStrF(value, TFloatFormat::Number, precision, 3, FixedFormatSettings());
}

} // namespace

std::int64_t RoundExtended(long double value) {
    CheckInt64(value);
    // nearbyint follows the current rounding mode; by default 2.5 becomes 2 and 3.5 becomes 4.
    return static_cast<std::int64_t>(std::nearbyint(value));
}

std::int64_t TruncExtended(long double value) {
    CheckInt64(value);
    return static_cast<std::int64_t>(std::trunc(value));
}

double ApplyZeroSpan(std::int32_t zero, bool divide, float span, long double x) {
    const long double z = zero;
    const long double s = span;
    return double(divide ? (z + x) * s : z + x * s);
}

double InvertZeroSpan(std::int32_t zero, bool divide, float span, long double x) {
    const long double z = zero;
    const long double s = span;
    return double(divide ? x / s - z : (x - z) / s);
}

std::int32_t ScalingFromTwoPoints(std::int32_t& zero, float& span, bool divide, float x1, float x2, float y1,
                                  float y2) {
    span = float((static_cast<long double>(y2) - y1) / (static_cast<long double>(x2) - x1));
    // The zero is derived from the span as narrowed to float, so the two stored values belong
    // together. Points (0, 10) and (10, 30) give span 2, with zero 10 in the plain form and 5 in
    // the divide form.
    const long double s = span;
    const long double exact = divide ? y1 / s - x1 : y1 - x1 * s;
    const std::int64_t rounded = RoundExtended(exact);
    if (rounded < std::numeric_limits<std::int32_t>::min() ||
        rounded > std::numeric_limits<std::int32_t>::max())
        throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
    zero = std::int32_t(rounded);
    return zero;
}

double PercentToLevelRegister(long double percent) {
    // For 50 % the offset is 50 * 65536 / 2 / 100 = 16384 counts, so the register becomes 32768.
    return double(LevelZero + TruncExtended(percent * 65536 / 2 / 100));
}

QString LevelRegisterToPercentText(long double registerValue) {
    return CodingText((registerValue - LevelZero) / 65536 * 2 * 100, 5);
}

double EngineeringToLevelRegister(long double value, long double low, long double high) {
    // Equal limits divide by zero, and TruncExtended rejects the infinite or NaN result.
    return double(LevelZero + TruncExtended((value - low) * 65536 / 2 / (high - low)));
}

QString LevelRegisterToEngineeringText(long double registerValue, long double low, long double high) {
    return CodingText(low + (high - low) * ((registerValue - LevelZero) / 65536 * 2), 5);
}

std::int32_t PercentTextToSensitivityRegister(const QString& text) {
    // A change has no zero level to add: the text 1 gives 327.68, cut to 327.
    return std::int32_t(TruncExtended(FixedStrToExtended(text) * 65536 / 2 / 100));
}

QString SensitivityRegisterToPercentText(long double registerValue) {
    return CodingText(registerValue / 65536 * 2 * 100, 6);
}
