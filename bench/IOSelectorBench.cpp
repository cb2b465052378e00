// Times the "I/O Selector" over every local range of a D8M unit: made, its pages added, the start selected,
// shown and painted, 20 times. Goal: median 300 ms.
#include "BenchProgram.h"
#include "BenchSupport.h"
#include "shell/support/ShellTestSupport.h"

#include "definitions/XMLApp.h"
#include "project/ProjectObject.h"
#include "project/UnitClassD8.h"
#include "project/UnitsObject.h"
#include "shell/gui/FormMain.h"
#include "shell/gui/FormViewUnitIOSelector.h"
#include "shell/gui/ProjectFiles.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int Rounds = 20;
constexpr double GoalMs = 300;

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TProgramSandbox sandbox;
    TForm_Main* main = StartBenchProgram(sandbox, 1024, 700);
    if (!main)
        return 1;
    std::unique_ptr<TProject> project = NewBenchProject(sandbox, *main);
    // Null when there is no project or the model adds no D8M unit, so the one test below covers
    // both failures.
    TUnitD8M* unit = project ? AsUnitD8M(project->Units()->AddNewUnit(QStringLiteral("D8M"))) : nullptr;
    if (!unit) {
        std::printf("the project could not be made\n");
        return 1;
    }
    const TIOAddressRestrictionRangeArray ranges = unit->LocalRangeGetter()();
    std::int32_t registers = 0;
    // First and Last both belong to the range, hence the + 1: a range from 1 to 16 counts 16
    // registers.
    for (const TIOAddressRestrictionRange* range : ranges)
        registers += range->Last() - range->First() + 1;

    std::vector<double> times;
    QElapsedTimer clock;
    // Each round builds a new selector, so no round profits from pages made earlier. It is
    // destroyed at the end of the loop body, after its time is taken, which keeps the teardown out
    // of the figures.
    for (int round = 0; round < Rounds; ++round) {
        clock.restart();
        std::unique_ptr<TForm_ViewUnitIOSelector> selector(
            TForm_View::BuildForObject<TForm_ViewUnitIOSelector>(main, unit));
        selector->SetAllowUsedRegisters(true);
        selector->SetIgnoreUsedRegisters(false);
        selector->AddRangePages(ranges);
        selector->SetSelectionCount(1);
        // The start is the first register of the last range. This needs at least one range,
        // because last() must not be called on an empty array.
        selector->SetCurrentRegister(ranges.last()->First());
        selector->SelectRange(1, ranges.last()->First());
        selector->show();
        // repaint() paints at once instead of waiting for the event loop, so the painting falls
        // inside the measured time.
        selector->repaint();
        times.push_back(MsSince(clock));
    }
    // With 20 rounds the median is the mean of the 10th and 11th sorted times. The goal is only
    // printed: a slower run still returns 0.
    std::printf("I/O Selector over %lld local ranges (%d registers) x%d: opened and painted, median %.1f ms, "
                "worst %.1f ms (goal %.0f ms)\n",
                static_cast<long long>(ranges.size()), registers, Rounds, Median(times),
                *std::max_element(times.begin(), times.end()), GoalMs);
    return 0;
}
