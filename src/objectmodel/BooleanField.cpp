/*
 * Keeps one cached flag and converts it to and from text, Variants, configuration XML and project
 * XML, and shows it as cell text or a check box. Whatever leaves the field passes through
 * GetAsBoolean, so UpdateValue runs first. Text, Variants and configuration input end in
 * SetAsBoolean, which calls Changed when the flag really moves. Loading from the project and
 * resetting to the default assign FValue directly and skip that call.
 */
#include "BooleanField.h"

#include "definitions/RawDataObject.h"
#include "definitions/XMLReferenceField.h"
#include "foundation/BooleanUtils.h"
#include "foundation/CanvasFunctions.h"
#include "foundation/XMLBase.h"
#include "platform/SysUtils.h"

T_DEFINE_OBJECT_CLASS(TFieldBoolean, TFieldDynamic)

bool TFieldBoolean::GetAsBoolean() {
    UpdateValue();
    return FValue;
}

void TFieldBoolean::SetAsBoolean(bool value) {
    // Assigning the current value again stops here, so repeated writes cause no Changed call.
    if (FValue == value)
        return;
    FValue = value;
    Changed(true);
}

QString TFieldBoolean::GetValueStr() {
    return GetAsBoolean() ? QStringLiteral("1") : QStringLiteral("0");
}

void TFieldBoolean::SetValueStr(const QString& text) {
    SetAsBoolean(StrToBoolean(text));
}

Variant TFieldBoolean::GetAsVariant() {
    return Variant(GetAsBoolean());
}

void TFieldBoolean::SetAsVariant(const Variant& value) {
    if (value.VarType() == varString)
        SetValueStr(VarToStr(value));
    else
        SetAsBoolean(value.ToBoolean());
}

void TFieldBoolean::WriteCfgValue(TXMLBase* document, const TXmlNode& node, const TXMLConfigFormat&) {
    // The hook runs before the value is fetched, so a value it sets is the one written. It also
    // runs when there is no document or node.
    if (GivenHandlers().OnBeforeCfgWrite)
        GivenHandlers().OnBeforeCfgWrite(this);
    if (document && node)
        document->WriteBoolean(node, GetAsBoolean());
}

void TFieldBoolean::ReadCfgValue(TXMLBase*, const TXmlNode& node, const TXMLConfigFormat&) {
    // A word no Boolean reads keeps the value and is named as refused.
    const bool value = TXMLBase::ReadBooleanCData(node, FValue);
    SetAsBoolean(value);
    // Reading again with the opposite fallback exposes an unreadable word. A readable one gives
    // the same result twice; an unreadable one follows the fallback, so with FValue true the reads
    // give true, then false, and the text is refused.
    if (TXMLBase::ReadBooleanCData(node, !value) == value)
        return;
    if (const QString text = Trim(TXMLBase::ReadCDataText(node)); !text.isEmpty())
        RefuseConfigText(text);
}

void TFieldBoolean::WriteXMLDBValue(TXMLBase* document, const TXmlNode& node) {
    if (document && node)
        document->WriteBoolean(node, GetAsBoolean());
}

void TFieldBoolean::ReadXMLDBValue(TXMLBase*, const TXmlNode& node) {
    FValue = TXMLBase::ReadBoolean(node, FDefault);
    // A word no Boolean reads gives each default; an empty text is the default.
    if (TXMLBase::ReadBoolean(node, !FDefault) == FValue)
        return;
    if (const QString text = Trim(TXMLBase::ReadText(node)); !text.isEmpty())
        RefuseStoredText(text);
}

int TFieldBoolean::CompareTo(TFieldDynamic* other) {
    auto* flag = AsFieldBoolean(other);
    // Zero also comes back when the other field is not Boolean, so it does not prove that two
    // flags match.
    return flag ? CompareFieldValues(GetAsBoolean(), flag->GetAsBoolean()) : 0;
}

int TFieldBoolean::ValueDiffers(const Variant& value) {
    return CompareFieldValues(GetAsBoolean(), Variant(VarToStr(value)).ToBoolean());
}

bool TFieldBoolean::ResetToDefault() {
    // The result is the sole sign of a change here, as Changed is not called.
    if (FValue == FDefault)
        return false;
    FValue = FDefault;
    return true;
}

void TFieldBoolean::PaintCell(QPainter& painter, const QRect& rect, TObject*,
                              const TDisplayProperties& properties, bool) {
    DrawCheckBoxCanvas(GetAsBoolean(), painter, CellTextRect(rect), properties);
}

QString TFieldBoolean::GetCellText(TObject*) {
    return BoolToYesNo(GetAsBoolean());
}

std::unique_ptr<TRawDataField> TFieldBoolean::CreateRawDataField(TRawDataTableRow* row) {
    return std::make_unique<TRawDataFieldBoolean>(row, FieldName(), GetDisplayName(), GetAsBoolean());
}

void TFieldBoolean::ApplyDefinition() {
    TFieldDynamic::ApplyDefinition();
    const TXMLReferenceFieldRange* range = FieldDefinition() ? FieldDefinition()->Range() : nullptr;
    const Variant defaultValue = range ? range->GetRangeValues().Dflt : Variant();
    // A definition without a range or without a default value leaves FDefault as SetDefault left
    // it. The current FValue is not touched here.
    if (!defaultValue.IsNull() && !defaultValue.IsEmpty())
        FDefault = StrToBoolean(VarToStr(defaultValue));
}

void TFieldBoolean::InitViewClasses() {
    SetFrameViewClass(DefaultFrameViewClass(TDefaultFrameKind::CheckBox));
}

TFieldBoolean* AsFieldBoolean(TObject* object) {
    return dynamic_cast<TFieldBoolean*>(object);
}
