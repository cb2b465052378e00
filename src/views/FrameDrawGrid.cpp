/*
 * Shows rows of objects in a draw grid and turns its paint, key and mouse events into calls on the
 * items behind the rows. Rows come from one of two sources: an attached grid item that stands for
 * the whole table, or, when none is attached, the frame's own list FRows, reached through FRowMap.
 * Many methods therefore branch on GridItem() first. Presses and moves record the pointer's cell,
 * and the later release and double click act on that record. Columns find their display properties
 * through FColumnMap, and FFieldSetIndex picks the field set for drawing, editing and measuring.
 */
#include "FrameDrawGrid.h"

#include "AlignControls.h"
#include "GridViewItemObject.h"
#include "GridsOverride.h"
#include "ScreenScale.h"
#include "definitions/ConfigObjectTableView.h"
#include "definitions/XMLReferenceFieldView.h"
#include "foundation/ExceptionGuard.h"
#include "foundation/Utilities.h"
#include "objectmodel/BaseObject.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>

#include <algorithm>

T_DEFINE_CLASS(TFrame_DrawGrid, TFrame_Base)

namespace {

// Also the least column count in SetGridItem.
constexpr int kMinGridRows = 2;

// The width of the caption the heading item draws over the column, with its text margins; 0 for none.
int DrawGridCaptionWidth(TListViewItem& heading, const TDrawGrid& grid, int line, int column) {
    QString caption;
    if (heading.FieldSets()) {
        const TXMLReferenceFieldDef* definition = heading.ShownColumnDef(line, column);
        caption = definition ? definition->ColumnCaption() : QString();
    } else {
        caption = heading.GetColumnTitle(heading.GetFieldID(line, column), column);
    }
    // A caption 50 pixels wide with a text margin of 3 needs 56.
    return caption.isEmpty() ? 0 : grid.TextWidth(caption) + 2 * heading.TextMargin();
}

} // namespace

TFrame_DrawGrid::TFrame_DrawGrid(QObject* owner, QWidget* parent)
    : TFrame_Base(owner, parent), FDrawGrid(new TDrawGrid(this)), FPanelPrompt(new QFrame(this)),
      FLabelPrompt(new QLabel(FPanelPrompt)), FLabel1(new QLabel(this)),
      FRows(std::make_unique<TListOfViews>()) {
    resize(310, 206);
    FDrawGrid->setObjectName(QStringLiteral("DrawGrid"));
    FDrawGrid->setGeometry(0, 0, 310, 180);
    FDrawGrid->SetFixedCols(0);
    FDrawGrid->SetDefaultRowHeight(24);
    FDrawGrid->SetRowSizing(true);
    FPanelPrompt->setObjectName(QStringLiteral("Panel_Prompt"));
    FPanelPrompt->setGeometry(0, 180, 310, 26);
    FPanelPrompt->setAutoFillBackground(true);
    FPanelPrompt->setStyleSheet(QStringLiteral("background-color: white;"));
    FPanelPrompt->hide();
    FLabelPrompt->setObjectName(QStringLiteral("Label_Prompt"));
    FLabelPrompt->setGeometry(4, 4, 300, 18);
    FLabel1->setObjectName(QStringLiteral("Label1"));
    FLabel1->hide();
    // The one default entry: FillColumnMap points each column at index 0, so without it
    // GetDisplayProperties would fail and no cell would be drawn or edited.
    FDisplayProperties.append(TDisplayProperties{});
    ConnectGrid();
    // The signal comes for focus changes anywhere in the application. Comparing with FHasFocus
    // drops moves between two controls inside the frame, so FrameEnter and FrameExit run only when
    // the focus crosses the frame's border.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        const bool inside = now && IsParentOf(now);
        if (inside == FHasFocus)
            return;
        FHasFocus = inside;
        GuardedCall([this, inside] { inside ? FrameEnter() : FrameExit(); });
    });
}

