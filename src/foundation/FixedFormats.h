// Fixed-format numbers and dates, independent of the user's locale.
#pragma once

#include "platform/FormatSettings.h"

#include <QString>

// Stored numbers and dates use one fixed set of conventions (those of locale 3081, English (Australia),
// with "." and ","), whatever the PC's own settings; texts shown to the user use the PC's settings.

// Short date "d/MM/yyyy", long time "h:mm:ss AMPM".
const TFormatSettings& FixedFormatSettings();
// The fixed settings with date separator "-", short date "d-MMM-yyyy", long date "dddd, d MMMM yyyy".
TFormatSettings GetDateFormatSettings();

// The PC's own settings (the system locale's separators and date and time formats), for user texts.
const TFormatSettings& LocalFormatSettings();

// Raise EConvertError for a text that is not a number or date.
double FixedStrToFloat(const QString& text);
long double FixedStrToExtended(const QString& text);
TDateTime FixedStrToDateTime(const QString& text);
// Short date, then a space and the long time unless the time is midnight.
QString FixedDateTimeToStr(TDateTime value);

// The fixed-point forms of FloatToStrF: the value rounded (halves away from zero) to at most precision
// significant digits (1..18) and to digits decimals (0..18), written with exactly digits decimals and the
// settings' decimal separator; the number form groups the integer digits with the thousands separator.
// A value with more integer digits than precision is written in general format with that precision.
enum class TFloatFormat { Fixed, Number };
QString FloatToStrF(long double value, TFloatFormat format, int precision, int digits,
                    const TFormatSettings& settings);

// 0 for 0; else a = floor(log10(|x|)), answered as a + 1 when a > 0, else a.
int IntDigitCount(double x);
// General format with the given significant digits (at most 18); user texts with the PC's decimal
// separator, the Fixed forms with ".".
QString FloatToStrPrecision(int precision, double x);
QString FloatToStrPrecisionFixed(int precision, double x);
QString SingleToStrPrecision(int precision, float x);
QString SingleToStrPrecisionFixed(int precision, float x);
QString DoubleToStrPrecision(int precision, double x);
QString DoubleToStrPrecisionFixed(int precision, double x);
// The same for an 80-bit extended value, with at most 20 significant digits.
QString ExtendedToStrPrecision(int precision, long double x);
QString ExtendedToStrPrecisionFixed(int precision, long double x);
