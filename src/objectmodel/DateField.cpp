/*
 * Keeps a date and time in FValue and converts it to and from fixed-format text, Variants, XML
 * nodes and cell text. Reads mostly go through GetAsDateTime, which runs UpdateValue first, while
 * WriteXMLDBValue and ResetToDefault use FValue as it stands. Setting by text, Variant or
 * configuration node ends in SetAsDateTime, the one place here that calls Changed.
 */
#include "DateField.h"

#include "definitions/RawDataObject.h"
#include "foundation/CanvasFunctions.h"
#include "foundation/FixedFormats.h"
#include "foundation/XMLBase.h"

T_DEFINE_OBJECT_CLASS(TFieldDate, TFieldDynamic)

namespace {

// Whether the Variant converts to a date: a string in the fixed format, anything else as a Variant.
bool ConvertsToDate(const Variant& value) {
    TDateTime date = 0;
    // Text is parsed without raising; other kinds report failure by an exception, which is turned
    // into false here.
    if (value.IsString())
        return TryStrToDateTime(VarToStr(value), date, FixedFormatSettings());
    try {
        value.ToDate();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

TDateTime TFieldDate::GetAsDateTime() {
    UpdateValue();
    return FValue;
}

void TFieldDate::SetAsDateTime(TDateTime value) {
    // Compares with the stored value, without UpdateValue; setting an equal value does not reach
    // Changed.
    if (value == FValue)
        return;
    FValue = value;
    Changed(true);
}

QString TFieldDate::GetValueStr() {
    return FixedDateTimeToStr(GetAsDateTime());
}

QString TFieldDate::GetValueUsrStr() {
    return GetValueStr();
}

void TFieldDate::SetValueStr(const QString& text) {
    SetAsDateTime(FixedStrToDateTime(text));
}

Variant TFieldDate::GetAsVariant() {
    return Variant::FromDate(GetAsDateTime());
}

void TFieldDate::SetAsVariant(const Variant& value) {
    if (value.IsString())
        SetValueStr(VarToStr(value));
    else
        SetAsDateTime(value.ToDouble());
}

bool TFieldDate::Validate(const Variant& value, const QString&, QString& message) {
    // Cleared first, so that an accepted value leaves no message from an earlier call.
    message.clear();
    if (ConvertsToDate(value))
        return true;
    message = "Invalid Value" + QStringLiteral(" '") + VarToStr(value);
    return false;
}

void TFieldDate::WriteCfgValue(TXMLBase* document, const TXmlNode& node, const TXMLConfigFormat&) {
    if (document && node)
        document->WriteCDataText(node, FixedDateTimeToStr(GetAsDateTime()));
}

void TFieldDate::ReadCfgValue(TXMLBase*, const TXmlNode& node, const TXMLConfigFormat&) {
    SetAsDateTime(FixedStrToDateTime(TXMLBase::ReadCDataText(node)));
}

void TFieldDate::WriteXMLDBValue(TXMLBase* document, const TXmlNode& node) {
    if (document && node)
        document->WriteText(node, FixedDateTimeToStr(FValue));
}

void TFieldDate::ReadXMLDBValue(TXMLBase*, const TXmlNode& node) {
    // Stored directly, so unlike ReadCfgValue this does not call Changed.
    FValue = FixedStrToDateTime(TXMLBase::ReadText(node));
}

int TFieldDate::CompareTo(TFieldDynamic* other) {
    auto* date = AsFieldDate(other);
    // A field of another kind gives 0, the same result as an equal date.
    return date ? CompareFieldValues(GetAsDateTime(), date->GetAsDateTime()) : 0;
}

int TFieldDate::ValueDiffers(const Variant& value) {
    // The value is compared by way of its text, so one whose text is no date in the fixed format
    // raises instead of giving a result.
    return CompareFieldValues(GetAsDateTime(), FixedStrToDateTime(VarToStr(value)));
}

bool TFieldDate::ResetToDefault() {
    // The result tells whether the value changed; Changed is not called here.
    if (FValue == FDefault)
        return false;
    FValue = FDefault;
    return true;
}

void TFieldDate::PaintCell(QPainter& painter, const QRect& rect, TObject* column,
                           const TDisplayProperties& properties, bool) {
    DrawCanvasText(GetCellText(column), painter, CellTextRect(rect), properties);
}

QString TFieldDate::GetCellText(TObject*) {
    const TFormatSettings& local = LocalFormatSettings();
    // The format follows the PC's settings, so this text is for display; stored texts use the
    // fixed format.
    return FormatDateTime(local.ShortDateFormat, GetAsDateTime(), local);
}

std::unique_ptr<TRawDataField> TFieldDate::CreateRawDataField(TRawDataTableRow* row) {
    return std::make_unique<TRawDataFieldDateTime>(row, FieldName(), GetDisplayName(), GetAsDateTime());
}

TFieldDate* AsFieldDate(TObject* object) {
    return dynamic_cast<TFieldDate*>(object);
}
