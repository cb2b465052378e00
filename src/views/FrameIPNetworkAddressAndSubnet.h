// A network address paired with its mask: TFrame_IPNetworkAddressAndSubnet.
#pragma once

#include "FrameIPAddresAndSubnet.h"

// "Network Address" over "IP Network Mask"; the two entry frames are not linked, so no host check runs.
class TFrame_IPNetworkAddressAndSubnet : public TFrame_IPAddressAndSubnet {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_IPNetworkAddressAndSubnet)
public:
    TFrame_IPNetworkAddressAndSubnet(QObject* owner, QWidget* parent);

    // Only makes the address frame a network address.
    void LinkFrames() override;
};
