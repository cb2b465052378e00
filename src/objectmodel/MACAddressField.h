// The MAC address field TFieldMACAddress.
#pragma once

#include "FieldDynamic.h"
#include "foundation/IPAddressUtils.h"

// A 6-byte hardware address shown as six upper-case hexadecimal pairs joined by ":".
class TFieldMACAddress : public TFieldDynamic {
    T_DECLARE_CLASS(TFieldMACAddress)
public:
    TMACAddress GetAddress();
    TMACAddress GetDefaultAddress() const { return FDefault; }
    // Stores the address and ends the null state; marks no change.
    void SetAddress(const TMACAddress& address);

    QString GetValueStr() override;
    // Raises "Invalid MAC Address" for a malformed text.
    void SetValueStr(const QString& text) override;
    void WriteCfgValue(TXMLBase* document, const TXmlNode& node, const TXMLConfigFormat& format) override;
    void ReadCfgValue(TXMLBase* document, const TXmlNode& node, const TXMLConfigFormat& format) override;
    void WriteXMLDBValue(TXMLBase* document, const TXmlNode& node) override;
    void ReadXMLDBValue(TXMLBase* document, const TXmlNode& node) override;
    // The order of the two addresses as unsigned 48-bit numbers.
    int CompareTo(TFieldDynamic* other) override;
    int ValueDiffers(const Variant& value) override;
    bool ResetToDefault() override;
    void InitDefault() override;
    void PaintCell(QPainter& painter, const QRect& rect, TObject* column,
                   const TDisplayProperties& properties, bool flag) override;
    QString GetCellText(TObject* column) override;
    std::unique_ptr<TRawDataField> CreateRawDataField(TRawDataTableRow* row) override;

private:
    // A nullable field reads a blank text as null; any other text is parsed.
    void ReadText(const QString& text);
    void WriteText(TXMLBase* document, const TXmlNode& node);

    TMACAddress FValue;
    TMACAddress FDefault;
};

TFieldMACAddress* AsFieldMACAddress(TObject* object);
