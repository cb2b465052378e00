// The text kinds: TFieldString, TFieldAnsiString and the identifier fields TFieldID and TFieldIDReference.
#pragma once

#include "FieldDynamic.h"

#include <QByteArray>

class TXMLReferenceTFieldID;

// Free text held as a UTF-16 string.
class TFieldString : public TFieldDynamic {
    T_DECLARE_CLASS(TFieldString)
public:
    virtual QString GetAsString();
    // Stores a text that differs from the value (case-sensitive) and records the change.
    virtual void SetAsString(const QString& text);
    // The default, length range and line mode are shared with the fields of the same definition or
    // declaration.
    const QString& Default() const { return FieldDescription().TextDefault; }
    // The default of a field declared in code.
    void SetDefault(const QString& text);
    const TTextLengthRange& LengthRange() const { return FieldDescription().TextLength; }
    void SetLengthRange(std::int32_t minimum, std::int32_t maximum);
    // A multi-line text reads its line breaks from the project file as CR LF.
    bool MultiLine() const { return FieldDescription().MultiLine; }
    void SetMultiLine(bool value);

    QString GetValueStr() override;
    void SetValueStr(const QString& text) override;
    QString GetValueUsrStr() override;
    void SetValueUsrStr(const QString& text) override;
    Variant GetAsVariant() override;
    void SetAsVariant(const Variant& value) override;
    bool Validate(const Variant& value, const QString& referenceText, QString& message) override;
    void WriteCfgValue(TXMLBase* document, const TXmlNode& node, const TXMLConfigFormat& format) override;
    void ReadCfgValue(TXMLBase* document, const TXmlNode& node, const TXMLConfigFormat& format) override;
    void WriteXMLDBValue(TXMLBase* document, const TXmlNode& node) override;
    void ReadXMLDBValue(TXMLBase* document, const TXmlNode& node) override;
    int CompareTo(TFieldDynamic* other) override;
    int ValueDiffers(const Variant& value) override;
    bool ResetToDefault() override;
    void InitDefault() override;
    void PaintCell(QPainter& painter, const QRect& rect, TObject* column,
                   const TDisplayProperties& properties, bool flag) override;
    QString GetCellText(TObject* column) override;
    std::unique_ptr<TRawDataField> CreateRawDataField(TRawDataTableRow* row) override;
    bool MatchesEnumID(const QString& text) override;
    bool MatchesValueText(const QString& text) override;
    // OnCheckText alone decides when set; otherwise the length range.
    void CheckValueText(const QString& text) override;
    void SetValueUsrStrChecked(TObject* control, const QString& text) override;
    void Initialise() override;
    void ApplyDefinition() override;
    void InitViewClasses() override;

private:
    void SetLength(const TTextLengthRange& length);

    QString FValue;
};

// Free text held as an 8-bit string of the ANSI code page (Windows-1252).
class TFieldAnsiString : public TFieldDynamic {
    T_DECLARE_CLASS(TFieldAnsiString)
public:
    virtual QByteArray GetAsAnsiString();
    virtual void SetAsAnsiString(const QByteArray& text);
    QString GetAsString();
    void SetAsString(const QString& text);
    const QByteArray& Default() const { return FDefault; }
    // Shared with the fields of the same definition or declaration.
    const TTextLengthRange& LengthRange() const { return FieldDescription().TextLength; }

    QString GetValueStr() override;
    void SetValueStr(const QString& text) override;
    QString GetValueUsrStr() override;
    void SetValueUsrStr(const QString& text) override;
    Variant GetAsVariant() override;
    void SetAsVariant(const Variant& value) override;
    bool Validate(const Variant& value, const QString& referenceText, QString& message) override;
    void WriteCfgValue(TXMLBase* document, const TXmlNode& node, const TXMLConfigFormat& format) override;
    void ReadCfgValue(TXMLBase* document, const TXmlNode& node, const TXMLConfigFormat& format) override;
    void WriteXMLDBValue(TXMLBase* document, const TXmlNode& node) override;
    void ReadXMLDBValue(TXMLBase* document, const TXmlNode& node) override;
    int CompareTo(TFieldDynamic* other) override;
    int ValueDiffers(const Variant& value) override;
    bool ResetToDefault() override;
    void InitDefault() override;
    void PaintCell(QPainter& painter, const QRect& rect, TObject* column,
                   const TDisplayProperties& properties, bool flag) override;
    QString GetCellText(TObject* column) override;
    std::unique_ptr<TRawDataField> CreateRawDataField(TRawDataTableRow* row) override;
    bool MatchesEnumID(const QString& text) override;
    bool MatchesValueText(const QString& text) override;
    void CheckValueText(const QString& text) override;
    void SetValueUsrStrChecked(TObject* control, const QString& text) override;
    void Initialise() override;
    void ApplyDefinition() override;
    void InitViewClasses() override;

private:
    void SetLength(const TTextLengthRange& length);

    QByteArray FValue;
    QByteArray FDefault;
};

// A string field that identifies the records of a list and can be numbered automatically.
class TFieldID : public TFieldString {
    T_DECLARE_CLASS(TFieldID)
public:
    // Nil when the definition is of another class.
    TXMLReferenceTFieldID* IDDefinition() const { return FIDDefinition; }
    // The identifier definition has both "AutoSequentialID" and "CounterFieldID".
    bool IsAutoSequential() const;
    void Initialise() override;

private:
    TXMLReferenceTFieldID* FIDDefinition = nullptr;
};

// A string field that holds the identifier of another record.
class TFieldIDReference : public TFieldString {
    T_DECLARE_CLASS(TFieldIDReference)
};

TFieldString* AsFieldString(TObject* object);
TFieldAnsiString* AsFieldAnsiString(TObject* object);
TFieldID* AsFieldID(TObject* object);
TFieldIDReference* AsFieldIDReference(TObject* object);
