// The enumerated kinds TFieldEnum and TFieldEnumVariant.
#pragma once

#include "IntegerFields.h"

class TXMLReferenceFieldRange;

// An integer whose value is the position of an entry of its definition's enumeration.
class TFieldEnum : public TFieldInteger {
    T_DECLARE_CLASS(TFieldEnum)
public:
    virtual QString GetCaptionText();
    virtual QString GetIDText();
    // The value of the entry with the ID text, -1 when none; nothing without a range.
    virtual void SetByIDText(const QString& idText);
    virtual QString IDTextOf(std::int32_t value);
    virtual QString CaptionOf(std::int32_t value);
    // Case-sensitive; -1 when no entry has the text.
    virtual std::int32_t ValueOfIDText(const QString& idText);

    void SetValueStr(const QString& text) override;
    // A number sets the value; any other Variant is an ID text.
    void SetAsVariant(const Variant& value) override;
    bool Validate(const Variant& value, const QString& referenceText, QString& message) override;
    int CompareTo(TFieldDynamic* other) override;
    int ValueDiffers(const Variant& value) override;
    std::unique_ptr<TRawDataField> CreateRawDataField(TRawDataTableRow* row) override;
    // With a column's "EnumV" entries, the entry whose ID is the field's ID text; else the caption.
    void PaintCell(QPainter& painter, const QRect& rect, TObject* column,
                   const TDisplayProperties& properties, bool flag) override;
    QString GetCellText(TObject* column) override;
    bool MatchesEnumID(const QString& text) override;
    void InitFromCfgData(TXMLBase* definitions, const TXmlNode& node,
                         const TXMLConfigFormat& format) override;

protected:
    // The range whose enumeration and limits apply; nil without one.
    virtual TXMLReferenceFieldRange* EnumRange();
    // The Variant as an entry's value: an integer as it is, else the ID text or a decimal text; -1 for none.
    std::int32_t EnumValueOf(const Variant& value);
};

// An enumeration whose range is the first of the definition's range list whose selector holds, so that
// captions, limits and uniqueness follow other fields.
class TFieldEnumVariant : public TFieldEnum {
    T_DECLARE_CLASS(TFieldEnumVariant)
public:
    bool RequiresUniqueValue() const override;
    void ReadXMLDBValue(TXMLBase* document, const TXmlNode& node) override;
    void ReadCfgValue(TXMLBase* document, const TXmlNode& node, const TXMLConfigFormat& format) override;
    bool Validate(const Variant& value, const QString& referenceText, QString& message) override;

protected:
    TXMLReferenceFieldRange* EnumRange() override;

private:
    // Copies the active range's limits and default; a missing one gives the full 32-bit range and 0.
    void CopyActiveLimits();
};

TFieldEnum* AsFieldEnum(TObject* object);
