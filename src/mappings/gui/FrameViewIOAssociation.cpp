/*
 * Adds a popup menu, keys and cell hints to the draw grid of a register association.
 * AfterConstruction hangs this frame's handlers behind those the grid already has, and both the
 * keys and the menu entries end in the same AddRow and DeleteRow. SetGridItem sorts the item into
 * random or block, which decides the entries PreparePopup shows. OpenPopup stores the cell it was
 * opened for, and the Delete and Edit entries work on that stored cell.
 */
#include "FrameViewIOAssociation.h"

#include "GridViewIOAssociation.h"
#include "foundation/ExceptionGuard.h"
#include "views/GridsOverride.h"

#include <QAction>
#include <QMenu>
#include <QToolTip>

T_DEFINE_CLASS(TFrame_ViewIOAssociation, TFrame_DrawGrid)

TFrame_ViewIOAssociation::TFrame_ViewIOAssociation(QObject* owner, QWidget* parent)
    : TFrame_DrawGrid(owner, parent) {
    FPopup = new QMenu(this);
    FPopup->setObjectName(QStringLiteral("PopupMenu_DrawGrid"));
    FPopupAdd = FPopup->addAction(QStringLiteral("Add"), this, Guarded([this] { Popup_AddClick(); }));
    FPopupAdd->setObjectName(QStringLiteral("Popup_Add"));
    FPopupDelete =
        FPopup->addAction(QStringLiteral("Delete"), this, Guarded([this] { Popup_DeleteClick(); }));
    FPopupDelete->setObjectName(QStringLiteral("Popup_Delete"));
    FPopupEdit = FPopup->addAction(QStringLiteral("Edit - F2"), this, Guarded([this] { Popup_EditClick(); }));
    FPopupEdit->setObjectName(QStringLiteral("Popup_Edit"));
}

void TFrame_ViewIOAssociation::AfterConstruction() {
    TFrame_DrawGrid::AfterConstruction();
    TDrawGrid* grid = DrawGrid();
    // The handler already present is copied and called first, so the grid keeps its own behaviour.
    // It gets the key by reference: if it sets the key to 0, KeyDown below falls to its default
    // case and does nothing.
    auto keyDown = grid->OnKeyDown;
    grid->OnKeyDown = [this, keyDown](QObject* sender, int& key, Qt::KeyboardModifiers shift) {
        if (keyDown)
            keyDown(sender, key, shift);
        GuardedCall([&] { KeyDown(key); });
    };
    auto mouseDown = grid->OnMouseDown;
    grid->OnMouseDown = [this, mouseDown](QObject* sender, Qt::MouseButton button,
                                          Qt::KeyboardModifiers shift, int x, int y) {
        if (mouseDown)
            mouseDown(sender, button, shift, x, y);
        GuardedCall([&] { MouseDown(button, x, y); });
    };
    auto mouseMove = grid->OnMouseMove;
    grid->OnMouseMove = [this, mouseMove](QObject* sender, Qt::KeyboardModifiers shift, int x, int y) {
        if (mouseMove)
            mouseMove(sender, shift, x, y);
        GuardedCall([&] { MouseMove(x, y); });
    };
}

void TFrame_ViewIOAssociation::SetGridItem(TGridViewItem* item) {
    TFrame_DrawGrid::SetGridItem(item);
    // qobject_cast gives null for a null item or another class, so a new item also clears what the
    // last one left in these three pointers.
    FItem = qobject_cast<TIOAssociationBaseView*>(item);
    FBlockItem = qobject_cast<TIOAssociationBlockView*>(item);
    FRandomItem = qobject_cast<TIOAssociationRandomView*>(item);
}

void TFrame_ViewIOAssociation::AddRow() {
    if (FItem)
        FItem->AddRow();
    Invalidate();
}

void TFrame_ViewIOAssociation::DeleteRow(int row) {
    if (FItem)
        FItem->DeleteRow(row);
    Invalidate();
}

