/*
 * Shows the I/O blocks of a unit in a grid and turns keys, menu choices and committed editor
 * values into requests posted to the owning window. Setup links the row item, its blocks and the
 * grid; after that, the item's CellOf translates a column and row into a cell kind, an index and a
 * block, and the handlers decide from these. The frame talks to no device here: a refresh or write
 * leaves as a window message carrying the frame's pointer, and the details of a write wait in
 * FPendingWrite. Results typed into a cell editor come back through ViewNotify. While IsUpdating
 * holds, keys, the menu and double-click editing are refused.
 */
#include "comms/gui/FrameViewUnitIODiagGrid.h"

#include "comms/gui/GridViewUnitIOBlocks.h"
#include "foundation/ExceptionGuard.h"
#include "foundation/FixedFormats.h"
#include "platform/WindowMessage.h"
#include "project/UnitClassD8.h"
#include "project/VTQDeviceDescriptionObject.h"
#include "views/AlignControls.h"
#include "views/FrameDrawGrid.h"
#include "views/GridsOverride.h"
#include "views/ScreenScale.h"

#include <QMenu>

T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewUnitIODiagGrid, TFrame_ViewTableBase)

TFrame_ViewUnitIODiagGrid::TFrame_ViewUnitIODiagGrid() = default;

// The grid frame holds a plain pointer to the item that FItem owns, so it is detached before the
// members are destroyed. Frame_Table is null when Create never ran.
TFrame_ViewUnitIODiagGrid::~TFrame_ViewUnitIODiagGrid() {
    if (Frame_Table)
        Frame_Table->ClearGridItem();
}

TFrame_ViewUnitIODiagGrid* TFrame_ViewUnitIODiagGrid::Make(QWidget* parent, QObject* form, TUnitD8M* unit,
                                                           TVTQDeviceDescription* description) {
    auto* frame = TFrame_View::BuildForObject<TFrame_ViewUnitIODiagGrid>(parent, unit);
    // Setup reads the unit back through Obj(), so it has to follow BuildForObject, which attaches
    // it.
    frame->Setup(form, description);
    return frame;
}

// ---- construction ----

void TFrame_ViewUnitIODiagGrid::Create(QObject* owner) {
    TFrame_ViewTableBase::Create(owner);
    // The controls are built once; a second call would add another set and chain the grid events
    // twice.
    if (!Frame_Table)
        BuildControls();
}

void TFrame_ViewUnitIODiagGrid::BuildControls() {
    resize(480, 320);
    Panel_Control = new QFrame(this);
    Panel_Control->setObjectName(QStringLiteral("Panel_Control"));
    Panel_Control->setGeometry(0, 0, 480, 33);
    Panel_Control->hide();
    Panel_Table = new QFrame(this);
    Panel_Table->setObjectName(QStringLiteral("Panel_Table"));
    Panel_Table->setFrameShape(QFrame::NoFrame);
    Panel_Table->setGeometry(0, 0, 480, 320);
    Frame_Table = TFrame_Base::MakeFrame<TFrame_DrawGrid>(this, Panel_Table);
    Frame_Table->setObjectName(QStringLiteral("Frame_Table"));
    SetAlign(Panel_Table, TAlign::alClient);
    SetAlign(Frame_Table, TAlign::alClient);
    SetDrawGridFrame(Frame_Table);
    BuildMenu();
    // Comes after SetDrawGridFrame because chaining captures the handlers the grid has at that
    // moment; a handler assigned later would replace the chain.
    ChainGridEvents();
}

QAction* TFrame_ViewUnitIODiagGrid::MakeMenuItem(const QString& name, const QString& caption, bool visible,
                                                 const std::function<void()>& action) {
    QAction* item = PopupMenu_DrawGrid->addAction(caption);
    item->setObjectName(name);
    item->setVisible(visible);
    connect(item, &QAction::triggered, this, [action] { GuardedCall(action); });
    return item;
}