// The focus watch goes first: the widget's own destruction moves the focus out of the frame.
TFrame_DrawGrid::~TFrame_DrawGrid() {
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

void TFrame_DrawGrid::ConnectGrid() {
    // Each grid event goes through GuardedCall to its handler. Arguments taken by reference, such
    // as key and canSelect, are passed on as references, so a handler can change them for the
    // grid.
    FDrawGrid->OnDrawCell = [this](QObject*, int col, int row, const QRect& rect, TGridDrawState state) {
        GuardedCall([&] { DrawGridDrawCell(col, row, rect, state); });
    };
    FDrawGrid->OnSelectCell = [this](QObject*, int col, int row, bool& canSelect) {
        GuardedCall([&] { DrawGridSelectCell(col, row, canSelect); });
    };
    FDrawGrid->OnDblClick = [this](QObject*) { GuardedCall([this] { DrawGridDblClick(); }); };
    FDrawGrid->OnKeyDown = [this](QObject*, int& key, Qt::KeyboardModifiers shift) {
        GuardedCall([&] { DrawGridKeyDown(key, shift); });
    };
    FDrawGrid->OnKeyUp = [this](QObject*, int& key, Qt::KeyboardModifiers shift) {
        GuardedCall([&] { DrawGridKeyUp(key, shift); });
    };
    FDrawGrid->OnBeforeMouseDown = [this](QObject*, Qt::MouseButton button, Qt::KeyboardModifiers shift,
                                          int x, int y) {
        GuardedCall([&] { DrawGridBeforeMouseDown(button, shift, x, y); });
    };
    FDrawGrid->OnMouseDown = [this](QObject*, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                                    int y) { GuardedCall([&] { DrawGridMouseDown(button, shift, x, y); }); };
    FDrawGrid->OnMouseMove = [this](QObject*, Qt::KeyboardModifiers shift, int x, int y) {
        GuardedCall([&] { DrawGridMouseMove(shift, x, y); });
    };
    FDrawGrid->OnMouseUp = [this](QObject*, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                                  int y) { GuardedCall([&] { DrawGridMouseUp(button, shift, x, y); }); };
}

void TFrame_DrawGrid::AfterConstruction() {
    TFrame_Base::AfterConstruction();
    SetupPromptPanel();
    SetAlign(FDrawGrid, TAlign::alClient);
    // A style sheet takes precedence over the palette, so the constructor's white one must go
    // before DrawGridSelectCell can colour the panel through its palette.
    FPanelPrompt->setStyleSheet(QString());
    FPanelPrompt->setAutoFillBackground(false);
}

void TFrame_DrawGrid::SetupPromptPanel() {
    FPanelPrompt->setFrameShape(QFrame::NoFrame);
    FLabelPrompt->clear();
    SetAlign(FPanelPrompt, TAlign::alBottom);
    // Kept for DrawGridSelectCell, which gives the panel the grid's own background while a prompt
    // is shown.
    FPromptColour = FDrawGrid->palette().color(QPalette::Base);
}

// ---- grid item ----

TGridViewItem* TFrame_DrawGrid::GridItem() const {
    return AsGridViewItem(FGridItem.data());
}

void TFrame_DrawGrid::FillRowMap(int count) {
    // The map is the identity, grid row r to item r, and covers real rows only. A row the grid
    // shows as padding has no entry, so RowItemAt answers null for it.
    FRowMap.clear();
    for (int r = 0; r < count; ++r)
        FRowMap.append(r);
}

void TFrame_DrawGrid::FillColumnMap(int count) {
    // Each column gets entry 0 of FDisplayProperties; a negative count gives an empty map.
    FColumnMap = TIntegerArray(std::max(count, 0), 0);
}

void TFrame_DrawGrid::AttachItem(TGridViewItem* item, int colCount, int rowCount) {
    FGridItem = item;
    item->SetAttachedGrid(FDrawGrid);
    // The prompt is blanked while the item changes and read again from the current cell
    // afterwards. Both callbacks capture this frame, which is why ClearGridItem takes them off.
    item->OnBeginChange = [this](TListViewItem*) { FirePrompt(QString()); };
    item->OnEndChange = [this](TListViewItem*) { FirePrompt(CurrentCellPrompt()); };
    FDrawGrid->SetColCount(colCount);
    FDrawGrid->SetRowCount(rowCount);
    // The map takes the item's own row count, not the padded one: an item with 1 row in a grid of
    // 2 gives the map [0], and row 1 is painted blank.
    FillRowMap(item->GetRowCount());
    FillColumnMap(colCount);
    FDrawGrid->viewport()->update();
}

void TFrame_DrawGrid::SetGridItem(TGridViewItem* item) {
    if (!item)
        return;
    // Too small a table is padded to the minimum: an item with 1 column and 1 row gives a grid of
    // 2 by 2.
    const int columns = std::max(kMinGridRows, item->GetLineColumnCount(FFieldSetIndex));
    // AttachItem sets the same count again, but it is needed here first so that the fixed columns
    // are set against the new count and not the previous item's.
    FDrawGrid->SetColCount(columns);
    FDrawGrid->SetFixedCols(item->FixedColCount());
    AttachItem(item, columns, std::max(kMinGridRows, item->GetRowCount()));
    WidenColumnsToCaptions();
}

void TFrame_DrawGrid::AttachGridItemKeepFixed(TGridViewItem* item) {
    if (!item)
        return;
    // The grid's own fixed counts stay, and at least one scrolling column and row are left beside
    // them: with 1 fixed row and an item of 1 row, the grid gets 2.
    AttachItem(item, std::max(FDrawGrid->FixedCols() + 1, item->GetLineColumnCount(FFieldSetIndex)),
               std::max(FDrawGrid->FixedRows() + 1, item->GetRowCount()));
    WidenColumnsToCaptions();
}

void TFrame_DrawGrid::ClearGridItem() {
    if (TGridViewItem* item = GridItem()) {
        item->OnBeginChange = nullptr;
        item->OnEndChange = nullptr;
    }
    // From here GridItem() is null and the methods work on FRows again. The grid's counts and both
    // maps keep their values until they are set anew.
    FGridItem = nullptr;
}

// ---- rows ----

TListViewItem* TFrame_DrawGrid::GetRowItem(int index) const {
    return FRows->Item(index);
}

TListViewItem* TFrame_DrawGrid::RowItemAt(int row) const {
    // Null for rows outside the map, so callers must check the result.
    return row >= 0 && row < FRowMap.size() ? FRows->Item(FRowMap[row]) : nullptr;
}

void TFrame_DrawGrid::AddObjectRow(TObject* object, int position) {
    if (TGridViewItem* item = GridItem()) {
        item->AddRow(object, position);
        return;
    }
    // An object that is not a TObjectBase adds nothing.
    if (TObjectBase* base = AsObjectBase(object))
        InsertRowItem(AsListViewItem(base->CreateListViewDataItem(this, -1)), position);
}

void TFrame_DrawGrid::InsertRowItem(TListViewItem* item, int position) {
    if (!item)
        return;
    FRows->InsertItem(position, item);
    // Appending is right for an insertion at any position, since the map holds positions and not
    // items: [0, 1] becomes [0, 1, 2] even when the item goes in front. The grid's row count is
    // not touched; call UpdateRowCount after the last insertion.
    FRowMap.append(FRowMap.size());
}

void TFrame_DrawGrid::UpdateRowCount() {
    // Brings the grid in line with FRows after rows were added or deleted, still showing 2 rows
    // when the list holds fewer.
    FDrawGrid->SetRowCount(std::max(kMinGridRows, FRows->Count()));
    WidenColumnsToCaptions();
}

void TFrame_DrawGrid::DeleteRow(int index) {
    if (index < 0 || index >= FRows->Count())
        return;
    try {
        FRows->Delete(index);
    } catch (...) {
        // The row goes all the same.
    }
    // Dropping the last entry keeps the map an identity whichever row was deleted: [0, 1, 2]
    // becomes [0, 1].
    if (!FRowMap.isEmpty())
        FRowMap.removeLast();
}

void TFrame_DrawGrid::TruncateRows(int firstIndex) {
    firstIndex = std::max(firstIndex, 0);
    try {
        // Deleting from the end leaves the indexes of the remaining rows as they were.
        while (FRows->Count() > firstIndex)
            FRows->Delete(FRows->Count() - 1);
    } catch (...) {
        // The rows after a failure stay.
    }
    // The minimum keeps the resize from growing the map: with firstIndex 3, a map of 5 shrinks to
    // 3 and a map of 2 stays.
    FRowMap.resize(std::min<qsizetype>(FRowMap.size(), firstIndex));
}

void TFrame_DrawGrid::RemoveObjectRow(TObject* object) {
    if (TGridViewItem* item = GridItem()) {
        item->RemoveObjectRows(object);
        return;
    }
    // An index outside the list is ignored by DeleteRow.
    DeleteRow(FRows->IndexOfObject(object));
}

int TFrame_DrawGrid::RowOfObject(TObject* object) const {
    if (const TGridViewItem* item = GridItem()) {
        const TConfigObjTableView* table = item->ResultTable();
        const int index = table ? table->IndexOfObject(object, 0) : -1;
        // The table's index does not count the fixed rows: index 3 under 1 fixed row is grid row
        // 4. The list needs no such shift, since its headings are items of FRows themselves.
        return index < 0 ? -1 : index + item->FixedRowCount();
    }
    return FRows->IndexOfObject(object);
}

int TFrame_DrawGrid::SelectObjectRow(TObject* object) {
    const int row = RowOfObject(object);
    // A negative or heading row leaves the selection alone but is still returned, so the caller
    // can tell that nothing was selected.
    if (row >= FDrawGrid->FixedRows())
        FDrawGrid->SetRow(row);
    return row;
}

TListViewItem* TFrame_DrawGrid::CurrentRowItem() const {
    // Row 0 counts as no current row.
    return FDrawGrid->Row() > 0 ? RowItemAt(FDrawGrid->Row()) : nullptr;
}

void TFrame_DrawGrid::SetColCount(int count) {
    FDrawGrid->SetColCount(count);
    // The map must follow the count, because GetDisplayProperties refuses columns beyond it.
    // Rebuilding it points each column back at entry 0.
    FillColumnMap(count);
}

void TFrame_DrawGrid::SetRowCount(int count) {
    FDrawGrid->SetRowCount(count);
}

bool TFrame_DrawGrid::GetDisplayProperties(int column, TDisplayProperties& properties) const {
    // On failure the caller's properties are left unchanged.
    if (column < 0 || column >= FColumnMap.size())
        return false;
    const int entry = FColumnMap[column];
    if (entry < 0 || entry >= FDisplayProperties.size())
        return false;
    properties = FDisplayProperties[entry];
    return true;
}

void TFrame_DrawGrid::Invalidate() {
    if (const TGridViewItem* item = GridItem()) {
        // The item's row count may have changed since it was attached, so the grid and the map are
        // refreshed from it. The grid keeps one row below the fixed ones even when the item has
        // none. In list mode this method only repaints, and UpdateRowCount does the counting.
        const int rows = std::max(item->GetRowCount(), FDrawGrid->FixedRows() + 1);
        FDrawGrid->SetRowCount(rows);
        FillRowMap(item->GetRowCount());
    }
    FDrawGrid->viewport()->update();
    update();
}

// ---- painting and editing ----

bool TFrame_DrawGrid::IsRecordRow(int row) const {
    if (row < FDrawGrid->FixedRows())
        return false;
    if (const TGridViewItem* item = GridItem())
        return item->HasRecordRow(row);
    // A padding row has no item and a heading is no record, so both answer false.
    const TListViewItem* item = RowItemAt(row);
    return item && !item->IsHeading();
}

void TFrame_DrawGrid::DrawGridDrawCell(int col, int row, const QRect& rect, unsigned state) {
    // The blank row of an empty grid is never shown selected.
    if (!IsRecordRow(row) && row >= FDrawGrid->FixedRows()) {
        QPainter* canvas = FDrawGrid->Canvas();
        if (canvas && col >= FDrawGrid->FixedCols())
            canvas->fillRect(rect, FDrawGrid->palette().color(QPalette::Base));
        return;
    }
    TDisplayProperties properties;
    if (!GetDisplayProperties(col, properties))
        return;
    if (TGridViewItem* item = GridItem()) {
        if (row < FDrawGrid->FixedRows())
            item->DrawHeadingCell(FDrawGrid, row, properties, state, rect, col, FFieldSetIndex);
        else
            item->DrawDataCell(FDrawGrid, row, properties, state, rect, col, FFieldSetIndex);
        return;
    }
    // Headings of the list are items too and are drawn by the same call as data rows.
    if (TListViewItem* item = RowItemAt(row))
        item->DrawDataCell(FDrawGrid, row, properties, state, rect, col, FFieldSetIndex);
}

void TFrame_DrawGrid::DrawGridEditCell(int col, int row) {
    TDisplayProperties properties;
    if (row < FDrawGrid->FixedRows() || !GetDisplayProperties(col, properties))
        return;
    // For a cell other than the grid's current one, the properties carry its position and
    // rectangle; for the current cell they go without.
    if (col != FDrawGrid->Col() || row != FDrawGrid->Row()) {
        properties.HasRect = true;
        properties.Row = row;
        properties.Col = col;
        properties.Rect = FDrawGrid->CellRect(col, row);
    }
    if (TGridViewItem* item = GridItem())
        item->EditCellAt(FDrawGrid, row, properties, col, FFieldSetIndex);
    else if (TListViewItem* item = RowItemAt(row))
        item->EditCellAt(FDrawGrid, row, properties, col, FFieldSetIndex);
}

void TFrame_DrawGrid::SendCellInput(int col, int row, TCellInputRecord input) {
    TDisplayProperties properties;
    if (!GetDisplayProperties(col, properties))
        return;
    // Unlike DrawGridEditCell, this does not stop at fixed rows: the grid item gets the row as it
    // is, and in list mode a row without an item is dropped.
    if (TGridViewItem* item = GridItem())
        item->CellInput(FDrawGrid, row, input, properties, col, FFieldSetIndex);
    else if (TListViewItem* item = RowItemAt(row))
        item->CellInput(FDrawGrid, row, input, properties, col, FFieldSetIndex);
}

// ---- keys ----

void TFrame_DrawGrid::DrawGridKeyDown(int& key, Qt::KeyboardModifiers shift) {
    // DrawGridSelectCell reads this to tell a move by key from a mouse press.
    FLastInput = liKey;
    if (key == Qt::Key_F2) {
        DrawGridEditCell(FDrawGrid->Col(), FDrawGrid->Row());
        return;
    }
    SendCellInput(FDrawGrid->Col(), FDrawGrid->Row(), {ciKeyDown, key, shift});
}

void TFrame_DrawGrid::DrawGridKeyUp(int& key, Qt::KeyboardModifiers shift) {
    // F2 was used up on key down to open the editor, so the cell does not hear of its release
    // either.
    if (key != Qt::Key_F2)
        SendCellInput(FDrawGrid->Col(), FDrawGrid->Row(), {ciKeyUp, key, shift});
}

// ---- mouse ----

void TFrame_DrawGrid::DrawGridBeforeMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    // Marks the selection that follows as made by mouse and forgets the edit of an earlier press,
    // which would otherwise block DrawGridDblClick.
    FLastInput = liMouse;
    FPressEdited = false;
}

