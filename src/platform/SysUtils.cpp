/*
 * Converts integers and floating-point values to and from text, trims and changes case, rounds,
 * and expands percent-style format strings. The integer parsers share ParseInteger and then apply
 * their own range; the Try forms return false on bad text, while StrToInt and StrToInt64 raise
 * EConvertError. General float text is first broken into digits and an exponent, then laid out as
 * plain or scientific. Format runs a FormatReader over the string, which pulls arguments in turn
 * and reuses these conversions. The decimal point and thousands comma are fixed, whatever the
 * locale.
 */
#include "SysUtils.h"

#include "Exception.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>

namespace {

// Covers the space and every control character below it; a no-break space (160) is kept.
bool IsTrimmed(QChar c) {
    return c.unicode() <= 32;
}

// Parses the integer text rules of TryStrToInt into a 64-bit magnitude; false on any bad character.
bool ParseInteger(const QString& text, bool& negative, bool& hex, std::uint64_t& magnitude) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Leading spaces are skipped but trailing ones are not: " 12" parses and "12 " fails.
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    negative = false;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    hex = false;
    // The sign comes before the prefix, so "-$10" gives negative, hex and magnitude 16. A lone "0"
    // matches no prefix and stays a decimal digit.
    if (i < n && text[i] == QLatin1Char('$')) {
        hex = true;
        ++i;
    } else if (i < n && (text[i] == QLatin1Char('x') || text[i] == QLatin1Char('X'))) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == QLatin1Char('0') &&
               (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        hex = true;
        i += 2;
    }
    // Rejects text with no digits after the sign or prefix, such as "", "-" or "0x".
    if (i >= n)
        return false;
    const int base = hex ? 16 : 10;
    magnitude = 0;
    for (; i < n; ++i) {
        // The lookup serves both bases, so the test against base is what refuses A to F in decimal
        // text.
        const int d = HexDigitValue(text[i]);
        if (d < 0 || d >= base)
            return false;
        // Tested before multiplying, because unsigned overflow would wrap silently. In decimal,
        // 18446744073709551615 passes and 18446744073709551616 fails.
        if (magnitude > (std::numeric_limits<std::uint64_t>::max() - d) / base)
            return false;
        magnitude = magnitude * base + d;
    }
    return true;
}

[[noreturn]] void RaiseInvalidInteger(const QString& text) {
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

} // namespace

int HexDigitValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

QString TrimLeft(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && IsTrimmed(text[i]))
        ++i;
    return text.mid(i);
}

QString TrimRight(const QString& text) {
    qsizetype n = text.size();
    while (n > 0 && IsTrimmed(text[n - 1]))
        --n;
    return text.left(n);
}

QString Trim(const QString& text) {
    return TrimLeft(TrimRight(text));
}

QString UpperCase(const QString& text) {
    QString out = text;
    // Changes ASCII letters only; accented and other letters stay as they are, which also makes
    // SameText case-sensitive for them.
    for (QChar& c : out)
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(c.unicode() - 32);
    return out;
}

QString LowerCase(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + 32);
    return out;
}

bool SameText(const QString& a, const QString& b) {
    return UpperCase(a) == UpperCase(b);
}

bool TryStrToInt(const QString& text, std::int32_t& value) {
    bool negative = false;
    bool hex = false;
    std::uint64_t m = 0;
    if (!ParseInteger(text, negative, hex, m))
        return false;
    if (hex) {
        // Hex text may fill all 32 bits and is taken as a bit pattern: "$FFFFFFFF" gives -1, and
        // so does "-$1".
        if (m > 0xFFFFFFFFull)
            return false;
        const auto u = static_cast<std::uint32_t>(negative ? (0u - static_cast<std::uint32_t>(m)) : m);
        value = static_cast<std::int32_t>(u);
        return true;
    }
    // The negative side reaches one further, so "-2147483648" is accepted and "2147483648" is not.
    if (negative ? m > 2147483648ull : m > 2147483647ull)
        return false;
    value =
        negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(m)) : static_cast<std::int32_t>(m);
    return true;
}

bool TryStrToInt64(const QString& text, std::int64_t& value) {
    bool negative = false;
    bool hex = false;
    std::uint64_t m = 0;
    if (!ParseInteger(text, negative, hex, m))
        return false;
    if (hex) {
        value = static_cast<std::int64_t>(negative ? 0 - m : m);
        return true;
    }
    const std::uint64_t limit = negative ? 9223372036854775808ull : 9223372036854775807ull;
    if (m > limit)
        return false;
    // Negating in unsigned arithmetic lets a magnitude of 2^63 become the lowest 64-bit value
    // without signed overflow.
    value = negative ? static_cast<std::int64_t>(0 - m) : static_cast<std::int64_t>(m);
    return true;
}

