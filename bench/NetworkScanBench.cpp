// Times the network scan of a /24 in a namespace of its own: two simulated modules, 252 silent hosts.
#include "comms/gui/FormScanNetworkInterface.h"
#include "comms/netns/NamespaceSupport.h"
#include "comms/support/SimulatedD8Module.h"
#include "foundation/IPAddressUtils.h"
#include "views/FrameIPAddress.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Odd, so that `times[Rounds / 2]` is the true middle: index 2 of 5.
constexpr int Rounds = 5;
constexpr qint64 GoalMs = 5000;

SimulatedD8Settings ModuleOn(const char* address) {
    SimulatedD8Settings settings;
    settings.ListenAddress = QString::fromLatin1(address);
    // Both modules can use the same fixed ports because each listens on its own address.
    settings.FixedTelnetPort = 23;
    settings.FixedFtpPort = 21;
    return settings;
}

} // namespace

int main(int argc, char** argv) {
    // Before any thread: a process with threads cannot enter a user namespace.
    if (const std::string why = EnterNamespaces(); !why.empty()) {
        std::printf("Skipped: %s\n", why.c_str());
        return SkipCode;
    }
    // Qt picks its platform plugin while `QApplication` is constructed, so this must come first;
    // the dialog then needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TNamespaceLinks links;
    // The addresses must exist before the modules can listen on the last two; the first is the one
    // entered in the dialog.
    if (!links.MakeScanNetwork({"10.9.8.1", "10.9.8.5", "10.9.8.77"}, 24))
        return 1;
    SimulatedD8Module first(ModuleOn("10.9.8.5"));
    SimulatedD8Module second(ModuleOn("10.9.8.77"));
    if (!first.Start() || !second.Start())
        return 1;
    std::vector<qint64> times;
    for (int round = 0; round < Rounds; ++round) {
        // A new dialog each round, so modules found earlier cannot count towards the 2 expected
        // below.
        TForm_ScanNetworkInterface dialog(nullptr);
        dialog.show();
        dialog.Frame_IPAddressScan->SetAddress(ParseIPAddress(QStringLiteral("10.9.8.1")));
        QElapsedTimer clock;
        clock.start();
        dialog.btnSearchForUnits->click();
        // Read as soon as `click` returns, as is the device list after it: the time covers the
        // full scan because the click's handler runs it to the end.
        times.push_back(clock.elapsed());
        // A scan that misses a module or lists one twice ends the run, as its time would say
        // nothing.
        if (dialog.lvDevices->topLevelItemCount() != 2) {
            std::printf("found %d modules, not 2\n", dialog.lvDevices->topLevelItemCount());
            return 1;
        }
    }
    std::sort(times.begin(), times.end());
    std::printf("scan of a /24 (2 modules, 252 silent hosts) x%d: median %lld ms, worst %lld ms; goal below "
                "%lld ms (%s)\n",
                Rounds, qlonglong(times[Rounds / 2]), qlonglong(times.back()), qlonglong(GoalMs),
                times.back() < GoalMs ? "met" : "missed");
    // A missed goal is only printed and compares the worst round, not the median; the exit code
    // stays 0.
    return 0;
}
