// Times the monitor window's handling of received radio traffic: 30000 lines in chunks of 50, then chunks
// at the 30000-line cap, where each chunk also drops the oldest lines with their messages.
#include "BenchMonitor.h"
#include "BenchSupport.h"

#include <QApplication>
#include <QListView>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int ChunkLines = 50;
constexpr int AtCapChunks = 200;
constexpr double GoalMs = 16;

// A chunk of Tx requests and Rx answers between varying nodes, so that most lines search the whole
// pairing window in vain.
QString MonitorBenchChunk(int chunk) {
    QString text;
    for (int i = 0; i < ChunkLines; ++i) {
        const int n = chunk * ChunkLines + i;
        const int node = 1 + n % 200;
        text += n % 2 ? QStringLiteral("13:05:%1.250 Rx 1: F12 -%2 (7) 00 40 2E 9A 00 05 00 %3 00 00\r\n")
                            .arg(n % 60, 2, 10, QLatin1Char('0'))
                            .arg(60 + n % 30)
                            .arg(node % 256, 2, 16, QLatin1Char('0'))
                      : QStringLiteral("13:05:%1 Tx F12 [%2] (4) 00 80 2E 9A 00 %3 00 05 00 00\r\n")
                            .arg(n % 60, 2, 10, QLatin1Char('0'))
                            .arg(n % 1000)
                            .arg(node % 256, 2, 16, QLatin1Char('0'));
    }
    return text;
}

// Feeds the chunks from the first one on and repaints the list after each; the time of each.
std::vector<double> FeedMonitorChunks(TForm_ViewUnitMonitorComms& window, int first, int count) {
    std::vector<double> times;
    for (int chunk = first; chunk < first + count; ++chunk) {
        const QString text = MonitorBenchChunk(chunk);
        QElapsedTimer clock;
        clock.start();
        window.AppendReceived(nullptr, text);
        window.lbTermWindow->viewport()->repaint();
        times.push_back(MsSince(clock));
    }
    return times;
}

void PrintMonitorTimes(const char* what, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    const auto over = std::count_if(times.begin(), times.end(), [](double t) { return t >= GoalMs; });
    std::printf("%s: %zu chunks of %d lines, median %.2f ms, 95th percentile %.2f ms, worst %.2f ms per "
                "chunk; %td at or over %.0f ms\n",
                what, times.size(), ChunkLines, Median(times), times[times.size() * 95 / 100], times.back(),
                over, GoalMs);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TBenchUnit bench;
    std::unique_ptr<TForm_ViewUnitMonitorComms> window = ShowBenchMonitorWindow(bench);
    const int fill = TForm_ViewUnitMonitorComms::MaxLines / ChunkLines;
    PrintMonitorTimes("filling to 30000 lines", FeedMonitorChunks(*window, 0, fill));
    PrintMonitorTimes("at the cap", FeedMonitorChunks(*window, fill, AtCapChunks));
    std::printf("lines kept: %d\n", window->Lines().Count());
    window.reset();
    return 0;
}
