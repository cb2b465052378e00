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

int IntDigitCountOf(long double x) {
    if (x == 0 || !std::isfinite(x))
        return 0;
    const int a = int(std::floor(std::log10(std::fabs(x))));
    return a > 0 ? a + 1 : a;
}

// The digits argument: the minimum number of exponent digits.
template <class Float> QString GeneralText(int precision, Float x, int maxPrecision) {
    const int p = std::clamp(precision, 1, maxPrecision);
    const int n = IntDigitCountOf(x);
    int digits = 0;
    if (n < 0)
        digits = p;
    else if (n < p)
        digits = p - n - 1;
    return FloatToStrGeneral(x, p, std::min(digits, 4));
}

QString WithLocaleSeparator(QString text) {
    const QString separator = QLocale::system().decimalPoint();
    return separator == QLatin1String(".") ? text : text.replace(QLatin1Char('.'), separator);
}

// A Qt date or time format in the letters of FormatDateTime; time zones are dropped.
QString FromQtFormat(const QString& qtFormat) {
    QString out;
    for (qsizetype i = 0; i < qtFormat.size(); ++i) {
        const QChar c = qtFormat[i];
        if (c == QLatin1Char('\'')) {
            const qsizetype end = qtFormat.indexOf(QLatin1Char('\''), i + 1);
            const qsizetype stop = end < 0 ? qtFormat.size() : end;
            out += QLatin1Char('"') + qtFormat.mid(i + 1, stop - i - 1) + QLatin1Char('"');
            i = stop;
        } else if (c == QLatin1Char('M')) {
            out += QLatin1Char('m');
        } else if (c == QLatin1Char('H')) {
            out += QLatin1Char('h');
        } else if (c == QLatin1Char('A') || c == QLatin1Char('a')) {
            if (i + 1 < qtFormat.size() && qtFormat[i + 1].toUpper() == QLatin1Char('P'))
                ++i;
            out += QStringLiteral("ampm");
        } else if (c != QLatin1Char('t')) {
            out += c;
        }
    }
    return out.trimmed();
}

TFormatSettings MakeLocalFormatSettings() {
    const QLocale locale = QLocale::system();
    TFormatSettings s = MakeFixedFormatSettings();
    s.DecimalSeparator = locale.decimalPoint().at(0);
    s.ThousandSeparator = locale.groupSeparator().isEmpty() ? QChar() : locale.groupSeparator().at(0);
    s.ShortDateFormat = FromQtFormat(locale.dateFormat(QLocale::ShortFormat));
    s.LongDateFormat = FromQtFormat(locale.dateFormat(QLocale::LongFormat));
    s.ShortTimeFormat = FromQtFormat(locale.timeFormat(QLocale::ShortFormat));
    s.LongTimeFormat = FromQtFormat(locale.timeFormat(QLocale::LongFormat));
    s.TimeAMString = locale.amText();
    s.TimePMString = locale.pmText();
    return s;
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

long double FixedStrToExtended(const QString& text) {
    return StrToExtended(text, FixedFormatSettings());
}

const TFormatSettings& LocalFormatSettings() {
    static const TFormatSettings settings = MakeLocalFormatSettings();
    return settings;
}

TDateTime FixedStrToDateTime(const QString& text) {
    return StrToDateTime(text, FixedFormatSettings());
}

QString FixedDateTimeToStr(TDateTime value) {
    return DateTimeToStr(value, FixedFormatSettings());
}

int IntDigitCount(double x) {
    return IntDigitCountOf(x);
}

QString FloatToStrPrecision(int precision, double x) {
    return WithLocaleSeparator(GeneralText(precision, x, 18));
}

QString FloatToStrPrecisionFixed(int precision, double x) {
    return GeneralText(precision, x, 18);
}

QString ExtendedToStrPrecision(int precision, long double x) {
    return WithLocaleSeparator(GeneralText(precision, x, 20));
}

QString ExtendedToStrPrecisionFixed(int precision, long double x) {
    return GeneralText(precision, x, 20);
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
