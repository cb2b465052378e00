/*
 * Holds one tagged value and converts it on demand to integers, reals, dates, booleans or text.
 * Almost every read dispatches with std::visit on the stored alternative, so the tag alone decides
 * which rule applies and the held value is never changed by a conversion. The three integer
 * conversions share one range-checked routine and the two real ones share another, both taking the
 * target type so that errors can name it. Text is parsed by trying several readings in a fixed
 * order, and a cast error follows when none fits. 8-bit text is first decoded to 16-bit text and
 * then treated the same way.
 */
#include "Variant.h"

#include "FixedFormats.h"
#include "platform/AnsiCodec.h"
#include "platform/SysUtils.h"

#include <cmath>
#include <limits>

T_DEFINE_CLASS(EVariantError, Exception)
T_DEFINE_CLASS(EVariantTypeCastError, EVariantError)
T_DEFINE_CLASS(EVariantOverflowError, EVariantError)
T_DEFINE_CLASS(EVariantBadIndexError, EVariantError)

namespace {

// Merges several lambdas into one visitor whose overload resolution picks the handler. Keep a
// handler for each arithmetic alternative: without the bool one, for example, a bool would promote
// to the std::int32_t handler and still compile.
template <class... F> struct TOverloaded : F... { using F::operator()...; };
// Lets the braced list of lambdas deduce F, which C++17 does not do for an aggregate by itself.
template <class... F> TOverloaded(F...) -> TOverloaded<F...>;

// Fixed-format real text; too large a number or a special value is no real text.
bool TryTextToDouble(const QString& text, double& value) {
    return TryStrToFloat(text, value, FixedFormatSettings()) && std::isfinite(value);
}

// Accepts just the two words, in any case and with surrounding blanks, so " TRUE " is true.
// Numeric text is refused here, and value is then left untouched; callers try numbers separately.
bool TryTextToBoolean(const QString& text, bool& value) {
    const QString t = Trim(text);
    if (SameText(t, QStringLiteral("True")))
        value = true;
    else if (SameText(t, QStringLiteral("False")))
        value = false;
    else
        return false;
    return true;
}

bool TryTextToDateTime(const QString& text, TDateTime& value) {
    return TryStrToDateTime(text, value, FixedFormatSettings());
}

} // namespace

Variant Variant::Null() {
    Variant v;
    v.FValue = TNull{};
    return v;
}

// Wrapping the number in TDate keeps it a different alternative from a plain double, so
// FromDate(1.5) and Variant(1.5) report different types and compare unequal.
Variant Variant::FromDate(TDateTime value) {
    Variant v;
    v.FValue = TDate{value};
    return v;
}

Variant Variant::Array(QList<Variant> elements) {
    Variant v;
    v.FValue = std::move(elements);
    return v;
}

// An array reports 0x200C (varArray | varVariant) whatever its elements hold. That expression is
// an integer, hence the cast: std::visit needs the same return type from every handler.
TVarType Variant::VarType() const {
    return std::visit(TOverloaded{
                          [](std::monostate) { return varEmpty; },
                          [](TNull) { return varNull; },
                          [](std::int16_t) { return varSmallint; },
                          [](std::int32_t) { return varInteger; },
                          [](std::int64_t) { return varInt64; },
                          [](double) { return varDouble; },
                          [](TDate) { return varDate; },
                          [](bool) { return varBoolean; },
                          [](const QString&) { return varUString; },
                          [](const QByteArray&) { return varString; },
                          [](const TArray&) { return TVarType(varArray | varVariant); },
                      },
                      FValue);
}

// Dates and booleans do not count as numeric, although both convert to numbers.
bool Variant::IsNumeric() const {
    switch (VarType()) {
    case varSmallint:
    case varInteger:
    case varInt64:
    case varDouble:
        return true;
    default:
        return false;
    }
}

int Variant::ArrayCount() const {
    if (const auto* a = std::get_if<TArray>(&FValue))
        return int(a->size());
    CastError(TVarType(varArray | varVariant));
}

// The reference points into this variant's own list, so it must not be kept past a change to, or
// the end of, this variant.
const Variant& Variant::Element(int index) const {
    const auto* a = std::get_if<TArray>(&FValue);
    if (!a)
        CastError(TVarType(varArray | varVariant));
    if (index < 0 || index >= a->size())
        throw EVariantBadIndexError(QStringLiteral("Variant or safe array index out of bounds"));
    return (*a)[index];
}

