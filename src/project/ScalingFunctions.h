// Conversions between register values and engineering or percentage values: the zero/span scaling of
// the analogue points, and the level and sensitivity codings of the fail-safe and sensitivity editors.
#pragma once

#include <QString>

#include <cstdint>

// Plain form (divide false): zero + x * span; divide form: (zero + x) * span. In extended precision.
double ApplyZeroSpan(std::int32_t zero, bool divide, float span, long double x);
// Plain form: (x - zero) / span; divide form: x / span - zero.
double InvertZeroSpan(std::int32_t zero, bool divide, float span, long double x);
// The scaling of the line through (x1, y1) and (x2, y2), read as y = zero + x * span (plain) or
// y = (zero + x) * span (divide): span as a single, zero rounded with halves to even; returns zero.
// Raises EInvalidOp when the zero cannot be rounded (equal x values, infinite span).
std::int32_t ScalingFromTwoPoints(std::int32_t& zero, float& span, bool divide, float x1, float x2, float y1,
                                  float y2);

// Level coding: 0 % to 100 % of a signal is the register range 16384 to 49152; register values are cut
// toward zero.
double PercentToLevelRegister(long double percent);
QString LevelRegisterToPercentText(long double registerValue);
double EngineeringToLevelRegister(long double value, long double low, long double high);
QString LevelRegisterToEngineeringText(long double registerValue, long double low, long double high);

// Sensitivity coding: a change of 100 % is 32768 counts. A text that is no number raises EConvertError.
std::int32_t PercentTextToSensitivityRegister(const QString& text);
QString SensitivityRegisterToPercentText(long double registerValue);

// Halves to even, and cut toward zero, in extended precision; both raise EInvalidOp for a value that is
// not finite or lies outside the 64-bit range.
std::int64_t RoundExtended(long double value);
std::int64_t TruncExtended(long double value);
