/*
 * Shows a MAC address field in an inner frame of byte edits and writes it back. A change in the
 * inner frame reaches MACChanged, which calls WriteValue in immediate edit and otherwise does
 * nothing. RefreshAll takes the opposite way, from the field to the edits.
 */
#include "FrameViewFieldMACAddress.h"

#include "FrameMACAddress.h"
#include "ScreenScale.h"
#include "objectmodel/MACAddressField.h"

#include <QLabel>
#include <QLineEdit>

T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewFieldMACAddress, TFrame_ViewFieldDynamic)

namespace {

constexpr int kMacFieldEntryLeft = 87;
constexpr int kEntryTop = 3;
constexpr int kPanelTop = 7;

} // namespace

TFrame_ViewFieldMACAddress::TFrame_ViewFieldMACAddress()
    : Frame_MACAddress(TFrame_Base::MakeFrame<TFrame_MACAddress>(this, this)) {
    Frame_MACAddress->setObjectName(QStringLiteral("Frame_MACAddress"));
    Frame_MACAddress->move(kMacFieldEntryLeft, kEntryTop);
    Panel_FieldName->move(Panel_FieldName->x(), kPanelTop);
}

void TFrame_ViewFieldMACAddress::CreateForObject(QObject* parent, TObject* object) {
    TFrame_ViewFieldDynamic::CreateForObject(parent, object);
    // The field has to be known before the refresh at the end, which returns at once without one.
    FFieldMACAddress = AsFieldMACAddress(object);
    Frame_MACAddress->OnChange = [this](QObject*) { MACChanged(); };
    SetEditorControl(Frame_MACAddress->Edit_Byte0);
    RefreshAllUpdating();
}

void TFrame_ViewFieldMACAddress::AfterConstruction() {
    TFrame_ViewFieldDynamic::AfterConstruction();
    resize(Frame_MACAddress->x() + Frame_MACAddress->width(),
           Frame_MACAddress->y() + Frame_MACAddress->height());
}

void TFrame_ViewFieldMACAddress::AdjustLayout() {
    // Places the byte edits behind the caption panel, whose width follows its text, and then
    // widens the frame to match.
    Frame_MACAddress->move(Panel_FieldName->x() + Panel_FieldName->width() + ScaleValue(6),
                           Frame_MACAddress->y());
    resize(Frame_MACAddress->x() + Frame_MACAddress->width() + ScaleValue(2), height());
}

void TFrame_ViewFieldMACAddress::RefreshAll() {
    if (!FFieldMACAddress)
        return;
    Frame_MACAddress->SetMACAddress(FFieldMACAddress->GetAddress());
    Frame_MACAddress->SetEntryKind(0);
}

void TFrame_ViewFieldMACAddress::MACChanged() {
    // Filling the edits from the field must not count as input, or a refresh would write the field
    // again.
    if (!IsUpdating() && GetEditMode() == emImmediateEdit)
        WriteValue();
}

// Reports success even without a field, in which case nothing is stored.
bool TFrame_ViewFieldMACAddress::WriteValue() {
    if (FFieldMACAddress) {
        FFieldMACAddress->SetAddress(Frame_MACAddress->GetMACAddress());
        FFieldMACAddress->CommitChange(this);
    }
    return true;
}

Variant TFrame_ViewFieldMACAddress::GetValue() {
    return Variant(MACAddressToStr(Frame_MACAddress->GetMACAddress()));
}
