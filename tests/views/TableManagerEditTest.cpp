/*
 * Takes one table of pumps through add, edit, cancelled edit and delete, with the real edit dialog
 * in between. Each dialog step first queues a callback that fills and closes the dialog, then runs
 * the command that opens it. The steps share one table and build on each other, since the pump
 * selected for the first edit stays selected for the cancelled edit and the delete.
 */
#include "GenericViewsTestSupport.h"

#include "definitions/ConfigObjectTableView.h"
#include "views/FormViewGenericEdit.h"
#include "views/FrameDrawGrid.h"
#include "views/FrameViewTableManager.h"
#include "views/GridViewItemObject.h"
#include "views/GridsOverride.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

// The table manager "PumpTable" over the pumps; its Add and Edit open the generic edit dialog.
class TableManagerEdit : public GenericViewTest {
protected:
    TableManagerEdit()
        : FTable(TFrame_View::BuildForDefinition<TFrame_ViewTableManager>(&FHost, nullptr, FPumps,
                                                                          FrameDefinition("PumpTable"))) {}
    // Fills the dialog that the command opens, then presses its button.
    void WhenTheDialogOpens(const std::function<void(TForm_ViewGenericEdit&)>& fill, bool apply) {
        // The callback runs inside the dialog's event loop, so it must be queued before Add or
        // Edit. If no edit dialog is visible it does nothing, and the FDialogs check then fails.
        QTimer::singleShot(0, [this, fill, apply] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<TForm_ViewGenericEdit*>(window);
                    dialog && dialog->isVisible()) {
                    ++FDialogs;
                    FCaption = dialog->windowTitle();
                    fill(*dialog);
                    (apply ? dialog->BitBtn_OK : dialog->BitBtn_Cancel)->click();
                    return;
                }
        });
    }
    QStringList Rows() const {
        QStringList rows;
        // Row 0 is the heading, so data starts at 1. Columns 1 and 2 are joined, giving "P1=10".
        for (int row = 1; row < FTable->GridItem()->GetRowCount(); ++row)
            rows.append(FTable->GridItem()->GetLineCellText(row, 0, 1) + "=" +
                        FTable->GridItem()->GetLineCellText(row, 0, 2));
        return rows;
    }

    // Declared before FTable, which is built on it: the table is created after the host and
    // destroyed before it.
    QWidget FHost;
    std::unique_ptr<TFrame_ViewTableManager> FTable;
    int FDialogs = 0;
    QString FCaption;
};

} // namespace

TEST_F(TableManagerEdit, AddAndEditGoThroughTheGenericEditDialog) {
    EXPECT_EQ(Rows(), QStringList({"P1=10", "P2=20"}));

    WhenTheDialogOpens(
        [](TForm_ViewGenericEdit& dialog) {
            EditFrame(&dialog, "Frame_Name")->Type("P3");
            EditFrame(&dialog, "Frame_Speed")->Type("55");
        },
        true);
    FTable->Add();
    EXPECT_EQ(FDialogs, 1);
    EXPECT_EQ(FCaption, "Pump (New)");
    ASSERT_EQ(FPumps->Count(), 3);
    EXPECT_EQ(Rows(), QStringList({"P1=10", "P2=20", "P3=55"}));
    EXPECT_EQ(FTable->FrameTable()->DrawGrid()->RowCount(), 4);

    FTable->FrameTable()->SelectObjectRow(Pump(1));
    WhenTheDialogOpens([](TForm_ViewGenericEdit& dialog) { EditFrame(&dialog, "Frame_Speed")->Type("77"); },
                       true);
    FTable->Edit();
    EXPECT_EQ(FDialogs, 2);
    EXPECT_EQ(FCaption, "Pump (Edit)");
    EXPECT_EQ(FPumps->Count(), 3);
    EXPECT_EQ(Value(Pump(1), "Speed"), "77");
    EXPECT_EQ(Rows(), QStringList({"P1=10", "P2=77", "P3=55"}));

    // Cancel writes nothing.
    WhenTheDialogOpens([](TForm_ViewGenericEdit& dialog) { EditFrame(&dialog, "Frame_Speed")->Type("1"); },
                       false);
    FTable->Edit();
    // The count shows that the dialog did open, so the unchanged 77 below comes from Cancel and
    // not from an edit that never started.
    EXPECT_EQ(FDialogs, 3);
    EXPECT_EQ(Value(Pump(1), "Speed"), "77");

    // Delete and move on the same table.
    FUi.QueueResult(mrOk);
    // The mrOk queued beforehand answers the delete question. P2 goes because it is still the
    // selected row.
    FTable->Delete();
    EXPECT_EQ(FPumps->Count(), 2);
    EXPECT_EQ(Rows(), QStringList({"P1=10", "P3=55"}));
}
