/*
 * Maps an integer field to the entries of an enumeration, by number, ID text and caption. Lookups
 * go through the virtual EnumRange: TFieldEnum takes the range of its definition,
 * TFieldEnumVariant the range selected at that moment, so the inherited lookups follow the
 * selection without overrides. Limits are different, because they are copies kept in the field.
 * TFieldEnumVariant therefore calls CopyActiveLimits before it reads or validates a value. The
 * number -1 stands for no entry.
 */
#include "EnumFields.h"

#include "definitions/RawDataObject.h"
#include "definitions/XMLReferenceField.h"
#include "definitions/XMLReferenceFieldView.h"
#include "foundation/CanvasFunctions.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLBase.h"
#include "platform/SysUtils.h"

#include <limits>

T_DEFINE_OBJECT_CLASS(TFieldEnum, TFieldInteger)
T_DEFINE_OBJECT_CLASS(TFieldEnumVariant, TFieldEnum)

namespace {

std::int32_t AtLeastMinusOne(std::int32_t value) {
    // Folds the negative numbers into the one "no entry" value: -5 gives -1, while 3 stays 3.
    return value < -1 ? -1 : value;
}

// The "EnumV" entries of a column's field view; nil without entries.
const TXMLReferenceEnumTypeView* ColumnEnumView(TObject* column) {
    const TXMLReferenceEnumTypeView* view = nullptr;
    // The column may be the field definition itself or a view of it, whose Params may be nil.
    if (const auto* def = dynamic_cast<const TXMLReferenceFieldDef*>(column))
        view = def->EnumTypeView();
    else if (const auto* fieldView = dynamic_cast<const TXMLReferenceFieldView*>(column))
        view = fieldView->Params() ? fieldView->Params()->EnumTypeView() : nullptr;
    // A view without entries counts as none, so that GetCellText falls back to the caption.
    return view && view->GetCount() > 0 ? view : nullptr;
}

} // namespace

// ---- TFieldEnum ----

TXMLReferenceFieldRange* TFieldEnum::EnumRange() {
    return FieldDefinition() ? FieldDefinition()->Range() : nullptr;
}

QString TFieldEnum::GetCaptionText() {
    return CaptionOf(GetAsInteger());
}

QString TFieldEnum::GetIDText() {
    return IDTextOf(GetAsInteger());
}

void TFieldEnum::SetByIDText(const QString& idText) {
    if (const TXMLReferenceFieldRange* range = EnumRange())
        SetAsInteger(range->FindEnumValue(idText));
}

QString TFieldEnum::IDTextOf(std::int32_t value) {
    const TXMLReferenceFieldRange* range = EnumRange();
    return range ? range->GetEnumID(value) : QString();
}

QString TFieldEnum::CaptionOf(std::int32_t value) {
    const TXMLReferenceFieldRange* range = EnumRange();
    return range ? range->GetEnumCaption(value) : QString();
}

std::int32_t TFieldEnum::ValueOfIDText(const QString& idText) {
    const TXMLReferenceFieldRange* range = EnumRange();
    return range ? range->FindEnumValue(idText) : -1;
}

void TFieldEnum::SetValueStr(const QString& text) {
    // The value of a calculated field is not replaced from outside; the text is then not even
    // parsed.
    if (!Calculated())
        SetAsInteger(StrToInt(Trim(text)));
}

void TFieldEnum::SetAsVariant(const Variant& value) {
    if (Calculated())
        return;
    // Unlike EnumValueOf, a text that matches no ID is not tried as a decimal number; -1 is passed
    // on.
    SetAsInteger(value.IsNumeric() ? value.ToInteger() : ValueOfIDText(VarToStr(value)));
}

std::int32_t TFieldEnum::EnumValueOf(const Variant& value) {
    if (value.VarType() == varInteger)
        return AtLeastMinusOne(value.ToInteger());
    const QString text = VarToStr(value);
    // The ID is tried before the number, since an ID may itself consist of digits: if the entry
    // with value 2 has the ID "7", the text "7" gives 2; without such an entry it gives 7.
    const std::int32_t found = ValueOfIDText(text);
    if (found >= 0)
        return found;
    bool ok = false;
    const int parsed = Trim(text).toInt(&ok);
    // A text that is no number or does not fit an int gives -1. A parsed number is not checked
    // against the enumeration.
    return ok ? AtLeastMinusOne(parsed) : -1;
}

bool TFieldEnum::Validate(const Variant& value, const QString&, QString& message) {
    message.clear();
    std::int32_t number = 0;
    if (value.IsNumeric()) {
        try {
            // A numeric value may still fail to convert to an integer; the exception's text then
            // becomes the message.
            number = value.ToInteger();
        } catch (const std::exception& e) {
            message = ExceptionMessage(e);
            return false;
        }
    } else {
        number = ValueOfIDText(VarToStr(value));
    }
    // Both limits are included. With 0 .. 4, the number 4 passes and 5 fails; an unknown ID has
    // become -1 and fails as well.
    if (number >= Minimum() && number <= Maximum())
        return true;
    message = "Out side valid range (" + IntToStr(Minimum()) + " .. " + IntToStr(Maximum()) + ")";
    return false;
}

