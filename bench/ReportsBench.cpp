// Times the report commands in the 250-unit project with four block write mappings per unit: "Units
// Report" and "Project Block Mapping Summary Report 1", from the menu command until the preview shows
// (goal 1 s) and until its PDF file is written (goal 2 s). BENCH_UNITS overrides the unit count.
#include "BenchProjects.h"
#include "BenchSteps.h"
#include "BenchSupport.h"

#include "mappings/Mappings2Object.h"
#include "project/NetworkDeviceObject.h"
#include "project/UnitClassD8.h"

#include <QAction>
#include <QApplication>

#include <cstdio>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr int ReportRounds = 5;
constexpr int MappingsPerUnit = 4;
constexpr int UnitsPerReportsNetwork = 200;

// Each unit writes four blocks to the next unit on its radio.
void AddReportsBenchMappings(TProject& project) {
    AddBenchMappings(project, [](TUnitD8M& unit, int, const TIPDeviceDestination& next) {
        for (int m = 0; m < MappingsPerUnit; ++m)
            unit.Mappings()->BlockWriteMeshList()->AddMapping(
                nullptr, false, true, next, 0, 0, 4, 40001 + 10 * m, 40101 + 10 * m,
                QStringLiteral("W%1").arg(m + 1), 1, false, false, 0, 600, false);
    });
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    TProgramSandbox sandbox(TDefinitionsFrom::Bin);
    const int units = BenchUnitCount();
    std::unique_ptr<TProject> opened =
        OpenGeneratedBenchProject(sandbox, QStringLiteral("reports.cdb"), units, UnitsPerReportsNetwork);
    if (!opened)
        return 1;
    TForm_Main* window = sandbox.Main();
    AddReportsBenchMappings(*opened);
    SelectBenchProject(*window, std::move(opened));

    std::printf("units %d, block write mappings %d\n", units, units * MappingsPerUnit);
    for (const auto& [command, name, goalPreview, goalPdf] :
         {std::tuple{window->MenuItem_ReportUnits, "Units Report", 1000, 2000},
          std::tuple{window->MenuItem_ReportProjectMappingSummary1, "Project Block Mapping Summary Report 1",
                     1000, 2000}}) {
        TBenchReportTimes times;
        for (int round = 0; round < ReportRounds; ++round)
            if (!TimeBenchReport(sandbox, *command, sandbox.WorkPath(QStringLiteral("report.pdf")), times)) {
                std::printf("%s: no preview or no PDF\n", name);
                return 1;
            }
        std::printf(
            "%s (%d pages): command until the preview shows: median %.1f ms (goal %d ms); until the PDF "
            "is written: median %.1f ms (goal %d ms)\n",
            name, times.Pages, Median(times.Preview), goalPreview, Median(times.Pdf), goalPdf);
    }
    return 0;
}
