/*
 * Keeps the numbers of the integer, byte and identifier fields and moves them between memory,
 * display text, Variants, the configuration file and the project file. Setters report a change
 * through Changed, while calculation results and project file reads write the stored value
 * directly. The limits sit in a field description shared with other fields; for a field with a
 * definition they start at the full span of the type and are then narrowed by the definition's
 * range. When a number read from a file is refused for lying outside what the field takes, a
 * replacement is stored before the refusal is reported. The identifier kinds carry a reference
 * text beside the number.
 */
#include "IntegerFields.h"

#include "CalculatedFields.h"
#include "definitions/RawDataObject.h"
#include "definitions/XMLReferenceField.h"
#include "foundation/CanvasFunctions.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLBase.h"
#include "platform/SysUtils.h"

#include <limits>

T_DEFINE_OBJECT_CLASS(TFieldInteger, TFieldDynamic)
T_DEFINE_OBJECT_CLASS(TFieldByte, TFieldDynamic)
T_DEFINE_OBJECT_CLASS(TFieldIntegerID, TFieldInteger)
T_DEFINE_OBJECT_CLASS(TFieldIntegerHashID, TFieldIntegerID)

namespace {

// The members are minimum, maximum and default. A field whose definition has no range keeps this
// whole span, with 0 as its default.
constexpr TIntRange FullIntegerRange{std::numeric_limits<std::int32_t>::min(),
                                     std::numeric_limits<std::int32_t>::max(), 0};
constexpr TIntRange ByteRange{0, 255, 0};

// The range's "min", "max" and "dflt" where present; a value that is not an integer raises.
void ReadRangeLimits(const TFieldDynamic& field, TIntRange& limits) {
    // A field declared in code may have no definition, and a definition may have no range; in both
    // cases the limits stay as the caller passed them.
    const TXMLReferenceFieldRange* range =
        field.FieldDefinition() ? field.FieldDefinition()->Range() : nullptr;
    if (!range)
        return;
    const TFieldRangeValues values = range->GetRangeValues();
    // Each limit is replaced on its own. A range that gives just a maximum of 100 leaves the
    // minimum and the default that were there before.
    if (!values.Min.IsNull())
        limits.Min = values.Min.ToInteger();
    if (!values.Max.IsNull())
        limits.Max = values.Max.ToInteger();
    if (!values.Dflt.IsNull())
        limits.Default = values.Dflt.ToInteger();
}

// Reads the range's limits; a value that is not an integer is the field's initialising error.
void ApplyRangeLimits(const TFieldDynamic& field, TIntRange& limits) {
    try {
        ReadRangeLimits(field, limits);
    } catch (const std::exception& e) {
        field.RaiseInitialisingError(e);
    }
}

// The Variant as text converted to integer.
std::int32_t VariantTextToInt(const Variant& value) {
    return StrToInt(VarToStr(value));
}

// The 64-bit parameter takes 32-bit and byte values alike. Without a document or node nothing is
// written, so callers can pass theirs on untested.
void WriteIntegerText(TXMLBase* document, const TXmlNode& node, std::int64_t value) {
    if (document && node)
        document->WriteInteger(node, value);
}

// The configuration text's leading integer; false without one or for one beyond 32 bits.
bool ReadCfgNumber(const QString& text, std::int32_t& value) {
    // "12 ms" gives 12 and "abc" gives false. After a false result callers must not use the value
    // and fall back to their default.
    const QString leading = LeadingIntegerText(text);
    return !leading.isEmpty() && TryStrToInt(leading, value);
}

} // namespace

// " -42 ms" is trimmed to "-42 ms", the scan starts after the sign and stops at the blank, and
// "-42" is returned. A lone "-" ends where it started and gives the empty text, as does "+5",
// because a plus sign is not accepted.
QString LeadingIntegerText(const QString& text) {
    const QString trimmed = Trim(text);
    const int start = trimmed.startsWith(QLatin1Char('-')) ? 1 : 0;
    int end = start;
    // Comparing with '0' and '9' admits ASCII digits only; QChar::isDigit would also let digits of
    // other scripts through.
    while (end < trimmed.size() && trimmed.at(end) >= QLatin1Char('0') && trimmed.at(end) <= QLatin1Char('9'))
        ++end;
    return end > start ? trimmed.left(end) : QString();
}

// ---- TFieldInteger ----

std::int32_t TFieldInteger::GetAsInteger() {
    // UpdateValue has to come before the read. The other methods call GetAsInteger instead of
    // using FValue where they need the value after that update.
    UpdateValue();
    return FValue;
}

