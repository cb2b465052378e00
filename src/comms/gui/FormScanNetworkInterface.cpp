/*
 * Finds modules on one network of 254 hosts and hands back the address the user picks. Scan walks
 * the hosts in batches: ProbeTcpPorts tries the FTP port of a whole batch at once, then CheckHost
 * talks to the hosts that answered, one by one, and adds a row for a host that proves to be a
 * module. FAbort is the shared flag: TInputBlock sets it on Esc, and the batch loop, the probe and
 * the host check poll it. Waits run in nested event loops, so the window goes on painting while
 * FScanning keeps a second scan out.
 */
#include "comms/gui/FormScanNetworkInterface.h"

#include "comms/EthernetCommsObject.h"
#include "foundation/ExceptionGuard.h"
#include "foundation/IPAddressUtils.h"
#include "platform/UiServices.h"
#include "views/DialogControls.h"
#include "views/FrameIPAddress.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

T_DEFINE_CLASS(TForm_ScanNetworkInterface, TForm_Base)

int TForm_ScanNetworkInterface::ProbeTimeoutMs = 400;
int TForm_ScanNetworkInterface::CheckTimeoutMs = 10000;

namespace {

constexpr int WideningPixels = 150;
constexpr int AbortPollMs = 20;

// A list that is wider, to the left, while it is open.
class TWideningComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;

    // The x position goes down by the amount the width goes up, so the right edge stays put: a box
    // at x 216, width 176 opens at x 66, width 326, both ending at 392. The geometry changes
    // before the base call because the popup takes its place and width from the box.
    void showPopup() override {
        FNormal = geometry();
        setGeometry(FNormal.x() - WideningPixels, FNormal.y(), FNormal.width() + WideningPixels,
                    FNormal.height());
        QComboBox::showPopup();
    }
    void hidePopup() override {
        QComboBox::hidePopup();
        // FNormal is an invalid rectangle until the first popup, so a hide call before that leaves
        // the box where it is.
        if (FNormal.isValid())
            setGeometry(FNormal);
    }

private:
    QRect FNormal;
};

// Sorts events for TInputBlock. Paint, timer and socket events fall to the default and are
// delivered, which the nested event loops of a scan depend on. Close is in the list so that the
// window cannot be closed under a running scan.
bool IsUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

} // namespace

// While it lives, the application takes no user input; Esc sets the flag.
class TForm_ScanNetworkInterface::TInputBlock : public QObject {
public:
    // A filter on the application object sees events before their receivers do, whichever window
    // they belong to. The flag is held by reference, so it must outlive the block;
    // btnSearchForUnitsClick clears it before a scan.
    explicit TInputBlock(bool& abort) : FAbort(abort) { qApp->installEventFilter(this); }
    ~TInputBlock() override { qApp->removeEventFilter(this); }
    TInputBlock(const TInputBlock&) = delete;
    TInputBlock& operator=(const TInputBlock&) = delete;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (!IsUserInput(event->type()))
            return false;
        // Esc is swallowed like other input after setting the flag, so it does not also reach the
        // Cancel button and close the dialog.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            FAbort = true;
        return true;
    }

private:
    bool& FAbort;
};

TForm_ScanNetworkInterface::TForm_ScanNetworkInterface(QObject* owner) : TForm_Base(owner) {
    BuildControls();
    // No creation event fills the list in the form; it is filled when the dialog is made.
    ComboBox_IPs->addItems(LocalAddresses());
    // Made only to read the FTP port it is set up with, so that the probe knocks on the port the
    // later check uses; it is not opened.
    const auto connection = MakeConnection<TD8FTPConnection>(nullptr);
    FFtpPort = connection->FtpPort;
    Loaded();
}

TForm_ScanNetworkInterface::~TForm_ScanNetworkInterface() = default;

