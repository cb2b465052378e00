/*
 * Holds a hardware address and converts it to and from text for display and for both file formats.
 * The configuration and project file methods share one reader and one writer, which also carry the
 * null state, while comparisons work on the address as a number. Nothing here calls Changed.
 */
#include "MACAddressField.h"

#include "definitions/RawDataObject.h"
#include "foundation/CanvasFunctions.h"
#include "foundation/XMLBase.h"
#include "platform/SysUtils.h"

T_DEFINE_OBJECT_CLASS(TFieldMACAddress, TFieldDynamic)

namespace {

// The sign of a - b, both read as unsigned 48-bit numbers.
int CompareMAC(const TMACAddress& a, const TMACAddress& b) {
    // Compared as numbers, the first bytes weigh most, and no subtraction is made that could
    // overflow.
    return CompareFieldValues(std::uint64_t(MACAddressToInt64(a)), std::uint64_t(MACAddressToInt64(b)));
}

} // namespace

TMACAddress TFieldMACAddress::GetAddress() {
    UpdateValue();
    return FValue;
}

void TFieldMACAddress::SetAddress(const TMACAddress& address) {
    FValue = address;
    SetNullFlag(false);
}

QString TFieldMACAddress::GetValueStr() {
    return MACAddressToStr(GetAddress());
}

void TFieldMACAddress::SetValueStr(const QString& text) {
    // Parsing comes first, so a malformed text raises while the address and the null state are
    // still unchanged.
    SetAddress(ParseMACAddress(text));
}

void TFieldMACAddress::ReadText(const QString& text) {
    // Null is kept in the flag alone, and FValue retains its earlier address. A blank text for a
    // field that is not nullable goes on to the parser.
    if (IsNullable() && Trim(text).isEmpty()) {
        SetNullFlag(true);
        return;
    }
    SetNullFlag(false);
    FValue = ParseMACAddress(text);
}

void TFieldMACAddress::WriteText(TXMLBase* document, const TXmlNode& node) {
    // Null is written as the empty text, which ReadText turns back into null for a nullable field.
    if (document && node)
        document->WriteText(node, IsNull() ? QString() : GetValueStr());
}

void TFieldMACAddress::WriteCfgValue(TXMLBase* document, const TXmlNode& node, const TXMLConfigFormat&) {
    WriteText(document, node);
}

void TFieldMACAddress::ReadCfgValue(TXMLBase*, const TXmlNode& node, const TXMLConfigFormat&) {
    ReadText(TXMLBase::ReadCDataText(node));
}

void TFieldMACAddress::WriteXMLDBValue(TXMLBase* document, const TXmlNode& node) {
    WriteText(document, node);
}

void TFieldMACAddress::ReadXMLDBValue(TXMLBase*, const TXmlNode& node) {
    ReadText(TXMLBase::ReadText(node));
}

int TFieldMACAddress::CompareTo(TFieldDynamic* other) {
    auto* mac = AsFieldMACAddress(other);
    // A field of another kind, or none, compares as equal.
    return mac ? CompareMAC(GetAddress(), mac->GetAddress()) : 0;
}

int TFieldMACAddress::ValueDiffers(const Variant& value) {
    // The Variant is parsed from its text, so a malformed address raises.
    return CompareMAC(GetAddress(), ParseMACAddress(VarToStr(value)));
}

bool TFieldMACAddress::ResetToDefault() {
    if (FValue == FDefault)
        return false;
    FValue = FDefault;
    return true;
}

// FDefault keeps the value that TMACAddress constructs.
void TFieldMACAddress::InitDefault() {}

void TFieldMACAddress::PaintCell(QPainter& painter, const QRect& rect, TObject* column,
                                 const TDisplayProperties& properties, bool) {
    DrawCanvasText(GetCellText(column), painter, CellTextRect(rect), properties);
}

QString TFieldMACAddress::GetCellText(TObject*) {
    return GetValueStr();
}

std::unique_ptr<TRawDataField> TFieldMACAddress::CreateRawDataField(TRawDataTableRow* row) {
    return std::make_unique<TRawDataFieldMACAddress>(row, FieldName(), GetDisplayName(), GetAddress());
}

TFieldMACAddress* AsFieldMACAddress(TObject* object) {
    return dynamic_cast<TFieldMACAddress*>(object);
}
