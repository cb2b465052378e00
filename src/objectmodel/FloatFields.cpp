/*
 * Holds floating-point field values in three widths and moves them between text, variants, config
 * nodes and project nodes. The base class handles locale text and range checks through variants,
 * the template keeps the typed number beside a null flag, and each width supplies its own node
 * writers. Setters and the config reader go through SetAsFloat, which reports a change, while the
 * project reader stores the number directly. Limits and default live in the field description,
 * which ApplyDefinition fills through SetRange. Both node readers check against them and fall back
 * to the default.
 */
#include "FloatFields.h"

#include "definitions/RawDataObject.h"
#include "definitions/XMLReferenceField.h"
#include "foundation/CanvasFunctions.h"
#include "foundation/Exceptions.h"
#include "foundation/FixedFormats.h"
#include "foundation/XMLBase.h"
#include "platform/SysUtils.h"

#include <cmath>
#include <limits>
#include <optional>

T_DEFINE_CLASS(TFieldFloat, TFieldDynamic)
T_DEFINE_OBJECT_CLASS(TFieldExtended, TFieldFloat)
T_DEFINE_OBJECT_CLASS(TFieldDouble, TFieldFloat)
T_DEFINE_OBJECT_CLASS(TFieldSingle, TFieldFloat)

namespace {

// The same limit: equal and of the same sign, so that -0 is no 0.
bool FloatFieldsSameLimit(long double a, long double b) {
    // NaN equals nothing, itself included, so SetRange treats a NaN limit as a change each time.
    return a == b && std::signbit(a) == std::signbit(b);
}

// Significant digits, built-in maximum and raw cell of each width.
template <class Float> struct TFloatTraits;

template <> struct TFloatTraits<long double> {
    static constexpr int Precision = 20;
    static constexpr long double BuiltInMaximum = std::numeric_limits<long double>::max();
    using TCell = TRawDataFieldExtended;
};

template <> struct TFloatTraits<double> {
    static constexpr int Precision = 16;
    // Slightly below the largest finite double, so 1.75e308 is finite yet out of range unless the
    // definition raises the maximum.
    static constexpr double BuiltInMaximum = 1.7e308;
    using TCell = TRawDataFieldDouble;
};

template <> struct TFloatTraits<float> {
    static constexpr int Precision = 8;
    static constexpr float BuiltInMaximum = 3.4e38f;
    using TCell = TRawDataFieldSingle;
};

// A stored value a field holds: finite also as a double (the project file's number), and within the
// limits where they are set or the default, which the field writes while no value was given.
template <class Float> bool StoredValueTaken(Float value, Float minimum, Float maximum, Float defaultValue) {
    // Where long double is wider than double, 1e400 passes the first test but becomes infinite as
    // a double, so it needs the second.
    if (!std::isfinite(value) || !std::isfinite(double(value)))
        return false;
    // A minimum not below the maximum means no limits: 0 and 0 accept any finite number. With 1 to
    // 10 and default 0, a stored 0 is still accepted.
    return minimum >= maximum || (value >= minimum && value <= maximum) || value == defaultValue;
}

template <class Float> int CompareFloats(Float a, Float b) {
    // A NaN on either side gives 0, the same answer as equality, so an ordering never depends on
    // it.
    return std::isnan(a) || std::isnan(b) ? 0 : CompareFieldValues(a, b);
}

} // namespace

// ---- TFieldFloat ----

std::array<Variant, 3> TFieldFloat::GetRangeVariants() {
    return {GetMinVariant(), GetMaxVariant(), GetDefaultVariant()};
}

QString TFieldFloat::GetValueUsrStr() {
    const Variant value = GetAsVariant();
    return value.IsNull() ? QString() : FloatToStrPrecision(15, value.ToDouble());
}

// User text is parsed with the local format settings, unlike SetValueStr, which uses the fixed
// format. Blank text becomes null only on a nullable field; otherwise it still reaches the parser.
void TFieldFloat::SetValueUsrStr(const QString& text) {
    if (IsNullable() && Trim(text).isEmpty())
        SetIsNull(true);
    else
        SetFloatValue(StrToExtended(text, LocalFormatSettings()));
}

