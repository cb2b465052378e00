/*
 * Edits the Ethernet settings of one network device: enabled, DHCP, address, mask, host name and
 * gateway. RefreshAll copies the device's values into the controls, and each edit handler writes a
 * single value back. The handlers write nothing while IsUpdating() is true, so values loaded
 * during a refresh do not return to the device as edits. A notification about the device starts a
 * full refresh. CreateForObject has to set FDevice before the first refresh, because RefreshAll
 * leaves the controls alone without it.
 */
#include "FrameViewNetworkSettings.h"

#include "foundation/ExceptionGuard.h"
#include "project/NetworkDeviceObject.h"
#include "views/DialogControls.h"
#include "views/FrameIPAddress.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewNetworkSettings, TFrame_View)

namespace {

// The first octet sits in the top byte: C0 is 192, A8 is 168, 01 is 1 and 7B is 123.
constexpr std::uint32_t DefaultGatewayAddress = 0xC0A8017B; // 192.168.1.123

// Takes the position in unscaled design units and leaves the size to the address frame itself. The
// owner and the widget parent differ here: the settings frame owns it, the group box contains it.
TFrame_IPAddress* MakeAddressFrame(QObject* owner, QWidget* parent, const QString& name, int left, int top) {
    auto* frame = TFrame_Base::MakeFrame<TFrame_IPAddress>(owner, parent);
    frame->setObjectName(name);
    frame->move(ScaleValue(left), ScaleValue(top));
    return frame;
}

} // namespace

TFrame_ViewNetworkSettings::TFrame_ViewNetworkSettings() {
    BuildControls();
}

void TFrame_ViewNetworkSettings::CreateForObject(QObject* parent, TObject* object) {
    TFrame_View::CreateForObject(parent, object);
    FDevice = AsNetworkDevice(object);
    LoadFromObject();
    RegisterViewedObject();
    RefreshAllUpdating();
}

void TFrame_ViewNetworkSettings::BuildControls() {
    resize(ScaleValue(473), ScaleValue(251));
    CheckBox_Enabled =
        MakeCheckBox(this, QStringLiteral("CheckBox_Enabled"), QStringLiteral("Enabled"), {16, 8, 97, 17});
    GroupBox_EthernetPort =
        MakeControl<QGroupBox>(this, QStringLiteral("GroupBox_EthernetPort"), {8, 32, 457, 209});
    GroupBox_EthernetPort->setTitle(QStringLiteral("Ethernet Port"));
    QWidget* box = GroupBox_EthernetPort;
    CheckBox_DHCPClient = MakeCheckBox(box, QStringLiteral("CheckBox_DHCPClient"),
                                       QStringLiteral("Obtain IP Address Automatically"), {16, 24, 265, 17});
    Label_IPAddress = MakeLabel(box, QStringLiteral("Label_IPAddress"), QStringLiteral("IP Address"), 16, 56);
    Frame_IPAddressUnique = MakeAddressFrame(this, box, QStringLiteral("Frame_IPAddressUnique"), 176, 50);
    Label_IPNetMask =
        MakeLabel(box, QStringLiteral("Label_IPNetMask"), QStringLiteral("IP Network Mask"), 16, 88);
    Frame_IPNetworkMask = MakeAddressFrame(this, box, QStringLiteral("Frame_IPNetworkMask"), 176, 82);
    Frame_IPNetworkMask->SetAddressKind(akNetworkMask);
    // The address and the mask are told of each other, so both frames must exist before these two
    // calls.
    Frame_IPAddressUnique->SetMaskPartner(Frame_IPNetworkMask);
    Frame_IPNetworkMask->SetAddressPartner(Frame_IPAddressUnique);
    Label_HostName = MakeLabel(box, QStringLiteral("Label_HostName"), QStringLiteral("Host Name"), 16, 120);
    Edit_HostName = MakeControl<QLineEdit>(box, QStringLiteral("Edit_HostName"), {176, 116, 177, 21});
    Label_HostName->hide();
    Edit_HostName->hide();
    CheckBox_GatewayIPAddress = MakeCheckBox(box, QStringLiteral("CheckBox_GatewayIPAddress"),
                                             QStringLiteral("Use Default Gateway"), {16, 152, 157, 17});
    Frame_GateWayIP = MakeAddressFrame(this, box, QStringLiteral("Frame_GateWayIP"), 176, 146);
    // This address is what the device receives if the gateway box is ticked before any stored
    // gateway has been shown.
    Frame_GateWayIP->SetAddress(DefaultGatewayAddress);
    Frame_GateWayIP->ShowBytes();

    // Listens to clicked and not to toggled, because setChecked() in RefreshAll emits toggled but
    // not clicked. Each handler runs inside GuardedCall.
    const auto click = [this](QCheckBox* box, void (TFrame_ViewNetworkSettings::*handler)()) {
        connect(box, &QCheckBox::clicked, this,
                [this, handler] { GuardedCall([this, handler] { (this->*handler)(); }); });
    };
    click(CheckBox_Enabled, &TFrame_ViewNetworkSettings::CheckBox_EnabledClick);
    click(CheckBox_DHCPClient, &TFrame_ViewNetworkSettings::CheckBox_DHCPClientClick);
    click(CheckBox_GatewayIPAddress, &TFrame_ViewNetworkSettings::CheckBox_GatewayIPAddressClick);
    Frame_IPAddressUnique->SetOnChange(
        [this](QObject*) { GuardedCall([this] { Frame_IPAddressUniqueChange(); }); });
    Frame_IPNetworkMask->SetOnChange(
        [this](QObject*) { GuardedCall([this] { Frame_IPNetworkMaskChange(); }); });
    Frame_GateWayIP->SetOnChange([this](QObject*) { GuardedCall([this] { Frame_GateWayIPChange(); }); });
    Edit_HostName->installEventFilter(this);
}

