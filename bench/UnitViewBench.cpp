// Times a unit's frame in the 250-unit project: selecting a unit node until its frame is painted (goal
// 200 ms) and choosing another radio network until the project file is written (goal 500 ms).
// BENCH_UNITS overrides the unit count.
#include "BenchProjects.h"
#include "BenchSteps.h"
#include "BenchSupport.h"

#include "project/UnitObject.h"
#include "project/XMLProject.h"
#include "shell/gui/FrameViewConfigNavigator.h"
#include "shell/gui/FrameViewUnitD8M.h"
#include "views/FrameViewFieldComboBox.h"

#include <QApplication>
#include <QComboBox>
#include <QTreeWidget>

#include <cstdio>
#include <utility>

namespace {

// Runs two measurements on one window holding a generated project: a series of unit node
// selections, then a series of network changes. The second reuses the unit frame that the
// selections leave on show, so the order matters. A failed set-up step prints its cause or just
// returns 1; the medians are printed only at the end.
constexpr int SelectRounds = 15;
constexpr int NetworkRounds = 6;
constexpr int UnitsPerBenchNetwork = 200;

TFrame_ViewUnitD8M* ShownUnitFrame(TForm_Main& main) {
    return qobject_cast<TFrame_ViewUnitD8M*>(main.Navigator()->ShownFrame());
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    TProgramSandbox sandbox(TDefinitionsFrom::Bin);
    const int units = BenchUnitCount();
    std::unique_ptr<TProject> opened =
        OpenGeneratedBenchProject(sandbox, QStringLiteral("units.cdb"), units, UnitsPerBenchNetwork);
    if (!opened)
        return 1;
    TForm_Main* window = sandbox.Main();
    // The project is moved into the call, so opened is empty afterwards; the document is reached
    // through the shown unit instead.
    QTreeWidgetItem* unitsNode =
        ChildNamed(SelectBenchProject(*window, std::move(opened)), QStringLiteral("Units"));
    // At least 16 nodes are required for the 15 rounds.
    if (!unitsNode || unitsNode->childCount() < SelectRounds + 1) {
        std::printf("the project has too few unit nodes\n");
        return 1;
    }

    const std::vector<double> selects = TimeBenchNodeSelections(*window, *unitsNode, SelectRounds);

    TFrame_ViewUnitD8M* frame = ShownUnitFrame(*window);
    // A missing frame and an editor of another kind both end as null, so one test below covers
    // them.
    auto* editor = frame ? dynamic_cast<TFrame_ViewFieldComboBox*>(frame->NetworkSelectionEditor()) : nullptr;
    if (!editor || editor->ComboBox->count() < 2) {
        std::printf("the unit frame offers no second network\n");
        return 1;
    }
    TXMLProject* document = frame->Unit()->ProjectDocument();
    std::vector<double> changes;
    for (int round = 0; round < NetworkRounds; ++round) {
        // Steps to the next entry and wraps: with two networks, index 0 gives 1 and 1 gives 0. At
        // least two entries are needed for a real change.
        const int index = (editor->ComboBox->currentIndex() + 1) % editor->ComboBox->count();
        sandbox.Ui.QueueResult(mrYes);
        QElapsedTimer clock;
        clock.start();
        editor->ComboBox->setCurrentIndex(index);
        // Qt does not emit activated when the index is set from code, so it is raised by hand as a
        // user's choice would.
        editor->ComboBox->activated(index);
        while (document->Modified())
            QApplication::processEvents();
        changes.push_back(MsSince(clock));
    }
    std::printf("units %d\n", units);
    std::printf("select a unit node until its frame is painted: median %.1f ms (goal 200 ms)\n",
                Median(selects));
    std::printf("choose another radio network until the file is written: median %.1f ms (goal 500 ms)\n",
                Median(changes));
    return 0;
}
