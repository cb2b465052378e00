// The network scan dialog over a network of the test's own namespace: two simulated modules and silent
// hosts.

#include "comms/gui/FormScanNetworkInterface.h"
#include "comms/netns/NamespaceSupport.h"
#include "comms/support/SimulatedD8Module.h"
#include "foundation/IPAddressUtils.h"
#include "shell/support/Screenshots.h"
#include "views/FrameIPAddress.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Both modules can use ports 23 and 21 because each listens at its own address. Ports below 1024
// need a privilege, which the caller has as root of its own namespace.
SimulatedD8Settings ModuleOn(const char* address, const char* name) {
    SimulatedD8Settings settings;
    settings.ListenAddress = QString::fromLatin1(address);
    settings.FixedTelnetPort = 23;
    settings.FixedFtpPort = 21;
    settings.DeviceName = QString::fromLatin1(name);
    return settings;
}

// Modules at 10.9.8.5 and 10.9.8.77 on the default ports; the namespace's own address is 10.9.8.1, the
// other hosts of 10.9.8.0/24 never answer.
class ScanNamespace : public testing::Test {
protected:
    // The addresses must exist before SetUp starts the modules, which listen on two of them. The
    // static locals make the network once in the process and keep the netlink socket open until it
    // ends.
    static void SetUpTestSuite() {
        static TNamespaceLinks links;
        static const bool made = links.MakeScanNetwork({"10.9.8.1", "10.9.8.5", "10.9.8.77"}, 24);
        ASSERT_TRUE(made);
    }
    void SetUp() override {
        ASSERT_TRUE(First.Start());
        ASSERT_TRUE(Second.Start());
        TForm_ScanNetworkInterface::ProbeTimeoutMs = 300;
        Dialog = std::make_unique<TForm_ScanNetworkInterface>(nullptr);
    }
    // The timeouts are static members of the dialog's class, so a value set in one test would
    // otherwise last into the next.
    void TearDown() override {
        TForm_ScanNetworkInterface::ProbeTimeoutMs = 400;
        TForm_ScanNetworkInterface::CheckTimeoutMs = 10000;
    }

    // Scans 10.9.8.0/24 from inside the shown dialog.
    void Scan() const {
        // Any address of the network would select it. The click returns only when the scan has
        // ended, so callers can check the results at once; timers still fire meanwhile, which the
        // Esc tests rely on.
        Dialog->Frame_IPAddressScan->SetAddress(ParseIPAddress(QStringLiteral("10.9.8.1")));
        Dialog->btnSearchForUnits->click();
    }
    QStringList Row(int index) const {
        // A missing row gives an empty list, so a comparison fails instead of reading through a
        // null item.
        const QTreeWidgetItem* item = Dialog->lvDevices->topLevelItem(index);
        return item ? QStringList{item->text(0), item->text(1), item->text(2)} : QStringList();
    }
    // Runs the action once the modal dialog runs; the dialog's modal result.
    int RunModal(const std::function<void()>& action) const {
        // The zero timer fires only when the event loop runs, which is inside ShowModal. The
        // action has to close the dialog, or ShowModal does not return.
        QTimer::singleShot(0, Dialog.get(), action);
        return Dialog->ShowModal();
    }

    // The dialog is declared after the modules, so it is destroyed first, while they still exist.
    SimulatedD8Module First{ModuleOn("10.9.8.5", "Pump5")};
    SimulatedD8Module Second{ModuleOn("10.9.8.77", "Tank77")};
    std::unique_ptr<TForm_ScanNetworkInterface> Dialog;
};

} // namespace

