/*
 * Builds two address entries, one above the other, and leaves the checking to them. The
 * constructor creates and roughly places the widgets, then LayoutLabels corrects the places to the
 * real text widths. AfterConstruction makes the entries partners and gives the lower one its mask
 * kind; until then each checks its bytes alone, as a host address.
 */
#include "FrameIPAddresAndSubnet.h"

#include <QLabel>

#include <algorithm>

T_DEFINE_CLASS(TFrame_IPAddressAndSubnet, TFrame_Base)

namespace {

constexpr int kSubnetLabelLeft = 6;
// Between a label and its entry frame.
constexpr int kLabelGap = 7;

} // namespace

TFrame_IPAddressAndSubnet::TFrame_IPAddressAndSubnet(QObject* owner, QWidget* parent)
    : TFrame_Base(owner, parent), Label_IPAddress(new QLabel(QStringLiteral("IP Address"), this)),
      Label_IPSubnetMask(new QLabel(QStringLiteral("IP Network Mask"), this)),
      Frame_IPAddress(MakeFrame<TFrame_IPAddress>(this, this)),
      Frame_IPNetworkMask(MakeFrame<TFrame_IPAddress>(this, this)) {
    resize(307, 96);
    Label_IPAddress->setObjectName(QStringLiteral("Label_IPAddress"));
    Label_IPAddress->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label_IPAddress->setGeometry(36, 11, 51, 13);
    Label_IPSubnetMask->setObjectName(QStringLiteral("Label_IPSubnetMask"));
    Label_IPSubnetMask->move(8, 43);
    Label_IPSubnetMask->adjustSize();
    Frame_IPAddress->setObjectName(QStringLiteral("Frame_IPAddress"));
    Frame_IPAddress->move(94, 5);
    Frame_IPNetworkMask->setObjectName(QStringLiteral("Frame_IPNetworkMask"));
    Frame_IPNetworkMask->move(94, 36);
    LayoutLabels();
}

void TFrame_IPAddressAndSubnet::LayoutLabels() {
    for (QLabel* label : {Label_IPAddress, Label_IPSubnetMask})
        label->adjustSize();
    const int labelWidth = std::max(Label_IPAddress->width(), Label_IPSubnetMask->width());
    // Up to 81 pixels of label fit before the design's 94 (6 + 81 + 7); a label 90 wide moves both
    // entries to 103.
    const int entryLeft = std::max(94, kSubnetLabelLeft + labelWidth + kLabelGap);
    for (TFrame_IPAddress* entry : {Frame_IPAddress, Frame_IPNetworkMask})
        entry->move(entryLeft, entry->y());
    Label_IPAddress->move(entryLeft - kLabelGap - Label_IPAddress->width(), 11);
    Label_IPSubnetMask->move(entryLeft - kLabelGap - Label_IPSubnetMask->width(), 43);
    // The frame only grows here, so a width set from outside survives a new layout.
    resize(std::max(width(), entryLeft + Frame_IPAddress->width()), height());
}

void TFrame_IPAddressAndSubnet::AfterConstruction() {
    TFrame_Base::AfterConstruction();
    // Both calls are virtual and so stay out of the constructor, where an override in a descendant
    // would not be reached.
    LinkFrames();
    SetupKinds();
}

void TFrame_IPAddressAndSubnet::LinkFrames() {
    Frame_IPAddress->SetMaskPartner(Frame_IPNetworkMask);
    Frame_IPNetworkMask->SetAddressPartner(Frame_IPAddress);
}

void TFrame_IPAddressAndSubnet::SetupKinds() {
    Frame_IPNetworkMask->SetAddressKind(akNetworkMask);
}

bool TFrame_IPAddressAndSubnet::ValidateBoth() {
    Frame_IPAddress->Validate();
    return Frame_IPNetworkMask->Validate();
}

void TFrame_IPAddressAndSubnet::SetEnabled(bool enabled) {
    setEnabled(enabled);
    // Each entry decides for itself here: one that is set empty keeps its edits disabled even when
    // enabled is true.
    Frame_IPAddress->SetEditEnabled(enabled);
    Frame_IPNetworkMask->SetEditEnabled(enabled);
}
