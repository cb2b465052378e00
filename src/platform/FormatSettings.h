// Number and date format conventions and the conversions that use them.
#pragma once

#include "DateTime.h"

#include <QString>

#include <array>

// The number and date conventions a conversion works with. Date and time formats use the letters
// d, m, y, h, n (or m after h), s, z, t, c, "am/pm", "a/p", "ampm", "/" (date separator), ":" (time
// separator) and quoted literals, upper or lower case alike.
struct TFormatSettings {
    QChar ThousandSeparator = QLatin1Char(',');
    QChar DecimalSeparator = QLatin1Char('.');
    QChar DateSeparator = QLatin1Char('/');
    QChar TimeSeparator = QLatin1Char(':');
    QString ShortDateFormat;
    QString LongDateFormat;
    QString ShortTimeFormat;
    QString LongTimeFormat;
    QString TimeAMString;
    QString TimePMString;
    std::array<QString, 12> ShortMonthNames;
    std::array<QString, 12> LongMonthNames;
    std::array<QString, 7> ShortDayNames; // Sunday first
    std::array<QString, 7> LongDayNames;
    // Two-digit years fall in the hundred years that start this many years before the current one.
    int TwoDigitYearCenturyWindow = 50;
};

// Sign, digits with the decimal separator, optional exponent; blanks around are allowed, thousands
// separators are not. "NAN", "INF" and "-INF" read back what FloatToStrGeneral writes.
bool TryStrToFloat(const QString& text, double& value, const TFormatSettings& settings);
bool TryStrToFloat(const QString& text, long double& value, const TFormatSettings& settings);
// Raise EConvertError "'<text>' is not a valid floating point value".
double StrToFloat(const QString& text, const TFormatSettings& settings);
long double StrToExtended(const QString& text, const TFormatSettings& settings);

QString FormatDateTime(const QString& format, TDateTime value, const TFormatSettings& settings);
// Short date, then a space and the long time unless the time is midnight.
QString DateTimeToStr(TDateTime value, const TFormatSettings& settings);
// A date with numbers in the short date format's day, month and year order and the date separator,
// optionally followed by a time "h[:n[:s[.z]]]" with AM/PM; or a time alone.
bool TryStrToDateTime(const QString& text, TDateTime& value, const TFormatSettings& settings);
// Raises EConvertError "'<text>' is not a valid date and time".
TDateTime StrToDateTime(const QString& text, const TFormatSettings& settings);