void TFrame_DrawGrid::RecordMouse(int x, int y) {
    FMousePos = QPoint(x, y);
    FMouseCursor = FDrawGrid->CursorShape();
    FDrawGrid->MouseToCell(x, y, FMouseCol, FMouseRow);
    // The split cursor means the pointer is at a column border, and FMouseCol must then name the
    // column left of that border.
    if (FMouseCursor != Qt::SplitHCursor)
        return;
    const int lastCol = FDrawGrid->ColCount() - 1;
    // Left of the cell's centre, the border is the one shared with the previous column. If column
    // 3 spans 200 to 300, x = 203 gives column 2 and x = 297 stays at 3. Columns 0 and 1 are not
    // shifted. Just past the last column no cell is hit, and the last column is taken.
    if (FMouseCol >= 2 && x < FDrawGrid->CellRect(FMouseCol, 0).center().x())
        --FMouseCol;
    else if (FMouseCol < 0 && lastCol >= 0 && x > FDrawGrid->CellRect(lastCol, 0).right())
        FMouseCol = lastCol;
}

void TFrame_DrawGrid::DrawGridMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    RecordMouse(x, y);
}

void TFrame_DrawGrid::DrawGridMouseMove(Qt::KeyboardModifiers, int x, int y) {
    RecordMouse(x, y);
}

