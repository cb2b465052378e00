// The program's Variant with strict conversions.
#pragma once

#include "platform/DateTime.h"
#include "platform/Exception.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <variant>

// Variant type codes, with the values the program's scripts and definitions know.
enum TVarType : std::uint16_t {
    varEmpty = 0x0000,
    varNull = 0x0001,
    varSmallint = 0x0002,
    varInteger = 0x0003,
    varDouble = 0x0005,
    varDate = 0x0007,
    varBoolean = 0x000B,
    varVariant = 0x000C,
    varInt64 = 0x0014,
    varString = 0x0100,  // 8-bit string
    varUString = 0x0102, // 16-bit string
    varArray = 0x2000,   // flag: an array of the element type
};

T_DECLARE_EXCEPTION(EVariantError, Exception)
// "Could not convert variant of type (X) into type (Y)".
T_DECLARE_EXCEPTION(EVariantTypeCastError, EVariantError)
// "Overflow while converting variant of type (X) into type (Y)".
T_DECLARE_EXCEPTION(EVariantOverflowError, EVariantError)
// An array index outside the array.
T_DECLARE_EXCEPTION(EVariantBadIndexError, EVariantError)

// The program's own variant value with strict conversions: a conversion that cannot be made raises
// instead of guessing. Empty (unassigned) converts to 0, false and the empty text; Null converts to
// nothing. Numbers and dates convert to and from text in the fixed format ("." as decimal separator),
// never in the user's locale.
class Variant {
public:
    Variant() = default;
    Variant(bool value) : FValue(value) {}
    Variant(std::int16_t value) : FValue(value) {}
    Variant(int value) : FValue(std::int32_t(value)) {}
    Variant(long value) : FValue(std::int64_t(value)) {}
    Variant(long long value) : FValue(std::int64_t(value)) {}
    Variant(double value) : FValue(value) {}
    Variant(const QString& value) : FValue(value) {}
    Variant(const char* utf8) : FValue(QString::fromUtf8(utf8)) {}
    Variant(const QByteArray& ansi) : FValue(ansi) {}

    static Variant Null();
    static Variant FromDate(TDateTime value);
    static Variant Array(QList<Variant> elements);

    TVarType VarType() const;
    bool IsEmpty() const { return VarType() == varEmpty; }
    bool IsNull() const { return VarType() == varNull; }
    bool IsEmptyOrNull() const { return IsEmpty() || IsNull(); }
    bool IsArray() const { return VarType() == (varArray | varVariant); }
    bool IsString() const { return VarType() == varString || VarType() == varUString; }
    bool IsNumeric() const;

    // Array access (indices from 0); a non-array raises a cast error, a bad index EVariantBadIndexError.
    int ArrayCount() const;
    const Variant& Element(int index) const;
    void SetElement(int index, Variant value);

    std::int16_t ToSmallint() const;
    std::int32_t ToInteger() const;
    std::int64_t ToInt64() const;
    double ToDouble() const;
    TDateTime ToDate() const;
    // Numbers: zero is false; text: "True"/"False" in any case or a number.
    bool ToBoolean() const;
    // Booleans give "True"/"False"; dates the fixed date-time text.
    QString ToString() const;
    // The 16-bit text in the ANSI code page.
    QByteArray ToAnsiString() const;

    // Same type and same value (arrays element by element).
    bool operator==(const Variant& other) const;
    bool operator!=(const Variant& other) const { return !(*this == other); }

private:
    struct TNull {
        bool operator==(const TNull&) const { return true; }
    };
    struct TDate {
        double Value;
        bool operator==(const TDate& o) const { return Value == o.Value; }
    };
    using TArray = QList<Variant>;
    std::variant<std::monostate, TNull, std::int16_t, std::int32_t, std::int64_t, double, TDate, bool,
                 QString, QByteArray, TArray>
        FValue;

    std::int64_t ToIntegerIn(TVarType target, std::int64_t min, std::int64_t max) const;
    double ToReal(TVarType target) const;
    [[noreturn]] void CastError(TVarType target) const;
    [[noreturn]] void OverflowError(TVarType target) const;
};

// "Empty", "Null", "Smallint", "Integer", "Double", "Date", "Boolean", "Int64", "String",
// "UnicodeString", "Array " + element type, ...
QString VarTypeAsText(TVarType type);
// The value as text, Null giving the empty text.
QString VarToStr(const Variant& value);