int TFieldEnum::CompareTo(TFieldDynamic* other) {
    auto* enumField = AsFieldEnum(other);
    // Enum variants are compared too, as they derive from TFieldEnum; a field of another kind
    // gives 0, as if equal.
    return enumField ? CompareFieldValues(GetAsInteger(), enumField->GetAsInteger()) : 0;
}

int TFieldEnum::ValueDiffers(const Variant& value) {
    const std::int32_t converted = EnumValueOf(value);
    // A value that stands for no entry always counts as different, even when the field itself
    // holds -1.
    return converted < 0 ? 1 : CompareFieldValues(GetAsInteger(), converted);
}

std::unique_ptr<TRawDataField> TFieldEnum::CreateRawDataField(TRawDataTableRow* row) {
    return std::make_unique<TRawDataFieldEnum>(row, FieldName(), GetDisplayName(), GetAsInteger(),
                                               GetIDText(), GetCaptionText());
}

void TFieldEnum::PaintCell(QPainter& painter, const QRect& rect, TObject* column,
                           const TDisplayProperties& properties, bool) {
    DrawCanvasText(GetCellText(column), painter, CellTextRect(rect), properties);
}

QString TFieldEnum::GetCellText(TObject* column) {
    // The text is chosen in steps: the plain integer text without a range, the caption without
    // column entries, the integer text again when the value has no ID, and otherwise the column's
    // entry for that ID.
    if (!EnumRange())
        return TFieldInteger::GetCellText(column);
    const TXMLReferenceEnumTypeView* view = ColumnEnumView(column);
    if (!view)
        return GetCaptionText();
    const QString id = GetIDText();
    if (id.isEmpty())
        return TFieldInteger::GetCellText(column);
    const int index = view->IndexOfID(id);
    // An ID the column does not list gives an empty cell, not the caption.
    return index < 0 ? QString() : view->GetEntry(index)->DisplayText();
}

bool TFieldEnum::MatchesEnumID(const QString& text) {
    return GetIDText() == text;
}

void TFieldEnum::InitFromCfgData(TXMLBase* definitions, const TXmlNode& node,
                                 const TXMLConfigFormat& format) {
    try {
        // A node value that is no integer raises and is left to the integer field's own
        // initialisation.
        SetAsVariant(Variant(StrToInt(node.NodeValue())));
    } catch (const std::exception&) {
        TFieldInteger::InitFromCfgData(definitions, node, format);
    }
}

TFieldEnum* AsFieldEnum(TObject* object) {
    return dynamic_cast<TFieldEnum*>(object);
}

// ---- TFieldEnumVariant ----

TXMLReferenceFieldRange* TFieldEnumVariant::EnumRange() {
    return SelectedRange();
}

void TFieldEnumVariant::CopyActiveLimits() {
    const TXMLReferenceFieldRange* range = EnumRange();
    // Without a selected range the limits copied earlier stay in force.
    if (!range)
        return;
    const TFieldRangeValues values = range->GetRangeValues();
    const auto limit = [](const Variant& text, std::int32_t fallback) {
        // Only Null takes the fallback; another text must be an integer, or StrToInt raises.
        return text.IsNull() ? fallback : StrToInt(VarToStr(text));
    };
    // With Min and Dflt Null and Max "5", the range becomes -2147483648 .. 5 with the default 0.
    SetRange(limit(values.Min, std::numeric_limits<std::int32_t>::min()),
             limit(values.Max, std::numeric_limits<std::int32_t>::max()), limit(values.Dflt, 0));
}

bool TFieldEnumVariant::RequiresUniqueValue() const {
    // EnumRange is not const, but this query has to be; hence the cast.
    const TXMLReferenceFieldRange* range = const_cast<TFieldEnumVariant*>(this)->EnumRange();
    return range && range->AutoUnique();
}

void TFieldEnumVariant::ReadXMLDBValue(TXMLBase* document, const TXmlNode& node) {
    // The selection may have changed since the last copy, so the limits are renewed before the
    // inherited read.
    CopyActiveLimits();
    TFieldEnum::ReadXMLDBValue(document, node);
}

void TFieldEnumVariant::ReadCfgValue(TXMLBase* document, const TXmlNode& node,
                                     const TXMLConfigFormat& format) {
    CopyActiveLimits();
    TFieldEnum::ReadCfgValue(document, node, format);
}

bool TFieldEnumVariant::Validate(const Variant& value, const QString& referenceText, QString& message) {
    // The inherited test uses Minimum and Maximum, which would otherwise still be those of the
    // range selected earlier. Validating thus also updates the field's stored limits.
    CopyActiveLimits();
    return TFieldEnum::Validate(value, referenceText, message);
}