void Variant::SetElement(int index, Variant value) {
    // Called for its checks alone: it raises for a non-array or a bad index, so the unchecked
    // access below is valid.
    Element(index);
    std::get<TArray>(FValue)[index] = std::move(value);
}

void Variant::CastError(TVarType target) const {
    throw EVariantTypeCastError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                                    .arg(VarTypeAsText(VarType()), VarTypeAsText(target)));
}

// Variant(40000).ToSmallint() ends here with "Overflow while converting variant of type (Integer)
// into type (Smallint)".
void Variant::OverflowError(TVarType target) const {
    throw EVariantOverflowError(
        QStringLiteral("Overflow while converting variant of type (%1) into type (%2)")
            .arg(VarTypeAsText(VarType()), VarTypeAsText(target)));
}

// Both limits are inclusive and must lie within the target type, since callers narrow the result
// without another check. True gives -1 and skips the range test because -1 and 0 fit every target
// used here.
std::int64_t Variant::ToIntegerIn(TVarType target, std::int64_t min, std::int64_t max) const {
    const auto inRange = [&](std::int64_t v) {
        if (v < min || v > max)
            OverflowError(target);
        return v;
    };
    // The 64-bit limits are tested before rounding, as a NaN or an oversized real has no integer
    // result. -2^63 itself is accepted because it fits. The target's narrower range is tested
    // afterwards, on the rounded value.
    const auto fromReal = [&](double v) -> std::int64_t {
        // 2^63 itself does not fit; everything below it does.
        if (!std::isfinite(v) || v >= 9223372036854775808.0 || v < -9223372036854775808.0)
            OverflowError(target);
        return inRange(Round(v));
    };
    // Whole numbers are tried first to stay exact: 9007199254740993 would become 9007199254740992
    // if read as a double. A number out of range raises an overflow error, while text with no
    // valid reading raises a cast error.
    const auto fromText = [&](const QString& text) -> std::int64_t {
        std::int64_t i = 0;
        double d = 0;
        bool b = false;
        if (TryStrToInt64(Trim(text), i))
            return inRange(i);
        if (TryTextToDouble(text, d))
            return fromReal(d);
        if (TryTextToBoolean(text, b))
            return b ? -1 : 0;
        CastError(target);
    };
    // Handlers that only raise need an explicit return type; otherwise they would deduce void and
    // std::visit would reject the mix.
    return std::visit(TOverloaded{
                          [](std::monostate) -> std::int64_t { return 0; },
                          [&](TNull) -> std::int64_t { CastError(target); },
                          [&](std::int16_t v) { return inRange(v); },
                          [&](std::int32_t v) { return inRange(v); },
                          [&](std::int64_t v) { return inRange(v); },
                          [&](double v) { return fromReal(v); },
                          [&](TDate v) { return fromReal(v.Value); },
                          [](bool v) -> std::int64_t { return v ? -1 : 0; },
                          [&](const QString& v) { return fromText(v); },
                          [&](const QByteArray& v) { return fromText(FromAnsi(v)); },
                          [&](const TArray&) -> std::int64_t { CastError(target); },
                      },
                      FValue);
}

std::int16_t Variant::ToSmallint() const {
    return std::int16_t(ToIntegerIn(varSmallint, std::numeric_limits<std::int16_t>::min(),
                                    std::numeric_limits<std::int16_t>::max()));
}

std::int32_t Variant::ToInteger() const {
    return std::int32_t(ToIntegerIn(varInteger, std::numeric_limits<std::int32_t>::min(),
                                    std::numeric_limits<std::int32_t>::max()));
}

// With the full 64-bit range as limits, stored integers always pass; only a real, a date or text
// can overflow.
std::int64_t Variant::ToInt64() const {
    return ToIntegerIn(varInt64, std::numeric_limits<std::int64_t>::min(),
                       std::numeric_limits<std::int64_t>::max());
}

// The target names the type in errors and, when it is varDate, also allows date text. 64-bit
// integers beyond 2^53 may lose their low digits here, without an error.
double Variant::ToReal(TVarType target) const {
    const auto fromText = [&](const QString& text) -> double {
        double d = 0;
        bool b = false;
        TDateTime date = 0;
        // A number wins over a date, so "1.5" converted to a date is taken directly as the date's
        // numeric value.
        if (TryTextToDouble(text, d))
            return d;
        if (target == varDate && TryTextToDateTime(text, date))
            return date;
        if (TryTextToBoolean(text, b))
            return b ? -1.0 : 0.0;
        CastError(target);
    };
    return std::visit(TOverloaded{
                          [](std::monostate) { return 0.0; },
                          [&](TNull) -> double { CastError(target); },
                          [](std::int16_t v) { return double(v); },
                          [](std::int32_t v) { return double(v); },
                          [](std::int64_t v) { return double(v); },
                          [](double v) { return v; },
                          [](TDate v) { return v.Value; },
                          [](bool v) { return v ? -1.0 : 0.0; },
                          [&](const QString& v) { return fromText(v); },
                          [&](const QByteArray& v) { return fromText(FromAnsi(v)); },
                          [&](const TArray&) -> double { CastError(target); },
                      },
                      FValue);
}

