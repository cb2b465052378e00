// The IPv4 address kinds: TFieldIPAddress, TFieldIPAddressMask and TFieldIPAddressID.
#pragma once

#include "FieldDynamic.h"

#include <cstdint>
#include <optional>

// An IPv4 address in host order, nullable, with a separate value taken before a configuration read.
class TFieldIPAddress : public TFieldDynamic {
    T_DECLARE_CLASS(TFieldIPAddress)
public:
    // Raises ExceptionFieldIsNull for a null field.
    std::uint32_t GetAsAddress();
    // Ends the null state; an equal address on a field that is not null changes nothing.
    void SetAsAddress(std::uint32_t address);
    std::uint32_t Default() const { return FDefault; }
    std::uint32_t CfgReadValue() const { return FCfgReadValue; }
    void SetDefault(std::uint32_t address);
    void SetCfgReadValue(std::uint32_t address) { FCfgReadValue = address; }
    // The empty text makes the default null; any other is parsed.
    void SetDefaultText(const QString& text);
    // Sets the address silently and ends the null state (for values computed on every read).
    void StoreAddress(std::uint32_t address);

    QString GetValueStr() override;
    QString GetValueUsrStr() override;
    // Raises EIPAddressStr for a text that is not an address.
    void SetValueStr(const QString& text) override;
    void WriteCfgValue(TXMLBase* document, const TXmlNode& node, const TXMLConfigFormat& format) override;
    void ReadCfgValue(TXMLBase* document, const TXmlNode& node, const TXMLConfigFormat& format) override;
    void WriteXMLDBValue(TXMLBase* document, const TXmlNode& node) override;
    void ReadXMLDBValue(TXMLBase* document, const TXmlNode& node) override;
    // Null sorts after every address; addresses compare unsigned.
    int CompareTo(TFieldDynamic* other) override;
    int ValueDiffers(const Variant& value) override;
    bool ResetToDefault() override;
    bool ResetForCfgRead() override;
    void InitDefault() override;
    void PaintCell(QPainter& painter, const QRect& rect, TObject* column,
                   const TDisplayProperties& properties, bool flag) override;
    QString GetCellText(TObject* column) override;
    std::unique_ptr<TRawDataField> CreateRawDataField(TRawDataTableRow* row) override;
    void Initialise() override;
    void ApplyDefinition() override;

protected:
    // Default and value before a configuration read.
    virtual std::uint32_t BuiltInDefault() const;

private:
    // A nullable field reads a blank text as null; any other text ends the null state.
    void ReadAddressText(const QString& text, bool notify);

    std::uint32_t FValue = 0;
    std::uint32_t FDefault = 0;
    std::uint32_t FCfgReadValue = 0;
};

// A subnet mask.
class TFieldIPAddressMask : public TFieldIPAddress {
    T_DECLARE_CLASS(TFieldIPAddressMask)
protected:
    std::uint32_t BuiltInDefault() const override;
};

// An address that may refer to another record by a reference text; the project file keeps the reference
// and the module configuration file the address looked up through OnIPAddressIDLookup.
class TFieldIPAddressID : public TFieldIPAddress {
    T_DECLARE_CLASS(TFieldIPAddressID)
public:
    // A reference shows the address it looks up, as the module configuration file gets it (in texts and
    // report rows); the stored address when the lookup is not set or fails.
    QString GetValueStr() override;
    std::unique_ptr<TRawDataField> CreateRawDataField(TRawDataTableRow* row) override;
    void SetDisplayText(const QString& text) override;
    void LoadDisplayText(const QString& text) override;
    // Raises "TFieldIPAddressID: OnIPAddressIDLookup not set" for a reference without the event.
    void WriteCfgValue(TXMLBase* document, const TXmlNode& node, const TXMLConfigFormat& format) override;
    void ReadFromProjectNode(TXMLBase* document, const TXmlNode& parentNode, bool recursive) override;
    void WriteToProjectNode(TXMLBase* document, const TXmlNode& parentNode, bool markModified,
                            bool recursive) override;
    // With a lookup manager the manager resolves again. Otherwise, with a legacy lookup and a reference,
    // replaces the reference by the address it looks up and tells the ancestors (1101); without the event
    // an error box says so and the address stays.
    void RefreshReference(bool markModified) override;
    // With a lookup manager nothing is reset and the answer is true.
    bool ResetToDefault() override;
    bool ResolveReference(const QString& name, const QString& text) override;
    void RefreshLookups() override;

private:
    void StoreDisplayText(const QString& text, bool tagFlag);
    // The address the reference looks up; nullopt without a reference, a lookup, or when it fails.
    std::optional<std::uint32_t> ReferredAddress() const;
};

TFieldIPAddress* AsFieldIPAddress(TObject* object);
TFieldIPAddressMask* AsFieldIPAddressMask(TObject* object);
