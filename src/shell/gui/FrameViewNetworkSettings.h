// The settings of one network interface: TFrame_ViewNetworkSettings, the unit's "Ethernet" node.
#pragma once

#include "views/FrameView.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class TFrame_IPAddress;
class TNetworkDevice;

// "Enabled" enables the port's controls; "Obtain IP Address Automatically" disables the address and the
// mask. Each edit writes the interface (saved into the project file, 1101) only when the value differs.
class TFrame_ViewNetworkSettings : public TFrame_View {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewNetworkSettings)
public:
    TFrame_ViewNetworkSettings();

    TNetworkDevice* Device() const { return FDevice; }

    void RefreshAll() override;
    void ViewNotify(const TViewNotification& record) override;
    // The host name edit's leave when it has the focus; always true.
    bool CommitFieldEdit() override;
    // The enabling rules of "Enabled" and DHCP.
    void UpdateEnabling();

    void CheckBox_EnabledClick();
    void CheckBox_DHCPClientClick();
    void CheckBox_GatewayIPAddressClick();
    void Frame_GateWayIPChange();
    void Frame_IPAddressUniqueChange();
    void Frame_IPNetworkMaskChange();
    void Edit_HostNameExit();

    QCheckBox* CheckBox_Enabled = nullptr;
    QGroupBox* GroupBox_EthernetPort = nullptr;
    QCheckBox* CheckBox_DHCPClient = nullptr;
    QLabel* Label_IPAddress = nullptr;
    TFrame_IPAddress* Frame_IPAddressUnique = nullptr;
    QLabel* Label_IPNetMask = nullptr;
    TFrame_IPAddress* Frame_IPNetworkMask = nullptr;
    QLabel* Label_HostName = nullptr;
    QLineEdit* Edit_HostName = nullptr;
    QCheckBox* CheckBox_GatewayIPAddress = nullptr;
    TFrame_IPAddress* Frame_GateWayIP = nullptr;

protected:
    void CreateForObject(QObject* parent, TObject* object) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();

    TNetworkDevice* FDevice = nullptr;
};