// A failed conversion is returned as the message instead of being thrown. Both bounds are
// inclusive, and NaN fails both comparisons, so it is rejected with the range message.
bool TFieldFloat::Validate(const Variant& value, const QString&, QString& message) {
    message.clear();
    double number = 0;
    try {
        number = value.ToDouble();
    } catch (const std::exception& e) {
        message = ExceptionMessage(e);
        return false;
    }
    const Variant minimum = GetMinVariant();
    const Variant maximum = GetMaxVariant();
    if (number >= minimum.ToDouble() && number <= maximum.ToDouble())
        return true;
    message = "Out side valid range (" + VarToStr(minimum) + " .. " + VarToStr(maximum) + ")";
    return false;
}

TFieldFloat* AsFieldFloat(TObject* object) {
    return dynamic_cast<TFieldFloat*>(object);
}

TFieldSingle* AsFieldSingle(TObject* object) {
    return dynamic_cast<TFieldSingle*>(object);
}

// ---- TFieldFloatKind ----

template <class Float> Float TFieldFloatKind<Float>::GetAsFloat() {
    // UpdateValue must run before FValue is read. The null flag is not consulted, so callers that
    // must tell null from a number test IsNull first.
    UpdateValue();
    return FValue;
}

template <class Float> void TFieldFloatKind<Float>::SetAsFloat(Float value) {
    // Assigning the number already held still matters on a null field: with FValue 0 and the flag
    // set, assigning 0 has to clear the null. NaN is dropped silently.
    if (std::isnan(value) || (value == FValue && !NullFlag()))
        return;
    // Value and flag are both settled before Changed runs, so anything it triggers sees the new
    // state.
    FValue = value;
    SetNullFlag(false);
    Changed(true);
}

// Skips ChangeFieldDescription when nothing differs. The current value is not checked against the
// new limits here.
template <class Float>
void TFieldFloatKind<Float>::SetRange(Float minimum, Float maximum, Float defaultValue) {
    const TFieldDescription& current = FieldDescription();
    if (FloatFieldsSameLimit(current.FloatMinimum, minimum) &&
        FloatFieldsSameLimit(current.FloatMaximum, maximum) &&
        FloatFieldsSameLimit(current.FloatDefault, defaultValue))
        return;
    ChangeFieldDescription([&](TFieldDescription& description) {
        description.FloatMinimum = minimum;
        description.FloatMaximum = maximum;
        description.FloatDefault = defaultValue;
    });
}

template <> long double TFieldFloatKind<long double>::ParseFixed(const QString& text) {
    return FixedStrToExtended(text);
}

template <> double TFieldFloatKind<double>::ParseFixed(const QString& text) {
    return FixedStrToFloat(text);
}

template <> float TFieldFloatKind<float>::ParseFixed(const QString& text) {
    // Parsed as a double and then narrowed: a number near 1e39 becomes infinity in IEEE
    // arithmetic, which StoredValueTaken refuses.
    return float(FixedStrToFloat(text));
}

template <class Float> QString TFieldFloatKind<Float>::FixedText(Float value) const {
    return ExtendedToStrPrecisionFixed(TFloatTraits<Float>::Precision, value);
}

template <class Float> QString TFieldFloatKind<Float>::UserText(Float value) const {
    return ExtendedToStrPrecision(TFloatTraits<Float>::Precision, value);
}

// Returns true when the text was consumed as null, so callers parse only on false. Blank text on a
// field that is not nullable gives false and goes on to the parser.
template <class Float> bool TFieldFloatKind<Float>::ReadNull(const QString& text) {
    if (!IsNullable() || !Trim(text).isEmpty())
        return false;
    SetIsNull(true);
    return true;
}

template <class Float> QString TFieldFloatKind<Float>::GetValueStr() {
    return IsNull() ? QString() : FixedText(FValue);
}

template <class Float> QString TFieldFloatKind<Float>::GetValueUsrStr() {
    return IsNull() ? QString() : UserText(FValue);
}