void TFrame_ViewUnitIODiagGrid::BuildMenu() {
    PopupMenu_DrawGrid = new QMenu(this);
    PopupMenu_DrawGrid->setObjectName(QStringLiteral("PopupMenu_DrawGrid"));
    // These entries stay hidden and do nothing. The object name drops the blanks, so "Move Up"
    // becomes pum_MoveUp.
    for (const char* name : {"Add", "Edit", "Delete", "Move Up", "Move Down"}) {
        const QString caption = QString::fromLatin1(name);
        MakeMenuItem(QStringLiteral("pum_") + QString(caption).remove(QLatin1Char(' ')), caption, false,
                     [] {});
    }
    pum_SetValue = MakeMenuItem(QStringLiteral("pum_SetValue"),
                                QStringLiteral("Set Value (F2 - Enter to Send)"), true, [this] {
                                    // The target is the cell PrepareMenu stored when the menu
                                    // opened; a negative row means no cell has been stored.
                                    if (IsUpdating() || FMenuRow < 0)
                                        return;
                                    Frame_Table->DrawGrid()->FocusCell(FMenuCol, FMenuRow);
                                    Frame_Table->DrawGridEditCell(FMenuCol, FMenuRow);
                                });
    pum_SetOn = MakeMenuItem(QStringLiteral("pum_SetOn"), QStringLiteral("Set ON (1)"), true,
                             [this] { SetMenuCellValue(1); });
    pum_SetOFF = MakeMenuItem(QStringLiteral("pum_SetOFF"), QStringLiteral("Set OFF (0)"), true,
                              [this] { SetMenuCellValue(0); });
    pum_Refresh = MakeMenuItem(QStringLiteral("pum_Refresh"), QStringLiteral("Refresh (R)"), true, [this] {
        if (!IsUpdating())
            PostRefresh(SelectedBlock());
    });
    pum_RefreshAll = MakeMenuItem(QStringLiteral("pum_RefreshAll"), QStringLiteral("Refresh All (F5)"), true,
                                  [this] { PostRefreshAll(); });
}

void TFrame_ViewUnitIODiagGrid::ChainGridEvents() {
    TDrawGrid* grid = Frame_Table->DrawGrid();
    // Each chained handler keeps the previous one in next. A key used by this frame stops here;
    // any other goes on to the grid's earlier handler.
    grid->OnKeyDown = [this, next = grid->OnKeyDown](QObject* sender, int& key, Qt::KeyboardModifiers shift) {
        bool taken = false;
        GuardedCall([&] { taken = GridKeyDown(key); });
        if (!taken && next)
            next(sender, key, shift);
    };
    grid->OnKeyUp = [this, next = grid->OnKeyUp](QObject* sender, int& key, Qt::KeyboardModifiers shift) {
        if (key == Qt::Key_Menu && !IsUpdating())
            GuardedCall([this] { ShowMenuAtSelection(); });
        if (next)
            next(sender, key, shift);
    };
    grid->OnMouseDown = [this, next = grid->OnMouseDown](QObject* sender, Qt::MouseButton button,
                                                         Qt::KeyboardModifiers shift, int x, int y) {
        // Here the earlier handler runs first, so its work on the press is done before the menu
        // looks up the cell under the mouse.
        if (next)
            next(sender, button, shift, x, y);
        if (button == Qt::RightButton && !IsUpdating())
            GuardedCall([this] { ShowMenuAtMouse(); });
    };
    grid->OnDblClick = [this, next = grid->OnDblClick](QObject* sender) {
        bool taken = false;
        // Only address and count cells of a custom block are taken; every other double click goes
        // on to the earlier handler.
        GuardedCall([&] { taken = EditFixedCellUnderMouse(); });
        if (!taken && next)
            next(sender);
    };
}

