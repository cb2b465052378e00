// The field editor of a network address and its mask: TFrame_ViewFieldIPNetworkAndSubnet and its
// definitions.
#pragma once

#include "FrameViewFieldDynamic.h"
#include "definitions/XMLReferenceFieldView.h"

#include <cstdint>

class QLabel;
class TFieldIPAddress;
class TFrame_IPNetworkAddressAndSubnet;

// A field view with "SubNetMaskMin", the smallest number of mask bits (default 1).
class TXMLReferenceViewIPAddress : public TXMLReferenceFieldView {
    T_DECLARE_CLASS(TXMLReferenceViewIPAddress)
public:
    using TXMLReferenceFieldView::TXMLReferenceFieldView;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;

    std::int32_t SubNetMaskMin() const { return FSubNetMaskMin; }

private:
    std::int32_t FSubNetMaskMin = 1;
};

// The definition of the network frame; @StructRefID2 names the mask field, as a path from the network
// field.
class TXMLReferenceIPNetworkAndSubnet : public TXMLReferenceViewIPAddress {
    T_DECLARE_CLASS(TXMLReferenceIPNetworkAndSubnet)
public:
    using TXMLReferenceViewIPAddress::TXMLReferenceViewIPAddress;
};

// A network address over its mask with the address range and the checks: a mask of at least
// SubNetMaskMin bits that covers the network's bits, and, with FieldParams Unique or UniqueWarn, no
// overlap with another network of the list (UniqueWarn only warns). A new object is offered the first
// free network from "init" and "init2". Meant for WorkingCopy dialogs, where WriteValue is called on
// apply; in an ImmediateEdit frame view a committed valid pair is written, an invalid one never.
class TFrame_ViewFieldIPNetworkAndSubnet : public TFrame_ViewFieldDynamic {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewFieldIPNetworkAndSubnet)
public:
    TFrame_ViewFieldIPNetworkAndSubnet();

    void AfterConstruction() override;
    void AdjustLayout() override;
    bool ValidateValue() override;
    bool IsValid() override { return ValidateValue(); }
    void SetContainer(TObject* list, std::uint8_t mode) override;
    TFieldValueArray GetFieldValues() override;
    void RefreshAll() override;
    bool WriteValue() override;
    void BuildFromDefinition() override;
    void ResolveDefinition() override;
    void ObjectAssigned() override;
    bool CommitFieldEdit() override { return true; }
    Variant GetValue() override;
    // The frame and the inner pair.
    void SetEnabled(bool enabled);

    TFieldIPAddress* NetworkField() const { return FNetworkField; }
    TFieldIPAddress* MaskField() const { return FMaskField; }

    QLabel* Label_Message;
    QLabel* Label_Information;
    TFrame_IPNetworkAddressAndSubnet* Frame_IPNetworkAddressAndSubnet;

private:
    void FramesChanged();
    // False with the message; true when the pair is no network of the list's other objects, or only
    // warned of.
    bool CheckOverlap(std::uint32_t network, std::uint32_t mask);
    bool ChecksUniqueness();
    void InitNewNetwork();
    // A new object's network and mask from the definition's defaults.
    void ShowDefinitionDefaults();
    // The first candidate of that size from the base that no listed network overlaps.
    bool FindFreeNetwork(std::uint32_t base, int bits, std::uint32_t& network);
    void ShowMessage(const QString& text);
    // The message labels take the frame's width; the frame grows to show the whole message.
    void FitMessages();

    TXMLReferenceIPNetworkAndSubnet* FNetworkDefinition = nullptr;
    TFieldIPAddress* FNetworkField = nullptr;
    TFieldIPAddress* FMaskField = nullptr;
};

// The bits of a new network from its base: "init2" when given, else the base's network bit count
// rounded up to 8, 16 or 24 (above 24 the count itself); 16 without "init".
int NewNetworkBits(bool hasInit, std::uint32_t base, bool hasInit2, int init2);
