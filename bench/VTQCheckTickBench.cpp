// Times one "DIO Check" tick of the configurator window against the paced simulated module at 9600 baud.
#include "expansion/support/PtyPair.h"
#include "expansion/support/SimulatedVtqModule.h"

#include "expansion/gui/FormVTQConfigure.h"
#include "foundation/ComPortResolver.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Builds a configurator form connected through a pseudo-terminal to a simulated module, then times
// its poll tick called directly. The median is set against a computed line time, once bare and
// once with the module's reply delays added. Connecting comes first and runs before pacing is
// switched on, so only the ticks meet the paced module.
constexpr int kPort = 250;
constexpr int kAddress = 100;
constexpr int kRounds = 30;
constexpr int kBaud = 9600;
constexpr int kBitsPerByte = 10;
constexpr std::chrono::microseconds kReplyTime(2000);
// The tick's transactions: module type, discrete inputs, coils, pulse input counts, rates, pulse output
// counts and targets. Each request is 8 bytes; a reply is 5 bytes and its data.
constexpr int kReplyDataBytes[] = {2, 2, 2, 16, 8, 16, 16};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    PtyPair pty;
    // The empty list keeps the machine's own ports out; port 250 then leads to the slave end of
    // the pseudo-terminal.
    TComPortResolver::Instance().SetDeviceLister([] { return QStringList(); });
    TComPortResolver::Instance().SetMappedPorts({{kPort, pty.SlavePath()}});
    SimulatedVtqModule module(pty.MasterFd(), kAddress, SimulatedVtqModule::DigitalIO);

    TForm_VTQConfigure form(nullptr);
    auto* port = form.findChild<QComboBox*>(QStringLiteral("ComboBox_Port"));
    port->addItem(QStringLiteral("COM250"), kPort);
    port->setCurrentIndex(0);
    form.findChild<QPushButton*>(QStringLiteral("Button_Connect"))->click();
    form.findChild<QTabWidget*>(QStringLiteral("PageControl"))
        ->setCurrentIndex(TForm_VTQConfigure::pgDIOCheck);
    // The detected module type serves as the proof of connection. When it differs, the loop below
    // runs no round and times stays empty.
    const bool connected = form.ModuleType == SimulatedVtqModule::DigitalIO;
    module.SetPaced(true, kReplyTime);

    std::vector<double> times;
    for (int i = 0; i < kRounds && connected; ++i) {
        QElapsedTimer timer;
        timer.start();
        form.PollTimerTick();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    // Pacing and the shared resolver are reset before the connection test, so both exits leave
    // them restored.
    module.SetPaced(false);
    TComPortResolver::Instance().SetMappedPorts({});
    TComPortResolver::Instance().SetDeviceLister(nullptr);
    if (!connected) {
        std::printf("the module was not detected\n");
        return 1;
    }
    std::sort(times.begin(), times.end());
    // With 30 sorted rounds this averages entries 14 and 15. An even, non-zero count is assumed,
    // which is why the unconnected case has returned already.
    const double median = (times[kRounds / 2 - 1] + times[kRounds / 2]) / 2;
    // The seven replies carry 62 data bytes; with 13 more bytes per transaction that makes 153.
    int bytes = 0;
    for (const int data : kReplyDataBytes)
        bytes += 8 + 5 + data;
    const int transactions = int(std::size(kReplyDataBytes));
    // In milliseconds: 153 bytes of 10 bits at 9600 baud take about 159.4.
    const double wire = 1000.0 * bytes * kBitsPerByte / kBaud;
    // Microseconds become milliseconds: seven replies of 2000 give 14, so the full reference is
    // about 173.4 ms.
    const double reply = transactions * double(kReplyTime.count()) / 1000;
    std::printf("DIO Check tick: %d transactions, %d bytes on the line\n", transactions, bytes);
    std::printf("median %.2f ms (min %.2f, max %.2f) of %d; wire %.2f ms, with reply times %.2f ms\n", median,
                times.front(), times.back(), kRounds, wire, wire + reply);
    std::printf("ratio to the wire time %.3f, to wire and reply times %.3f (goal 1.2)\n", median / wire,
                median / (wire + reply));
    return 0;
}