bool TFrame_ViewNetworkSettings::eventFilter(QObject* watched, QEvent* event) {
    // Leaving the host name edit stores its text. The event is still passed on, so the edit
    // handles its own loss of focus.
    if (watched == Edit_HostName && event->type() == QEvent::FocusOut)
        GuardedCall([this] { Edit_HostNameExit(); });
    return TFrame_View::eventFilter(watched, event);
}

void TFrame_ViewNetworkSettings::RefreshAll() {
    if (!FDevice)
        return;
    CheckBox_Enabled->setChecked(FDevice->GetIPEnabled());
    CheckBox_DHCPClient->setChecked(FDevice->GetDHCPServiceUse());
    const bool gateway = !FDevice->IsGatewayNull();
    CheckBox_GatewayIPAddress->setChecked(gateway);
    // Without a gateway the address frame is hidden but keeps its last address, which is written
    // again if the box is ticked later.
    Frame_GateWayIP->setVisible(gateway);
    if (gateway)
        Frame_GateWayIP->SetAddress(FDevice->GetGateWayIP());
    Edit_HostName->setText(FDevice->GetHostName());
    Frame_IPAddressUnique->SetAddress(FDevice->GetIPAddress());
    Frame_IPNetworkMask->SetAddress(FDevice->GetIPNetworkMask());
    // Has to come after the check boxes are set, since the enabling is worked out from their state
    // and not from the device.
    UpdateEnabling();
}

void TFrame_ViewNetworkSettings::UpdateEnabling() {
    // With "Enabled" and DHCP both ticked, the host name and gateway stay usable while the address
    // and mask are disabled. With "Enabled" clear, everything in the group is disabled; the
    // "Enabled" box itself lies outside the group and can still be ticked.
    const bool enabled = CheckBox_Enabled->isChecked();
    const bool addressEnabled = enabled && !CheckBox_DHCPClient->isChecked();
    GroupBox_EthernetPort->setEnabled(enabled);
    CheckBox_DHCPClient->setEnabled(enabled);
    Edit_HostName->setEnabled(enabled);
    Label_HostName->setEnabled(enabled);
    CheckBox_GatewayIPAddress->setEnabled(enabled);
    Frame_GateWayIP->SetFrameEnabled(enabled);
    Label_IPAddress->setEnabled(addressEnabled);
    Label_IPNetMask->setEnabled(addressEnabled);
    Frame_IPAddressUnique->SetFrameEnabled(addressEnabled);
    Frame_IPNetworkMask->SetFrameEnabled(addressEnabled);
}