std::int32_t StrToInt(const QString& text) {
    std::int32_t v = 0;
    if (!TryStrToInt(text, v))
        RaiseInvalidInteger(text);
    return v;
}

std::int64_t StrToInt64(const QString& text) {
    std::int64_t v = 0;
    if (!TryStrToInt64(text, v))
        RaiseInvalidInteger(text);
    return v;
}

std::int32_t StrToIntDef(const QString& text, std::int32_t defaultValue) {
    std::int32_t v = 0;
    // The default covers malformed text and numbers out of range alike.
    return TryStrToInt(text, v) ? v : defaultValue;
}

QString IntToStr(std::int64_t value) {
    return QString::number(value);
}

QString IntToHex(std::uint64_t value, int digits) {
    // digits is a minimum: 255 with 4 digits gives "00FF", and longer numbers are not cut.
    return QString::number(value, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

namespace {

// 2^63 itself does not fit; every double below it does.
void CheckInt64Range(double value) {
    // Written as a negated range so that NaN, which fails every comparison, raises too. It must
    // run before the casts, which are undefined for values out of range.
    if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0))
        throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
}

} // namespace

std::int64_t Round(double value) {
    CheckInt64Range(value);
    const double floor = std::floor(value);
    const double diff = value - floor;
    double result = floor;
    // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 (floor -3, which is odd)
    // gives -2.
    if (diff > 0.5 || (diff == 0.5 && std::fmod(floor, 2.0) != 0.0))
        result = floor + 1.0;
    return static_cast<std::int64_t>(result);
}

std::int64_t Trunc(double value) {
    CheckInt64Range(value);
    return static_cast<std::int64_t>(std::trunc(value));
}

namespace {

// The significant digits (no trailing zeros) and the decimal exponent E of value = 0.d1d2... * 10^E.
struct DecimalDigits {
    QString digits;
    int exponent = 0;
    bool negative = false;
};

// Digits and exponent from the scientific text d.ddde[+-]xx of the magnitude.
DecimalDigits FromScientific(const QString& e, bool negative) {
    DecimalDigits d;
    d.negative = negative;
    const qsizetype ePos = e.indexOf(QLatin1Char('e'));
    d.digits = e.left(ePos).remove(QLatin1Char('.'));
    // The extra 1 moves the point in front of the first digit: "1.2345e+03" becomes digits "12345"
    // with exponent 4.
    d.exponent = e.mid(ePos + 1).toInt() + 1;
    while (d.digits.size() > 1 && d.digits.endsWith(QLatin1Char('0')))
        d.digits.chop(1);
    return d;
}

DecimalDigits ToDecimal(double value, int precision) {
    // precision counts significant digits while the 'e' format counts those after the point, hence
    // the minus 1. The sign travels separately, so the text starts with a digit.
    return FromScientific(QString::number(std::fabs(value), 'e', precision - 1), std::signbit(value));
}

DecimalDigits ToDecimal(long double value, int precision) {
    char buffer[64];
    // QString::number takes no long double, and narrowing to double would lose digits.
    const auto result = std::to_chars(std::begin(buffer), std::end(buffer), std::fabs(value),
                                      std::chars_format::scientific, precision - 1);
    return FromScientific(QString::fromLatin1(buffer, result.ptr - buffer), std::signbit(value));
}

QString SpecialFloat(double value) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

template <class Float> QString GeneralFloatText(Float value, int precision, int exponentDigits) {
    if (!std::isfinite(value))
        return SpecialFloat(double(value));
    if (value == 0)
        return QStringLiteral("0");
    // A double carries 18 significant digits at most, an 80-bit extended 20.
    const int maxPrecision = sizeof(Float) > sizeof(double) ? 20 : 18;
    // A precision out of range is replaced by 15, not clamped to the nearest limit.
    if (precision < 1 || precision > maxPrecision)
        precision = 15;
    const DecimalDigits d = ToDecimal(value, precision);
    QString out = d.negative ? QStringLiteral("-") : QString();
    // With precision 15, 1e15 has exponent 16 and turns scientific, while 0.00001 has exponent -4
    // and stays plain.
    if (d.exponent > precision || d.exponent < -4) {
        out += d.digits.left(1);
        if (d.digits.size() > 1)
            out += QLatin1Char('.') + d.digits.mid(1);
        const int exponent = d.exponent - 1;
        // A positive exponent gets no plus sign. exponentDigits is a minimum width held to 0 to 4,
        // so 1e20 with 3 gives "1E020".
        out += QLatin1Char('E') + (exponent < 0 ? QStringLiteral("-") : QString()) +
               QString::number(std::abs(exponent))
                   .rightJustified(std::clamp(exponentDigits, 0, 4), QLatin1Char('0'));
        return out;
    }
    // 0.05 is digits "5" with exponent -1, so one zero goes between "0." and the digits.
    if (d.exponent <= 0)
        return out + QStringLiteral("0.") + QString(-d.exponent, QLatin1Char('0')) + d.digits;
    // Puts back the zeros stripped from whole numbers: 1500 is digits "15" with exponent 4 and
    // gets two.
    if (d.digits.size() <= d.exponent)
        return out + d.digits + QString(d.exponent - d.digits.size(), QLatin1Char('0'));
    return out + d.digits.left(d.exponent) + QLatin1Char('.') + d.digits.mid(d.exponent);
}

} // namespace

