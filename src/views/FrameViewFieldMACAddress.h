// The MAC address field frame TFrame_ViewFieldMACAddress.
#pragma once

#include "FrameViewFieldDynamic.h"

class TFieldMACAddress;
class TFrame_MACAddress;

// A MAC address field in six byte edits. In ImmediateEdit each committed byte writes the field; in the
// other modes nothing is written or reported.
class TFrame_ViewFieldMACAddress : public TFrame_ViewFieldDynamic {
    T_DECLARE_CLASS(TFrame_ViewFieldMACAddress)
public:
    TFrame_ViewFieldMACAddress();

    void AfterConstruction() override;
    void AdjustLayout() override;
    void RefreshAll() override;
    bool WriteValue() override;
    bool CommitFieldEdit() override { return true; }
    Variant GetValue() override;

    TFrame_MACAddress* Frame_MACAddress;

protected:
    void CreateForObject(QObject* parent, TObject* object) override;

private:
    void MACChanged();

    TFieldMACAddress* FFieldMACAddress = nullptr;
};
