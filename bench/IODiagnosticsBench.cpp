// Times one full read of the I/O diagnostics window's general tab against the simulated module, beside the
// connection's poll interval for each of its blocks.
#include "BenchSupport.h"
#include "BenchUnit.h"
#include "comms/EthernetCommsObject.h"
#include "comms/gui/FormViewUnitIODiagnostics.h"
#include "comms/support/SimulatedD8Module.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int Runs = 20;
// The general tab's blocks and the connection's poll.
constexpr int GeneralBlocks = 13;
constexpr int PollMs = 80;

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const TBenchUnit bench;
    TUnitBase* const unit = &bench.Unit();

    SimulatedD8Module module;
    if (!module.Start())
        return 1;
    auto connection = MakeConnection<Td8TelnetConnection>(unit);
    connection->Host = LocalHost;
    connection->TelnetPort = module.TelnetPort();
    if (connection->OpenAs(QStringLiteral("vade"), QStringLiteral("vade"), false) != 0)
        return 1;
    std::unique_ptr<TForm_ViewUnitZ8UZDiagnostics> window(
        TForm_View::BuildForObject<TForm_ViewUnitZ8UZDiagnostics>(nullptr, unit));
    window->SetConnection(connection.get());
    window->LoadFromObject();
    std::vector<double> times;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        window->Update();
        times.push_back(MsSince(clock));
    }
    std::printf("general tab read x%d: median %.1f ms, worst %.1f ms; %d x %d ms poll = %d ms\n", Runs,
                Median(times), *std::max_element(times.begin(), times.end()), GeneralBlocks, PollMs,
                GeneralBlocks * PollMs);
    window.reset();
    connection->Disconnect();
    connection.reset();
    return 0;
}