void TFieldInteger::SetAsInteger(std::int32_t value) {
    // Changed runs only when the number really differs, so assigning the current value again
    // notifies nobody.
    if (!Calculated() && StoreInteger(value))
        Changed(true);
}

// Leaves the notification to the caller: SetAsInteger calls Changed at once, ResetToDefault hands
// the result on, and ApplyHashText notifies once for number and text together.
bool TFieldInteger::StoreInteger(std::int32_t value) {
    if (FValue == value)
        return false;
    FValue = value;
    return true;
}

void TFieldInteger::SetRange(std::int32_t minimum, std::int32_t maximum, std::int32_t defaultValue) {
    SetLimits({minimum, maximum, defaultValue});
}

void TFieldInteger::SetEmptyBelowMinimum(bool value) {
    if (EmptyBelowMinimum() != value)
        ChangeFieldDescription(
            [&](TFieldDescription& description) { description.EmptyBelowMinimum = value; });
}

void TFieldInteger::SetLimits(const TIntRange& limits) {
    // The description is shared, so it is changed only for limits that differ from the current
    // ones.
    if (Limits() != limits)
        ChangeFieldDescription([&](TFieldDescription& description) { description.IntLimits = limits; });
}

// Writes FValue directly because SetAsInteger ignores calculated fields. The result is not tested
// against the limits.
void TFieldInteger::Recalculate(const Variant& result) {
    FValue = result.ToInteger();
}

void TFieldInteger::Recalculate() {
    // A field without calculation parameters keeps its value too.
    if (CalcParams() && !CalcParams()->Result().IsNull())
        Recalculate(CalcParams()->Result());
}

QString TFieldInteger::GetValueStr() {
    return IntToStr(GetAsInteger());
}

void TFieldInteger::SetValueStr(const QString& text) {
    // The test precedes the conversion, so a calculated field ignores even a text that StrToInt
    // would raise on.
    if (!Calculated())
        SetAsInteger(StrToInt(text));
}

Variant TFieldInteger::GetAsVariant() {
    return Variant(GetAsInteger());
}

void TFieldInteger::SetAsVariant(const Variant& value) {
    if (!Calculated())
        SetAsInteger(value.ToInteger());
}

// A value that cannot be converted gives false with the exception's text instead of raising. Both
// limits are inclusive: with 1 .. 10 the values 1 and 10 pass, while 0 and 11 fail with "Out side
// valid range (1 .. 10)". On success the message is empty.
bool TFieldInteger::Validate(const Variant& value, const QString&, QString& message) {
    message.clear();
    std::int32_t number = 0;
    try {
        number = value.ToInteger();
    } catch (const std::exception& e) {
        message = ExceptionMessage(e);
        return false;
    }
    if (number >= Limits().Min && number <= Limits().Max)
        return true;
    message = "Out side valid range (" + IntToStr(Limits().Min) + " .. " + IntToStr(Limits().Max) + ")";
    return false;
}

QString TFieldInteger::GetUnits() const {
    return FieldDescription().Units;
}

void TFieldInteger::SetUnits(const QString& units) {
    const QString& current = FieldDescription().Units;
    // Qt treats a null and an empty QString as equal, so the isNull comparison is needed to notice
    // a switch between the two.
    if (current.isNull() != units.isNull() || current != units)
        ChangeFieldDescription([&](TFieldDescription& description) { description.Units = units; });
}

// The handler's result is only returned for writing; the stored value stays as it is.
std::int32_t TFieldInteger::MappedCfgValue() {
    const std::int32_t value = GetAsInteger();
    return OnMapCfgInteger ? OnMapCfgInteger(this, value) : value;
}

void TFieldInteger::WriteCfgValue(TXMLBase* document, const TXmlNode& node, const TXMLConfigFormat& format) {
    if (!document || !node)
        return;
    // Runs before the value is read, so a value the handler sets is the one that gets written.
    if (GivenHandlers().OnBeforeCfgWrite)
        GivenHandlers().OnBeforeCfgWrite(this);
    // A formatting handler replaces the rest of the method: it receives the unmapped number as
    // text, and neither the mapping nor the default for values below the minimum applies.
    if (GivenHandlers().OnFormatCfgInteger) {
        QString text;
        GivenHandlers().OnFormatCfgInteger(this, IntToStr(GetAsInteger()), text, format);
        document->WriteText(node, text);
        return;
    }
    // With limits 1 .. 100 and default 10, a value of 0 is written as 10, without mapping. A value
    // of 50 is written as the mapping returns it, and values above the maximum are not replaced.
    WriteIntegerText(document, node, GetAsInteger() < Limits().Min ? Limits().Default : MappedCfgValue());
}

