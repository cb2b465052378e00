/*
 * Converts numbers and dates to and from text, either with fixed settings that are the same on
 * every machine or with those of the system locale. The settings are built on first use and then
 * kept. The precision functions meet in GeneralText and differ in their digit limit and in whether
 * the point is swapped for the local separator. FloatToStrF instead rounds decimal digits itself
 * and falls back to the general form for numbers with too many integer digits.
 */
#include "FixedFormats.h"

#include "platform/SysUtils.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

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
    // Starts from the fixed settings so that just the date style differs: 5 March 2024 becomes
    // 5-Mar-2024.
    TFormatSettings s = MakeFixedFormatSettings();
    s.DateSeparator = QLatin1Char('-');
    s.ShortDateFormat = QStringLiteral("d-MMM-yyyy");
    s.LongDateFormat = QStringLiteral("dddd, d MMMM yyyy");
    return s;
}

int IntDigitCountOf(long double x) {
    // Zero and non-finite values must leave here, because their logarithm has no integer value to
    // convert.
    if (x == 0 || !std::isfinite(x))
        return 0;
    const int a = int(std::floor(std::log10(std::fabs(x))));
    // Above exponent 0 the result is the number of integer digits, otherwise the exponent itself:
    // 1234.5 gives 4, 5 gives 0 and 0.05 gives -2.
    return a > 0 ? a + 1 : a;
}

// The digits argument: the minimum number of exponent digits.
template <class Float> QString GeneralText(int precision, Float x, int maxPrecision) {
    const int p = std::clamp(precision, 1, maxPrecision);
    const int n = IntDigitCountOf(x);
    int digits = 0;
    // With precision 6, 1234.5 has n = 4 and gets 6 - 4 - 1 = 1, while 0.05 has n = -2 and gets 6,
    // which the call below cuts to 4. From n = 6 on it stays 0.
    if (n < 0)
        digits = p;
    else if (n < p)
        digits = p - n - 1;
    return FloatToStrGeneral(x, p, std::min(digits, 4));
}

// The decimal digits of a positive value to 18 significant digits, with |value| = 0.d1d2... * 10^Exponent.
struct TDecimalDigits {
    // Empty digits stand for zero, or for a value that rounding has removed.
    QString Digits;
    int Exponent = 0;
};

TDecimalDigits DecimalDigitsOf(long double magnitude) {
    char buffer[64];
    const auto result =
        std::to_chars(std::begin(buffer), std::end(buffer), magnitude, std::chars_format::scientific, 17);
    const QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    // The scientific form has its point after the first digit, this one before it, hence the + 1:
    // 1234.5 is written 1.2345...e+03 and gives digits 12345... with exponent 4.
    return {text.left(e).remove(QLatin1Char('.')), text.mid(e + 1).toInt() + 1};
}

// Keeps count digits and rounds the rest half away from zero; a carry out of the first digit raises the
// exponent. No digits are left for a negative count.
void RoundDigits(TDecimalDigits& d, int count) {
    // The value then lies below a tenth of the last place kept, too small to round up.
    if (count < 0) {
        d.Digits.clear();
        return;
    }
    if (count >= d.Digits.size())
        return;
    const bool up = d.Digits[count] >= QLatin1Char('5');
    d.Digits.truncate(count);
    if (!up)
        return;
    int i = count - 1;
    while (i >= 0 && d.Digits[i] == QLatin1Char('9'))
        d.Digits[i--] = QLatin1Char('0');
    // Every kept digit was a 9, or none was kept. 9.99 to one decimal keeps 99, turns it into 00
    // and then 100 with exponent 2, that is 10.0; 0.05 to one decimal keeps nothing and becomes 1
    // with exponent 0, that is 0.1.
    if (i < 0) {
        d.Digits.prepend(QLatin1Char('1'));
        ++d.Exponent;
    } else {
        d.Digits[i] = QChar(d.Digits[i].unicode() + 1);
    }
}

bool AllZeros(const QString& digits) {
    // An empty string counts as all zeros, which FloatToStrF relies on for zero.
    return std::all_of(digits.begin(), digits.end(), [](QChar c) { return c == QLatin1Char('0'); });
}