bool TFrame_DrawGrid::IsDataCellUnderMouse() const {
    return FMouseCol >= 0 && FMouseRow >= FDrawGrid->FixedRows();
}

bool TFrame_DrawGrid::IsHeadingRowUnderMouse() const {
    return FMouseRow >= 0 && FMouseRow < FDrawGrid->FixedRows();
}

void TFrame_DrawGrid::DrawGridDblClick() {
    // The press has already opened the editor through DrawGridSelectCell, so the double click must
    // not open it again.
    if (FPressEdited)
        return;
    // Away from the current cell a double click can only size a column, and
    // AutoSizeColumnUnderMouse checks for itself that the pointer is on a heading border.
    if (FMouseCol == FDrawGrid->Col() && FMouseRow == FDrawGrid->Row())
        DrawGridEditCell(FMouseCol, FMouseRow);
    else
        AutoSizeColumnUnderMouse();
}

void TFrame_DrawGrid::SortRowList(bool ascending,
                                  const std::function<int(TListViewItem&, TListViewItem&)>& compare) {
    // The items move inside FRows while FRowMap holds positions, so the map stays valid after a
    // sort.
    FRows->StableSort(1, ascending, compare);
}

void TFrame_DrawGrid::DrawGridMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int, int) {
    // The cell recorded by the last press or move; the coordinates of the release itself are not
    // used.
    const int col = FMouseCol;
    const int row = FMouseRow;
    // Only the arrow cursor sorts, so letting go of a dragged column border does not.
    if (FSortOnHeadingClick && row >= 0 && row < FDrawGrid->FixedRows() && col >= 0 &&
        FMouseCursor == Qt::ArrowCursor) {
        // FSortState holds the column plus 1, negative for descending; the 1 gives column 0 a sign
        // as well. A click on column 2 with another state sorts ascending and stores 3, the next
        // click finds 3, sorts descending and stores -3, and a third sorts ascending again.
        const bool ascending = FSortState != col + 1;
        if (TGridViewItem* item = GridItem())
            item->SortRows(FFieldSetIndex, col, ascending);
        else
            SortRowList(ascending, [this, col](TListViewItem& a, TListViewItem& b) {
                return a.CompareCell(&b, FFieldSetIndex, col);
            });
        FSortState = ascending ? col + 1 : -(col + 1);
        Invalidate();
    }
    // In click mode a release of any button goes to the cell as a selection, and the row selection
    // below is skipped.
    if (FClickMode) {
        SendCellInput(col, row, {ciCellSelected, 0, shift});
        Invalidate();
        return;
    }
    if (button != Qt::LeftButton)
        return;
    TGridViewItem* item = GridItem();
    // A grid item without a result table has no rows to select.
    if (item && !item->ResultTable())
        return;
    // Other modifiers are masked out, so Alt with a click counts as a plain click. Shift and Ctrl
    // together match no branch and change nothing.
    const Qt::KeyboardModifiers keys = shift & (Qt::ShiftModifier | Qt::ControlModifier);
    if (keys == Qt::NoModifier)
        item ? item->SelectRow(row) : void(FRows->SelectOnly(row));
    else if (keys == Qt::ShiftModifier)
        item ? item->ExtendSelectionTo(row) : void(FRows->SelectRange(row));
    else if (keys == Qt::ControlModifier)
        item ? item->ToggleRowSelection(row) : void(FRows->ToggleSelected(row));
    else
        return;
    Invalidate();
}