TEST_F(ScanNamespace, TheModulesAreListedInHostOrderWithProductAndName) {
    EXPECT_TRUE(TForm_ScanNetworkInterface::LocalAddresses().contains("10.9.8.77"));
    Dialog->show();
    EXPECT_FALSE(Dialog->Frame_IPAddressScan->Edit_Byte0->isEnabled());
    Scan();
    ASSERT_EQ(Dialog->lvDevices->topLevelItemCount(), 2);
    EXPECT_EQ(Row(0), QStringList({"10.9.8.5", "638R-2", "Pump5"}));
    EXPECT_EQ(Row(1), QStringList({"10.9.8.77", "638R-2", "Tank77"}));
    // After a complete scan that found modules, the status text, the bar and the cursor are back
    // at their idle state.
    EXPECT_EQ(Dialog->lblStatus->text(), "");
    EXPECT_EQ(Dialog->ProgressBar->value(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The module notes the end of the connection in its own time, so the test waits for it instead
    // of checking once.
    EXPECT_TRUE(First.WaitForTranscript("ftp: disconnected", 5000));
    Dialog->lvDevices->setCurrentItem(Dialog->lvDevices->topLevelItem(1));
    SaveScreenshot(*Dialog, QStringLiteral("scan-network-two-modules"));
}

TEST_F(ScanNamespace, AScanWithoutAnAnswerMovesTheBarAndEndsWithNoModuleFound) {
    // The stopped modules' addresses remain on scan0, so the kernel refuses connections there,
    // while the other hosts stay silent.
    First.Stop();
    Second.Stop();
    Dialog->show();
    // The values are collected while the scan runs, because the bar's final value would not show
    // that it had moved.
    QList<int> values;
    QObject::connect(Dialog->ProgressBar, &QProgressBar::valueChanged, Dialog.get(),
                     [&](int value) { values.append(value); });
    Scan();
    EXPECT_EQ(Dialog->lvDevices->topLevelItemCount(), 0);
    EXPECT_EQ(Dialog->lblStatus->text(), "No module found");
    EXPECT_TRUE(values.contains(1) && values.contains(TForm_ScanNetworkInterface::HostCount))
        << "the bar went from the first host to the last";
    SaveScreenshot(*Dialog, QStringLiteral("scan-network-no-module"));
}

TEST_F(ScanNamespace, EscEndsTheScanKeepingTheRowsFoundAndTheDialog) {
    Dialog->show();
    QTimer watch;
    bool escaped = false;
    // Polls during the scan and presses Esc once, when the first row is there. The flag prevents a
    // second Esc, which could reach a dialog that no longer scans. The posted event belongs to
    // Qt's queue, which deletes it.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!escaped && Dialog->lvDevices->topLevelItemCount() == 1) {
            escaped = true;
            QCoreApplication::postEvent(Dialog->lvDevices,
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, {}));
        }
    });
    watch.start(5);
    Scan();
    EXPECT_TRUE(escaped);
    ASSERT_EQ(Dialog->lvDevices->topLevelItemCount(), 1);
    EXPECT_EQ(Row(0).value(0), "10.9.8.5");
    EXPECT_TRUE(Dialog->isVisible()) << "Esc ended the scan, not the dialog";
    EXPECT_FALSE(Dialog->Scanning());
}