void TFrame_ViewIOAssociation::EditCell(int row, int column) {
    // Selecting the current cell edits it already: F2 after it would open the cell's editor a second time.
    if (DrawGrid()->Col() == column && DrawGrid()->Row() == row) {
        DrawGridEditCell(column, row);
        return;
    }
    DrawGrid()->FocusCell(column, row);
    int key = Qt::Key_F2;
    DrawGridKeyDown(key, Qt::NoModifier);
}

void TFrame_ViewIOAssociation::Cleanup() {
    if (FItem)
        FItem->Cleanup();
}

bool TFrame_ViewIOAssociation::IsValid() {
    return FItem && FItem->IsValid();
}

bool TFrame_ViewIOAssociation::CountFits() {
    // Without an item or an association there is nothing to exceed, so it fits. With 20 rows at
    // most, a count of 20 fits and 21 does not.
    return !FItem || !FItem->Association() || FItem->MaxRows() >= FItem->Association()->GetCount();
}

bool TFrame_ViewIOAssociation::PreparePopup(int col, int row) {
    // Column 4 needs the remote unit, whichever kind the item is.
    if (!FItem || (col == 4 && !FItem->RemoteUnit()))
        return false;
    // For column 3 in row 2 a random item still offers Add and Delete without Edit, while a block
    // item opens no popup.
    const bool editColumn = col == 1 || col == 2 || col == 4 || col == 5;
    if (FRandomItem) {
        FPopupEdit->setVisible(editColumn);
        FPopupAdd->setVisible(true);
        FPopupDelete->setVisible(true);
        return true;
    }
    if (FBlockItem) {
        if (row > 1 || !editColumn)
            return false;
        FPopupEdit->setVisible(true);
        FPopupAdd->setVisible(false);
        FPopupDelete->setVisible(false);
        return true;
    }
    return false;
}

void TFrame_ViewIOAssociation::OpenPopup(int col, int row, bool atMouse) {
    if (!PreparePopup(col, row))
        return;
    // Stored before the menu opens, because its entries read the cell when they are chosen.
    FPopupCol = col;
    FPopupRow = row;
    if (atMouse)
        PopupAtMouse(FPopup);
    else
        PopupAtSelection(FPopup);
}

void TFrame_ViewIOAssociation::Popup_AddClick() {
    AddRow();
}

void TFrame_ViewIOAssociation::Popup_DeleteClick() {
    // Grid row 0 is the heading while DeleteRow counts from 0, so grid row 3 deletes row 2.
    DeleteRow(FPopupRow - 1);
}

void TFrame_ViewIOAssociation::Popup_EditClick() {
    EditCell(FPopupRow, FPopupCol);
}

void TFrame_ViewIOAssociation::KeyDown(int key) {
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_Menu:
        // A key carries no position, so the popup belongs to the current cell and opens at the
        // selection.
        OpenPopup(DrawGrid()->Col(), DrawGrid()->Row(), false);
        break;
    case Qt::Key_Insert:
        AddRow();
        break;
    case Qt::Key_Delete:
        DeleteRow(DrawGrid()->Row() - 1);
        break;
    default:
        break;
    }
}

void TFrame_ViewIOAssociation::MouseDown(Qt::MouseButton button, int x, int y) {
    if (button != Qt::RightButton)
        return;
    int col = -1;
    int row = -1;
    DrawGrid()->MouseToCell(x, y, col, row);
    // Both start at -1, and a click outside the cells opens nothing.
    if (col >= 0 && row >= 0)
        OpenPopup(col, row, true);
}

void TFrame_ViewIOAssociation::MouseMove(int x, int y) {
    // Cleared first, so that leaving early or moving to a cell without a message does not keep the
    // hint of the last cell.
    DrawGrid()->setToolTip({});
    if (!FItem)
        return;
    int col = -1;
    int row = -1;
    DrawGrid()->MouseToCell(x, y, col, row);
    const int fieldId = FItem->GetFieldID(FieldSetIndex(), col);
    // The heading row and columns without a field ID have no hint.
    const QString hint = row > 0 && fieldId >= 0 ? FItem->GetCellHint(row, fieldId) : QString();
    if (!hint.isEmpty())
        DrawGrid()->setToolTip(hint);
}