void TForm_ScanNetworkInterface::BuildControls() {
    setObjectName(QStringLiteral("Form_ScanNetworkInterface"));
    setWindowTitle(QStringLiteral("Scan Network Interface"));
    SetBorderStyle(TFormBorderStyle::bsDialog);
    gbSearch = MakeControl<QGroupBox>(this, QStringLiteral("gbSearch"), {8, 8, 404, 292});
    gbSearch->setTitle(QStringLiteral("Scan Network Interface"));
    Frame_IPAddressScan = TFrame_Base::MakeFrame<TFrame_IPAddress>(this, gbSearch);
    Frame_IPAddressScan->setObjectName(QStringLiteral("Frame_IPAddressScan"));
    Frame_IPAddressScan->move(ScaleValue(12), ScaleValue(22));
    ComboBox_IPs = new TWideningComboBox(gbSearch);
    ComboBox_IPs->setObjectName(QStringLiteral("ComboBox_IPs"));
    ComboBox_IPs->setGeometry(ScaleValue(216), ScaleValue(26), ScaleValue(176), ScaleValue(23));
    ComboBox_IPs->setToolTip(QStringLiteral("Show Local Adaptors"));
    ComboBox_IPs->setPlaceholderText(QStringLiteral("Local Interface Addresses"));
    btnSearchForUnits =
        MakeControl<QPushButton>(gbSearch, QStringLiteral("btnSearchForUnits"), {12, 62, 75, 25});
    btnSearchForUnits->setText(QStringLiteral("Scan"));
    lblStatus = MakeControl<QLabel>(gbSearch, QStringLiteral("lblStatus"), {96, 62, 296, 25});
    lblStatus->setAlignment(Qt::AlignCenter);
    lblFound = MakeLabel(gbSearch, QStringLiteral("lblFound"), QStringLiteral("Found Devices"), 12, 96);
    lvDevices = MakeControl<QTreeWidget>(gbSearch, QStringLiteral("lvDevices"), {12, 114, 380, 166});
    lvDevices->setColumnCount(3);
    lvDevices->setHeaderLabels({QStringLiteral("IP"), QStringLiteral("Product"), QStringLiteral("Device")});
    lvDevices->setRootIsDecorated(false);
    lvDevices->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvDevices->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvDevices->header()->resizeSection(0, ScaleValue(110));
    lvDevices->header()->resizeSection(1, ScaleValue(110));
    ProgressBar = MakeControl<QProgressBar>(this, QStringLiteral("ProgressBar"), {8, 308, 236, 17});
    ProgressBar->setTextVisible(false);
    ProgressBar->setRange(0, HostCount);
    ProgressBar->setValue(0);
    BitBtn_OK = MakeControl<QPushButton>(this, QStringLiteral("BitBtn_OK"), {256, 304, 75, 25});
    BitBtn_OK->setText(QStringLiteral("OK"));
    BitBtn_OK->setDefault(true);
    BitBtn_Cancel = MakeControl<QPushButton>(this, QStringLiteral("BitBtn_Cancel"), {337, 304, 75, 25});
    BitBtn_Cancel->setText(QStringLiteral("Cancel"));
    SetButtonModalResult(BitBtn_OK, mrOk);
    SetButtonModalResult(BitBtn_Cancel, mrCancel);
    SetCancelButton(BitBtn_Cancel);
    SetClientSize(ScaleValue(420), ScaleValue(337));
    connect(btnSearchForUnits, &QPushButton::clicked, this, Guarded([this] { btnSearchForUnitsClick(); }));
    // activated fires only when the user picks an entry, so filling the list from code does not
    // overwrite the address frame.
    connect(ComboBox_IPs, &QComboBox::activated, this, Guarded([this] { ComboBox_IPsSelect(); }));
    connect(lvDevices, &QTreeWidget::itemSelectionChanged, this, Guarded([this] { lvDevicesSelectItem(); }));
    connect(lvDevices, &QTreeWidget::itemDoubleClicked, this, Guarded([this] { lvDevicesDblClick(); }));
}

