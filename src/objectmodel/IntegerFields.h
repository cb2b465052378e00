// The integer kinds: TFieldInteger, TFieldByte and the identifiers TFieldIntegerID and TFieldIntegerHashID.
#pragma once

#include "FieldDynamic.h"
#include "foundation/Globals.h"

#include <cstdint>

// The leading integer of a configuration text: a sign and the digits that follow it after trimming;
// empty when no digit follows.
QString LeadingIntegerText(const QString& text);

// A 32-bit integer with a range, a default, units and a value mapping for the module configuration file.
class TFieldInteger : public TFieldDynamic {
    T_DECLARE_CLASS(TFieldInteger)
public:
    using TMapCfgIntegerEvent = std::function<std::int32_t(TFieldDynamic* field, std::int32_t value)>;

    virtual std::int32_t GetAsInteger();
    // Ignored by a calculated field.
    virtual void SetAsInteger(std::int32_t value);
    void SetRange(std::int32_t minimum, std::int32_t maximum, std::int32_t defaultValue);
    std::int32_t Minimum() const { return Limits().Min; }
    std::int32_t Maximum() const { return Limits().Max; }
    std::int32_t Default() const { return Limits().Default; }
    // Shared with the fields of the same definition or declaration.
    const TIntRange& Limits() const { return FieldDescription().IntLimits; }
    // A stored number below the minimum marks a value that is not given (an unused slot): the project
    // file reads it as the default without refusing it.
    bool EmptyBelowMinimum() const { return FieldDescription().EmptyBelowMinimum; }
    void SetEmptyBelowMinimum(bool value);
    // Stores a calculation result without notification or tag.
    void Recalculate(const Variant& result);
    // The last calculation result stored so; a Null result keeps the value.
    void Recalculate() override;

    QString GetValueStr() override;
    void SetValueStr(const QString& text) override;
    Variant GetAsVariant() override;
    void SetAsVariant(const Variant& value) override;
    bool Validate(const Variant& value, const QString& referenceText, QString& message) override;
    QString GetUnits() const override;
    void SetUnits(const QString& units) override;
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
    bool MatchesEnumValue(std::int32_t value) override;
    bool MatchesValueText(const QString& text) override;
    void Initialise() override;
    void ApplyDefinition() override;
    void InitViewClasses() override;

    TFieldHandler<TMapCfgIntegerEvent> OnMapCfgInteger;

protected:
    // Stores a different value silently; whether it did.
    bool StoreInteger(std::int32_t value);
    std::int32_t MappedCfgValue();

private:
    void SetLimits(const TIntRange& limits);
    // Whether the project file's number is read without refusal.
    bool StoredNumberTaken(std::int32_t stored) const;

    std::int32_t FValue = 0;
};

// An 8-bit unsigned value; only the low byte of Default is used and the range is never tested.
class TFieldByte : public TFieldDynamic {
    T_DECLARE_CLASS(TFieldByte)
public:
    virtual std::uint8_t GetAsByte();
    virtual void SetAsByte(std::uint8_t value);
    std::int32_t Minimum() const { return Limits().Min; }
    std::int32_t Maximum() const { return Limits().Max; }
    std::int32_t Default() const { return Limits().Default; }
    const TIntRange& Limits() const { return FieldDescription().IntLimits; }
    // The limits of a field declared in code.
    void SetRange(std::int32_t minimum, std::int32_t maximum, std::int32_t defaultValue);

    // The decimal text; setting it refuses anything but an integer 0..255.
    QString GetValueStr() override;
    void SetValueStr(const QString& text) override;
    void WriteCfgValue(TXMLBase* document, const TXmlNode& node, const TXMLConfigFormat& format) override;
    void ReadCfgValue(TXMLBase* document, const TXmlNode& node, const TXMLConfigFormat& format) override;
    void WriteXMLDBValue(TXMLBase* document, const TXmlNode& node) override;
    void ReadXMLDBValue(TXMLBase* document, const TXmlNode& node) override;
    int CompareTo(TFieldDynamic* other) override;
    int ValueDiffers(const Variant& value) override;
    bool ResetToDefault() override;
    QString GetCellText(TObject* column) override;
    std::unique_ptr<TRawDataField> CreateRawDataField(TRawDataTableRow* row) override;
    bool MatchesEnumValue(std::int32_t value) override;
    bool MatchesValueText(const QString& text) override;
    void Initialise() override;
    void ApplyDefinition() override;

private:
    void SetLimits(const TIntRange& limits);

    std::uint8_t FValue = 0;
};

// An integer identifier that the project file stores as the reference text when it has one.
class TFieldIntegerID : public TFieldInteger {
    T_DECLARE_CLASS(TFieldIntegerID)
public:
    const QString& DefaultReferenceText() const { return FDefaultReferenceText; }
    void SetDefaultReferenceText(const QString& text) { FDefaultReferenceText = text; }

    void SetDisplayText(const QString& text) override;
    void LoadDisplayText(const QString& text) override;
    bool ResetToDefault() override;
    void WriteCfgValue(TXMLBase* document, const TXmlNode& node, const TXMLConfigFormat& format) override;
    void ReadFromProjectNode(TXMLBase* document, const TXmlNode& parentNode, bool recursive) override;
    void WriteToProjectNode(TXMLBase* document, const TXmlNode& parentNode, bool markModified,
                            bool recursive) override;

private:
    void StoreDisplayText(const QString& text, bool tagFlag);

    QString FDefaultReferenceText;
};

// An integer identifier shown as "#" and its number, or as a reference text.
class TFieldIntegerHashID : public TFieldIntegerID {
    T_DECLARE_CLASS(TFieldIntegerHashID)
public:
    std::int32_t Threshold() const { return FThreshold; }
    void SetThreshold(std::int32_t value) { FThreshold = value; }

    QString GetDisplayText() override;
    // "#<n>" sets the number, another text the reference with the number -1, "" or "-1" clears both.
    void SetDisplayText(const QString& text) override;
    void LoadDisplayText(const QString& text) override;
    bool ResetToDefault() override;
    void WriteCfgValue(TXMLBase* document, const TXmlNode& node, const TXMLConfigFormat& format) override;

private:
    void ApplyHashText(const QString& text, bool tagFlag);

    std::int32_t FThreshold = 0;
};

TFieldInteger* AsFieldInteger(TObject* object);
TFieldByte* AsFieldByte(TObject* object);
TFieldIntegerID* AsFieldIntegerID(TObject* object);
