// An address entry paired with its network mask: TFrame_IPAddressAndSubnet.
#pragma once

#include "FrameIPAddress.h"

class QLabel;

// "IP Address" over "IP Network Mask"; the address is checked as a host address against the mask, and
// every byte typed into the mask re-checks the address.
class TFrame_IPAddressAndSubnet : public TFrame_Base {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_IPAddressAndSubnet)
public:
    TFrame_IPAddressAndSubnet(QObject* owner, QWidget* parent);

    void AfterConstruction() override;
    // ---- virtual operations introduced, in slot order ----
    // The address frame's mask partner is the mask frame, and the other way round.
    virtual void LinkFrames();
    virtual void SetupKinds();

    // Validates the address frame, then the mask frame; the mask frame's result.
    bool ValidateBoth();
    // The frame and the edits of both entry frames.
    void SetEnabled(bool enabled);
    // The labels sized to their texts and right-aligned before the entry frames, which move right when
    // a label is wider than the design leaves room for.
    void LayoutLabels();

    QLabel* Label_IPAddress;
    QLabel* Label_IPSubnetMask;
    TFrame_IPAddress* Frame_IPAddress;
    TFrame_IPAddress* Frame_IPNetworkMask;
};
