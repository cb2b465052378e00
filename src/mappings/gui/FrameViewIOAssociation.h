// The draw-grid frame of a register association with its popup menu and keys.
#pragma once

#include "views/FrameDrawGrid.h"

class QAction;
class TIOAssociationBaseView;
class TIOAssociationBlockView;
class TIOAssociationRandomView;

// Carries the grid item of one association: "Add", "Delete" and "Edit - F2" in its popup (by the kind of
// item and the cell), Space or the menu key open it, Insert adds a row, Delete deletes the current one, a
// right click opens it at the mouse, and the mouse shows the cell's messages as the grid's hint.
class TFrame_ViewIOAssociation : public TFrame_DrawGrid {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewIOAssociation)
public:
    TFrame_ViewIOAssociation(QObject* owner, QWidget* parent);
    void AfterConstruction() override;

    void AddRow();
    void DeleteRow(int row);
    // Makes the cell current and acts as F2 does.
    void EditCell(int row, int column);
    void Cleanup();
    // False without an association item.
    bool IsValid();
    // True without an item; else the item's most rows hold the association's count.
    bool CountFits();
    // Caches the item as a random, block or base association item.
    void SetGridItem(TGridViewItem* item) override;

    // Sets the three entries' visibility for the grid cell; false when no popup may open there.
    bool PreparePopup(int col, int row);
    QMenu* PopupMenu_DrawGrid() const { return FPopup; }
    TIOAssociationBaseView* AssociationItem() const { return FItem; }

    void Popup_AddClick();
    void Popup_DeleteClick();
    void Popup_EditClick();

private:
    void KeyDown(int key);
    void MouseDown(Qt::MouseButton button, int x, int y);
    void MouseMove(int x, int y);
    void OpenPopup(int col, int row, bool atMouse);

    QMenu* FPopup = nullptr;
    QAction* FPopupAdd = nullptr;
    QAction* FPopupDelete = nullptr;
    QAction* FPopupEdit = nullptr;
    TIOAssociationBaseView* FItem = nullptr;
    TIOAssociationBlockView* FBlockItem = nullptr;
    TIOAssociationRandomView* FRandomItem = nullptr;
    int FPopupCol = -1;
    int FPopupRow = -1;
};
