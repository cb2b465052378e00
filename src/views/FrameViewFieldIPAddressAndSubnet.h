// The field editor of a host address and its mask: TFrame_ViewFieldIPAddressAndSubnet.
#pragma once

#include "FrameViewFieldDynamic.h"

class QLabel;
class TFieldIPAddress;
class TFrame_IPAddressAndSubnet;

// A host address over its mask (@StructRefID2, a path from the address field), checked as a host of
// that network. Meant for WorkingCopy dialogs, where WriteValue is called on apply; in an ImmediateEdit
// frame view a committed valid pair is written, an invalid one never.
class TFrame_ViewFieldIPAddressAndSubnet : public TFrame_ViewFieldDynamic {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewFieldIPAddressAndSubnet)
public:
    TFrame_ViewFieldIPAddressAndSubnet();

    void AfterConstruction() override;
    void AdjustLayout() override;
    // Sets Label_Message only; ErrorText stays empty.
    bool ValidateValue() override;
    bool IsValid() override { return ValidateValue(); }
    TFieldValueArray GetFieldValues() override;
    void RefreshAll() override;
    bool WriteValue() override;
    void BuildFromDefinition() override;
    void ObjectAssigned() override;
    bool CommitFieldEdit() override { return true; }
    Variant GetValue() override;

    TFieldIPAddress* AddressField() const { return FAddressField; }
    TFieldIPAddress* MaskField() const { return FMaskField; }

    QLabel* Label_Message;
    TFrame_IPAddressAndSubnet* Frame_IPAddressAndSubnet;

private:
    void FramesChanged();
    void FrameEdited();

    TFieldIPAddress* FAddressField = nullptr;
    TFieldIPAddress* FMaskField = nullptr;
};
