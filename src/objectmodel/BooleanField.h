// The Boolean field TFieldBoolean.
#pragma once

#include "FieldDynamic.h"

// A flag: "1"/"0" as canonical text, "Yes"/"No" in a cell, a check box when painted.
class TFieldBoolean : public TFieldDynamic {
    T_DECLARE_CLASS(TFieldBoolean)
public:
    virtual bool GetAsBoolean();
    virtual void SetAsBoolean(bool value);
    bool Default() const { return FDefault; }
    // The default of a field declared in code.
    void SetDefault(bool value) { FDefault = value; }

    QString GetValueStr() override;
    // Raises EBooleanValue for a word that is not a Boolean.
    void SetValueStr(const QString& text) override;
    Variant GetAsVariant() override;
    // An 8-bit string goes through SetValueStr; anything else through the strict Variant conversion.
    void SetAsVariant(const Variant& value) override;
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
    void ApplyDefinition() override;
    void InitViewClasses() override;

private:
    bool FValue = false;
    bool FDefault = false;
};

TFieldBoolean* AsFieldBoolean(TObject* object);