void TFrame_DrawGrid::DrawGridSelectCell(int col, int row, bool&) {
    // The panel is updated only while it is on show, and list mode has no prompts.
    if (FPanelPrompt->isVisible() && FLabelPrompt->isVisible() && GridItem()) {
        const QString prompt = GridItem()->GetCellPrompt(row, FFieldSetIndex, col);
        FLabelPrompt->setText(prompt);
        FPanelPrompt->setAutoFillBackground(!prompt.isEmpty());
        QPalette colours = FPanelPrompt->palette();
        colours.setColor(QPalette::Window, prompt.isEmpty() ? QColor(Qt::transparent) : FPromptColour);
        FPanelPrompt->setPalette(colours);
        FirePrompt(prompt);
    }
    // The grid's Col and Row are compared with the cell being selected, so selecting the current
    // cell again opens its editor. With FEditOnSingleClick a mouse press does so on any data cell,
    // while moving by key to another cell does not.
    const bool current = col == FDrawGrid->Col() && row == FDrawGrid->Row();
    if ((FEditOnSingleClick && FLastInput == liMouse) || current) {
        if (row >= FDrawGrid->FixedRows()) {
            // Only a press by mouse can be followed by a double click, so only that is remembered.
            FPressEdited = FLastInput == liMouse;
            // The cell hears of its selection before the editor opens.
            SendCellInput(col, row, {ciCellSelected, 0, {}});
            DrawGridEditCell(col, row);
        }
        return;
    }
    const TGridViewItem* item = GridItem();
    // Without multiple selection the item is told of the new cell here; with it, the selection is
    // left to DrawGridMouseUp.
    if (item && (!item->ResultTable() || !item->ResultTable()->MultiSelect())) {
        SendCellInput(col, row, {ciCellSelected, 0, {}});
        FDrawGrid->viewport()->update();
    }
}