QString FloatToStrGeneral(double value, int precision, int exponentDigits) {
    return GeneralFloatText(value, precision, exponentDigits);
}

QString FloatToStrGeneral(long double value, int precision, int exponentDigits) {
    return GeneralFloatText(value, precision, exponentDigits);
}

namespace {

[[noreturn]] void RaiseBadFormat(const QString& format) {
    throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
}

QString GroupThousands(const QString& fixed) {
    const qsizetype dot = fixed.indexOf(QLatin1Char('.'));
    QString intPart = dot < 0 ? fixed : fixed.left(dot);
    const QString rest = dot < 0 ? QString() : fixed.mid(dot);
    // Works from the right, so insertions don't shift the places still to come; i > 0 prevents a
    // leading comma. The text must carry no minus sign, or "-123" would become "-,123".
    for (qsizetype i = intPart.size() - 3; i > 0; i -= 3)
        intPart.insert(i, QLatin1Char(','));
    return intPart + rest;
}

QString ScientificText(double value, int precision) {
    if (!std::isfinite(value))
        return SpecialFloat(value);
    QString e = QString::number(value, 'E', std::max(precision, 1) - 1);
    const qsizetype ePos = e.indexOf(QLatin1Char('E'));
    const QChar sign = e[ePos + 1];
    // Pads the exponent to three digits, so "1.5E+03" becomes "1.5E+003".
    const QString digits = e.mid(ePos + 2).rightJustified(3, QLatin1Char('0'));
    return e.left(ePos + 1) + sign + digits;
}

// Serves one pass: FPos and FNextArg move forward through the format and the arguments. The format
// is held by reference and must outlive the reader.
class FormatReader {
public:
    FormatReader(const QString& format, std::initializer_list<TFormatArg> args)
        : FFormat(format), FArgs(args.begin(), args.end()) {}

    QString Run() {
        QString out;
        while (FPos < FFormat.size()) {
            const QChar c = FFormat[FPos++];
            if (c != QLatin1Char('%'))
                out += c;
            else
                out += Specifier();
        }
        return out;
    }

private:
    const QString& FFormat;
    std::vector<TFormatArg> FArgs;
    qsizetype FPos = 0;
    std::size_t FNextArg = 0;

    // Gives a null character at the end, which matches no digit or sign, so the scanning code
    // needs no bounds checks of its own.
    QChar Peek() const { return FPos < FFormat.size() ? FFormat[FPos] : QChar(); }

    const TFormatArg& NextArg() {
        if (FNextArg >= FArgs.size())
            RaiseBadFormat(FFormat);
        return FArgs[FNextArg++];
    }

    std::int64_t IntArg() {
        // The argument must hold exactly this type; a double given to an integer specifier raises
        // and is not converted.
        const auto* v = std::get_if<std::int64_t>(&NextArg().Value());
        if (!v)
            RaiseBadFormat(FFormat);
        return *v;
    }

    // A number written in the format or "*"; -1 when neither.
    int ReadNumber() {
        if (Peek() == QLatin1Char('*')) {
            ++FPos;
            return static_cast<int>(IntArg());
        }
        // Starting from -1 keeps "no number" distinct from a written 0.
        int n = -1;
        while (Peek().isDigit()) {
            n = (n < 0 ? 0 : n * 10) + Peek().digitValue();
            ++FPos;
        }
        return n;
    }