void TFrame_ViewNetworkSettings::ViewNotify(const TViewNotification& record) {
    // Any kind of notification about this device reloads all the fields; those about other objects
    // are ignored.
    if (FDevice && record.Obj == FDevice)
        RefreshAllUpdating();
}

bool TFrame_ViewNetworkSettings::CommitFieldEdit() {
    // Covers a commit that happens while the cursor is still in the edit, when no FocusOut has
    // stored the text yet.
    if (Edit_HostName->hasFocus())
        Edit_HostNameExit();
    return true;
}

// ---- edits ----

void TFrame_ViewNetworkSettings::CheckBox_EnabledClick() {
    // The controls follow the box even without a device. The value is written without a
    // comparison, as a click has just changed it.
    UpdateEnabling();
    if (!IsUpdating() && FDevice)
        FDevice->SetIPEnabled(this, CheckBox_Enabled->isChecked());
}

void TFrame_ViewNetworkSettings::CheckBox_DHCPClientClick() {
    UpdateEnabling();
    if (!IsUpdating() && FDevice)
        FDevice->SetDHCPServiceUse(this, CheckBox_DHCPClient->isChecked());
}

void TFrame_ViewNetworkSettings::CheckBox_GatewayIPAddressClick() {
    // Visibility follows the box before the checks, so it is right even when nothing is written.
    // Ticking stores the address now in the frame; clearing removes the gateway from the device.
    Frame_GateWayIP->setVisible(CheckBox_GatewayIPAddress->isChecked());
    if (IsUpdating() || !FDevice)
        return;
    if (CheckBox_GatewayIPAddress->isChecked())
        FDevice->SetGateWayIP(this, Frame_GateWayIP->GetAddress());
    else
        FDevice->ClearGateWayIP(this);
}

void TFrame_ViewNetworkSettings::Frame_GateWayIPChange() {
    if (IsUpdating() || !FDevice || !CheckBox_GatewayIPAddress->isChecked())
        return;
    // A device without a gateway has no address to compare with, so that case is tested first and
    // the address is written at once.
    if (FDevice->IsGatewayNull() || Frame_GateWayIP->GetAddress() != FDevice->GetGateWayIP())
        FDevice->SetGateWayIP(this, Frame_GateWayIP->GetAddress());
}

void TFrame_ViewNetworkSettings::Frame_IPAddressUniqueChange() {
    if (!IsUpdating() && FDevice && Frame_IPAddressUnique->GetAddress() != FDevice->GetIPAddress())
        FDevice->SetIPAddress(this, Frame_IPAddressUnique->GetAddress());
}

void TFrame_ViewNetworkSettings::Frame_IPNetworkMaskChange() {
    if (IsUpdating() || !FDevice)
        return;
    // Both addresses are validated again on a mask change, before the comparison, so this happens
    // even if the device already holds the mask.
    Frame_IPAddressUnique->Validate();
    Frame_GateWayIP->Validate();
    if (Frame_IPNetworkMask->GetAddress() != FDevice->GetIPNetworkMask())
        FDevice->SetIPNetworkMask(this, Frame_IPNetworkMask->GetAddress());
}

void TFrame_ViewNetworkSettings::Edit_HostNameExit() {
    // Leaving the edit without a change writes nothing, so merely moving through the field does
    // not alter the project.
    if (!IsUpdating() && FDevice && Edit_HostName->text() != FDevice->GetHostName())
        FDevice->SetHostName(this, Edit_HostName->text());
}
