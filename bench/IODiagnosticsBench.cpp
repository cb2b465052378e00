// Times one full read of the I/O diagnostics window's general tab against the simulated module, beside the
// connection's poll interval for each of its blocks.
#include "BenchSupport.h"
#include "comms/EthernetCommsObject.h"
#include "comms/gui/FormViewUnitIODiagnostics.h"
#include "comms/support/SimulatedD8Module.h"
#include "definitions/ClassListRegisterer.h"
#include "definitions/XMLApp.h"
#include "platform/ScriptedUiServices.h"
#include "project/ProjectObject.h"
#include "project/UnitObject.h"
#include "project/UnitsObject.h"
#include "project/XMLProject.h"
#include "shell/ApplicationContext.h"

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
    TApplicationContext context;
    TXMLApp objects(nullptr);
    TXMLApp views(nullptr);
    objects.LoadFromFile(QStringLiteral(TESSORA_DATA "/TessoraO.XML"));
    objects.CreateReferenceManager();
    views.LoadFromFile(QStringLiteral(TESSORA_DATA "/TessoraV.XML"));
    views.CreateReferenceManager();
    SetApplicationDefinitionDocuments(&objects, &views);
    TScriptedUiServices ui;
    TUiServicesScope uiScope(ui);
    auto project = TProject::Build<TProject>(&objects, QStringLiteral("Bench"), &views);
    project->CreateDocument(nullptr);
    project->InitNewDocument();
    const std::unique_ptr<TUnitBase> unit = project->Units()->CreateUnit(QStringLiteral("D8M"));

    SimulatedD8Module module;
    if (!module.Start())
        return 1;
    auto connection = MakeConnection<Td8TelnetConnection>(unit.get());
    connection->Host = LocalHost;
    connection->TelnetPort = module.TelnetPort();
    if (connection->OpenAs(QStringLiteral("vade"), QStringLiteral("vade"), false) != 0)
        return 1;
    std::unique_ptr<TForm_ViewUnitZ8UZDiagnostics> window(
        TForm_View::BuildForObject<TForm_ViewUnitZ8UZDiagnostics>(nullptr, unit.get()));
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
    SetApplicationDefinitionDocuments(nullptr, nullptr);
    return 0;
}
