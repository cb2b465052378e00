#include "FixedFormats.h"

#include "platform/SysUtils.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

TFormatSettings MakeFixedFormatSettings() {
    TFormatSettings s;
    s.ThousandSeparator = QLatin1Char(',');
    s.DecimalSeparator = QLatin1Char('.');
    s.DateSeparator = QLatin1Char('/');
    s.TimeSeparator = QLatin1Char(':');
    s.ShortDateFormat = QStringLiteral("d/MM/yyyy");
    s.LongDateFormat = QStringLiteral("dddd, d MMMM yyyy");
    s.ShortTimeFormat = QStringLiteral("h:mm AMPM");
    s.LongTimeFormat = QStringLiteral("h:mm:ss AMPM");
    s.TimeAMString = QStringLiteral("AM");
    s.TimePMString = QStringLiteral("PM");
    s.ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    s.LongMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                        "July",    "August",   "September", "October", "November", "December"};
    s.ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    s.LongDayNames = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    s.TwoDigitYearCenturyWindow = 50;
    return s;
}

TFormatSettings MakeDateFormatSettings() {
    TFormatSettings s = MakeFixedFormatSettings();
    s.DateSeparator = QLatin1Char('-');
    s.ShortDateFormat = QStringLiteral("d-MMM-yyyy");
    s.LongDateFormat = QStringLiteral("dddd, d MMMM yyyy");
    return s;
}

// The digits argument: the minimum number of exponent digits.
QString GeneralText(int precision, double x) {
    const int p = std::clamp(precision, 1, 18);
    const int n = IntDigitCount(x);
    int digits = 0;
    if (n < 0)
        digits = p;
    else if (n < p)
        digits = p - n - 1;
    return FloatToStrGeneral(x, p, std::min(digits, 4));
}

} // namespace

const TFormatSettings& FixedFormatSettings() {
    static const TFormatSettings settings = MakeFixedFormatSettings();
    return settings;
}

TFormatSettings GetDateFormatSettings() {
    static const TFormatSettings settings = MakeDateFormatSettings();
    return settings;
}

double FixedStrToFloat(const QString& text) {
    return StrToFloat(text, FixedFormatSettings());
}

TDateTime FixedStrToDateTime(const QString& text) {
    return StrToDateTime(text, FixedFormatSettings());
}

QString FixedDateTimeToStr(TDateTime value) {
    return DateTimeToStr(value, FixedFormatSettings());
}

int IntDigitCount(double x) {
    if (x == 0 || !std::isfinite(x))
        return 0;
    const int a = int(std::floor(std::log10(std::fabs(x))));
    return a > 0 ? a + 1 : a;
}

QString FloatToStrPrecision(int precision, double x) {
    QString text = GeneralText(precision, x);
    const QString separator = QLocale::system().decimalPoint();
    return separator == QLatin1String(".") ? text : text.replace(QLatin1Char('.'), separator);
}

QString FloatToStrPrecisionFixed(int precision, double x) {
    return GeneralText(precision, x);
}

QString SingleToStrPrecision(int precision, float x) {
    return FloatToStrPrecision(precision, x);
}

QString SingleToStrPrecisionFixed(int precision, float x) {
    return FloatToStrPrecisionFixed(precision, x);
}

QString DoubleToStrPrecision(int precision, double x) {
    return FloatToStrPrecision(precision, x);
}

QString DoubleToStrPrecisionFixed(int precision, double x) {
    return FloatToStrPrecisionFixed(precision, x);
}
