/*
 * Edits a host address together with its network mask and explains below them why a pair is
 * refused. The address field is the base's dynamic field, and the mask field is looked up from it
 * by the definition's second path. A committed change in either entry validates the pair, writes
 * both fields in immediate mode and notifies; an edit in progress only validates and notifies. The
 * verdict goes to the message label.
 */
#include "FrameViewFieldIPAddressAndSubnet.h"

#include "FieldFrameControls.h"
#include "FrameIPAddresAndSubnet.h"
#include "ScreenScale.h"
#include "definitions/XMLReferenceFieldView.h"
#include "foundation/IPAddressUtils.h"
#include "objectmodel/AddressFields.h"

#include <QLabel>
#include <QLineEdit>

T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewFieldIPAddressAndSubnet, TFrame_ViewFieldDynamic)

namespace {

constexpr int kAddressPairHeight = 70;

} // namespace

TFrame_ViewFieldIPAddressAndSubnet::TFrame_ViewFieldIPAddressAndSubnet()
    : Label_Message(new QLabel(this)),
      Frame_IPAddressAndSubnet(MakeFrame<TFrame_IPAddressAndSubnet>(this, this)) {
    // The pair frame starts at the left edge and takes the place of the base's field name panel.
    Panel_FieldName->setVisible(false);
    Frame_IPAddressAndSubnet->setObjectName(QStringLiteral("Frame_IPAddressAndSubnet"));
    Frame_IPAddressAndSubnet->setGeometry(0, 0, Frame_IPAddressAndSubnet->width(), kAddressPairHeight);
    Label_Message->setObjectName(QStringLiteral("Label_Message"));
    Label_Message->setGeometry(8, kAddressPairHeight, 300, 30);
    Label_Message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetTextColour(Label_Message, ErrorTextColour());
    // The list covers 16 to 31 bits, but ValidateValue does not hold the mask to that range.
    Frame_IPAddressAndSubnet->Frame_IPNetworkMask->FillBitsCombo(16, 31);
    for (TFrame_IPAddress* entry :
         {Frame_IPAddressAndSubnet->Frame_IPAddress, Frame_IPAddressAndSubnet->Frame_IPNetworkMask}) {
        entry->SetOnChange([this](QObject*) { FramesChanged(); });
        entry->SetOnEdit([this](QObject*) { FrameEdited(); });
    }
}

void TFrame_ViewFieldIPAddressAndSubnet::AfterConstruction() {
    SetEditorControl(Frame_IPAddressAndSubnet->Frame_IPAddress->Edit_Byte0);
    TFrame_ViewFieldDynamic::AfterConstruction();
    AdjustLayout();
    // AdjustLayout sets the width and keeps the height, so the height is set here from the bottom
    // of the message: 70 + 30 with the constructor's geometry, plus the scaled margin.
    resize(width(), Label_Message->y() + Label_Message->height() + ScaleValue(4));
    RefreshAllUpdating();
    // Validating after the refresh makes the message match the loaded pair from the start.
    ValidateValue();
}

void TFrame_ViewFieldIPAddressAndSubnet::AdjustLayout() {
    TFrame_IPAddress* address = Frame_IPAddressAndSubnet->Frame_IPAddress;
    address->LayoutPanel();
    Frame_IPAddressAndSubnet->Frame_IPNetworkMask->LayoutPanel();
    resize(Frame_IPAddressAndSubnet->x() + address->x() + address->width() + ScaleValue(4), height());
}

void TFrame_ViewFieldIPAddressAndSubnet::ObjectAssigned() {
    TFrame_ViewFieldDynamic::ObjectAssigned();
    FAddressField = AsFieldIPAddress(FieldDynamic());
}

void TFrame_ViewFieldIPAddressAndSubnet::BuildFromDefinition() {
    TFrame_ViewFieldDynamic::BuildFromDefinition();
    // The path starts at the address field, so ObjectAssigned must have set FAddressField before
    // this runs; otherwise the mask field stays null and is neither shown nor written.
    FMaskField = FAddressField && FieldViewDefinition()
                     ? AsFieldIPAddress(FAddressField->FindField(FieldViewDefinition()->StructRefID2()))
                     : nullptr;
}