QStringList TForm_ScanNetworkInterface::LocalAddresses() {
    QStringList addresses;
    for (const QNetworkInterface& networkInterface : QNetworkInterface::allInterfaces()) {
        const auto flags = networkInterface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : networkInterface.addressEntries()) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol && !entry.ip().isLoopback())
                addresses.append(entry.ip().toString());
        }
    }
    return addresses;
}

// Starts the connects first and then waits once for the whole batch, so timeoutMs bounds the batch
// and not each address. The result has one entry per address in the same order, also after an
// abort or a timeout; a socket still connecting then counts as closed.
std::vector<bool> TForm_ScanNetworkInterface::ProbeTcpPorts(const std::vector<std::uint32_t>& addresses,
                                                            std::uint16_t port, int timeoutMs,
                                                            const bool& abort) {
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    QEventLoop loop;
    // The count starts at the full batch size, so a socket that settles while others are still
    // being started cannot bring it to zero early.
    int pending = int(addresses.size());
    for (const std::uint32_t address : addresses) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->setSocketOption(QAbstractSocket::KeepAliveOption, QVariant(0));
        socket->setSocketOption(QAbstractSocket::LowDelayOption, QVariant(1));
        const auto settled = [&pending, &loop] {
            if (--pending == 0)
                loop.quit();
        };
        QObject::connect(socket.get(), &QTcpSocket::connected, &loop, settled);
        QObject::connect(socket.get(), &QTcpSocket::errorOccurred, &loop, settled);
        socket->connectToHost(QHostAddress(address), port);
        sockets.push_back(std::move(socket));
    }
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer abortCheck;
    QObject::connect(&abortCheck, &QTimer::timeout, &loop, [&] {
        if (abort)
            loop.quit();
    });
    // Without this test an empty batch, or one whose sockets have already settled, would sit in
    // the loop until the deadline, because a quit sent before exec has no effect.
    if (pending > 0 && !abort) {
        deadline.start(timeoutMs);
        abortCheck.start(20);
        loop.exec();
    }
    std::vector<bool> open;
    for (const auto& socket : sockets) {
        // The state has to be read before abort, which resets the socket.
        open.push_back(socket->state() == QAbstractSocket::ConnectedState);
        socket->disconnect(&loop);
        socket->abort();
    }
    return open;
}

void TForm_ScanNetworkInterface::showEvent(QShowEvent* event) {
    TForm_Base::showEvent(event);
    if (ComboBox_IPs->count() > 0)
        Frame_IPAddressScan->SetAddress(ParseIPAddress(ComboBox_IPs->itemText(0)));
    // Reset on each showing, so an address picked in an earlier one does not carry over.
    FSelectedAddress = QStringLiteral("0.0.0.0");
    Frame_IPAddressScan->Edit_Byte0->setEnabled(false);
}

// On OK the current row is read again, but only while it is selected, because a tree can keep a
// current item that is no longer highlighted. Otherwise the address stays as it was.
void TForm_ScanNetworkInterface::hideEvent(QHideEvent* event) {
    if (ModalResult() == mrOk && lvDevices->currentItem() && lvDevices->currentItem()->isSelected())
        FSelectedAddress = lvDevices->currentItem()->text(0);
    TForm_Base::hideEvent(event);
}

void TForm_ScanNetworkInterface::ComboBox_IPsSelect() {
    Frame_IPAddressScan->SetAddress(ParseIPAddress(ComboBox_IPs->currentText()));
}

void TForm_ScanNetworkInterface::lvDevicesSelectItem() {
    const QList<QTreeWidgetItem*> selected = lvDevices->selectedItems();
    if (!selected.isEmpty())
        FSelectedAddress = selected.first()->text(0);
}

void TForm_ScanNetworkInterface::lvDevicesDblClick() {
    if (!lvDevices->selectedItems().isEmpty())
        BitBtn_OK->click();
}

void TForm_ScanNetworkInterface::ShowStatus(const QString& text) {
    lblStatus->setText(text);
    lblStatus->repaint();
}