void TFieldInteger::ReadCfgValue(TXMLBase*, const TXmlNode& node, const TXMLConfigFormat&) {
    if (Calculated())
        return;
    // An empty text is the default; a number the project file's reader would refuse is refused here.
    const QString text = Trim(TXMLBase::ReadCDataText(node));
    // Preset to the default so that an empty text stores it through the same branch as a number
    // that was read.
    std::int32_t value = Limits().Default;
    if (text.isEmpty() || (ReadCfgNumber(text, value) && StoredNumberTaken(value))) {
        SetAsInteger(value);
        return;
    }
    // The default goes in before the refusal, so the field already holds it whatever the refusal
    // does.
    SetAsInteger(Limits().Default);
    RefuseConfigText(text);
}

// Writes the number as held, without the mapping or the default replacement of the configuration
// file.
void TFieldInteger::WriteXMLDBValue(TXMLBase* document, const TXmlNode& node) {
    WriteIntegerText(document, node, GetAsInteger());
}

void TFieldInteger::ReadXMLDBValue(TXMLBase*, const TXmlNode& node) {
    // Assigned directly, so loading does not report a change. The text is read again below only to
    // decide whether it has to be refused; here the whole text must be a number, so "12 ms" is
    // refused although the configuration reader takes it as 12.
    FValue = TXMLBase::ReadIntegerInRange(node, Limits());
    const QString text = Trim(TXMLBase::ReadText(node));
    std::int32_t stored = 0;
    if (text.isEmpty() || (TryStrToInt(text, stored) && StoredNumberTaken(stored)))
        return;
    RefuseStoredText(text);
}

bool TFieldInteger::StoredNumberTaken(std::int32_t stored) const {
    // The default is what the field holds and writes while no value was given, wherever it lies.
    if ((stored >= Limits().Min && stored <= Limits().Max) || stored == Limits().Default)
        return true;
    // With limits 1 .. 100 and default 10, a stored 0 is taken only when EmptyBelowMinimum is set;
    // 101 is refused either way.
    return stored < Limits().Min && EmptyBelowMinimum();
}

// A field that is not an integer kind compares as equal, with 0.
int TFieldInteger::CompareTo(TFieldDynamic* other) {
    auto* integer = AsFieldInteger(other);
    return integer ? CompareFieldValues(GetAsInteger(), integer->GetAsInteger()) : 0;
}

int TFieldInteger::ValueDiffers(const Variant& value) {
    return CompareFieldValues(GetAsInteger(), VariantTextToInt(value));
}

// Does not call Changed; the result tells the caller whether the number moved.
bool TFieldInteger::ResetToDefault() {
    return StoreInteger(Limits().Default);
}

void TFieldInteger::PaintCell(QPainter& painter, const QRect& rect, TObject* column,
                              const TDisplayProperties& properties, bool) {
    DrawCanvasText(GetCellText(column), painter, CellTextRect(rect), properties);
}

QString TFieldInteger::GetCellText(TObject*) {
    return GetValueStr();
}

std::unique_ptr<TRawDataField> TFieldInteger::CreateRawDataField(TRawDataTableRow* row) {
    return std::make_unique<TRawDataFieldInteger>(row, FieldName(), GetDisplayName(), GetAsInteger());
}

bool TFieldInteger::MatchesEnumValue(std::int32_t value) {
    return GetAsInteger() == value;
}

bool TFieldInteger::MatchesValueText(const QString& text) {
    // Compares texts, not numbers: for the value 7, " 7 " matches but "07" does not.
    return Trim(text) == GetValueStr();
}

void TFieldInteger::Initialise() {
    // Must precede the base call, so that whatever that call applies starts from the full span and
    // not from older limits. A field without a definition keeps the limits given to SetRange.
    if (FieldDefinition())
        SetLimits(FullIntegerRange);
    TFieldDynamic::Initialise();
}

void TFieldInteger::ApplyDefinition() {
    TFieldDynamic::ApplyDefinition();
    // Works on a copy, so the shared description changes at most once, after the range has been
    // read.
    TIntRange limits = Limits();
    ApplyRangeLimits(*this, limits);
    SetLimits(limits);
}

