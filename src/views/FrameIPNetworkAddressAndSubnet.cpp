/*
 * Captions an address-and-mask frame as a network address, and on linking tells the address frame
 * to treat its entry as one.
 */
#include "FrameIPNetworkAddressAndSubnet.h"

#include <QLabel>

T_DEFINE_CLASS(TFrame_IPNetworkAddressAndSubnet, TFrame_IPAddressAndSubnet)

TFrame_IPNetworkAddressAndSubnet::TFrame_IPNetworkAddressAndSubnet(QObject* owner, QWidget* parent)
    : TFrame_IPAddressAndSubnet(owner, parent) {
    Label_IPAddress->setText(QStringLiteral("Network Address"));
    LayoutLabels();
}

void TFrame_IPNetworkAddressAndSubnet::LinkFrames() {
    Frame_IPAddress->SetAddressKind(akNetworkAddress);
}