double Variant::ToDouble() const {
    return ToReal(varDouble);
}

TDateTime Variant::ToDate() const {
    return ToReal(varDate);
}

// The words are tried before numbers, and any nonzero number is true, so the text "-1" gives true
// and "0" gives false.
bool Variant::ToBoolean() const {
    const auto fromText = [&](const QString& text) {
        bool b = false;
        double d = 0;
        if (TryTextToBoolean(text, b))
            return b;
        if (TryTextToDouble(text, d))
            return d != 0.0;
        CastError(varBoolean);
    };
    return std::visit(TOverloaded{
                          [](std::monostate) { return false; },
                          [&](TNull) -> bool { CastError(varBoolean); },
                          [](std::int16_t v) { return v != 0; },
                          [](std::int32_t v) { return v != 0; },
                          [](std::int64_t v) { return v != 0; },
                          [](double v) { return v != 0.0; },
                          [](TDate v) { return v.Value != 0.0; },
                          [](bool v) { return v; },
                          [&](const QString& v) { return fromText(v); },
                          [&](const QByteArray& v) { return fromText(FromAnsi(v)); },
                          [&](const TArray&) -> bool { CastError(varBoolean); },
                      },
                      FValue);
}

QString Variant::ToString() const {
    return std::visit(TOverloaded{
                          [](std::monostate) { return QString(); },
                          [&](TNull) -> QString { CastError(varUString); },
                          [](std::int16_t v) { return IntToStr(v); },
                          [](std::int32_t v) { return IntToStr(v); },
                          [](std::int64_t v) { return IntToStr(v); },
                          [](double v) { return FloatToStrGeneral(v, 15); },
                          [](TDate v) { return FixedDateTimeToStr(v.Value); },
                          [](bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); },
                          [](const QString& v) { return v; },
                          [](const QByteArray& v) { return FromAnsi(v); },
                          [&](const TArray&) -> QString { CastError(varUString); },
                      },
                      FValue);
}

// Stored 8-bit text is returned as it is, avoiding a trip through 16-bit text that could alter
// bytes.
QByteArray Variant::ToAnsiString() const {
    if (const auto* bytes = std::get_if<QByteArray>(&FValue))
        return *bytes;
    // ToString would raise for these too, but its message would name UnicodeString as the target
    // instead of String.
    if (IsNull() || IsArray())
        CastError(varString);
    return ToAnsi(ToString());
}

// The stored alternatives must match before values are compared, with no conversion: a Smallint 5
// differs from an Integer 5. Two Empty values are equal, as are two Nulls, but a NaN is unequal
// even to itself.
bool Variant::operator==(const Variant& other) const {
    return FValue == other.FValue;
}

// Clearing the array flag before the recursive call ends the recursion: 0x200C gives "Array " and
// then 0x000C gives "Variant". A code without a name is shown in hexadecimal, so 0x0011 gives
// "$0011".
QString VarTypeAsText(TVarType type) {
    if (type & varArray)
        return QStringLiteral("Array ") + VarTypeAsText(TVarType(type & ~varArray));
    switch (type) {
    case varEmpty:
        return QStringLiteral("Empty");
    case varNull:
        return QStringLiteral("Null");
    case varSmallint:
        return QStringLiteral("Smallint");
    case varInteger:
        return QStringLiteral("Integer");
    case varDouble:
        return QStringLiteral("Double");
    case varDate:
        return QStringLiteral("Date");
    case varBoolean:
        return QStringLiteral("Boolean");
    case varVariant:
        return QStringLiteral("Variant");
    case varInt64:
        return QStringLiteral("Int64");
    case varString:
        return QStringLiteral("String");
    case varUString:
        return QStringLiteral("UnicodeString");
    default:
        return QLatin1Char('$') + IntToHex(type, 4);
    }
}

// Only Null is excused from the cast error; an array still raises.
QString VarToStr(const Variant& value) {
    return value.IsNull() ? QString() : value.ToString();
}