TEST_F(ScanNamespace, DoubleClickingARowReturnsItsAddress) {
    const int result = RunModal([this] {
        Scan();
        // Rows are in host order, so index 1 is 10.9.8.77. The signal is emitted directly, without
        // mouse events.
        QTreeWidgetItem* item = Dialog->lvDevices->topLevelItem(1);
        Dialog->lvDevices->setCurrentItem(item);
        Q_EMIT Dialog->lvDevices->itemDoubleClicked(item, 0);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Dialog->SelectedAddress(), "10.9.8.77");
}

// The scan has filled the list, yet cancelling must still give the result 2 and the zero address.
TEST_F(ScanNamespace, CancelLeavesNoAddress) {
    const int result = RunModal([this] {
        Scan();
        Dialog->BitBtn_Cancel->click();
    });
    EXPECT_EQ(result, 2);
    EXPECT_EQ(Dialog->SelectedAddress(), "0.0.0.0");
}

namespace {

// One case of the fault test: Fault alters a copy of the sound settings, and an empty one leaves
// them as they are.
struct TScanCell {
    const char* Name;
    std::function<void(SimulatedD8Settings&)> Fault;
    // Nothing listens at the faulty host.
    bool Stopped = false;
    // Esc is pressed while the faulty host is checked.
    bool Escape = false;
};

} // namespace

// The module at 10.9.8.5 with a fault, the one at 10.9.8.77 sound: the scan ends in time, lists only the
// sound module (at once with Esc, nothing after it), and the dialog stays usable.
TEST_F(ScanNamespace, EveryFaultOfAHostEndsInTimeAndListsOnlyWhatWasRead) {
    const TScanCell cells[] = {
        {"nothing listening", {}, true},
        {"accepted but mute (no FTP greeting)", [](SimulatedD8Settings& s) { s.FtpSilent = true; }},
        {"dropped at the FTP greeting", [](SimulatedD8Settings& s) { s.FtpCloseAtConnect = true; }},
        {"damaged reply: a garbled greeting",
         [](SimulatedD8Settings& s) { s.GreetingLines = {QStringLiteral("220 #~ garbled ~#")}; }},
        {"refused: the greeting refuses", [](SimulatedD8Settings& s) { s.GreetingCode = 421; }},
        {"Esc at the FTP greeting", [](SimulatedD8Settings& s) { s.FtpSilent = true; }, false, true},
    };
    // Four batches of probes and the checks of two hosts, on a loaded machine.
    constexpr int ScanWithinMs = 4 * 300 + 2 * 3 * 500 + 4000;
    const SimulatedD8Settings sound = ModuleOn("10.9.8.5", "Pump5");
    Dialog->show();
    for (const TScanCell& cell : cells) {
        SCOPED_TRACE(cell.Name);
        // Each cell starts from the sound settings, so the faults of earlier cells do not add up.
        SimulatedD8Settings faulty = sound;
        if (cell.Fault)
            cell.Fault(faulty);
        First.SetSettings(faulty);
        if (cell.Stopped)
            First.Stop();
        QElapsedTimer clock;
        QElapsedTimer sinceEscape;
        QTimer watch;
        // Presses Esc once, when the status names host 5 as the one being checked. The timer
        // sinceEscape is invalid until started, so it also serves as the mark that Esc was sent.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (sinceEscape.isValid() || Dialog->lblStatus->text() != "Scanning (5) ... press ESC to abort.")
                return;
            sinceEscape.start();
            QCoreApplication::postEvent(Dialog->lvDevices,
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, {}));
        });
        // Esc must not wait for the check's limit: a long one shows it.
        TForm_ScanNetworkInterface::CheckTimeoutMs = cell.Escape ? 5000 : 500;
        if (cell.Escape)
            watch.start(50);
        clock.start();
        Scan();
        watch.stop();
        // The limit is 1200 + 3000 + 4000 = 8200 ms.
        EXPECT_LT(clock.elapsed(), ScanWithinMs);
        EXPECT_FALSE(Dialog->Scanning());
        EXPECT_TRUE(Dialog->isVisible());
        if (cell.Escape) {
            // Without this check, a scan in which Esc was never sent would leave the elapsed time
            // below without meaning. Less than 1000 ms against a check limit of 5000 shows that
            // the check was cut short.
            ASSERT_TRUE(sinceEscape.isValid());
            EXPECT_LT(sinceEscape.elapsed(), 1000) << "Esc ends the check at once";
            // Host 5 gave no row and host 77 comes after it, so the list is empty.
            EXPECT_EQ(Dialog->lvDevices->topLevelItemCount(), 0);
            EXPECT_EQ(Dialog->lblStatus->text(), "");
        } else {
            // Exactly one row also shows that the rows of the previous cell's scan were cleared.
            ASSERT_EQ(Dialog->lvDevices->topLevelItemCount(), 1);
            EXPECT_EQ(Row(0), QStringList({"10.9.8.77", "638R-2", "Tank77"}));
        }
        // The following cells need the module listening again.
        if (cell.Stopped) {
            ASSERT_TRUE(First.Start());
        }
    }
    First.SetSettings(sound);
    Scan();
    EXPECT_EQ(Dialog->lvDevices->topLevelItemCount(), 2) << "the dialog scans on as before";
}

int main(int argc, char** argv) {
    // Before any thread: a process with threads cannot enter a user namespace.
    if (const std::string why = EnterNamespaces(); !why.empty()) {
        std::printf("Skipped: %s\n", why.c_str());
        return SkipCode;
    }
    // Qt chooses its platform plugin when QApplication is constructed, so the variable must be set
    // before that. With offscreen the dialogs need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
