// The definition-driven table view: the objects of a list in a draw-grid frame, kept in step with the
// list's notifications.
#pragma once

#include "FrameView.h"

class TFrame_DrawGrid;
class TObjectBase;
class TObjectListBase;

// Holds the draw-grid frame that descendants place, fills it with the row items of the viewed list or of
// the object array and follows the list's notifications 1101, 1501, 1503 and 1504.
class TFrame_ViewTableBase : public TFrame_View {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewTableBase)
public:
    TFrame_ViewTableBase();

    // ---- virtual operations added, in slot order ----
    virtual void HandleListNotification(const TViewNotification& record, TFrame_DrawGrid* grid);
    virtual void BuildAll(TFrame_DrawGrid* grid);
    virtual void BuildHeadingRow(TFrame_DrawGrid* grid);
    virtual void AddObjectArrayRows(TFrame_DrawGrid* grid);
    virtual void BuildFromList(TFrame_DrawGrid* grid);
    virtual void AddListRows(TFrame_DrawGrid* grid);
    // The rows after the heading dropped and made again from the viewed list (the heading first when the
    // grid has none), then the columns fitted.
    void RebuildListRows(TFrame_DrawGrid* grid);

    // ---- overrides ----
    void Rescale(TControlDetails* details) override;
    void ObjectAssigned() override;
    void BuildFromDefinition() override {}

    void AutoSizeColumns();
    void AutoSizeColumnsIfRows();
    // The list that holds the object; nil for anything but a TObjectBase in a list.
    static TObjectListBase* ListOfObject(TObject* object);
    void PopupAtSelection(QMenu* menu);
    void PopupAtMouse(QMenu* menu);

    TFrame_DrawGrid* DrawGridFrame() const { return FDrawGridFrame; }
    TObjectListBase* ViewedList() const { return FViewedList; }
    TObjectBase* ViewedObjectBase() const { return FViewedObjectBase; }
    bool AutoSizeOnChange() const { return FAutoSizeOnChange; }
    void SetAutoSizeOnChange(bool value) { FAutoSizeOnChange = value; }
    bool AutoSizeOnAdd() const { return FAutoSizeOnAdd; }
    void SetAutoSizeOnAdd(bool value) { FAutoSizeOnAdd = value; }

protected:
    void SetDrawGridFrame(TFrame_DrawGrid* frame) { FDrawGridFrame = frame; }
    // Sets the grid frame and routes its double click, key and mouse events to the three handlers.
    void AttachDrawGridEvents(TFrame_DrawGrid* frame);
    virtual void Frame_TableDrawGridDblClick() {}
    virtual void Frame_TableDrawGridKeyDown(int&, Qt::KeyboardModifiers) {}
    virtual void Frame_TableDrawGridMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
    void Repaint(TFrame_DrawGrid* grid);

private:
    TFrame_DrawGrid* FDrawGridFrame = nullptr;
    TObjectListBase* FViewedList = nullptr;
    TObjectBase* FViewedObjectBase = nullptr;
    bool FAutoSizeOnChange = true;
    bool FAutoSizeOnAdd = true;
};