void TForm_ScanNetworkInterface::btnSearchForUnitsClick() {
    // Event loops run inside the scan, so this method can be entered again before it has returned.
    if (FScanning)
        return;
    FScanning = true;
    FAbort = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Runs when Scan returns and also when it throws, so the cursor and FScanning are put back on
    // each way out.
    const auto restore = qScopeGuard([this] {
        QApplication::restoreOverrideCursor();
        // A scan that ran to its end without an answer says so.
        ShowStatus(!FAbort && lvDevices->topLevelItemCount() == 0 ? QStringLiteral("No module found")
                                                                  : QString());
        // Scan leaves the range at 1 to 254, and a progress bar ignores a value outside its range,
        // so the minimum must drop to 0 first.
        ProgressBar->setMinimum(0);
        ProgressBar->setValue(0);
        FScanning = false;
    });
    Scan();
}

void TForm_ScanNetworkInterface::Scan() {
    lvDevices->clear();
    ShowStatus(QStringLiteral("Scanning... press ESC to abort."));
    ProgressBar->setRange(1, HostCount);
    const TInputBlock block(FAbort);
    // Only the upper three bytes of the entered address count: 0x0A000125 becomes 0x0A000100, and
    // host 5 is then 0x0A000105.
    const std::uint32_t network = Frame_IPAddressScan->GetAddress() & 0xFFFFFF00u;
    for (int first = 1; first <= HostCount && !FAbort; first += BatchSize) {
        // The batches are 1-64, 65-128, 129-192 and 193-254; the last would reach 256 and is cut
        // to 62 hosts. At the default 400 ms each, the probe waits add up to about 1.6 s at most
        // for the network.
        const int last = std::min(first + BatchSize - 1, HostCount);
        ShowStatus(QStringLiteral("Scanning (%1) ... press ESC to abort.").arg(first));
        std::vector<std::uint32_t> batch;
        for (int host = first; host <= last; ++host)
            batch.push_back(network | std::uint32_t(host));
        const std::vector<bool> open = ProbeTcpPorts(batch, FFtpPort, ProbeTimeoutMs, FAbort);
        for (int host = first; host <= last && !FAbort; ++host) {
            ShowStatus(QStringLiteral("Scanning (%1) ... press ESC to abort.").arg(host));
            // The result is indexed from 0 while host starts at first: in the second batch host 70
            // is entry 5.
            if (open[std::size_t(host - first)])
                CheckHost(IPAddressToStr(network | std::uint32_t(host)));
            ProgressBar->setValue(host);
        }
        // The probes block the event loop: the bar is painted at once.
        ProgressBar->repaint();
    }
}

void TForm_ScanNetworkInterface::CheckHost(const QString& address) {
    // The module gets a moment after the probe before the FTP check connects; the window keeps painting.
    QEventLoop pause;
    QTimer::singleShot(ProbePauseMs, &pause, &QEventLoop::quit);
    pause.exec();
    const auto connection = MakeConnection<TD8FTPConnection>(nullptr);
    connection->Host = address;
    connection->ProbeTimeout = CheckTimeoutMs;
    connection->RequestTimeout = CheckTimeoutMs;
    // Esc ends the check's waits too.
    QTimer abortWatch;
    // The timer is declared after the connection, so it is gone before the connection its handler
    // refers to.
    connect(&abortWatch, &QTimer::timeout, this, [this, &connection] {
        if (FAbort)
            connection->Cancel();
    });
    abortWatch.start(AbortPollMs);
    const int result = connection->Open(false);
    // Tested before the result, so a check cut short by Esc adds no row, whatever Open returned.
    if (FAbort)
        return;
    // Without a unit there is no login to try: a greeting with the device code is enough.
    if (result != orConnected && result != orBadLogin)
        return;
    // Column 0 must stay the address: lvDevicesSelectItem and hideEvent read it back as the
    // result.
    auto* row =
        new QTreeWidgetItem(lvDevices, {address, connection->Info.ModelName, connection->Info.DeviceName});
    lvDevices->addTopLevelItem(row);
    connection->Disconnect();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
