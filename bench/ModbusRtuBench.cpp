// Times register reads through the module access layer against the paced simulated module at 9600 baud.
#include "expansion/support/PtyPair.h"
#include "expansion/support/SimulatedVtqModule.h"

#include "expansion/VTQ_Modbus.h"
#include "foundation/ComPortResolver.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The number only has to match between the resolver's map and `CommPort`; the map turns it into
// the slave end of the pty.
constexpr int kPort = 250;
constexpr int kRounds = 100;
constexpr int kBaud = 9600;
constexpr int kBitsPerByte = 10;
// Both the module's pacing and the computed sum use this value, so the two stay comparable when it
// changes.
constexpr std::chrono::microseconds kReplyTime(2000);

// Median milliseconds of the action over the rounds.
double MedianMs(const std::function<void()>& action) {
    std::vector<double> times;
    for (int i = 0; i < kRounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        action();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    // Mean of the two middle values, here indexes 49 and 50 of 100, which is the median only for
    // an even `kRounds` of at least 2.
    return (times[kRounds / 2 - 1] + times[kRounds / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    PtyPair pty;
    // The mapping has to be in place before the first `Open`, which finds the port by its number.
    TComPortResolver::Instance().SetMappedPorts({{kPort, pty.SlavePath()}});
    SimulatedVtqModule module(pty.MasterFd(), 1, SimulatedVtqModule::AnalogueInput);
    module.SetPaced(true, kReplyTime);

    TVTQConnection connection;
    connection.ModbusPort = std::make_unique<TVVComm2>();
    TVVComm2& port = *connection.ModbusPort;
    port.CommPort = kPort;
    port.BaudRate = TBaudRate::br9600;
    port.DataBits = TDataBits::db8;

    // No register is read here, so this is the pure cost of opening and closing; it goes into each
    // expected sum below. Every round leaves the port closed.
    const double access = MedianMs([&] {
        port.Open();
        port.Close();
    });
    std::printf("access layer (open, settings, close): %.2f ms median of %d\n", access, kRounds);
    std::printf("%9s %10s %9s %9s %9s %9s %7s\n", "registers", "median ms", "wire ms", "reply ms",
                "access ms", "sum ms", "ratio");
    bool allRead = true;
    for (const int count : {1, 50}) {
        TWordArray words;
        const double median =
            MedianMs([&] { allRead = connection.VTQReadHoldingRegisters(1, count, words) && allRead; });
        // Request of 8 bytes, then a reply of 5 bytes plus 2 per register: 1 register gives 15
        // bytes and 15.63 ms on the wire, 50 give 113 bytes and 117.71 ms.
        const int bytes = 8 + 5 + 2 * count;
        const double wire = 1000.0 * bytes * kBitsPerByte / kBaud;
        const double reply = double(kReplyTime.count()) / 1000;
        const double sum = wire + reply + access;
        std::printf("%9d %10.2f %9.2f %9.2f %9.2f %9.2f %7.3f\n", count, median, wire, reply, access, sum,
                    median / sum);
    }
    module.SetPaced(false);
    TComPortResolver::Instance().SetMappedPorts({});
    if (!allRead)
        std::printf("some reads failed\n");
    return allRead ? 0 : 1;
}