    QString Specifier() {
        if (Peek() == QLatin1Char('%')) {
            ++FPos;
            return QStringLiteral("%");
        }
        // This number may be an argument index or the width; the colon decides. In "%1:5d" the 1
        // is an index and 5 the width, while in "%5d" the 5 is the width.
        int number = ReadNumber();
        if (Peek() == QLatin1Char(':')) {
            ++FPos;
            // Indexes count from 0, and later specifiers continue from here: "%1:s %s" uses
            // arguments 1 and 2.
            FNextArg = static_cast<std::size_t>(std::max(number, 0));
            number = -1;
        }
        bool left = false;
        if (Peek() == QLatin1Char('-')) {
            left = true;
            ++FPos;
        }
        // For "%-8s" no number came before the minus, so the width is read here.
        const int width = number >= 0 ? number : ReadNumber();
        int precision = -1;
        if (Peek() == QLatin1Char('.')) {
            ++FPos;
            precision = std::max(ReadNumber(), 0);
        }
        if (FPos >= FFormat.size())
            RaiseBadFormat(FFormat);
        const QChar type = FFormat[FPos++].toLower();
        QString text = Convert(type.toLatin1(), precision);
        // Width pads but does not cut; without a width it is -1 and this does nothing.
        if (width > text.size())
            text = left ? text.leftJustified(width) : text.rightJustified(width);
        return text;
    }

    double FloatArg() {
        const auto& value = NextArg().Value();
        if (const auto* d = std::get_if<double>(&value))
            return *d;
        RaiseBadFormat(FFormat);
    }

    QString Convert(char type, int precision) {
        switch (type) {
        case 'd':
            return DecimalText(IntArg(), precision);
        case 'u': {
            const std::int64_t v = IntArg();
            // A negative value within 32 bits is shown as its unsigned 32-bit pattern, so -1 gives
            // 4294967295.
            const auto u = v >= INT32_MIN && v < 0 ? std::int64_t(std::uint32_t(v)) : v;
            return DecimalText(u, precision);
        }
        case 'x': {
            const std::int64_t v = IntArg();
            const bool fits32 = v >= INT32_MIN && v <= static_cast<std::int64_t>(UINT32_MAX);
            // Values that fit 32 bits print as such: -1 gives FFFFFFFF and not sixteen digits.
            const auto u = fits32 ? std::uint64_t(std::uint32_t(v)) : std::uint64_t(v);
            return IntToHex(u, std::max(precision, 0));
        }
        case 'p': {
            const auto* p = std::get_if<std::uintptr_t>(&NextArg().Value());
            if (!p)
                RaiseBadFormat(FFormat);
            return IntToHex(*p, 2 * sizeof(void*));
        }
        case 's': {
            const auto* s = std::get_if<QString>(&NextArg().Value());
            if (!s)
                RaiseBadFormat(FFormat);
            // For strings the precision is a maximum length: "%.3s" of "abcdef" gives "abc".
            return precision >= 0 ? s->left(precision) : *s;
        }
        case 'e':
            return ScientificText(FloatArg(), precision < 0 ? 15 : precision);
        case 'f':
            return FixedText(FloatArg(), precision < 0 ? 2 : precision, false);
        case 'n':
            return FixedText(FloatArg(), precision < 0 ? 2 : precision, true);
        case 'm': {
            const double v = FloatArg();
            // Formats the magnitude so that the minus can go before the dollar sign: -1234.5 gives
            // "-$1,234.50".
            const QString amount = FixedText(std::fabs(v), precision < 0 ? 2 : precision, true);
            return (v < 0 ? QStringLiteral("-$") : QStringLiteral("$")) + amount;
        }
        case 'g':
            return FloatToStrGeneral(FloatArg(), precision < 0 ? 15 : precision);
        default:
            RaiseBadFormat(FFormat);
        }
    }

    static QString DecimalText(std::int64_t v, int precision) {
        // Negating as unsigned also handles the lowest 64-bit value. Precision pads the digits
        // without counting the sign, so "%.4d" of -7 gives "-0007".
        QString digits = QString::number(v < 0 ? 0 - std::uint64_t(v) : std::uint64_t(v));
        if (precision > digits.size())
            digits = digits.rightJustified(precision, QLatin1Char('0'));
        return v < 0 ? QLatin1Char('-') + digits : digits;
    }

    static QString FixedText(double v, int precision, bool grouped) {
        if (!std::isfinite(v))
            return SpecialFloat(v);
        const QString fixed = QString::number(v, 'f', precision);
        if (!grouped)
            return fixed;
        // The minus is taken off before grouping, since GroupThousands counts every character
        // before the point as a digit.
        return fixed.startsWith(QLatin1Char('-')) ? QLatin1Char('-') + GroupThousands(fixed.mid(1))
                                                  : GroupThousands(fixed);
    }
};

} // namespace

QString Format(const QString& format, std::initializer_list<TFormatArg> args) {
    return FormatReader(format, args).Run();
}