// ---- prompt ----

void TFrame_DrawGrid::FirePrompt(const QString& text) {
    if (FOnCellPrompt)
        FOnCellPrompt(this, text);
}

QString TFrame_DrawGrid::CurrentCellPrompt() const {
    TGridViewItem* item = GridItem();
    // Empty in list mode, so entering the frame then clears the prompt.
    return item ? item->GetCellPrompt(FDrawGrid->Row(), FFieldSetIndex, FDrawGrid->Col()) : QString();
}

void TFrame_DrawGrid::FrameEnter() {
    FirePrompt(CurrentCellPrompt());
}

void TFrame_DrawGrid::FrameExit() {
    FirePrompt(QString());
}

// ---- sizing ----

void TFrame_DrawGrid::AutoSizeColumnUnderMouse() {
    // RecordMouse has already moved FMouseCol to the column left of the border, so that is the one
    // sized.
    if (!IsHeadingRowUnderMouse() || FMouseCursor != Qt::SplitHCursor || FMouseCol < 0)
        return;
    int width = 0;
    if (TGridViewItem* item = GridItem()) {
        width = item->MeasureColumnWidth(FDrawGrid, FFieldSetIndex, true, FMouseCol);
    } else {
        width = FRows->MaxCellWidth(FDrawGrid, 0, false, FMouseCol, FFieldSetIndex);
        // Headings count only when no cell gave a width; if both give 0, the column keeps its
        // width.
        if (width == 0)
            width = FRows->MaxHeadingWidth(FDrawGrid, 0, FMouseCol, FFieldSetIndex);
    }
    if (width > 0)
        FDrawGrid->SetColWidth(FMouseCol, width);
}

