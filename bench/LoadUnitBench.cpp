// Times the read of a D8M module's configuration into a unit against the simulated module, once writing
// each answer in one segment and once writing the echo and the answer apart as common daemons do.
#include "BenchUnit.h"
#include "comms/CommsThreadD8.h"
#include "comms/DeviceConversation.h"
#include "comms/support/SimulatedD8Module.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const QString LocalHost = QStringLiteral("127.0.0.1");
constexpr int Rounds = 40;
// The waits of a D8M read: the telnet connect and three FTP replies, 30 ms each.
constexpr int FixedWaitsMs = 4 * 30;

// Runs one read into the unit; its time in ms, or -1 when it did not finish.
double ReadOnce(const SimulatedD8Module& module, TUnitBase& unit) {
    TLoginParams params;
    params.TelnetHost = LocalHost;
    params.FTPHost = LocalHost;
    params.TelnetPort = module.TelnetPort();
    params.FTPPort = module.FtpPort();
    params.UserName = QStringLiteral("vade");
    params.Password = QStringLiteral("vade");
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    TCommsThreadD8 thread;
    thread.CreateForRead(nullptr, nullptr, &unit, nullptr, &stream, DeviceConversation::ConfigFileName,
                         params);
    QEventLoop loop;
    QObject::connect(&thread, &QThread::finished, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    thread.start();
    loop.exec();
    const double elapsed = double(clock.nsecsElapsed()) / 1e6;
    thread.wait();
    if (thread.Status() != tsFinished) {
        std::printf("read ended with status %d: %s\n", int(thread.Status()),
                    qPrintable(thread.GetStatusTitle()));
        return -1;
    }
    return elapsed;
}

// The median time of the rounds; -1 when a read did not finish.
double MedianRead(const SimulatedD8Module& module, TUnitBase& unit) {
    std::vector<double> times;
    for (int i = 0; i < Rounds; ++i) {
        const double elapsed = ReadOnce(module, unit);
        if (elapsed < 0)
            return -1;
        times.push_back(elapsed);
    }
    std::sort(times.begin(), times.end());
    return (times[Rounds / 2 - 1] + times[Rounds / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const TBenchUnit bench;
    TUnitBase* const unit = &bench.Unit();

    double medians[2] = {};
    for (const bool split : {false, true}) {
        SimulatedD8Settings settings;
        settings.SplitWrites = split;
        SimulatedD8Module module(settings);
        if (!module.Start())
            return 1;
        const double median = MedianRead(module, *unit);
        if (median < 0)
            return 1;
        medians[split ? 1 : 0] = median;
        std::printf("D8M read x%d, %s: median %.2f ms\n", Rounds, split ? "split writes" : "one segment",
                    median);
    }
    std::printf("fixed waits %d ms; goals: one segment below %.1f ms, split writes below %.1f ms (%s)\n",
                FixedWaitsMs, 1.2 * FixedWaitsMs, 1.2 * medians[0],
                medians[0] < 1.2 * FixedWaitsMs && medians[1] < 1.2 * medians[0] ? "met" : "missed");
    return 0;
}