void TFrame_ViewFieldIPAddressAndSubnet::RefreshAll() {
    TFrame_IPAddress* address = Frame_IPAddressAndSubnet->Frame_IPAddress;
    TFrame_IPAddress* mask = Frame_IPAddressAndSubnet->Frame_IPNetworkMask;
    address->SetAddressKind(akHostAddress);
    mask->SetAddressKind(akNetworkMask);
    // A missing or null field leaves its entry as it is instead of clearing it.
    if (FMaskField && !FMaskField->IsNull())
        mask->SetAddress(FMaskField->GetAsAddress());
    if (FAddressField && !FAddressField->IsNull())
        address->SetAddress(FAddressField->GetAsAddress());
}

bool TFrame_ViewFieldIPAddressAndSubnet::WriteValue() {
    // Nothing is checked here, so the caller must have validated the pair, as FramesChanged does.
    // The two fields are committed separately, the address first, and a missing one is skipped.
    if (FAddressField) {
        FAddressField->SetAsAddress(Frame_IPAddressAndSubnet->Frame_IPAddress->GetAddress());
        FAddressField->CommitChange(this);
    }
    if (FMaskField) {
        FMaskField->SetAsAddress(Frame_IPAddressAndSubnet->Frame_IPNetworkMask->GetAddress());
        FMaskField->CommitChange(this);
    }
    return true;
}

Variant TFrame_ViewFieldIPAddressAndSubnet::GetValue() {
    return Variant(IPAddressToStr(Frame_IPAddressAndSubnet->Frame_IPAddress->GetAddress()));
}

TFieldValueArray TFrame_ViewFieldIPAddressAndSubnet::GetFieldValues() {
    TFieldValueArray values = TFrame_ViewFieldDynamic::GetFieldValues();
    // The mask is added under the same path by which BuildFromDefinition finds its field.
    AddFieldValue(values, FieldViewDefinition() ? FieldViewDefinition()->StructRefID2() : QString(),
                  Variant(IPAddressToStr(Frame_IPAddressAndSubnet->Frame_IPNetworkMask->GetAddress())),
                  QString());
    return values;
}

void TFrame_ViewFieldIPAddressAndSubnet::FramesChanged() {
    // The entries are validated first because ValidateValue reads the errors they hold. The change
    // is reported even for an invalid pair, which is not written.
    Frame_IPAddressAndSubnet->ValidateBoth();
    const bool valid = ValidateValue();
    if (valid && GetEditMode() == emImmediateEdit)
        WriteValue();
    FireChanged();
}

void TFrame_ViewFieldIPAddressAndSubnet::FrameEdited() {
    if (IsUpdating())
        return;
    ValidateValue();
    FireChanged();
}

bool TFrame_ViewFieldIPAddressAndSubnet::ValidateValue() {
    const TFrame_IPAddress* address = Frame_IPAddressAndSubnet->Frame_IPAddress;
    const TFrame_IPAddress* mask = Frame_IPAddressAndSubnet->Frame_IPNetworkMask;
    if (address->HasError() || mask->HasError()) {
        // With one error text, trimming removes the line break left at its start or end; with two,
        // each stands on its own line.
        Label_Message->setText((address->ErrorText() + "\r\n" + mask->ErrorText()).trimmed());
        return false;
    }
    const int maskBits = PrefixLengthFromMask(mask->GetAddress());
    if (maskBits <= 0) {
        Label_Message->setText(QStringLiteral("Invalid Network Mask"));
        return false;
    }
    const int networkBits = NetworkBitCount(address->GetAddress() & mask->GetAddress());
    // For example, 24 network bits against a 16-bit mask are refused, and the advice is built from
    // the 24.
    if (networkBits > maskBits) {
        Label_Message->setText(GetMaskBitsAdvice(networkBits));
        return false;
    }
    Label_Message->clear();
    return true;
}
