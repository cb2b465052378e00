// The date-and-time field TFieldDate.
#pragma once

#include "FieldDynamic.h"

// A date and time: stored texts in the fixed date format, a cell with the PC's short date; no null, no range.
class TFieldDate : public TFieldDynamic {
    T_DECLARE_CLASS(TFieldDate)
public:
    TDateTime GetAsDateTime();
    void SetAsDateTime(TDateTime value);
    TDateTime Default() const { return FDefault; }

    QString GetValueStr() override;
    QString GetValueUsrStr() override;
    // Raises EConvertError for a text that is not a date.
    void SetValueStr(const QString& text) override;
    Variant GetAsVariant() override;
    // A string goes through SetValueStr; anything else is taken as a day count.
    void SetAsVariant(const Variant& value) override;
    // "Invalid Value '<text>" for a value that is no date.
    bool Validate(const Variant& value, const QString& referenceText, QString& message) override;
    // Written as a CDATA section; read from CDATA or plain text.
    void WriteCfgValue(TXMLBase* document, const TXmlNode& node, const TXMLConfigFormat& format) override;
    void ReadCfgValue(TXMLBase* document, const TXmlNode& node, const TXMLConfigFormat& format) override;
    void WriteXMLDBValue(TXMLBase* document, const TXmlNode& node) override;
    void ReadXMLDBValue(TXMLBase* document, const TXmlNode& node) override;
    int CompareTo(TFieldDynamic* other) override;
    int ValueDiffers(const Variant& value) override;
    bool ResetToDefault() override;
    void PaintCell(QPainter& painter, const QRect& rect, TObject* column,
                   const TDisplayProperties& properties, bool flag) override;
    QString GetCellText(TObject* column) override;
    std::unique_ptr<TRawDataField> CreateRawDataField(TRawDataTableRow* row) override;

private:
    TDateTime FValue = 0;
    TDateTime FDefault = 0;
};

TFieldDate* AsFieldDate(TObject* object);
