// The floating-point kinds: TFieldFloat and its TFieldExtended, TFieldDouble and TFieldSingle.
#pragma once

#include "FieldDynamic.h"

// The base of the float kinds: user text in the PC's format and the range test.
class TFieldFloat : public TFieldDynamic {
    T_DECLARE_CLASS(TFieldFloat)
public:
    virtual Variant GetDefaultVariant() = 0;
    virtual Variant GetMaxVariant() = 0;
    virtual Variant GetMinVariant() = 0;
    // Minimum, maximum and default.
    std::array<Variant, 3> GetRangeVariants();

    QString GetValueUsrStr() override;
    // A text in the PC's number format; a nullable field given a blank text becomes null.
    void SetValueUsrStr(const QString& text) override;
    // "Out side valid range (<min> .. <max>)" outside the limits.
    bool Validate(const Variant& value, const QString& referenceText, QString& message) override;

protected:
    virtual void SetFloatValue(long double value) = 0;
};

// The shared body of the three widths. Setting a value ends the null state; a nullable field reads a
// blank text as null and writes null as the empty text.
template <class Float> class TFieldFloatKind : public TFieldFloat {
public:
    Float GetAsFloat();
    // An equal value or a NaN changes nothing.
    void SetAsFloat(Float value);
    // The limits are shared with the fields of the same definition or declaration.
    Float Minimum() const { return Float(FieldDescription().FloatMinimum); }
    Float Maximum() const { return Float(FieldDescription().FloatMaximum); }
    Float Default() const { return Float(FieldDescription().FloatDefault); }
    void SetRange(Float minimum, Float maximum, Float defaultValue);

    QString GetValueStr() override;
    QString GetValueUsrStr() override;
    void SetValueStr(const QString& text) override;
    Variant GetAsVariant() override;
    void SetAsVariant(const Variant& value) override;
    Variant GetDefaultVariant() override { return Variant(double(Default())); }
    Variant GetMaxVariant() override { return Variant(double(Maximum())); }
    Variant GetMinVariant() override { return Variant(double(Minimum())); }
    void ReadCfgValue(TXMLBase* document, const TXmlNode& node, const TXMLConfigFormat& format) override;
    void WriteCfgValue(TXMLBase* document, const TXmlNode& node, const TXMLConfigFormat& format) override;
    void ReadXMLDBValue(TXMLBase* document, const TXmlNode& node) override;
    void WriteXMLDBValue(TXMLBase* document, const TXmlNode& node) override;
    int CompareTo(TFieldDynamic* other) override;
    int ValueDiffers(const Variant& value) override;
    bool ResetToDefault() override;
    void PaintCell(QPainter& painter, const QRect& rect, TObject* column,
                   const TDisplayProperties& properties, bool flag) override;
    QString GetCellText(TObject* column) override;
    std::unique_ptr<TRawDataField> CreateRawDataField(TRawDataTableRow* row) override;
    void ApplyDefinition() override;

protected:
    void SetFloatValue(long double value) override { SetAsFloat(Float(value)); }
    // The stored text of the kind, read with "." whatever the locale.
    static Float ParseFixed(const QString& text);
    QString FixedText(Float value) const;
    QString UserText(Float value) const;
    virtual void WriteCfgNumber(TXMLBase& document, const TXmlNode& node, Float value) = 0;
    virtual void WriteXMLDBNumber(TXMLBase& document, const TXmlNode& node, Float value) = 0;
    // Reads the blank text of a nullable field as null; whether it did.
    bool ReadNull(const QString& text);

private:
    Float FValue = 0;
};

// An 80-bit extended value: 20 digits in its texts and the module file, a 16-digit double in the project
// file.
class TFieldExtended : public TFieldFloatKind<long double> {
    T_DECLARE_CLASS(TFieldExtended)
public:
    void InitViewClasses() override;

protected:
    void WriteCfgNumber(TXMLBase& document, const TXmlNode& node, long double value) override;
    void WriteXMLDBNumber(TXMLBase& document, const TXmlNode& node, long double value) override;
};

// A 64-bit value with 16 significant digits.
class TFieldDouble : public TFieldFloatKind<double> {
    T_DECLARE_CLASS(TFieldDouble)
protected:
    void WriteCfgNumber(TXMLBase& document, const TXmlNode& node, double value) override;
    void WriteXMLDBNumber(TXMLBase& document, const TXmlNode& node, double value) override;
};

// A 32-bit value with 8 significant digits.
class TFieldSingle : public TFieldFloatKind<float> {
    T_DECLARE_CLASS(TFieldSingle)
protected:
    void WriteCfgNumber(TXMLBase& document, const TXmlNode& node, float value) override;
    void WriteXMLDBNumber(TXMLBase& document, const TXmlNode& node, float value) override;
};

TFieldFloat* AsFieldFloat(TObject* object);
TFieldSingle* AsFieldSingle(TObject* object);