QString GroupedThousands(const QString& integerDigits, QChar separator) {
    QString grouped = integerDigits;
    // Works from the right so that earlier insertions do not shift later positions; i > 0 keeps a
    // separator from the front. 1234567 is split at 4 and then at 1, while 123 stays whole.
    for (qsizetype i = grouped.size() - 3; i > 0; i -= 3)
        grouped.insert(i, separator);
    return grouped;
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
            // A quote that is never closed runs to the end of the format.
            const qsizetype stop = end < 0 ? qtFormat.size() : end;
            out += QLatin1Char('"') + qtFormat.mid(i + 1, stop - i - 1) + QLatin1Char('"');
            i = stop;
        } else if (c == QLatin1Char('M')) {
            out += QLatin1Char('m');
        } else if (c == QLatin1Char('H')) {
            out += QLatin1Char('h');
        } else if (c == QLatin1Char('A') || c == QLatin1Char('a')) {
            // Qt accepts both A and AP for the half of the day, so a following P is skipped: h:mm
            // AP becomes h:mm ampm.
            if (i + 1 < qtFormat.size() && qtFormat[i + 1].toUpper() == QLatin1Char('P'))
                ++i;
            out += QStringLiteral("ampm");
        } else if (c != QLatin1Char('t')) {
            out += c;
        }
    }
    // Dropping the time zone can leave a space at the end: HH:mm:ss t becomes hh:mm:ss.
    return out.trimmed();
}

TFormatSettings MakeLocalFormatSettings() {
    const QLocale locale = QLocale::system();
    // What is not overwritten below stays fixed, such as the month and day names and the date and
    // time separators.
    TFormatSettings s = MakeFixedFormatSettings();
    s.DecimalSeparator = locale.decimalPoint().at(0);
    // A locale may have no group separator, and at(0) needs a string that is not empty.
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

// Returns a copy, so a caller may adjust its settings without touching the shared ones.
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
    // The locale is read once; a change of the system settings while the program runs does not
    // reach this object.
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
    // Widening to double keeps the binary value, so digits beyond single precision can show: 0.1f
    // at 9 digits gives 0.100000001.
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

QString FloatToStrF(long double value, TFloatFormat format, int precision, int digits,
                    const TFormatSettings& settings) {
    // These values have no decimal digits, so they must leave before DecimalDigitsOf.
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    precision = std::clamp(precision, 1, 18);
    digits = std::clamp(digits, 0, 18);
    TDecimalDigits d;
    if (value != 0) {
        d = DecimalDigitsOf(std::fabs(value));
        // Rounds once, at the stricter of the two limits. 1234.5 with precision 15 and 2 decimals
        // has exponent 4, keeps min(15, 6) = 6 digits, 123450, and ends as 1234.50.
        RoundDigits(d, std::min(precision, d.Exponent + digits));
    }
    const bool zero = AllZeros(d.Digits);
    // More integer digits than the precision allows cannot be written in full, so 1234567 at
    // precision 4 takes the general form. The test comes after rounding, since a carry can raise
    // the exponent.
    if (!zero && d.Exponent > precision)
        return FloatToStrGeneral(value, precision).replace(QLatin1Char('.'), settings.DecimalSeparator);
    QString integerDigits = QStringLiteral("0");
    if (!zero && d.Exponent > 0)
        integerDigits = d.Digits.left(d.Exponent).leftJustified(d.Exponent, QLatin1Char('0'));
    QString fraction;
    for (int k = 0; k < digits; ++k) {
        // The index of the k-th decimal within the digits. For 0.05 the exponent is -1, so k = 0
        // falls before the digits and gives 0, and k = 1 gives the 5; places past the end are
        // filled with 0 too.
        const int position = d.Exponent + k;
        const bool inDigits = !zero && position >= 0 && position < d.Digits.size();
        fraction += inDigits ? d.Digits[position] : QLatin1Char('0');
    }
    if (format == TFloatFormat::Number)
        integerDigits = GroupedThousands(integerDigits, settings.ThousandSeparator);
    // A negative value that rounds away loses its sign: -0.001 with 2 decimals gives 0.00.
    const QString sign = value < 0 && !zero ? QStringLiteral("-") : QString();
    return sign + integerDigits + (digits > 0 ? settings.DecimalSeparator + fraction : QString());
}