void TFieldInteger::InitViewClasses() {
    // The identifier kinds derive from this class but get no spin edit here.
    if (!AsFieldIntegerID(this))
        SetFrameViewClass(DefaultFrameViewClass(TDefaultFrameKind::SpinEdit));
}

// ---- TFieldByte ----

std::uint8_t TFieldByte::GetAsByte() {
    UpdateValue();
    return FValue;
}

void TFieldByte::SetAsByte(std::uint8_t value) {
    if (FValue == value)
        return;
    FValue = value;
    Changed(true);
}

QString TFieldByte::GetValueStr() {
    return IntToStr(GetAsByte());
}

void TFieldByte::SetValueStr(const QString& text) {
    // Tested as a 32-bit number before narrowing, since a cast alone would turn 256 into 0.
    const std::int32_t value = StrToInt(text);
    if (value < 0 || value > 255)
        throw EConvertError("'" + text + "' is not a valid byte value");
    SetAsByte(std::uint8_t(value));
}

void TFieldByte::WriteCfgValue(TXMLBase* document, const TXmlNode& node, const TXMLConfigFormat&) {
    WriteIntegerText(document, node, GetAsByte());
}

void TFieldByte::ReadCfgValue(TXMLBase*, const TXmlNode& node, const TXMLConfigFormat&) {
    const QString text = Trim(TXMLBase::ReadCDataText(node));
    std::int32_t value = Limits().Default;
    // The test is the span of a byte, not the limits: with limits 1 .. 10 a text of "200" is still
    // stored.
    if (text.isEmpty() || (ReadCfgNumber(text, value) && value >= 0 && value <= 255)) {
        SetAsByte(std::uint8_t(value));
        return;
    }
    SetAsByte(std::uint8_t(Limits().Default));
    RefuseConfigText(text);
}

void TFieldByte::WriteXMLDBValue(TXMLBase* document, const TXmlNode& node) {
    WriteIntegerText(document, node, GetAsByte());
}

void TFieldByte::ReadXMLDBValue(TXMLBase*, const TXmlNode& node) {
    const QString text = Trim(TXMLBase::ReadText(node));
    // Text that is not an integer raises here, before FValue is touched. A number such as 300
    // stores the default below and is then refused.
    const std::int32_t value = StrToInt(text);
    if (value >= 0 && value <= 255) {
        FValue = std::uint8_t(value);
        return;
    }
    FValue = std::uint8_t(Limits().Default);
    RefuseStoredText(text);
}

int TFieldByte::CompareTo(TFieldDynamic* other) {
    auto* byte = AsFieldByte(other);
    return byte ? CompareFieldValues(GetAsByte(), byte->GetAsByte()) : 0;
}

int TFieldByte::ValueDiffers(const Variant& value) {
    // Widened to 32 bits so that 300 compares as a larger number and does not wrap to 44.
    return CompareFieldValues(std::int32_t(GetAsByte()), VariantTextToInt(value));
}

void TFieldByte::SetRange(std::int32_t minimum, std::int32_t maximum, std::int32_t defaultValue) {
    SetLimits({minimum, maximum, defaultValue});
}

void TFieldByte::SetLimits(const TIntRange& limits) {
    if (Limits() != limits)
        ChangeFieldDescription([&](TFieldDescription& description) { description.IntLimits = limits; });
}

bool TFieldByte::ResetToDefault() {
    if (GetAsByte() == Limits().Default)
        return false;
    FValue = std::uint8_t(Limits().Default);
    return true;
}

QString TFieldByte::GetCellText(TObject*) {
    return GetValueStr();
}

std::unique_ptr<TRawDataField> TFieldByte::CreateRawDataField(TRawDataTableRow* row) {
    return std::make_unique<TRawDataFieldByte>(row, FieldName(), GetDisplayName(), GetAsByte());
}

bool TFieldByte::MatchesEnumValue(std::int32_t value) {
    return GetAsByte() == value;
}

bool TFieldByte::MatchesValueText(const QString& text) {
    return Trim(text) == GetValueStr();
}

void TFieldByte::Initialise() {
    // The starting limits for a field with a definition; ApplyDefinition then overrides those its
    // range gives.
    if (FieldDefinition())
        SetLimits(ByteRange);
    TFieldDynamic::Initialise();
}

void TFieldByte::ApplyDefinition() {
    TFieldDynamic::ApplyDefinition();
    TIntRange limits = Limits();
    ApplyRangeLimits(*this, limits);
    SetLimits(limits);
}

