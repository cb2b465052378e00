/*
 * Converts floating-point numbers and dates to and from text under the separators, names and
 * patterns of a TFormatSettings. Numbers are first rewritten into a plain ASCII form with a point
 * as decimal separator, then parsed by std::from_chars. Dates are written by a formatter that
 * walks a format string and may call itself for the formats held in the settings, and read by a
 * scanner that moves one position through the text. The Try functions report bad text by returning
 * false; their counterparts without Try raise EConvertError.
 */
#include "FormatSettings.h"

#include "Exception.h"
#include "SysUtils.h"

#include <QDate>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

// ASCII digits only: QChar::isDigit also accepts other scripts, whose characters would break the
// casts to char and the subtraction of '0' in the parsers.
bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The view is cut at the end of the text, so a remainder shorter than the word compares unequal
// instead of reading past the end.
bool StartsWithText(const QString& text, qsizetype pos, QLatin1StringView word) {
    return QStringView(text).mid(pos, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// Decimal exponent of the first significant digit of a validated "d.ddde[-]x" text.
int MagnitudeOf(const std::string& number) {
    // Called after from_chars reports a range error, to tell a number that is too large from one
    // that is too small. A leading sign does no harm, as it shifts both positions below equally.
    const std::size_t ePos = number.find('e');
    const std::string mantissa = number.substr(0, ePos);
    long exponent = ePos == std::string::npos ? 0 : std::strtol(number.c_str() + ePos + 1, nullptr, 10);
    // Keeps the sum below within int even when strtol has saturated on a huge exponent.
    exponent = std::clamp(exponent, -100000L, 100000L);
    const std::size_t dot = mantissa.find('.');
    const std::size_t intDigits = dot == std::string::npos ? mantissa.size() : dot;
    const std::size_t first = mantissa.find_first_of("123456789");
    // A mantissa of zeros is zero whatever its exponent, so it must rank as too small, not too
    // large.
    if (first == std::string::npos)
        return std::numeric_limits<int>::min();
    // "123" has its first digit at 0 of 3, giving 2; "0.001" has it at 4 with one integer digit,
    // giving -3.
    const int position = first < intDigits ? int(intDigits - first - 1) : -int(first - intDigits);
    return position + int(exponent);
}

// Tried before the digit parser, which would reject these words. The value is written only on a
// match; "+INF" is not one of the accepted forms.
template <class Float> bool SpecialFloatText(const QString& text, Float& value) {
    if (text.compare(QLatin1String("NAN"), Qt::CaseInsensitive) == 0)
        value = std::numeric_limits<Float>::quiet_NaN();
    else if (text.compare(QLatin1String("INF"), Qt::CaseInsensitive) == 0)
        value = std::numeric_limits<Float>::infinity();
    else if (text.compare(QLatin1String("-INF"), Qt::CaseInsensitive) == 0)
        value = -std::numeric_limits<Float>::infinity();
    else
        return false;
    return true;
}

// Writes one date and time after a format string. Append reads the specifiers and adds to FOut,
// calling itself when a specifier stands for a format of the settings. The settings are held by
// reference and must outlive the formatter.
class DateTimeFormatter {
public:
    DateTimeFormatter(TDateTime value, const TFormatSettings& settings)
        : FParts(DecodeDateTime(value)), FSettings(settings) {}

    QString Run(const QString& format) {
        // An empty format means the general form "C"; DateTimeToStr relies on this.
        Append(format.isEmpty() ? QStringLiteral("C") : format);
        return FOut;
    }

private:
    TDateTimeParts FParts;
    const TFormatSettings& FSettings;
    QString FOut;
    int FDepth = 0;
    bool FUse12HourKnown = false;
    bool FUse12Hour = false;

    void Number(int value, int digits) {
        // Pads with zeros but does not cut: 7 with two digits gives "07", 2024 with one digit
        // stays "2024".
        FOut += QString::number(value).rightJustified(digits, QLatin1Char('0'));
    }

    // Counts from 1 because the caller has already consumed the first letter, and leaves pos after
    // the run. Upper and lower case mix freely, so "Yyyy" is one run of four.
    static int RepeatCount(const QString& format, qsizetype& pos, QChar token) {
        int count = 1;
        while (pos < format.size() && format[pos].toUpper() == token) {
            ++pos;
            ++count;
        }
        return count;
    }

    // Whether the next "a" after this hour (outside quotes) starts an AM/PM specifier.
    static bool HasAmPmAhead(const QString& format, qsizetype pos) {
        bool quoted = false;
        for (; pos < format.size(); ++pos) {
            const QChar c = format[pos];
            // Quoted text is literal, so an "a" or "h" inside it must not decide the clock.
            if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
                quoted = !quoted;
            else if (!quoted && (c == QLatin1Char('h') || c == QLatin1Char('H')))
                return false;
            else if (!quoted && (c == QLatin1Char('a') || c == QLatin1Char('A')))
                return StartsWithText(format, pos, QLatin1String("am/pm")) ||
                       StartsWithText(format, pos, QLatin1String("a/p")) ||
                       StartsWithText(format, pos, QLatin1String("ampm"));
        }
        return false;
    }

    void AppendAmPm(const QString& format, qsizetype& pos) {
        // Append has already moved past the "a", so the specifier starts one character back.
        const qsizetype start = pos - 1;
        const bool pm = FParts.Hour >= 12;
        if (StartsWithText(format, start, QLatin1String("am/pm"))) {
            // The text is copied out of the format itself, which keeps its case: at 15:00 "AM/PM"
            // gives "PM" and "am/pm" gives "pm".
            FOut += format.mid(start + (pm ? 3 : 0), 2);
            pos = start + 5;
        } else if (StartsWithText(format, start, QLatin1String("a/p"))) {
            FOut += format.mid(start + (pm ? 2 : 0), 1);
            pos = start + 3;
        } else if (StartsWithText(format, start, QLatin1String("ampm"))) {
            FOut += pm ? FSettings.TimePMString : FSettings.TimeAMString;
            pos = start + 4;
        } else {
            // An "a" that starts no specifier is printed as it stands; pos is already past it.
            FOut += format[start];
        }
    }

    void AppendDay(int count) {
        // One or two letters give the number, three or four the day name, five the short date
        // format and six or more the long one.
        switch (count) {
        case 1:
        case 2:
            Number(FParts.Day, count);
            break;
        case 3:
            // DayOfWeek runs from 1 for Sunday to 7, so the name arrays must start with Sunday.
            FOut += FSettings.ShortDayNames[FParts.DayOfWeek - 1];
            break;
        case 4:
            FOut += FSettings.LongDayNames[FParts.DayOfWeek - 1];
            break;
        case 5:
            Append(FSettings.ShortDateFormat);
            break;
        default:
            Append(FSettings.LongDateFormat);
        }
    }

    void AppendMonth(int count) {
        if (count <= 2)
            Number(FParts.Month, count);
        else if (count == 3)
            FOut += FSettings.ShortMonthNames[FParts.Month - 1];
        else
            FOut += FSettings.LongMonthNames[FParts.Month - 1];
    }

    void AppendHour(const QString& format, qsizetype pos, int count) {
        if (!FUse12HourKnown) {
            // The scan starts after the hour's own letters; otherwise it would stop at once on the
            // "h" it came from.
            FUse12Hour = HasAmPmAhead(format, pos);
            FUse12HourKnown = true;
        }
        int hour = FParts.Hour;
        if (FUse12Hour) {
            // On the 12-hour clock both 0 and 12 leave remainder 0 and print as 12, while 15
            // prints as 3.
            hour %= 12;
            if (hour == 0)
                hour = 12;
        }
        Number(hour, count > 1 ? 2 : 1);
    }

    void Append(const QString& format) {
        // Formats that name formats may nest two deep.
        if (FDepth >= 2)
            return;
        // Paired with the decrement at the end of the method. The limit also ends the recursion
        // when a format in the settings names itself, such as a short date format that contains
        // "ddddd".
        ++FDepth;
        QChar lastToken = QLatin1Char(' ');
        qsizetype pos = 0;
        while (pos < format.size()) {
            const QChar c = format[pos++];
            QChar token = c.toUpper();
            const bool letter = token >= QLatin1Char('A') && token <= QLatin1Char('Z');
            if (letter) {
                // Separators are not letters and leave lastToken alone, so in "hh:mm" the "m"
                // still follows an "H" and becomes minutes. Each nested format starts afresh with
                // a blank.
                if (token == QLatin1Char('M') && lastToken == QLatin1Char('H'))
                    token = QLatin1Char('N');
                lastToken = token;
            }
            switch (token.unicode()) {
            case 'Y':
                // Up to two letters give the year within its century, 2007 as "07"; three or more
                // give four digits.
                if (RepeatCount(format, pos, token) <= 2)
                    Number(FParts.Year % 100, 2);
                else
                    Number(FParts.Year, 4);
                break;
            case 'M':
                AppendMonth(RepeatCount(format, pos, token));
                break;
            case 'D':
                AppendDay(RepeatCount(format, pos, token));
                break;
            case 'H': {
                const int count = RepeatCount(format, pos, token);
                AppendHour(format, pos, count);
                break;
            }
            case 'N':
                // "m" after an hour means minutes.
                Number(FParts.Min, RepeatCount(format, pos, c.toUpper()) > 1 ? 2 : 1);
                break;
            case 'S':
                Number(FParts.Sec, RepeatCount(format, pos, token) > 1 ? 2 : 1);
                break;
            case 'Z':
                Number(FParts.MSec, RepeatCount(format, pos, token) > 1 ? 3 : 1);
                break;
            case 'T':
                // A single "t" stands for the short time format, a longer run for the long one.
                Append(RepeatCount(format, pos, token) == 1 ? FSettings.ShortTimeFormat
                                                            : FSettings.LongTimeFormat);
                break;
            case 'C':
                // Called only to move pos past the run, so that "cc" prints the value once.
                RepeatCount(format, pos, token);
                Append(FSettings.ShortDateFormat);
                // At midnight the date stands alone; milliseconds by themselves do not bring out
                // the time.
                if (FParts.Hour != 0 || FParts.Min != 0 || FParts.Sec != 0) {
                    FOut += QLatin1Char(' ');
                    Append(FSettings.LongTimeFormat);
                }
                break;
            case 'A':
                AppendAmPm(format, pos);
                break;
            case '/':
                FOut += FSettings.DateSeparator;
                break;
            case ':':
                FOut += FSettings.TimeSeparator;
                break;
            case '\'':
            case '"': {
                const qsizetype end = format.indexOf(c, pos);
                // An unclosed quote runs to the end of the format. Otherwise pos moves past the
                // closing quote, which is not printed.
                const qsizetype stop = end < 0 ? format.size() : end;
                FOut += format.mid(pos, stop - pos);
                pos = end < 0 ? stop : stop + 1;
                break;
            }
            default:
                FOut += c;
            }
        }
        --FDepth;
    }
};

// Reads a date, a time or both from a text, advancing FPos as parts are accepted. A failed scan
// leaves FPos where it stopped, so the caller must call Restart before trying another reading.
// Text and settings are held by reference and must outlive the scanner.
class DateTimeScanner {
public:
    DateTimeScanner(const QString& text, const TFormatSettings& settings)
        : FText(text), FSettings(settings) {}

    bool AtEnd() const { return FPos >= FText.size(); }
    void Restart() { FPos = 0; }

    bool ScanDate(TDateTime& date) {
        int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l2 = 0, l3 = 0;
        if (!(ScanNumber(n1, l1) && ScanChar(FSettings.DateSeparator) && ScanNumber(n2, l2)))
            return false;
        // Stands when the text gives only two numbers, as in "5/12".
        int year = QDate::currentDate().year();
        int month = 0, day = 0;
        const QChar order = DateOrder();
        if (ScanChar(FSettings.DateSeparator)) {
            if (!ScanNumber(n3, l3))
                return false;
            int yearLength = l3;
            // For "1/2/2020", order 'M' reads January 2, 'D' reads February 1. Order 'Y' takes the
            // year from the first number, then month and day.
            if (order == QLatin1Char('Y')) {
                year = n1, yearLength = l1, month = n2, day = n3;
            } else {
                year = n3;
                month = order == QLatin1Char('M') ? n1 : n2;
                day = order == QLatin1Char('M') ? n2 : n1;
            }
            // Decided by the digits typed, not by the value: "24" is placed in a century, "0024"
            // stays the year 24.
            if (yearLength <= 2)
                year = WindowedYear(year);
        } else {
            // Without a year, the year-first order reads month before day, like the month-first
            // one.
            month = order == QLatin1Char('D') ? n2 : n1;
            day = order == QLatin1Char('D') ? n1 : n2;
        }
        // A separator after the last number is optional and accepted. The blanks after it are
        // skipped so that AtEnd holds for a text with trailing blanks.
        ScanChar(FSettings.DateSeparator);
        SkipBlanks();
        // The scan checks only the shape; impossible dates such as February 30 are refused here.
        return TryEncodeDate(year, month, day, date);
    }

    bool ScanTime(TDateTime& time) {
        // The AM/PM text may stand before or after the numbers; the second try below runs only if
        // this one finds nothing.
        int baseHour = ScanAmPm();
        int hour = 0, min = 0, sec = 0, msec = 0, length = 0;
        if (!ScanNumber(hour, length))
            return false;
        // Minutes and seconds are optional, so "7" alone reads as 7:00, but a separator must be
        // followed by a number.
        if (ScanChar(FSettings.TimeSeparator)) {
            if (!ScanNumber(min, length))
                return false;
            if (ScanChar(FSettings.TimeSeparator)) {
                if (!ScanNumber(sec, length))
                    return false;
                if (ScanChar(FSettings.DecimalSeparator) && !ScanNumber(msec, length))
                    return false;
            }
        }
        if (baseHour < 0)
            baseHour = ScanAmPm();
        if (baseHour >= 0) {
            // With an AM/PM text the hour must be 1 to 12. Then 12 AM becomes 0, 12 PM becomes 12
            // and 3 PM becomes 15.
            if (hour == 0 || hour > 12)
                return false;
            hour = hour % 12 + baseHour;
        }
        SkipBlanks();
        return TryEncodeTime(hour, min, sec, msec, time);
    }

private:
    const QString& FText;
    const TFormatSettings& FSettings;
    qsizetype FPos = 0;

    void SkipBlanks() {
        while (FPos < FText.size() && FText[FPos] == QLatin1Char(' '))
            ++FPos;
    }

    // At most four digits, so that the value cannot overflow.
    bool ScanNumber(int& value, int& length) {
        SkipBlanks();
        const qsizetype start = FPos;
        int n = 0;
        while (FPos < FText.size() && IsDigit(FText[FPos]) && n < 1000)
            n = n * 10 + (FText[FPos++].unicode() - '0');
        if (FPos == start)
            return false;
        value = n;
        length = int(FPos - start);
        return true;
    }

    bool ScanChar(QChar c) {
        // Blanks before the character are skipped and stay skipped even when it does not match.
        SkipBlanks();
        if (FPos < FText.size() && FText[FPos] == c) {
            ++FPos;
            return true;
        }
        return false;
    }

    bool ScanString(const QString& word) {
        // An empty AM or PM text in the settings would match anywhere and give every time a half
        // of the day.
        if (word.isEmpty())
            return false;
        SkipBlanks();
        if (QStringView(FText).mid(FPos, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        FPos += word.size();
        return true;
    }

    // 0 after an AM text, 12 after a PM text, -1 when there is none.
    int ScanAmPm() {
        int baseHour = -1;
        // The text of the settings is tried first, then the plain English one, so "PM" is
        // understood under any settings.
        if (ScanString(FSettings.TimeAMString) || ScanString(QStringLiteral("AM")))
            baseHour = 0;
        else if (ScanString(FSettings.TimePMString) || ScanString(QStringLiteral("PM")))
            baseHour = 12;
        if (baseHour >= 0)
            SkipBlanks();
        return baseHour;
    }

    // 'D' day first, 'M' month first, 'Y' year first, after the short date format.
    QChar DateOrder() const {
        for (const QChar c : FSettings.ShortDateFormat) {
            const QChar u = c.toUpper();
            // "E" in a short date format also counts as a year letter, so a format starting with
            // it reads year first.
            if (u == QLatin1Char('E'))
                return QLatin1Char('Y');
            if (u == QLatin1Char('D') || u == QLatin1Char('M') || u == QLatin1Char('Y'))
                return u;
        }
        return QLatin1Char('M');
    }

    int WindowedYear(int year) const {
        const int window = FSettings.TwoDigitYearCenturyWindow;
        // Start of the hundred years that two digits can mean. With a window of 50 in 2020 it is
        // 1970: 80 becomes 1980, while 30 becomes 1930, lies before the start and moves to 2030. A
        // window of 0 just takes the current century.
        const int centuryBase = QDate::currentDate().year() - window;
        year += centuryBase / 100 * 100;
        if (window > 0 && year < centuryBase)
            year += 100;
        return year;
    }
};

} // namespace

namespace {

// Checks the whole syntax while copying it to ASCII, so that from_chars sees only a valid number.
// It is a template so that a long double is parsed directly and not rounded through double.
template <class Float>
bool TryStrToFloatOf(const QString& text, Float& value, const TFormatSettings& settings) {
    const QString t = Trim(text);
    if (SpecialFloatText(t, value))
        return true;
    std::string number;
    qsizetype pos = 0;
    if (pos < t.size() && (t[pos] == QLatin1Char('+') || t[pos] == QLatin1Char('-')))
        number += char(t[pos++].unicode());
    int mantissaDigits = 0;
    const auto digits = [&] {
        int count = 0;
        for (; pos < t.size() && IsDigit(t[pos]); ++pos, ++count)
            number += char(t[pos].unicode());
        return count;
    };
    mantissaDigits += digits();
    if (pos < t.size() && t[pos] == settings.DecimalSeparator) {
        ++pos;
        number += '.';
        mantissaDigits += digits();
    }
    // One digit on either side of the separator is enough: "5." and ".5" pass, a lone separator or
    // sign does not.
    if (mantissaDigits == 0)
        return false;
    if (pos < t.size() && (t[pos] == QLatin1Char('E') || t[pos] == QLatin1Char('e'))) {
        ++pos;
        number += 'e';
        if (pos < t.size() && (t[pos] == QLatin1Char('+') || t[pos] == QLatin1Char('-')))
            number += char(t[pos++].unicode());
        if (digits() == 0)
            return false;
    }
    // Anything left over, such as a unit or a thousands separator, makes the text invalid.
    if (pos != t.size())
        return false;
    // from_chars does not accept a leading plus. Reading number[0] is fine, as at least one digit
    // has been copied by now.
    const char* first = number.data() + (number[0] == '+' ? 1 : 0);
    const auto [end, error] = std::from_chars(first, number.data() + number.size(), value);
    // from_chars reports both directions alike and leaves value unchanged, so the magnitude
    // decides: "1e400" fails as a double, "1e-400" becomes zero.
    if (error == std::errc::result_out_of_range) {
        // Too small for a double reads as zero; too large is an error.
        if (MagnitudeOf(number) >= 0)
            return false;
        // Keeps the sign, so a tiny negative number becomes negative zero.
        value = number[0] == '-' ? -Float(0) : Float(0);
        return true;
    }
    return error == std::errc() && end == number.data() + number.size();
}

} // namespace

bool TryStrToFloat(const QString& text, double& value, const TFormatSettings& settings) {
    return TryStrToFloatOf(text, value, settings);
}

bool TryStrToFloat(const QString& text, long double& value, const TFormatSettings& settings) {
    return TryStrToFloatOf(text, value, settings);
}

double StrToFloat(const QString& text, const TFormatSettings& settings) {
    double value = 0;
    if (!TryStrToFloat(text, value, settings))
        throw EConvertError("'" + text + "' is not a valid floating point value");
    return value;
}

long double StrToExtended(const QString& text, const TFormatSettings& settings) {
    long double value = 0;
    if (!TryStrToFloat(text, value, settings))
        throw EConvertError("'" + text + "' is not a valid floating point value");
    return value;
}

QString FormatDateTime(const QString& format, TDateTime value, const TFormatSettings& settings) {
    return DateTimeFormatter(value, settings).Run(format);
}

QString DateTimeToStr(TDateTime value, const TFormatSettings& settings) {
    return FormatDateTime(QString(), value, settings);
}

bool TryStrToDateTime(const QString& text, TDateTime& value, const TFormatSettings& settings) {
    DateTimeScanner scanner(text, settings);
    TDateTime date = 0;
    TDateTime time = 0;
    // A date may stand alone or be followed by a time, but nothing may remain after either.
    if (scanner.ScanDate(date) && (scanner.AtEnd() || (scanner.ScanTime(time) && scanner.AtEnd()))) {
        value = CombineDateTime(date, time);
        return true;
    }
    // The date attempt has moved the position: "13:45" fails at the missing date separator after
    // 13 has been read, and must be read again from the start as a time.
    scanner.Restart();
    if (scanner.ScanTime(time) && scanner.AtEnd()) {
        // A time alone is a fraction of day 0.
        value = time;
        return true;
    }
    return false;
}

TDateTime StrToDateTime(const QString& text, const TFormatSettings& settings) {
    TDateTime value = 0;
    if (!TryStrToDateTime(text, value, settings))
        throw EConvertError("'" + text + "' is not a valid date and time");
    return value;
}
