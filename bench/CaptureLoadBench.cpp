// Times "Load Capture File" of the monitor window on a capture of 1,000,000 lines in the program's own
// format: the whole load, the memory it takes at its peak above the idle window, the longest wait of a GUI
// timer meanwhile, and the lines kept. BENCH_LINE_BYTES makes each line that long (a message followed by
// payload words), one line unless BENCH_LINES gives their count.
#include "BenchMonitor.h"
#include "BenchSupport.h"
#include "comms/MonitorCommsObject.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int DefaultCaptureLines = 1000000;
constexpr qint64 GoalGapMs = 100;

// The line length asked for (0: the monitor's own lines) and the count of lines.
struct TCaptureShape {
    qint64 LineBytes = qEnvironmentVariableIntValue("BENCH_LINE_BYTES");
    int Lines = qEnvironmentVariableIntValue("BENCH_LINES") > 0 ? qEnvironmentVariableIntValue("BENCH_LINES")
                : LineBytes > 0                                 ? 1
                                                                : DefaultCaptureLines;
};

// The line padded with payload words to the length, when one is given.
QByteArray CaptureBenchLine(const QString& message, qint64 lineBytes) {
    QByteArray line = CaptureFileLine(message);
    if (lineBytes <= line.size())
        return line;
    line.chop(2);
    line.reserve(lineBytes + 2);
    while (line.size() + 3 <= lineBytes)
        line += " 5A";
    line += QByteArray(lineBytes - line.size(), 'A');
    return line + "\r\n";
}

// Tx requests and Rx answers between varying nodes, as the monitor writes them.
bool WriteCapture(const QString& path, const TCaptureShape& shape, qint64& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block = CaptureFileStart();
    for (int n = 0; n < shape.Lines; ++n) {
        const int node = 1 + n % 200;
        block += CaptureBenchLine(
            n % 2 ? QStringLiteral("13:05:%1.250 Rx 1: F12 -%2 (7) 00 40 2E 9A 00 05 00 %3 00 00")
                        .arg(n % 60, 2, 10, QLatin1Char('0'))
                        .arg(60 + n % 30)
                        .arg(node % 256, 2, 16, QLatin1Char('0'))
                  : QStringLiteral("13:05:%1 Tx F12 [%2] (4) 00 80 2E 9A 00 %3 00 05 00 00")
                        .arg(n % 60, 2, 10, QLatin1Char('0'))
                        .arg(n % 1000)
                        .arg(node % 256, 2, 16, QLatin1Char('0')),
            shape.LineBytes);
        if (block.size() >= 1 << 20 || n + 1 == shape.Lines) {
            if (file.write(block) != block.size())
                return false;
            block.clear();
        }
    }
    bytes = file.size();
    return true;
}

// The process's resident memory at its peak since the last reset, in MB; -1 when the system does not say.
double PeakResidentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return -1;
}

// Starts the peak anew at the present resident memory; false when the system does not allow it.
bool ResetPeakResident() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("capture.txt"));
    qint64 bytes = 0;
    const TCaptureShape shape;
    if (!folder.isValid() || !WriteCapture(path, shape, bytes)) {
        std::printf("cannot write the capture file\n");
        return 1;
    }
    TBenchUnit bench;
    std::unique_ptr<TForm_ViewUnitMonitorComms> window = ShowBenchMonitorWindow(bench);
    QTimer ticker;
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    const bool peakReset = ResetPeakResident();
    const double before = PeakResidentMb();
    ticker.start(10);
    sinceTick.start();
    QElapsedTimer clock;
    clock.start();
    const double cpuBefore = ProcessCpuMs();
    window->LoadCaptureFile(path);
    const double cpuMs = ProcessCpuMs() - cpuBefore;
    const double loadMs = MsSince(clock);
    ticker.stop();
    const double peak = PeakResidentMb();
    if (shape.LineBytes > 0)
        std::printf(
            "capture of %d lines of %lld bytes, %.1f MB: loaded in %.0f ms (%.0f ms processor time)\n",
            shape.Lines, static_cast<long long>(shape.LineBytes), double(bytes) / (1024 * 1024), loadMs,
            cpuMs);
    else
        std::printf("capture of %d lines, %.1f MB: loaded in %.0f ms (%.0f ms processor time)\n", shape.Lines,
                    double(bytes) / (1024 * 1024), loadMs, cpuMs);
    if (peakReset)
        std::printf(
            "resident memory: %.1f MB with the idle window, %.1f MB at the peak of the load (+%.1f MB "
            "above the idle window)\n",
            before, peak, peak - before);
    else
        std::printf("resident memory at the peak of the process: %.1f MB\n", peak);
    std::printf("longest wait of the GUI thread (a 10 ms GUI timer): %lld ms (goal under %lld ms)\n",
                static_cast<long long>(longestGap), static_cast<long long>(GoalGapMs));
    std::printf("lines kept: %d of at most %d\n", window->Lines().Count(),
                TForm_ViewUnitMonitorComms::MaxLines);
    window.reset();
    return 0;
}