template <class Float> void TFieldFloatKind<Float>::SetValueStr(const QString& text) {
    if (!ReadNull(text))
        SetAsFloat(ParseFixed(text));
}

template <class Float> Variant TFieldFloatKind<Float>::GetAsVariant() {
    // The variant carries a double, so an extended value loses any digits beyond that width.
    return IsNull() ? Variant::Null() : Variant(double(FValue));
}

// Text is read in the fixed format, not the local one. A null given to a field that is not
// nullable falls through to the numeric conversion. No limits are checked on this path.
template <class Float> void TFieldFloatKind<Float>::SetAsVariant(const Variant& value) {
    if (IsNullable() && value.IsNull())
        SetIsNull(true);
    else if (value.IsString())
        SetAsFloat(ParseFixed(VarToStr(value)));
    else
        SetAsFloat(Float(value.ToDouble()));
}

template <class Float>
void TFieldFloatKind<Float>::ReadCfgValue(TXMLBase*, const TXmlNode& node, const TXMLConfigFormat&) {
    const QString text = TXMLBase::ReadCDataText(node);
    if (ReadNull(text))
        return;
    // A text beyond the number range, or a value the project file could not hold again, is refused as
    // the project's reader refuses it.
    std::optional<Float> value;
    try {
        // A conversion error leaves the optional empty, so unreadable text and out-of-range
        // numbers share the refusal below. Other exceptions pass through.
        value = ParseFixed(text);
    } catch (const EConvertError&) {
    }
    if (value && StoredValueTaken(*value, Minimum(), Maximum(), Default())) {
        SetAsFloat(*value);
        return;
    }
    // The default is stored before the refusal is reported. With limits 0 to 10 and default 5, the
    // text 12 leaves 5 in the field and hands "12" to RefuseConfigText.
    SetAsFloat(Default());
    RefuseConfigText(Trim(text));
}

template <class Float>
void TFieldFloatKind<Float>::WriteCfgValue(TXMLBase* document, const TXmlNode& node,
                                           const TXMLConfigFormat&) {
    if (!document || !node)
        return;
    if (IsNull())
        document->WriteText(node, QString());
    else
        WriteCfgNumber(*document, node, FValue);
}

// Assigns FValue and the flag without calling Changed, so loading does not report an edit through
// this method.
template <class Float> void TFieldFloatKind<Float>::ReadXMLDBValue(TXMLBase*, const TXmlNode& node) {
    const QString text = TXMLBase::ReadText(node);
    if (IsNullable() && Trim(text).isEmpty()) {
        SetNullFlag(true);
        return;
    }
    // Parsing comes before any assignment, so if it throws, the old value and null flag remain and
    // the exception reaches the caller.
    const Float value = ParseFixed(text);
    SetNullFlag(false);
    if (StoredValueTaken(value, Minimum(), Maximum(), Default())) {
        FValue = value;
        return;
    }
    FValue = Default();
    RefuseStoredText(Trim(text));
}

template <class Float>
void TFieldFloatKind<Float>::WriteXMLDBValue(TXMLBase* document, const TXmlNode& node) {
    if (!document || !node)
        return;
    if (IsNull())
        document->WriteText(node, QString());
    else
        WriteXMLDBNumber(*document, node, FValue);
}

// Only fields of the same width are compared; another width or nil gives 0, so 0 does not prove
// equal values.
template <class Float> int TFieldFloatKind<Float>::CompareTo(TFieldDynamic* other) {
    auto* same = dynamic_cast<TFieldFloatKind<Float>*>(other);
    return same ? CompareFloats(GetAsFloat(), same->GetAsFloat()) : 0;
}

// Narrowing the number to the field's width first lets a single field holding 0.1 match the double
// 0.1, which would differ if both were compared as doubles.
template <class Float> int TFieldFloatKind<Float>::ValueDiffers(const Variant& value) {
    // A number compares as it is (its text of fifteen digits may lie beyond the range); a text as read.
    const Float other = value.IsNumeric() ? Float(value.ToDouble()) : ParseFixed(VarToStr(value));
    return CompareFloats(GetAsFloat(), other);
}