void TFrame_DrawGrid::AutoSizeColumns() {
    TGridViewItem* item = GridItem();
    // Fixed columns are not measured, but the widening at the end covers them too.
    for (int col = FDrawGrid->FixedCols(); col < FDrawGrid->ColCount(); ++col) {
        const int width = item ? item->MeasureColumnWidth(FDrawGrid, FFieldSetIndex, true, col)
                               : FRows->MaxCellWidth(FDrawGrid, 0, true, col, FFieldSetIndex);
        if (width > 0)
            FDrawGrid->SetColWidth(col, width);
    }
    WidenColumnsToCaptions();
}

void TFrame_DrawGrid::AutoSizeColumnsIfRows() {
    // A list without data rows has no cells to measure, so its columns are only widened to their
    // captions.
    if (GridItem() || FRows->DataItemCount() >= 1)
        AutoSizeColumns();
    else
        WidenColumnsToCaptions();
}

int TFrame_DrawGrid::CaptionWidth(int col) const {
    if (TGridViewItem* item = GridItem())
        return DrawGridCaptionWidth(*item, *FDrawGrid, FFieldSetIndex, col);
    // A list can hold several headings; the widest caption counts, and without a heading the
    // answer is 0.
    int width = 0;
    for (int i = 0; i < FRows->Count(); ++i)
        if (TListViewItem* item = FRows->Item(i); item && item->IsHeading())
            width = std::max(width, DrawGridCaptionWidth(*item, *FDrawGrid, FFieldSetIndex, col));
    return width;
}