// ---- TFieldIntegerID ----

void TFieldIntegerID::StoreDisplayText(const QString& text, bool tagFlag) {
    // The number is not touched. The flag goes on to Changed: true for a text set by
    // SetDisplayText, false for one that is loaded.
    if (text == ReferenceText())
        return;
    SetReferenceText(text);
    Changed(tagFlag);
}

void TFieldIntegerID::SetDisplayText(const QString& text) {
    StoreDisplayText(text, true);
}

void TFieldIntegerID::LoadDisplayText(const QString& text) {
    StoreDisplayText(text, false);
}

bool TFieldIntegerID::ResetToDefault() {
    // The number is reset without notification. If the reference text differs from its default,
    // SetDisplayText then reports the change; otherwise the result depends on the number alone.
    const bool valueReset = TFieldInteger::ResetToDefault();
    if (GetDisplayText() == FDefaultReferenceText)
        return valueReset;
    SetDisplayText(FDefaultReferenceText);
    return true;
}

// Writes the plain number, leaving out the handlers, the mapping and the default replacement of
// TFieldInteger.
void TFieldIntegerID::WriteCfgValue(TXMLBase* document, const TXmlNode& node, const TXMLConfigFormat&) {
    WriteIntegerText(document, node, GetAsInteger());
}

void TFieldIntegerID::ReadFromProjectNode(TXMLBase* document, const TXmlNode& parentNode, bool) {
    LoadXMLDBValue(document, parentNode);
}

void TFieldIntegerID::WriteToProjectNode(TXMLBase* document, const TXmlNode& parentNode, bool markModified,
                                         bool) {
    SaveXMLDBValue(document, parentNode);
    if (markModified)
        MarkModified();
}

// ---- TFieldIntegerHashID ----

QString TFieldIntegerHashID::GetDisplayText() {
    // A reference text wins over the number. Without one and with the threshold at 0, the number
    // -1 shows as empty and 15 as "#15".
    if (!ReferenceText().isEmpty())
        return ReferenceText();
    const std::int32_t value = GetAsInteger();
    return value < FThreshold ? QString() : "#" + IntToStr(value);
}

void TFieldIntegerHashID::ApplyHashText(const QString& text, bool tagFlag) {
    const bool clears = text.isEmpty() || text == QLatin1String("-1");
    if (!clears && text.startsWith(QLatin1Char('#'))) {
        // "#15" gives 15. A text after "#" that is not an integer raises here, before number or
        // reference has changed.
        const std::int32_t number = StrToInt(text.mid(1));
        // Both parts must match: the number 15 beside a leftover reference text still counts as a
        // change, because that text would hide the number.
        if (GetAsInteger() == number && ReferenceText().isEmpty())
            return;
        StoreInteger(number);
        SetReferenceText({});
    } else {
        const QString reference = clears ? QString() : text;
        if (GetAsInteger() == -1 && ReferenceText() == reference)
            return;
        StoreInteger(-1);
        SetReferenceText(reference);
    }
    // Called once, after both parts are stored, so no notification goes out with a new number
    // beside an old reference.
    Changed(tagFlag);
}

void TFieldIntegerHashID::SetDisplayText(const QString& text) {
    ApplyHashText(text, true);
}

void TFieldIntegerHashID::LoadDisplayText(const QString& text) {
    ApplyHashText(text, false);
}

bool TFieldIntegerHashID::ResetToDefault() {
    if (GetDisplayText() == DefaultReferenceText())
        return false;
    SetReferenceText(DefaultReferenceText());
    return true;
}

void TFieldIntegerHashID::WriteCfgValue(TXMLBase* document, const TXmlNode& node, const TXMLConfigFormat&) {
    // The mapping comes first and its result is tested against the minimum, whereas TFieldInteger
    // tests the unmapped number. With minimum 0, a value of -1 that is mapped to 5 is written as
    // 5.
    const std::int32_t value = MappedCfgValue();
    WriteIntegerText(document, node, value < Minimum() ? Default() : value);
}

// Accepts the identifier kinds as well, since they derive from TFieldInteger; a null pointer or
// another kind gives null.
TFieldInteger* AsFieldInteger(TObject* object) {
    return dynamic_cast<TFieldInteger*>(object);
}

TFieldByte* AsFieldByte(TObject* object) {
    return dynamic_cast<TFieldByte*>(object);
}

TFieldIntegerID* AsFieldIntegerID(TObject* object) {
    return dynamic_cast<TFieldIntegerID*>(object);
}
