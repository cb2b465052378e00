/*
 * Drives a grid frame, hosted in a window of 400 by 300, through its own calls and through
 * synthetic mouse events, then compares row order, editor placement, column widths and canvas
 * state with fixed expectations. The rows are probe objects that hold their cell texts and record
 * the editors opened on them, so a result can be read from the row as well as from the grid. The
 * fixture puts a heading at row 0 and numbers the data rows in their second cell, which lets a
 * test see where a row came from after a sort. The caption test builds its own rows, and the last
 * test paints a panel without a grid.
 */
#include "TableTestSupport.h"
#include "common/Printers.h"

#include "views/CellEditors.h"
#include "views/ExtCtrlsOverride.h"
#include "views/FrameDrawGrid.h"
#include "views/GridsOverride.h"

#include <QPainter>
#include <QTest>

#include <functional>

namespace {

class DrawGridFrame : public testing::Test {
protected:
    // FHost is declared before FFrame, so it is already constructed when its address is passed
    // here. Swapping the two members would hand over an unconstructed widget.
    DrawGridFrame() : FFrame(TFrame_Base::MakeFrame<TFrame_DrawGrid>(nullptr, &FHost)) {
        FHost.resize(400, 300);
        FFrame->setGeometry(0, 0, 400, 300);
        // The tests take cell rectangles from the grid and send mouse events to its viewport, so
        // the window is shown before a test body starts.
        FHost.show();
    }
    TDrawGrid* Grid() const { return FFrame->DrawGrid(); }
    // A heading row and one data row per text, each with a second cell naming its position.
    void Fill(const QStringList& texts) {
        // Fill does not clear earlier rows. A second call inserts its heading at index 0 and
        // pushes the previous heading down to row 1.
        FFrame->InsertRowItem(TRowProbe::Make({"Name", "Id"}, true).release(), 0);
        // Index -1 appends, so after a first Fill text i sits in row i + 1 and its second cell
        // holds i.
        for (int i = 0; i < texts.size(); ++i)
            FFrame->InsertRowItem(TRowProbe::Make({texts[i], QString::number(i)}).release(), -1);
        FFrame->SetColCount(2);
        FFrame->UpdateRowCount();
    }
    QStringList Column(int column) const {
        QStringList texts;
        // Starts at 1 to skip the heading. The static_cast relies on the data rows having been
        // made as TRowProbe, and value() gives an empty string for a column the row does not have.
        for (int i = 1; i < FFrame->Rows().Count(); ++i)
            texts.append(static_cast<TRowProbe*>(FFrame->GetRowItem(i))->Texts.value(column));
        return texts;
    }
    void ClickHeading(int col) {
        // The middle of the cell keeps the press away from the column border, where a drag resizes
        // the column.
        const QRect cell = Grid()->CellRect(col, 0);
        QTest::mouseMove(Grid()->viewport(), cell.center());
        QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, cell.center());
    }

    QWidget FHost;
    TFrame_DrawGrid* FFrame;
};

} // namespace

TEST_F(DrawGridFrame, AGridWithOnlyItsHeadingShowsTwoRows) {
    EXPECT_NE(FFrame->findChild<TDrawGrid*>("DrawGrid"), nullptr);
    EXPECT_NE(FFrame->findChild<QFrame*>("Panel_Prompt"), nullptr);
    EXPECT_EQ(Grid()->DefaultRowHeight(), 24);
    Fill({});
    // The frame's map has one entry while the grid counts two rows, so one row stays below the
    // fixed heading even without data.
    EXPECT_EQ(Grid()->RowCount(), 2);
    EXPECT_EQ(FFrame->RowMap().size(), 1);
    // The first heading is still there: two headings and "a" make three rows.
    Fill({"a"});
    EXPECT_EQ(Grid()->RowCount(), 3);
}

