// Times an engineer's day over the end-to-end project scaled to 250 D8M units (BENCH_UNITS overrides),
// a radio network per 200 units, the first unit of each its gateway, and four mappings per unit: a block
// write and a gather/scatter mapping to the next unit's radio, a Modbus TCP client mapping and an RTU
// mapping of its RS232 port. The steps, each a median, beside the goals set for them: the open until the
// window is painted (1 s), selecting a unit node (200 ms), the "Mapping" dialog opened for a new and for
// an existing mapping (no goal of its own; the I/O Selector's is 300 ms), the save after one commit
// (20 ms) and the Units report until its preview (1 s) and its PDF (2 s).
#include "BenchProjects.h"
#include "BenchSteps.h"
#include "BenchSupport.h"

#include "mappings/Mappings2Object.h"
#include "mappings/ModbusTCPObject.h"
#include "mappings/SerialObject.h"
#include "mappings/gui/FrameViewMappingsEdit.h"
#include "project/NetworkDeviceObject.h"
#include "project/UnitClassD8.h"
#include "views/FrameDrawGrid.h"
#include "views/FrameViewTableManager.h"
#include "views/GridsOverride.h"

#include <QApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QTreeWidget>

#include <cstdio>
#include <utility>
#include <vector>

namespace {

constexpr int UnitsPerScenarioNetwork = 200;
constexpr int ScenarioOpenRounds = 3;
constexpr int ScenarioSelectRounds = 15;
constexpr int ScenarioDialogRounds = 5;
constexpr int ScenarioSaveRounds = 20;
constexpr int ScenarioReportRounds = 3;

// The four mappings of the scenario on each unit; the first unit of each network is its gateway.
void AddScenarioMappings(TProject& project) {
    AddBenchMappings(project, [](TUnitD8M& unit, int index, const TIPDeviceDestination& next) {
        if (index % UnitsPerScenarioNetwork == 0)
            unit.SetGatewayMode(true);
        TMappings2& mappings = *unit.Mappings();
        mappings.BlockWriteMeshList()->AddMapping(nullptr, false, true, next, 0, 0, 4, 40001, 40101,
                                                  QStringLiteral("Write"), 1, false, false, 0, 600, false);
        TIORegs pairs;
        for (int i = 0; i < 4; ++i)
            pairs.append(TIntegerIDFieldPair{{1 + i, {}}, {40011 + i, {}}});
        mappings.GatherScatterMeshList()->AddMapping(nullptr, false, true, next, 0, 0, pairs,
                                                     QStringLiteral("Scatter"), 1, false, false, 0, 600,
                                                     false);
        unit.ModbusTCP()->ClientMappings()->AddMapping(nullptr, 40201, 0, 1000, 502, next.IPAddress, 1, 30001,
                                                       3, true, 4);
        unit.RS232()->SetOperatingMode(TSerial::ModeRTUMaster);
        unit.RS232()->RTUMappings()->AddRTUMapping(nullptr, 40301, 0, 1, 30001, 3, true, 4);
    });
}

// The mappings of the four kinds the project's units hold.
int CountScenarioMappings(TProject& project) {
    int count = 0;
    TUnits* units = project.Units();
    for (int i = 0; i < units->Count(); ++i)
        if (auto* unit = AsUnitD8M(AsObjectBasic(units->GetItem(i))))
            count += unit->Mappings()->Count() + unit->ModbusTCP()->ClientMappings()->Count() +
                     unit->RS232()->RTUMappings()->Count();
    return count;
}

// The mappings table of the unit node's "Mappings" child, selected as a click would; nil when none shows.
TFrame_ViewMappingsEdit* ShowScenarioMappings(TForm_Main& main, QTreeWidgetItem& unitNode) {
    QTreeWidgetItem* node = ChildNamed(&unitNode, QStringLiteral("Mappings"));
    if (!node)
        return nullptr;
    main.Navigator()->TreeView->setCurrentItem(node);
    QApplication::processEvents();
    for (auto* table : main.ScrollBox_View->findChildren<TFrame_ViewMappingsEdit*>())
        if (table->isVisible())
            return table;
    return nullptr;
}

// Presses the table's button until the "Mapping" dialog shows, then cancels it; the times.
bool TimeScenarioMappingDialog(TFrame_ViewMappingsEdit& table, const QString& button,
                               std::vector<double>& times) {
    auto* press = table.findChild<QPushButton*>(button);
    if (!press)
        return false;
    for (int round = 0; round < ScenarioDialogRounds; ++round) {
        QElapsedTimer clock;
        const TNextModal dialog(QStringLiteral("Form_ViewMapping"), [&](TModalWindow& window) {
            times.push_back(MsSince(clock));
            window.Click(QStringLiteral("BitBtn_Cancel"));
        });
        clock.start();
        press->click();
        QApplication::processEvents();
        if (!dialog.Acted())
            return false;
    }
    return true;
}

void PrintScenarioFigure(const char* step, const std::vector<double>& times, const char* goal) {
    std::printf("%-52s median %8.1f ms  (%s)\n", step, Median(times), goal);
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    TProgramSandbox sandbox(TDefinitionsFrom::Bin);
    const int units = BenchUnitCount();
    std::unique_ptr<TProject> generated =
        OpenGeneratedBenchProject(sandbox, QStringLiteral("scenario.cdb"), units, UnitsPerScenarioNetwork);
    if (!generated)
        return 1;
    try {
        AddScenarioMappings(*generated);
    } catch (const std::exception& e) {
        std::printf("the mappings were not added: %s\n", qPrintable(ExceptionMessage(e)));
        return 1;
    }
    const QString path = sandbox.WorkPath(QStringLiteral("scenario.cdb"));
    generated.reset();
    TForm_Main& main = *sandbox.Main();

    std::vector<double> opens, openCpu;
    TBenchOpened opened;
    for (int round = 0; round < ScenarioOpenRounds; ++round) {
        if (round > 0) {
            main.M_ProjectCloseClick();
            QApplication::processEvents();
        }
        opened = OpenAndPaintBenchProject(main, path);
        openCpu.push_back(opened.CpuMs);
        if (!opened.Project || opened.Project->Units()->Count() != units) {
            std::printf("the project did not open with its %d units\n", units);
            return 1;
        }
        opens.push_back(opened.Ms);
    }
    if (CountScenarioMappings(*opened.Project) != 4 * units) {
        std::printf("the project holds %d mappings, not four per unit\n",
                    CountScenarioMappings(*opened.Project));
        return 1;
    }
    QApplication::processEvents();

    QTreeWidgetItem* unitsNode = ChildNamed(opened.Node, QStringLiteral("Units"));
    if (!unitsNode || unitsNode->childCount() < ScenarioSelectRounds + 1) {
        std::printf("the project has too few unit nodes\n");
        return 1;
    }
    const std::vector<double> selects = TimeBenchNodeSelections(main, *unitsNode, ScenarioSelectRounds);

    TFrame_ViewMappingsEdit* table =
        ShowScenarioMappings(main, *unitsNode->child(unitsNode->childCount() / 2));
    std::vector<double> newDialogs, editDialogs;
    if (!table || !TimeScenarioMappingDialog(*table, QStringLiteral("BitBtn_Add"), newDialogs)) {
        std::printf("the \"Mapping\" dialog did not open for a new mapping\n");
        return 1;
    }
    table->FrameTable()->DrawGrid()->FocusCell(1, 1);
    if (!TimeScenarioMappingDialog(*table, QStringLiteral("BitBtn_Edit"), editDialogs)) {
        std::printf("the \"Mapping\" dialog did not open for the first mapping\n");
        return 1;
    }

    std::vector<double> saves, savesOnDisk;
    for (int round = 0; round < ScenarioSaveRounds; ++round) {
        const TBenchSaveTimes save =
            TimeBenchSaveAfterCommit(*opened.Project, path, QStringLiteral("scenario change %1").arg(round));
        if (save.GuiMs < 0) {
            std::printf("the change was not written\n");
            return 1;
        }
        saves.push_back(save.GuiMs);
        savesOnDisk.push_back(save.OnDiskMs);
    }

    TBenchReportTimes report;
    for (int round = 0; round < ScenarioReportRounds; ++round)
        if (!TimeBenchReport(sandbox, *main.MenuItem_ReportUnits,
                             sandbox.WorkPath(QStringLiteral("units.pdf")), report)) {
            std::printf("Units Report: no preview or no PDF\n");
            return 1;
        }

    std::printf("units %d, mappings %d, project file %.1f MB\n", units, units * 4,
                double(QFileInfo(path).size()) / (1024 * 1024));
    PrintScenarioFigure("open until the window is painted", opens, "goal 1000 ms");
    PrintScenarioFigure("  of it processor time", openCpu, "the same goal");
    PrintScenarioFigure("select a unit node until its frame is painted", selects, "goal 200 ms");
    PrintScenarioFigure("\"Mapping\" dialog shown for a new mapping", newDialogs,
                        "no goal; I/O Selector 300 ms");
    PrintScenarioFigure("\"Mapping\" dialog shown for an existing mapping", editDialogs,
                        "no goal; I/O Selector 300 ms");
    PrintScenarioFigure("save after one commit", saves, "goal 20 ms");
    PrintScenarioFigure("  until the file is on disk", savesOnDisk, "no goal");
    PrintScenarioFigure("Units Report until its preview shows", report.Preview, "goal 1000 ms");
    PrintScenarioFigure("Units Report until its PDF is written", report.Pdf, "goal 2000 ms");
    std::printf("Units Report pages %d\n", report.Pages);
    return 0;
}