void TFrame_DrawGrid::WidenColumnsToCaptions() {
    // Columns only grow here: with a caption of 72, a width of 60 becomes 72 and a width of 90
    // stays. The sizing methods call this last, so that no caption is cut off by the width they
    // set.
    for (int col = 0; col < FDrawGrid->ColCount(); ++col)
        if (const int width = CaptionWidth(col); width > FDrawGrid->ColWidth(col))
            FDrawGrid->SetColWidth(col, width);
}

void TFrame_DrawGrid::ApplyStoredColumnWidths() {
    // In list mode the first item speaks for the columns; an empty list changes nothing.
    const TListViewItem* item = GridItem() ? GridItem() : FRows->Item(0);
    if (!item)
        return;
    for (int col = 0; col < FDrawGrid->ColCount(); ++col) {
        const int width = item->GetFieldColumnWidth(item->GetFieldID(FFieldSetIndex, col));
        // A negative width leaves the column as it is, while 0 is applied and then widened to the
        // caption.
        if (width >= 0)
            FDrawGrid->SetColWidth(col, width);
    }
    WidenColumnsToCaptions();
}

void TFrame_DrawGrid::ScaleColumnsAndRows(double factor) {
    if (factor == 1.0)
        return;
    // The factor applies to the current sizes, so repeated calls multiply: a row height of 24
    // becomes 30 at 1.25, and a second call starts from 30.
    FDrawGrid->SetDefaultRowHeight(RoundUpToInt(factor * FDrawGrid->DefaultRowHeight()));
    for (int col = 0; col < FDrawGrid->ColCount(); ++col)
        FDrawGrid->SetColWidth(col, RoundUpToInt(factor * FDrawGrid->ColWidth(col)));
    WidenColumnsToCaptions();
}

// ---- sorting ----

void TFrame_DrawGrid::SortByColumn(int column, bool ascending) {
    // FSortState is left alone, so the direction of the next heading click still depends on the
    // last heading click and not on this sort.
    if (TGridViewItem* item = GridItem()) {
        item->SortRows(0, column, ascending);
        return;
    }
    SortRowList(ascending, [this, column](TListViewItem& a, TListViewItem& b) {
        return a.CompareCell(&b, FFieldSetIndex, column);
    });
}

void TFrame_DrawGrid::SortByFieldName(const QString& name, bool ascending) {
    // Without a grid item nothing is sorted.
    if (TGridViewItem* item = GridItem())
        item->SortByFieldName(name, ascending);
}

void TFrame_DrawGrid::SetFieldSetIndex(int index) {
    FFieldSetIndex = index;
    // The captions depend on the field set, so they are measured again. The column count stays,
    // since it is read from the field set only when an item is attached.
    WidenColumnsToCaptions();
    Invalidate();
}

// ---- popups and texts ----

void TFrame_DrawGrid::PopupAtSelection(QMenu* menu) {
    const QRect cell = FDrawGrid->CellRect(FDrawGrid->Col(), FDrawGrid->Row());
    // Slightly inside the cell's left edge and at half its height, in viewport coordinates until
    // mapped to the screen.
    const QPoint at(cell.left() + ScaleValue(10), cell.center().y());
    menu->popup(FDrawGrid->viewport()->mapToGlobal(at));
}

void TFrame_DrawGrid::PopupAtMouse(QMenu* menu) {
    // Uses the position of the last recorded press or move, not the pointer's present one.
    menu->popup(FDrawGrid->viewport()->mapToGlobal(FMousePos));
}

QString TFrame_DrawGrid::GetTableText() {
    TGridViewItem* item = GridItem();
    return item ? item->GetTableText(FFieldSetIndex) : QString();
}

TObject* TFrame_DrawGrid::CurrentObject() const {
    if (const TGridViewItem* item = GridItem())
        return item->GetSelectedObject();
    // Null on row 0 and on padding rows, as CurrentRowItem finds no item there.
    const TListViewItem* row = CurrentRowItem();
    return row ? AsObjectBase(row->ViewedObject()) : nullptr;
}
