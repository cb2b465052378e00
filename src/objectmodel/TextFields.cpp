/*
 * Implements the text fields: one holds Unicode text, the other ANSI bytes that it converts at its
 * text interface, and the identifier fields build on the first. The setters meet in SetAsString or
 * SetAsAnsiString, which store only a different text and then call Changed; database reads and
 * ResetToDefault store directly, without that call. User input enters through
 * SetValueUsrStrChecked, which checks it and offers it to a handler before storing. The length
 * limits sit in the field description and come from the definition's range, first in Initialise
 * and again in ApplyDefinition.
 */
#include "TextFields.h"

#include "definitions/RawDataObject.h"
#include "definitions/XMLReferenceField.h"
#include "foundation/CanvasFunctions.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLBase.h"
#include "platform/AnsiCodec.h"

T_DEFINE_OBJECT_CLASS(TFieldString, TFieldDynamic)
T_DEFINE_OBJECT_CLASS(TFieldAnsiString, TFieldDynamic)
T_DEFINE_OBJECT_CLASS(TFieldID, TFieldString)
T_DEFINE_OBJECT_CLASS(TFieldIDReference, TFieldString)

namespace {

// The length limits a definition built field falls back to.
constexpr TTextLengthRange DefinitionLength{0, 100};

// Nil for a field without a definition, which callers treat like a definition without a range.
const TXMLReferenceFieldRange* RangeOf(const TFieldDynamic& field) {
    return field.FieldDefinition() ? field.FieldDefinition()->Range() : nullptr;
}

// The range's "min" and "max" where present.
void ReadLengthLimits(const TFieldDynamic& field, TTextLengthRange& length) {
    const TXMLReferenceFieldRange* range = RangeOf(field);
    if (!range)
        return;
    const TFieldRangeValues values = range->GetRangeValues();
    // Each limit is replaced on its own, so a range that gives only "max" 20 turns 0..100 into
    // 0..20.
    if (!values.Min.IsNull())
        length.Min = values.Min.ToInteger();
    if (!values.Max.IsNull())
        length.Max = values.Max.ToInteger();
}

int Sign(int comparison) {
    // QString::compare promises only the sign of its result, so it is reduced to exactly -1, 0 or
    // 1.
    return comparison < 0 ? -1 : comparison > 0 ? 1 : 0;
}

int CompareTexts(const QString& a, const QString& b) {
    // Compares by character code and not by locale, so "Z" comes before "a".
    return Sign(QString::compare(a, b, Qt::CaseSensitive));
}

// Reads the range's limits; a value that is not an integer is the field's initialising error.
void ApplyLengthLimits(TFieldDynamic& field, TTextLengthRange& length) {
    try {
        ReadLengthLimits(field, length);
    } catch (const std::exception& e) {
        field.RaiseInitialisingError(e);
    }
}

// After a definition built field initialised: 0..100 unless the range says otherwise.
void InitialiseLength(TFieldDynamic& field, TTextLengthRange& length) {
    // Whatever limits the caller passes in are dropped first, so a definition without a range ends
    // at 0..100.
    length = DefinitionLength;
    ApplyLengthLimits(field, length);
}

// GivenHandlers().OnCheckText alone decides when set; otherwise the length range.
void CheckText(TFieldDynamic& field, const TTextLengthRange& length, const QString& text) {
    // No result is taken from the handler, so it refuses a text by throwing, as the length check
    // does.
    if (field.GivenHandlers().OnCheckText)
        field.GivenHandlers().OnCheckText(&field, text);
    else
        length.Check(field.GetDisplayName(), text);
}

// GivenHandlers().OnSetText takes a checked user text over; whether it did.
bool TakenOverBySetText(TFieldDynamic& field, const QString& text) {
    if (!field.GivenHandlers().OnSetText)
        return false;
    field.GivenHandlers().OnSetText(&field, text);
    return true;
}

// Stores a different value; whether it did.
template <class T> bool StoreChanged(T& value, const T& text) {
    // A null and an empty QString compare equal, so putting one in place of the other is no change
    // and the old value stays.
    if (text == value)
        return false;
    value = text;
    return true;
}

// Validate of the text kinds: the text through CheckValueText.
bool ValidateText(TFieldDynamic& field, const Variant& value, QString& message) {
    message.clear();
    // The conversion to text lies inside the try as well, so a value that cannot be converted is
    // reported like a text that fails the check. On success the message stays empty.
    try {
        field.CheckValueText(VarToStr(value));
    } catch (const std::exception& e) {
        message = ExceptionMessage(e);
        return false;
    }
    return true;
}

void WriteNodeText(TXMLBase* document, const TXmlNode& node, const QString& text) {
    if (document && node)
        document->WriteText(node, text);
}

// Every CR LF, lone CR and lone LF as CR LF.
QString NormaliseLineBreaks(QString text) {
    // The pairs must shrink to LF first; if lone CRs were replaced before them, each CR LF would
    // end up as two line breaks. "a\r\nb\rc" becomes "a\nb\nc" and then "a\r\nb\r\nc".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

} // namespace

void TTextLengthRange::Check(const QString& displayName, const QString& text) const {
    // An unusable range switches the check off: 0..0 and 5..3 accept a text of any length, while
    // 0..3 refuses "abcd". Both bounds belong to the range.
    if (Max <= 0 || Min < 0 || Max < Min)
        return;
    if (text.size() < Min)
        throw EStringFieldLength(displayName + ": Minimum length is " + QString::number(Min));
    if (text.size() > Max)
        throw EStringFieldLength(displayName + ": Maximum length is " + QString::number(Max));
}

// ---- TFieldString ----

QString TFieldString::GetAsString() {
    // The other methods read the value through here rather than from FValue, so that UpdateValue
    // runs first. SetAsString, however, compares with FValue as it stands.
    UpdateValue();
    return FValue;
}

void TFieldString::SetAsString(const QString& text) {
    if (StoreChanged(FValue, text))
        Changed(true);
}

void TFieldString::SetLengthRange(std::int32_t minimum, std::int32_t maximum) {
    SetLength({minimum, maximum});
}

void TFieldString::SetLength(const TTextLengthRange& length) {
    if (LengthRange() != length)
        ChangeFieldDescription([&](TFieldDescription& description) { description.TextLength = length; });
}

void TFieldString::SetDefault(const QString& text) {
    const QString& current = Default();
    // A null and an empty default count as different here although the texts compare equal, hence
    // the separate null test.
    if (current.isNull() != text.isNull() || current != text)
        ChangeFieldDescription([&](TFieldDescription& description) { description.TextDefault = text; });
}

void TFieldString::SetMultiLine(bool value) {
    if (MultiLine() != value)
        ChangeFieldDescription([&](TFieldDescription& description) { description.MultiLine = value; });
}

QString TFieldString::GetValueStr() {
    return GetAsString();
}

void TFieldString::SetValueStr(const QString& text) {
    SetAsString(text);
}

QString TFieldString::GetValueUsrStr() {
    return GetAsString();
}

void TFieldString::SetValueUsrStr(const QString& text) {
    SetAsString(text);
}

Variant TFieldString::GetAsVariant() {
    return Variant(GetAsString());
}

void TFieldString::SetAsVariant(const Variant& value) {
    SetAsString(VarToStr(value));
}

bool TFieldString::Validate(const Variant& value, const QString&, QString& message) {
    return ValidateText(*this, value, message);
}

void TFieldString::WriteCfgValue(TXMLBase* document, const TXmlNode& node, const TXMLConfigFormat&) {
    // Runs before the value is read, so a value that the handler sets is the one written.
    if (GivenHandlers().OnBeforeCfgWrite)
        GivenHandlers().OnBeforeCfgWrite(this);
    QString text = GetAsString();
    if (GivenHandlers().OnFormatCfgText) {
        // The handler's result replaces the text unconditionally; a handler that leaves it alone
        // causes an empty text to be written.
        QString formatted;
        GivenHandlers().OnFormatCfgText(this, text, formatted);
        text = formatted;
    }
    WriteNodeText(document, node, text);
}

void TFieldString::ReadCfgValue(TXMLBase*, const TXmlNode& node, const TXMLConfigFormat&) {
    // Goes through the setter, so a configuration read that brings a different text calls Changed,
    // unlike a database read. The length limits are not checked.
    SetAsString(TXMLBase::ReadCDataText(node));
}

void TFieldString::WriteXMLDBValue(TXMLBase* document, const TXmlNode& node) {
    WriteNodeText(document, node, GetAsString());
}

void TFieldString::ReadXMLDBValue(TXMLBase*, const TXmlNode& node) {
    // Stored directly: loading from the database neither calls Changed nor checks the length.
    FValue = TXMLBase::ReadText(node);
    // XML parsers deliver line breaks as a bare LF, so a multi-line text gets its CR LF back here.
    if (MultiLine())
        FValue = NormaliseLineBreaks(FValue);
}

int TFieldString::CompareTo(TFieldDynamic* other) {
    auto* text = AsFieldString(other);
    // A field that is no TFieldString also gives 0, so 0 alone does not prove equal texts.
    return text ? CompareTexts(GetAsString(), text->GetAsString()) : 0;
}

int TFieldString::ValueDiffers(const Variant& value) {
    return CompareTexts(GetAsString(), VarToStr(value));
}

bool TFieldString::ResetToDefault() {
    // Changed is not called; the result tells the caller whether the value became another one.
    return StoreChanged(FValue, Default());
}

void TFieldString::InitDefault() {
    // Only the limits and the default are reset; the value stays until ResetToDefault.
    SetLength({});
    SetDefault(QString());
}

void TFieldString::PaintCell(QPainter& painter, const QRect& rect, TObject* column,
                             const TDisplayProperties& properties, bool) {
    DrawCanvasText(GetCellText(column), painter, CellTextRect(rect), properties);
}

QString TFieldString::GetCellText(TObject*) {
    return GetAsString();
}

std::unique_ptr<TRawDataField> TFieldString::CreateRawDataField(TRawDataTableRow* row) {
    return std::make_unique<TRawDataFieldString>(row, FieldName(), GetDisplayName(), GetAsString());
}

bool TFieldString::MatchesEnumID(const QString& text) {
    return GetAsString() == text;
}

bool TFieldString::MatchesValueText(const QString& text) {
    return GetAsString() == text;
}

void TFieldString::CheckValueText(const QString& text) {
    CheckText(*this, LengthRange(), text);
}

void TFieldString::SetValueUsrStrChecked(TObject* control, const QString& text) {
    // Throws before anything is stored, so a refused text leaves the field as it was.
    CheckValueText(text);
    // Once a handler has taken the text, this method neither stores nor commits it; both are then
    // up to the handler.
    if (TakenOverBySetText(*this, text))
        return;
    SetAsString(text);
    CommitChange(control);
}

void TFieldString::Initialise() {
    // The base step comes first. A field without a definition keeps the limits it already has.
    TFieldDynamic::Initialise();
    if (!FieldDefinition())
        return;
    TTextLengthRange length;
    InitialiseLength(*this, length);
    SetLength(length);
}

void TFieldString::ApplyDefinition() {
    TFieldDynamic::ApplyDefinition();
    const TXMLReferenceFieldRange* range = RangeOf(*this);
    if (!range)
        return;
    // Starts from the present limits, unlike Initialise: with 2..50 in force and only "max" 20 in
    // the range, the result is 2..20 and not 0..20.
    TTextLengthRange length = LengthRange();
    ApplyLengthLimits(*this, length);
    SetLength(length);
    // A default in the range replaces only the field's default; the current value does not change
    // here. Without one the earlier default stays.
    const Variant defaultValue = range->GetRangeValues().Dflt;
    if (!defaultValue.IsNull())
        SetDefault(VarToStr(defaultValue));
}

void TFieldString::InitViewClasses() {
    SetFrameViewClass(DefaultFrameViewClass(TDefaultFrameKind::String));
}

// ---- TFieldAnsiString ----

QByteArray TFieldAnsiString::GetAsAnsiString() {
    UpdateValue();
    return FValue;
}

void TFieldAnsiString::SetAsAnsiString(const QByteArray& text) {
    if (StoreChanged(FValue, text))
        Changed(true);
}

QString TFieldAnsiString::GetAsString() {
    return FromAnsi(GetAsAnsiString());
}

void TFieldAnsiString::SetAsString(const QString& text) {
    // The conversion comes before the comparison, so two texts that yield the same ANSI bytes
    // count as no change.
    SetAsAnsiString(ToAnsi(text));
}

QString TFieldAnsiString::GetValueStr() {
    return GetAsString();
}

void TFieldAnsiString::SetValueStr(const QString& text) {
    SetAsString(text);
}

QString TFieldAnsiString::GetValueUsrStr() {
    return GetAsString();
}

void TFieldAnsiString::SetValueUsrStr(const QString& text) {
    SetAsString(text);
}

Variant TFieldAnsiString::GetAsVariant() {
    // The variant carries the stored bytes, not the converted text, whereas SetAsVariant takes its
    // value in as text.
    return Variant(GetAsAnsiString());
}

void TFieldAnsiString::SetAsVariant(const Variant& value) {
    SetAsString(VarToStr(value));
}

bool TFieldAnsiString::Validate(const Variant& value, const QString&, QString& message) {
    return ValidateText(*this, value, message);
}

void TFieldAnsiString::WriteCfgValue(TXMLBase* document, const TXmlNode& node, const TXMLConfigFormat&) {
    // As in TFieldString, the handler may still alter the value before it is read; the text is
    // then written without a formatting handler.
    if (GivenHandlers().OnBeforeCfgWrite)
        GivenHandlers().OnBeforeCfgWrite(this);
    WriteNodeText(document, node, GetAsString());
}

void TFieldAnsiString::ReadCfgValue(TXMLBase*, const TXmlNode& node, const TXMLConfigFormat&) {
    SetAsString(TXMLBase::ReadCDataText(node));
}

void TFieldAnsiString::WriteXMLDBValue(TXMLBase* document, const TXmlNode& node) {
    WriteNodeText(document, node, GetAsString());
}

void TFieldAnsiString::ReadXMLDBValue(TXMLBase*, const TXmlNode& node) {
    // Stored without calling Changed, and with the line breaks as they were read: only
    // TFieldString normalises them.
    FValue = ToAnsi(TXMLBase::ReadText(node));
}

int TFieldAnsiString::CompareTo(TFieldDynamic* other) {
    // Both text kinds are accepted and compared as Unicode text; with any other field the result
    // is 0, as if equal.
    if (auto* ansi = AsFieldAnsiString(other))
        return CompareTexts(GetAsString(), ansi->GetAsString());
    if (auto* text = AsFieldString(other))
        return CompareTexts(GetAsString(), text->GetAsString());
    return 0;
}

int TFieldAnsiString::ValueDiffers(const Variant& value) {
    return CompareTexts(GetAsString(), VarToStr(value));
}

bool TFieldAnsiString::ResetToDefault() {
    // The default is a byte string held by the field itself, not a part of the description as in
    // TFieldString.
    return StoreChanged(FValue, FDefault);
}

void TFieldAnsiString::InitDefault() {
    SetLength({});
    FDefault.clear();
}

void TFieldAnsiString::SetLength(const TTextLengthRange& length) {
    if (LengthRange() != length)
        ChangeFieldDescription([&](TFieldDescription& description) { description.TextLength = length; });
}

void TFieldAnsiString::PaintCell(QPainter& painter, const QRect& rect, TObject* column,
                                 const TDisplayProperties& properties, bool) {
    DrawCanvasText(GetCellText(column), painter, CellTextRect(rect), properties);
}

QString TFieldAnsiString::GetCellText(TObject*) {
    return GetAsString();
}

std::unique_ptr<TRawDataField> TFieldAnsiString::CreateRawDataField(TRawDataTableRow* row) {
    return std::make_unique<TRawDataFieldString>(row, FieldName(), GetDisplayName(), GetAsString());
}

bool TFieldAnsiString::MatchesEnumID(const QString& text) {
    return GetAsString() == text;
}

bool TFieldAnsiString::MatchesValueText(const QString& text) {
    return GetAsString() == text;
}

void TFieldAnsiString::CheckValueText(const QString& text) {
    // The limits count the characters of the text as given, before its conversion to bytes.
    CheckText(*this, LengthRange(), text);
}

void TFieldAnsiString::SetValueUsrStrChecked(TObject* control, const QString& text) {
    // Same order as in TFieldString: a refused text throws before the handler sees it, and only a
    // text that no handler took is stored and committed.
    CheckValueText(text);
    if (TakenOverBySetText(*this, text))
        return;
    SetAsString(text);
    CommitChange(control);
}

void TFieldAnsiString::Initialise() {
    TFieldDynamic::Initialise();
    if (!FieldDefinition())
        return;
    TTextLengthRange length;
    InitialiseLength(*this, length);
    SetLength(length);
}

void TFieldAnsiString::ApplyDefinition() {
    TFieldDynamic::ApplyDefinition();
    // Only the limits are taken from the range here, not a default. Without a range they come back
    // unchanged and SetLength does nothing.
    TTextLengthRange length = LengthRange();
    ApplyLengthLimits(*this, length);
    SetLength(length);
}

void TFieldAnsiString::InitViewClasses() {
    SetFrameViewClass(DefaultFrameViewClass(TDefaultFrameKind::String));
}

// ---- identifier fields ----

bool TFieldID::IsAutoSequential() const {
    // All three must hold: an identifier definition, its automatic numbering switched on and a
    // counter field named in it.
    return FIDDefinition && FIDDefinition->AutoSequentialID() && !FIDDefinition->CounterFieldID().isEmpty();
}

void TFieldID::Initialise() {
    // Set before the base step, so that whatever runs during it already finds the identifier
    // definition. IsAutoSequential allows for nil here.
    FIDDefinition = AsXMLReferenceTFieldID(Definition());
    TFieldString::Initialise();
}

TFieldString* AsFieldString(TObject* object) {
    // The identifier fields pass this cast too, as descendants of TFieldString; a TFieldAnsiString
    // does not and gives nil.
    return dynamic_cast<TFieldString*>(object);
}

TFieldAnsiString* AsFieldAnsiString(TObject* object) {
    return dynamic_cast<TFieldAnsiString*>(object);
}

TFieldID* AsFieldID(TObject* object) {
    return dynamic_cast<TFieldID*>(object);
}

TFieldIDReference* AsFieldIDReference(TObject* object) {
    return dynamic_cast<TFieldIDReference*>(object);
}
