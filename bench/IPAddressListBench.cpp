// Times the "IP Address List" page of a 250-unit D8M project in the main window: its first show (frame,
// rows and first paint) and one sort by a column. Goals: first show 300 ms, sort 100 ms.
#include "BenchProgram.h"
#include "BenchSupport.h"
#include "shell/support/ShellTestSupport.h"

#include "definitions/XMLApp.h"
#include "project/ProjectObject.h"
#include "project/UnitsObject.h"
#include "shell/gui/FormMain.h"
#include "shell/gui/FrameViewConfigNavigator.h"
#include "shell/gui/FrameViewUnitDestinationList.h"
#include "shell/gui/ProjectFiles.h"
#include "views/FrameDrawGrid.h"
#include "views/TreeViewItemObject.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const int UnitCount = BenchUnitCount();
constexpr int Rounds = 5;
constexpr double ShowGoalMs = 300;
constexpr double SortGoalMs = 100;
constexpr int IPAddressColumn = 2;

// Looks only at the direct children of the first top-level node and compares their shown text. An
// empty tree gives null.
QTreeWidgetItem* AddressListNode(QTreeWidget& tree) {
    QTreeWidgetItem* root = tree.topLevelItem(0);
    for (int i = 0; root && i < root->childCount(); ++i)
        if (root->child(i)->text(0) == u"IP Address List")
            return root->child(i);
    return nullptr;
}

// Tables of pages that are not showing may also be found under the scroll box, so visibility
// decides.
TFrame_ViewUnitDestinationList* ShownTable(TForm_Main& main) {
    for (auto* table : main.ScrollBox_View->findChildren<TFrame_ViewUnitDestinationList*>())
        if (table->isVisible())
            return table;
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TProgramSandbox sandbox;
    TForm_Main* main = StartBenchProgram(sandbox, 1280, 800);
    if (!main)
        return 1;
    std::unique_ptr<TProject> created = NewBenchProject(sandbox, *main);
    for (int i = 0; created && i < UnitCount; ++i)
        created->Units()->AddNewUnit(QStringLiteral("D8M"));
    // Results of the single adds are not tested above; a unit that was refused shows here as a
    // wrong count.
    if (!created || created->Units()->Count() != UnitCount) {
        std::printf("the project could not be made\n");
        return 1;
    }
    TFrame_ViewConfigNavigator& navigator = *main->Navigator();
    // release() gives up this function's ownership, so created is null from here on and the
    // project is reached through the navigator.
    TTreeNode* root = navigator.AddProject(created.release());
    QTreeWidgetItem* addressList = AddressListNode(*navigator.TreeView);
    if (!addressList) {
        std::printf("no \"IP Address List\" node\n");
        return 1;
    }

    std::vector<double> shows, sorts;
    int rows = 0;
    QElapsedTimer clock;
    for (int round = 0; round < Rounds; ++round) {
        // Moves the selection away from the list. Setting the item that is already current would
        // signal no change, and from the second round on the list would not be shown anew.
        navigator.TreeView->setCurrentItem(root);
        QApplication::processEvents();
        TTreeViewItem* item = AsTreeNode(addressList)->Item();
        // Drops the frame kept from an earlier show, so that every round times the building as
        // well. The viewed objects are unregistered first, and the item lets go of its pointer
        // before the frame is deleted, so it never holds a dangling one.
        if (TFrame_View* built = item->View()) {
            built->UnregisterViewedObjects();
            item->SetView(nullptr);
            delete built;
        }
        clock.restart();
        navigator.TreeView->setCurrentItem(addressList);
        TFrame_ViewUnitDestinationList* table = ShownTable(*main);
        if (!table) {
            std::printf("the table did not show\n");
            return 1;
        }
        main->repaint();
        shows.push_back(MsSince(clock));
        // One row is taken off for the header, leaving the data rows.
        rows = table->FrameTable()->Rows().Count() - 1;
        clock.restart();
        // Rounds 0, 2 and 4 pass true, rounds 1 and 3 false, so both sort directions are in the
        // times.
        table->FrameTable()->SortByColumn(IPAddressColumn, round % 2 == 0);
        table->FrameTable()->Invalidate();
        main->repaint();
        sorts.push_back(MsSince(clock));
    }
    std::printf(
        "IP Address List of %d units (%d rows) x%d: first show median %.1f ms, worst %.1f ms (goal %.0f "
        "ms); sort by IP address median %.1f ms, worst %.1f ms (goal %.0f ms)\n",
        UnitCount, rows, Rounds, Median(shows), *std::max_element(shows.begin(), shows.end()), ShowGoalMs,
        Median(sorts), *std::max_element(sorts.begin(), sorts.end()), SortGoalMs);
    // Two rows are expected for each unit, 500 for 250 units. The exit code checks the row count
    // of the last round, not the time goals.
    return rows == 2 * UnitCount ? 0 : 1;
}
