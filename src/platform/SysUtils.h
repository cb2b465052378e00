// Run-time helpers for texts, numbers and files.
#pragma once

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <variant>

// Run-time helpers with the semantics the program's texts and numbers were written for.

// The value of a hexadecimal digit of either case; -1 for any other character.
int HexDigitValue(QChar c);

// Removes leading and trailing characters with codes 0..32.
QString Trim(const QString& text);
QString TrimLeft(const QString& text);
QString TrimRight(const QString& text);
// Changes only "a".."z" (respectively "A".."Z").
QString UpperCase(const QString& text);
QString LowerCase(const QString& text);
bool SameText(const QString& a, const QString& b);

// Integer text: leading blanks, an optional sign, decimal digits or hexadecimal after "$", "x" or "0x".
// Decimal values must fit 32 bits; hexadecimal values up to $FFFFFFFF wrap into the signed range.
bool TryStrToInt(const QString& text, std::int32_t& value);
bool TryStrToInt64(const QString& text, std::int64_t& value);
// Raises EConvertError "'<text>' is not a valid integer value".
std::int32_t StrToInt(const QString& text);
std::int64_t StrToInt64(const QString& text);
std::int32_t StrToIntDef(const QString& text, std::int32_t defaultValue);
QString IntToStr(std::int64_t value);
// Upper-case hexadecimal with at least the given number of digits.
QString IntToHex(std::uint64_t value, int digits);

// Rounds to the nearest integer, ties to the even neighbour. Raises EInvalidOp "Invalid floating point
// operation" for a value that is not finite or lies outside the 64-bit range (so does Trunc).
std::int64_t Round(double value);
// Drops the fraction.
std::int64_t Trunc(double value);

// General float format: the shortest of fixed and scientific notation with the given significant digits;
// scientific below 1E-5 or with more integer digits than the precision, exponent without "+" and without
// leading zeros (1E20, 1.5E-6), or padded with zeros to exponentDigits (0..4). Decimal separator ".".
QString FloatToStrGeneral(double value, int precision = 15, int exponentDigits = 0);
// The same for a long double (digits beyond a double's are kept, at most 20).
QString FloatToStrGeneral(long double value, int precision, int exponentDigits = 0);

// One argument of Format.
class TFormatArg {
public:
    TFormatArg(int v) : FValue(std::int64_t(v)) {}
    TFormatArg(unsigned v) : FValue(std::int64_t(v)) {}
    TFormatArg(long v) : FValue(std::int64_t(v)) {}
    TFormatArg(unsigned long v) : FValue(std::int64_t(v)) {}
    TFormatArg(long long v) : FValue(std::int64_t(v)) {}
    TFormatArg(unsigned long long v) : FValue(std::int64_t(v)) {}
    TFormatArg(double v) : FValue(v) {}
    TFormatArg(const QString& v) : FValue(v) {}
    TFormatArg(const char* v) : FValue(QString::fromUtf8(v)) {}
    TFormatArg(const void* v) : FValue(reinterpret_cast<std::uintptr_t>(v)) {}

    const std::variant<std::int64_t, double, QString, std::uintptr_t>& Value() const { return FValue; }

private:
    std::variant<std::int64_t, double, QString, std::uintptr_t> FValue;
};

// The format text with each specifier replaced by its argument: "%" ["index:"] ["-"] [width] ["." precision]
// type. "index:" makes that argument and the ones after it the next; "-" pads to the width on the right,
// else on the left; "*" takes a width or precision from the arguments. Types: d decimal (precision: least
// digits), u likewise with a negative 32-bit value taken as unsigned, x hexadecimal in upper case
// (precision: least digits), e scientific (precision: digits, 15; exponent with sign and three digits),
// f fixed (precision: decimals, 2), n fixed with thousands separators, m n after "$" ("-$" when
// negative), g FloatToStrGeneral (precision: significant digits, 15), p a pointer in hexadecimal, s text
// (precision: most characters); "%%" is "%". A bad format or an argument of the wrong kind raises
// EConvertError.
QString Format(const QString& format, std::initializer_list<TFormatArg> args);