void TFrame_ViewUnitIODiagGrid::Setup(QObject* form, TVTQDeviceDescription* description) {
    FFormHandle = form;
    FUnit = AsUnitD8M(Obj());
    FDescription = description;
    FItem = TListViewItem::BuildForObject<TGridViewUnitZ8UZ>(this, nullptr, FUnit);
    FItem->SetNotifyGridView(this);
    TIOBlockRecords blocks;
    // A description supplies its own blocks and one custom block is added after them; without a
    // description the built-in list is used as it is.
    if (description) {
        blocks = description->GetIOBlockRecords();
        blocks.append(TGridViewUnitZ8UZ::CustomBlock());
    } else {
        blocks = TGridViewUnitZ8UZ::BuiltInBlocks();
    }
    // The item gets its blocks before the grid gets the item, so the grid never sees it without
    // them.
    FItem->SetBlocks(blocks);
    Frame_Table->SetGridItem(FItem.get());
    TDrawGrid* grid = Frame_Table->DrawGrid();
    grid->SetColCount(ColumnCount);
    grid->SetFixedCols(TGridViewUnitIOBlocks::FixedColumnCount);
    grid->SetFixedRows(1);
    grid->SetDefaultColWidth(ScaleValue(ValueColumnWidth));
    for (int col = 0; col < ColumnCount; ++col)
        grid->SetColWidth(col, ScaleValue(col == 0 ? FirstColumnWidth : ValueColumnWidth));
    Frame_Table->SetColCount(ColumnCount);
    // Runs after the fixed widths are set, since setting them later would undo the widening.
    Frame_Table->WidenColumnsToCaptions();
    Frame_Table->Invalidate();
    // The first cell right of the fixed columns and below the single header row.
    grid->FocusCell(TGridViewUnitIOBlocks::FixedColumnCount, 1);
}

// ---- cells ----

int TFrame_ViewUnitIODiagGrid::SelectedBlock() const {
    const TDrawGrid* grid = Frame_Table->DrawGrid();
    int kind = 0;
    int index = 0;
    int block = -1;
    // Looks at the first value column whatever column is selected, so the answer depends on the
    // row alone. -1 means the row belongs to no block.
    return FItem && FItem->CellOf(TGridViewUnitIOBlocks::FixedColumnCount, grid->Row(), kind, index, block)
               ? block
               : -1;
}

// True only for a value cell whose block address lies in an output range of bit type. The caller
// may use block and index only after true, as they can be filled in even when the answer is false.
bool TFrame_ViewUnitIODiagGrid::IsBitOutputCell(int column, int row, int& block, int& index) const {
    int kind = 0;
    if (!FItem || !FItem->CellOf(column, row, kind, index, block) || kind != ckValue)
        return false;
    const TIOAddressRestrictionRange* range = FItem->RangeOf(FItem->Blocks()[block].Address);
    return range && range->Direction() == IODirOut && range->Type() == DT_Bit;
}

// Returns true when the key is used up and must not reach the earlier handler.
bool TFrame_ViewUnitIODiagGrid::GridKeyDown(int key) {
    if (IsUpdating())
        return false;
    const TDrawGrid* grid = Frame_Table->DrawGrid();
    switch (key) {
    case Qt::Key_0:
    case Qt::Key_1: {
        int block = 0;
        int index = 0;
        // On any other cell the digit is passed on, so 0 and 1 remain ordinary input for the grid
        // there.
        if (!IsBitOutputCell(grid->Col(), grid->Row(), block, index))
            return false;
        PostWrite(block, index, key == Qt::Key_1 ? 1 : 0, true);
        return true;
    }
    case Qt::Key_R:
    case Qt::Key_F3:
        // Counts as handled even when no block is selected; PostRefresh drops the -1.
        PostRefresh(SelectedBlock());
        return true;
    default:
        return false;
    }
}

bool TFrame_ViewUnitIODiagGrid::EditFixedCellUnderMouse() {
    int kind = 0;
    int index = 0;
    int block = 0;
    const int col = Frame_Table->MouseCol();
    const int row = Frame_Table->MouseRow();
    if (IsUpdating() || !FItem || !FItem->CellOf(col, row, kind, index, block) ||
        !FItem->Blocks()[block].Custom || (kind != ckAddress && kind != ckCount))
        return false;
    Frame_Table->DrawGridEditCell(col, row);
    return true;
}

// ---- menu ----

bool TFrame_ViewUnitIODiagGrid::PrepareMenu(int column, int row) {
    int kind = 0;
    int index = 0;
    int block = 0;
    if (!FItem || !FItem->CellOf(column, row, kind, index, block))
        return false;
    // An address outside the known ranges gives no range, and then no menu is shown and the stored
    // menu cell stays as it was.
    const TIOAddressRestrictionRange* range = FItem->RangeOf(FItem->Blocks()[block].Address);
    if (!range)
        return false;
    FMenuCol = column;
    FMenuRow = row;
    // Set Value and the ON/OFF pair exclude each other: a bit output shows ON and OFF, a wider
    // output shows Set Value, and an input or a fixed cell shows neither, leaving the refresh
    // entries.
    const bool output = kind == ckValue && range->Direction() == IODirOut;
    const bool bit = range->Type() == DT_Bit;
    pum_SetValue->setVisible(output && !bit);
    pum_SetOn->setVisible(output && bit);
    pum_SetOFF->setVisible(output && bit);
    return true;
}