// Returns whether the number changed. It neither clears the null flag nor calls Changed, so both
// are left to the caller.
template <class Float> bool TFieldFloatKind<Float>::ResetToDefault() {
    if (FValue == Default())
        return false;
    FValue = Default();
    return true;
}

template <class Float>
void TFieldFloatKind<Float>::PaintCell(QPainter& painter, const QRect& rect, TObject* column,
                                       const TDisplayProperties& properties, bool) {
    DrawCanvasText(GetCellText(column), painter, CellTextRect(rect), properties);
}

template <class Float> QString TFieldFloatKind<Float>::GetCellText(TObject*) {
    return UserText(GetAsFloat());
}

template <class Float>
std::unique_ptr<TRawDataField> TFieldFloatKind<Float>::CreateRawDataField(TRawDataTableRow* row) {
    using TCell = typename TFloatTraits<Float>::TCell;
    return std::make_unique<TCell>(row, FieldName(), GetDisplayName(), GetAsFloat());
}

// Sets the built-in range first, then overlays the parts the definition gives. With only a maximum
// of 100, a double field accepts the lowest finite double up to 100 and defaults to 0.
template <class Float> void TFieldFloatKind<Float>::ApplyDefinition() {
    TFieldDynamic::ApplyDefinition();
    if (!FieldDefinition())
        return;
    // The most negative finite value, so that a field without "min" accepts zero and negative numbers.
    SetRange(std::numeric_limits<Float>::lowest(), TFloatTraits<Float>::BuiltInMaximum, 0);
    const TXMLReferenceFieldRange* range = FieldDefinition()->Range();
    if (!range)
        return;
    const TFieldRangeValues values = range->GetRangeValues();
    const auto apply = [](const Variant& text, Float& limit) {
        // A null part leaves its limit at the built-in value.
        if (!text.IsNull())
            limit = ParseFixed(VarToStr(text));
    };
    Float minimum = Minimum();
    Float maximum = Maximum();
    Float defaultValue = Default();
    try {
        apply(values.Min, minimum);
        apply(values.Max, maximum);
        apply(values.Dflt, defaultValue);
    } catch (const std::exception& e) {
        // Parts parsed before the failure are kept: minimum "1" with an unreadable maximum gives
        // 1, the built-in maximum and default 0. They are applied before the error is raised.
        SetRange(minimum, maximum, defaultValue);
        RaiseInitialisingError(e);
    }
    SetRange(minimum, maximum, defaultValue);
}

// The template bodies are in this source, so each width must be instantiated here, after its
// ParseFixed specialisation. A new width also needs its own TFloatTraits.
template class TFieldFloatKind<long double>;
template class TFieldFloatKind<double>;
template class TFieldFloatKind<float>;

// ---- the three widths ----

void TFieldExtended::InitViewClasses() {
    SetFrameViewClass(DefaultFrameViewClass(TDefaultFrameKind::String));
}

void TFieldExtended::WriteCfgNumber(TXMLBase& document, const TXmlNode& node, long double value) {
    document.WriteExtended(node, value);
}

// The project file gets a double while the config keeps the extended number, which is why
// StoredValueTaken demands a value finite as a double.
void TFieldExtended::WriteXMLDBNumber(TXMLBase& document, const TXmlNode& node, long double value) {
    document.WriteDouble(node, double(value));
}

void TFieldDouble::WriteCfgNumber(TXMLBase& document, const TXmlNode& node, double value) {
    document.WriteDouble(node, value);
}

void TFieldDouble::WriteXMLDBNumber(TXMLBase& document, const TXmlNode& node, double value) {
    document.WriteDouble(node, value);
}

void TFieldSingle::WriteCfgNumber(TXMLBase& document, const TXmlNode& node, float value) {
    document.WriteSingle(node, value);
}

void TFieldSingle::WriteXMLDBNumber(TXMLBase& document, const TXmlNode& node, float value) {
    document.WriteSingle(node, value);
}
