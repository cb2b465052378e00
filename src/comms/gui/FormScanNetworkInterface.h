// The dialog that scans one IPv4 network of the PC for modules and lets the user pick one.
#pragma once

#include "views/FormBase.h"

#include <QStringList>

#include <cstdint>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TFrame_IPAddress;

// "Scan Network Interface": hosts .1 to .254 of the network in the address frame whose FTP port opens
// and whose FTP greeting carries the module's device code are listed with their product and device name.
// The probes run in parallel batches, each bounded by ProbeTimeoutMs; during the scan the window keeps
// painting, takes no input but Esc, which ends the scan, and lists the rows in host order.
class TForm_ScanNetworkInterface : public TForm_Base {
    Q_OBJECT
    T_DECLARE_CLASS(TForm_ScanNetworkInterface)
public:
    static constexpr int HostCount = 254;
    static constexpr int BatchSize = 64;
    static constexpr int ProbePauseMs = 50;

    explicit TForm_ScanNetworkInterface(QObject* owner);
    ~TForm_ScanNetworkInterface() override;

    // The PC's IPv4 addresses in dotted text: interfaces that are up, loopback left out.
    static QStringList LocalAddresses();
    // Which of the addresses (host order) accept a TCP connection on the port within the time, in order.
    static std::vector<bool> ProbeTcpPorts(const std::vector<std::uint32_t>& addresses, std::uint16_t port,
                                           int timeoutMs, const bool& abort);
    // The connect limit of every probe; tests shorten it.
    static int ProbeTimeoutMs;
    // The limit of each wait of a host's module check (telnet probe, FTP greeting); Esc ends it at once.
    static int CheckTimeoutMs;

    const QString& SelectedAddress() const { return FSelectedAddress; }
    bool Scanning() const { return FScanning; }

    void btnSearchForUnitsClick();
    void ComboBox_IPsSelect();
    void lvDevicesSelectItem();
    void lvDevicesDblClick();

    QGroupBox* gbSearch;
    QLabel* lblFound;
    QLabel* lblStatus;
    QPushButton* btnSearchForUnits;
    TFrame_IPAddress* Frame_IPAddressScan;
    QComboBox* ComboBox_IPs;
    QTreeWidget* lvDevices;
    QPushButton* BitBtn_OK;
    QPushButton* BitBtn_Cancel;
    QProgressBar* ProgressBar;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class TInputBlock;

    void BuildControls();
    void ShowStatus(const QString& text);
    void Scan();
    // Adds a row when the module check of the host passes.
    void CheckHost(const QString& address);

    QString FSelectedAddress = QStringLiteral("0.0.0.0");
    bool FScanning = false;
    bool FAbort = false;
    std::uint16_t FFtpPort = 21;
};