void TFrame_ViewUnitIODiagGrid::ShowMenuAtSelection() {
    const TDrawGrid* grid = Frame_Table->DrawGrid();
    if (PrepareMenu(grid->Col(), grid->Row()))
        PopupAtSelection(PopupMenu_DrawGrid);
}

void TFrame_ViewUnitIODiagGrid::ShowMenuAtMouse() {
    if (PrepareMenu(Frame_Table->MouseCol(), Frame_Table->MouseRow()))
        PopupAtMouse(PopupMenu_DrawGrid);
}

void TFrame_ViewUnitIODiagGrid::SetMenuCellValue(double value) {
    int kind = 0;
    int index = 0;
    int block = 0;
    // The cell is looked up again because the menu stored only column and row, and the blocks
    // behind them may have changed since it opened.
    if (FItem && FItem->CellOf(FMenuCol, FMenuRow, kind, index, block) && kind == ckValue)
        PostWrite(block, index, value, true);
}

// ---- messages to the window ----

void TFrame_ViewUnitIODiagGrid::PostRefresh(int block) {
    if (FFormHandle && block >= 0)
        PostWindowMessage(FFormHandle, WM_IODIAG_REFRESH_BLOCK, reinterpret_cast<std::intptr_t>(this), block);
}

void TFrame_ViewUnitIODiagGrid::PostWrite(int block, int index, double value, bool reread) {
    // The message has room only for the frame pointer and one integer, so block, index and value
    // travel in this field. It is filled before posting so that it is ready when the window
    // handles the message.
    FPendingWrite = {block, index, value, reread};
    if (FFormHandle)
        PostWindowMessage(FFormHandle, WM_IODIAG_WRITE_VALUE, reinterpret_cast<std::intptr_t>(this), 0);
}

void TFrame_ViewUnitIODiagGrid::PostRefreshAll() {
    if (FFormHandle)
        PostWindowMessage(FFormHandle, WM_IODIAG_READ_ALL, reinterpret_cast<std::intptr_t>(this), 0);
}

void TFrame_ViewUnitIODiagGrid::RepaintGrid() {
    Frame_Table->DrawGrid()->viewport()->update();
}

// ---- notifications of the row item ----

void TFrame_ViewUnitIODiagGrid::ViewNotify(const TViewNotification& record) {
    // Notifications about other objects are ignored; past this point FItem is known to be set,
    // which CommitEditorValue relies on.
    if (!FItem || record.Obj != FItem.get())
        return;
    if (record.Kind == vnIOGridRowCount) {
        const int rows = FItem->GetRowCount();
        // The grid is rebuilt only when the item's row count differs from the grid's and exceeds
        // 2. With 8 rows in the grid, a count of 10 invalidates it, while 8 or 2 does not.
        if (rows != Frame_Table->DrawGrid()->RowCount() && rows > 2)
            Frame_Table->Invalidate();
    } else if (record.Kind == vnIOGridValueCommitted) {
        CommitEditorValue(record.Data);
    }
}

void TFrame_ViewUnitIODiagGrid::CommitEditorValue(TObject* editor) {
    // The editor itself tells which cell it edits through its link part; an editor without one, or
    // one over no block cell, is ignored.
    const auto* link = dynamic_cast<TCellEditorLink*>(editor);
    int kind = 0;
    int index = 0;
    int block = 0;
    if (!link || !FItem->CellOf(link->GetCol(), link->GetRow(), kind, index, block))
        return;
    double value = 0;
    if (const auto* spin = dynamic_cast<TSpinEditTempZ8UZDiagnostics*>(editor))
        value = spin->Value();
    else if (const auto* text = dynamic_cast<TEditTempZ8UZDebug*>(editor);
             !text || !TryStrToFloat(text->text().trimmed(), value, LocalFormatSettings()))
        return;
    PostWrite(block, index, value, true);
}