TEST_F(DrawGridFrame, HeadingClicksSortAscendingDescendingAscendingAndAResizeDoesNotSort) {
    Fill({"b", "a", "c"});
    FFrame->SetSortOnHeadingClick(true);
    // State 1 goes with ascending order and -1 with descending. The third click has to lead back
    // to a, b, c and not to the order of insertion b, a, c.
    const struct {
        QStringList order;
        int state;
    } steps[] = {{{"a", "b", "c"}, 1}, {{"c", "b", "a"}, -1}, {{"a", "b", "c"}, 1}};
    for (const auto& step : steps) {
        ClickHeading(0);
        EXPECT_EQ(Column(0), step.order);
        EXPECT_EQ(FFrame->SortState(), step.state);
    }

    // Dragging the border of column 0 on the heading row resizes it and does not sort.
    const int border = Grid()->CellRect(0, 0).right() + 1;
    const int width = Grid()->ColWidth(0);
    // The pointer goes to the border before the press, because the split cursor has to appear on
    // hovering alone.
    QTest::mouseMove(Grid()->viewport(), QPoint(border, 5));
    EXPECT_EQ(Grid()->CursorShape(), Qt::SplitHCursor);
    QTest::mousePress(Grid()->viewport(), Qt::LeftButton, {}, QPoint(border, 5));
    // The event names no button as its cause but the left one as held, which makes the move a
    // drag. It lives on the stack, and sendEvent handles it before returning.
    QMouseEvent drag(QEvent::MouseMove, QPointF(border + 30, 5),
                     Grid()->viewport()->mapToGlobal(QPointF(border + 30, 5)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(Grid()->viewport(), &drag);
    QTest::mouseRelease(Grid()->viewport(), Qt::LeftButton, {}, QPoint(border + 30, 5));
    EXPECT_EQ(Grid()->ColWidth(0), width + 30);
    // A sort triggered by the press or the release would have been the fourth one and would have
    // left c, b, a with state -1.
    EXPECT_EQ(Column(0), QStringList({"a", "b", "c"}));
    EXPECT_EQ(FFrame->SortState(), 1);
}

TEST_F(DrawGridFrame, EqualCellsKeepTheirOrderBothWays) {
    // The ids are x0, y1, x2 and x3, so the second column tells the three equal cells apart.
    Fill({"x", "y", "x", "x"});
    FFrame->SortByColumn(0, true);
    EXPECT_EQ(Column(1), QStringList({"0", "2", "3", "1"}));
    // Descending order is not the ascending one read backwards: that would give y1, x3, x2, x0,
    // whereas the equal cells must still come as 0, 2, 3.
    FFrame->SortByColumn(0, false);
    EXPECT_EQ(Column(0), QStringList({"y", "x", "x", "x"}));
    EXPECT_EQ(Column(1).mid(1), QStringList({"0", "2", "3"}));
}

TEST_F(DrawGridFrame, F2EditsTheCurrentCellAndAnotherCellOpensItsEditorOverThatCell) {
    Fill({"a", "b", "c"});
    Grid()->SetRow(1);
    int key = Qt::Key_F2;
    FFrame->DrawGridKeyDown(key, {});
    auto* first = static_cast<TRowProbe*>(FFrame->GetRowItem(1));
    ASSERT_NE(first->LastEditor, nullptr);
    // The probe notes the row first and the column second, the reverse of DrawGridEditCell, which
    // takes the column first.
    EXPECT_EQ(first->EditedCells, QStringList({"1,0"}));
    EXPECT_EQ(first->LastEditor->geometry(), EditorRectInParent(Grid(), TDisplayProperties{}));
    EXPECT_TRUE(first->Edited.isEmpty()); // opening reports nothing

    FFrame->DrawGridEditCell(1, 3);
    auto* third = static_cast<TRowProbe*>(FFrame->GetRowItem(3));
    ASSERT_NE(third->LastEditor, nullptr);
    // CellRect answers in viewport coordinates, but the editor's geometry is expected in those of
    // the host. Only the corner is mapped, since the size is the same in both.
    const QRect cell = Grid()->CellRect(1, 3);
    EXPECT_EQ(third->LastEditor->geometry(),
              QRect(Grid()->viewport()->mapTo(&FHost, cell.topLeft()), cell.size()));
    EXPECT_NE(third->LastEditor->geometry(), first->LastEditor->geometry());

    FFrame->DrawGridEditCell(0, 0); // a fixed row is never edited
    EXPECT_EQ(static_cast<TRowProbe*>(FFrame->GetRowItem(0))->EditedCells, QStringList());
}

TEST_F(DrawGridFrame, SingleClickEditingOpensOnTheFirstClickOtherwiseOnTheCurrentCell) {
    Fill({"a", "b"});
    auto* second = static_cast<TRowProbe*>(FFrame->GetRowItem(2));
    const QPoint at = Grid()->CellRect(0, 2).center();
    // The first click only makes row 2 current. The same click repeated then hits the current cell
    // and opens the editor.
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(second->EditedCells.isEmpty());
    EXPECT_EQ(Grid()->Row(), 2);
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(second->EditedCells, QStringList({"2,0"}));

    // Row 2 is still current here, so the editor on row 1 can only come from the changed setting.
    FFrame->SetEditOnSingleClick(true);
    auto* first = static_cast<TRowProbe*>(FFrame->GetRowItem(1));
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, Grid()->CellRect(0, 1).center());
    EXPECT_EQ(first->EditedCells, QStringList({"1,0"}));
}

// The columns narrower than their heading row's caption with its margins, as "column 'caption'".
QStringList CutCaptionColumns(const TFrame_DrawGrid& frame) {
    QStringList cut;
    const TListViewItem* heading = frame.GetRowItem(0);
    // If row 0 is not a TRowProbe the cast gives null, the loop does not run and the list comes
    // back empty, just as when no caption is cut.
    const auto* probe = dynamic_cast<const TRowProbe*>(heading);
    for (int col = 0; probe && col < frame.DrawGrid()->ColCount(); ++col) {
        const QString caption = probe->Texts.value(col);
        // The margin counts on both sides: a caption 50 wide with a margin of 4 needs 58, so a
        // column of 57 is listed and one of 58 is not.
        if (frame.DrawGrid()->ColWidth(col) <
            frame.DrawGrid()->TextWidth(caption) + 2 * heading->TextMargin())
            cut.append(QStringLiteral("%1 '%2'").arg(col).arg(caption));
    }
    return cut;
}

TEST_F(DrawGridFrame, EveryColumnShowsItsWholeCaptionWhateverItsCellsAndAfterRowsComeAndGo) {
    // Short cells ("1", "0", empty) under long captions, and widths narrower than the captions before each
    // step: the step leaves every caption whole.
    const struct {
        const char* step;
        std::function<void(TFrame_DrawGrid&)> act;
    } steps[] = {
        {"rows added",
         [](TFrame_DrawGrid& frame) {
             frame.InsertRowItem(TRowProbe::Make({"1", "0", ""}).release(), -1);
             frame.UpdateRowCount();
         }},
        {"a row removed",
         [](TFrame_DrawGrid& frame) {
             frame.DeleteRow(frame.Rows().Count() - 1);
             frame.UpdateRowCount();
         }},
        {"rows refreshed",
         [](TFrame_DrawGrid& frame) {
             // Keeps row 0 alone, so the heading and its captions survive while the data rows are
             // replaced.
             frame.TruncateRows(1);
             frame.InsertRowItem(TRowProbe::Make({"0", "", "1"}).release(), -1);
             frame.UpdateRowCount();
         }},
        {"auto-sized to the cells", [](TFrame_DrawGrid& frame) { frame.AutoSizeColumns(); }},
        {"auto-sized with rows", [](TFrame_DrawGrid& frame) { frame.AutoSizeColumnsIfRows(); }},
        {"stored widths",
         [](TFrame_DrawGrid& frame) {
             // A stored width of 20 is too narrow for "Network Address", so applying it as it
             // stands would cut the caption.
             frame.GetRowItem(0)->SetFieldColumnWidth(1, 20);
             frame.ApplyStoredColumnWidths();
         }},
        {"another line", [](TFrame_DrawGrid& frame) { frame.SetFieldSetIndex(0); }},
        {"widths of the frame's own", [](TFrame_DrawGrid& frame) { frame.WidenColumnsToCaptions(); }},
    };
    FFrame->InsertRowItem(
        TRowProbe::Make({"Enabled", "Network Address", "Fail Time Out (Sec)"}, true).release(), 0);
    FFrame->InsertRowItem(TRowProbe::Make({"1", "0", ""}).release(), -1);
    FFrame->SetColCount(3);
    // The steps share one frame and build on each other: three rows after the first, two after the
    // second and again two after the third, so a data row is left for the auto-size steps.
    for (const auto& step : steps) {
        // Narrowing the columns before each step keeps it from passing on widths that an earlier
        // step left behind.
        for (int col = 0; col < 3; ++col)
            Grid()->SetColWidth(col, 12);
        step.act(*FFrame);
        EXPECT_EQ(CutCaptionColumns(*FFrame), QStringList()) << step.step;
    }
    // A column wider than its caption keeps its width.
    Grid()->SetColWidth(0, 300);
    FFrame->UpdateRowCount();
    EXPECT_EQ(Grid()->ColWidth(0), 300);
}

TEST_F(DrawGridFrame, ScalingAndDrawingKeepTheCanvasAsFound) {
    Fill({"a"});
    Grid()->SetColWidth(0, 41);
    FFrame->ScaleColumnsAndRows(1.0);
    EXPECT_EQ(Grid()->ColWidth(0), 41);
    // 41 times 1.5 is 61.5 and must be rounded up to 62, while cutting off the fraction would give
    // 61. The row height goes from 24 to 36.
    FFrame->ScaleColumnsAndRows(1.5);
    EXPECT_EQ(Grid()->ColWidth(0), 62);
    EXPECT_EQ(Grid()->DefaultRowHeight(), 36);

    // Starts as false, so the test also fails if the handler is never called for the cell.
    bool restored = false;
    Grid()->OnDrawCell = [&](QObject*, int col, int row, const QRect& rect, TGridDrawState) {
        if (col != 0 || row != 1)
            return;
        QPainter* canvas = Grid()->Canvas();
        // Brush and pen get colours that differ from the red of the text, so a setting left behind
        // by DrawCellText shows up in the comparison below.
        canvas->setBrush(Qt::green);
        canvas->setPen(Qt::darkCyan);
        TDisplayProperties red;
        red.UseTextColour = true;
        red.TextColour = QColor(0xFF, 0, 0);
        DrawCellText("text", Grid(), rect, red);
        restored = canvas->brush().color() == Qt::green && canvas->brush().style() == Qt::SolidPattern &&
                   canvas->pen().color() == QColor(Qt::darkCyan);
    };
    // Rendering the viewport into a pixmap runs the draw handler before grab returns, without
    // waiting for the event loop.
    Grid()->viewport()->grab();
    EXPECT_TRUE(restored);
    const TDisplayProperties blue = CopyCellPropertiesBlue(TDisplayProperties{}, true);
    EXPECT_EQ(blue.TextColour, QColor(0, 0, 0xFF));
    EXPECT_TRUE(blue.UseTextColour);
}

TEST(PaintedPanel, PaintEventsRunBeforeInsteadOfAndAfterThePanelsOwnPainting) {
    TPanel panel;
    panel.resize(20, 20);
    QStringList order;
    panel.OnBeforePaint = [&order](TPanel*, QPainter&) { order.append("before"); };
    panel.OnAfterPaint = [&order](TPanel*, QPainter&) { order.append("after"); };
    panel.grab();
    EXPECT_EQ(order, QStringList({"before", "after"}));
    // The two handlers stay set, so the second grab shows how OnPaint fits between them.
    order.clear();
    panel.OnPaint = [&order](TPanel*, QPainter& painter) {
        order.append("paint");
        painter.fillRect(0, 0, 20, 20, Qt::red);
    };
    const QImage image = panel.grab().toImage();
    EXPECT_EQ(order, QStringList({"before", "paint", "after"}));
    // The red pixel shows that OnPaint drew into the grabbed picture and that nothing painted over
    // it afterwards.
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::red));
}
