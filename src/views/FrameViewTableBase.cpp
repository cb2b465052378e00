/*
 * Supplies the shared work of table views: it turns objects into row items of a draw grid and
 * keeps those rows in step with a list. ObjectAssigned works out which list and object the
 * builders read, so they do nothing useful before an object is assigned. A descendant creates the
 * grid frame and passes it to AttachDrawGridEvents; the sizing and popup helpers act on that
 * stored frame, while the builders take the grid as an argument. After the first build,
 * HandleListNotification adds, removes or redraws rows as the list reports changes.
 */
#include "FrameViewTableBase.h"

#include "FrameDrawGrid.h"
#include "GridsOverride.h"
#include "ScreenScale.h"
#include "foundation/ExceptionGuard.h"
#include "objectmodel/BaseObject.h"

T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewTableBase, TFrame_View)

TFrame_ViewTableBase::TFrame_ViewTableBase() = default;

// Both casts are kept because the object may fit one role and not the other. The builders test the
// pointer they need and return when it is null.
void TFrame_ViewTableBase::ObjectAssigned() {
    FViewedList = AsObjectListBase(Obj());
    FViewedObjectBase = AsObjectBase(Obj());
}

TObjectListBase* TFrame_ViewTableBase::ListOfObject(TObject* object) {
    const TObjectBase* base = AsObjectBase(object);
    return base ? AsObjectListBase(base->Parent()) : nullptr;
}

void TFrame_ViewTableBase::Rescale(TControlDetails* details) {
    if (!CanRescale())
        return;
    TFrame_View::Rescale(details);
    if (FDrawGridFrame)
        FDrawGridFrame->ScaleColumnsAndRows(ScreenScale::Factor());
}

void TFrame_ViewTableBase::AttachDrawGridEvents(TFrame_DrawGrid* frame) {
    TDrawGrid* grid = frame->DrawGrid();
    grid->OnDblClick = [this](QObject*) { GuardedCall([this] { Frame_TableDrawGridDblClick(); }); };
    // The key is passed on by reference, so a handler that changes it changes the grid's own
    // variable.
    grid->OnKeyDown = [this](QObject*, int& key, Qt::KeyboardModifiers shift) {
        GuardedCall([&] { Frame_TableDrawGridKeyDown(key, shift); });
    };
    grid->OnMouseDown = [this](QObject*, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
        GuardedCall([&] { Frame_TableDrawGridMouseDown(button, shift, x, y); });
    };
    SetDrawGridFrame(frame);
}

void TFrame_ViewTableBase::Repaint(TFrame_DrawGrid* grid) {
    if (grid)
        grid->Invalidate();
}

// ---- building ----

void TFrame_ViewTableBase::BuildHeadingRow(TFrame_DrawGrid* grid) {
    if (!grid || !FViewedObjectBase)
        return;
    // Two rows leave one ordinary row below the single fixed heading row that is set at the end.
    grid->SetRowCount(2);
    TListViewItem* heading = AsListViewItem(FViewedObjectBase->CreateListViewItem(this, 0));
    if (!heading)
        return;
    grid->SetColCount(heading->GetColumnCount());
    grid->InsertRowItem(heading, 0);
    grid->DrawGrid()->SetFixedRows(1);
    grid->DrawGrid()->SetFixedCols(1);
}

void TFrame_ViewTableBase::AddObjectArrayRows(TFrame_DrawGrid* grid) {
    if (!grid)
        return;
    // The index passed on is the position in the array, not the grid row. If the second of three
    // entries is no TObjectBase it is skipped, and the two rows get indexes 0 and 2.
    for (int i = 0; i < Objects().size(); ++i)
        if (TObjectBase* object = AsObjectBase(Objects()[i]))
            grid->InsertRowItem(AsListViewItem(object->CreateListViewDataItem(this, i)), -1);
    grid->UpdateRowCount();
}

void TFrame_ViewTableBase::AddListRows(TFrame_DrawGrid* grid) {
    if (!grid || !FViewedList)
        return;
    for (int i = 0; i < FViewedList->Count(); ++i)
        if (TObjectBase* object = AsObjectBase(FViewedList->GetItem(i)))
            grid->InsertRowItem(AsListViewItem(object->CreateListViewDataItem(this, i)), -1);
    grid->UpdateRowCount();
}

void TFrame_ViewTableBase::BuildAll(TFrame_DrawGrid* grid) {
    BuildHeadingRow(grid);
    AddObjectArrayRows(grid);
}

void TFrame_ViewTableBase::BuildFromList(TFrame_DrawGrid* grid) {
    if (!FViewedList)
        return;
    BuildHeadingRow(grid);
    AddListRows(grid);
}

void TFrame_ViewTableBase::RebuildListRows(TFrame_DrawGrid* grid) {
    if (!grid || !FViewedList)
        return;
    // An empty grid needs its heading too, so it takes the full build. Otherwise row 0 is kept as
    // the heading and only the rows after it are made again.
    if (grid->Rows().Count() == 0)
        BuildFromList(grid);
    else {
        grid->TruncateRows(1);
        AddListRows(grid);
    }
    grid->AutoSizeColumnsIfRows();
}

// ---- notifications ----

void TFrame_ViewTableBase::HandleListNotification(const TViewNotification& record, TFrame_DrawGrid* grid) {
    if (!FViewedList || !grid)
        return;
    // A sender other than the list itself, such as one of its items, can change cell text but not
    // the set of rows, so refitting and redrawing are enough.
    if (record.Obj != FViewedList) {
        if (record.Kind == vnValueChanged) {
            if (FAutoSizeOnChange)
                grid->AutoSizeColumns();
            Repaint(grid);
        }
        return;
    }
    switch (record.Kind) {
    case vnValueChanged:
        update();
        Repaint(grid);
        break;
    case vnListItemAdded:
        if (TObjectBase* item = AsObjectBase(record.Data)) {
            grid->AddObjectRow(item, -1);
            // The row count is refreshed here only for a grid without a grid item.
            if (!grid->GridItem())
                grid->UpdateRowCount();
            if (FAutoSizeOnAdd)
                grid->AutoSizeColumns();
            Repaint(grid);
        }
        break;
    case vnListItemChanged:
        Repaint(grid);
        if (FAutoSizeOnChange)
            grid->AutoSizeColumns();
        break;
    case vnListItemDeleted:
        grid->RemoveObjectRow(record.Data);
        if (!grid->GridItem())
            grid->UpdateRowCount();
        Repaint(grid);
        break;
    default:
        break;
    }
}

// ---- grid helpers ----

void TFrame_ViewTableBase::AutoSizeColumns() {
    if (FDrawGridFrame)
        FDrawGridFrame->AutoSizeColumns();
}

void TFrame_ViewTableBase::AutoSizeColumnsIfRows() {
    if (FDrawGridFrame)
        FDrawGridFrame->AutoSizeColumnsIfRows();
}

void TFrame_ViewTableBase::PopupAtSelection(QMenu* menu) {
    if (FDrawGridFrame)
        FDrawGridFrame->PopupAtSelection(menu);
}

void TFrame_ViewTableBase::PopupAtMouse(QMenu* menu) {
    if (FDrawGridFrame)
        FDrawGridFrame->PopupAtMouse(menu);
}
