// The frame around one owner-drawn grid of row items, with its sort state and prompt line.
#pragma once

#include "FrameBase.h"
#include "ListViewItemObject.h"

#include <QPointer>

#include <functional>
#include <memory>

class QLabel;
class QMenu;
class TDrawGrid;
class TGridViewItem;

using TCellPromptEvent = std::function<void(QObject* sender, const QString& text)>;

// Shows a TListOfViews (grid row r shows row item r) or one TGridViewItem that answers for every row, and
// turns the grid's paint, key, mouse and select events into calls on them. Sort state: 0 unsorted, c + 1
// ascending on column c, -(c + 1) descending.
class TFrame_DrawGrid : public TFrame_Base {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_DrawGrid)
public:
    enum TLastInput { liNone = 0, liKey = 1, liMouse = 2 };

    TFrame_DrawGrid(QObject* owner, QWidget* parent);
    ~TFrame_DrawGrid() override;

    void AfterConstruction() override;

    // ---- virtual operations added ----
    virtual void SetupPromptPanel();
    // Hooks of descendants that act on the current cell or on the cell under the mouse.
    virtual bool CurrentCellAction() { return true; }
    virtual bool MouseCellAction() { return true; }
    // Attaches the grid item; it stays its creator's.
    virtual void SetGridItem(TGridViewItem* item);

    // ---- the grid's handlers ----
    void FrameEnter();
    void FrameExit();
    void DrawGridDblClick();
    void DrawGridDrawCell(int col, int row, const QRect& rect, unsigned state);
    void DrawGridEditCell(int col, int row);
    void DrawGridKeyDown(int& key, Qt::KeyboardModifiers shift);
    void DrawGridKeyUp(int& key, Qt::KeyboardModifiers shift);
    void DrawGridBeforeMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void DrawGridMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void DrawGridMouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void DrawGridMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void DrawGridSelectCell(int col, int row, bool& canSelect);

    // ---- rows ----
    void AddObjectRow(TObject* object, int position);
    // Out of range appends.
    void InsertRowItem(TListViewItem* item, int position);
    void TruncateRows(int firstIndex);
    void RemoveObjectRow(TObject* object);
    void ClearGridItem();
    void AttachGridItemKeepFixed(TGridViewItem* item);
    TListViewItem* GetRowItem(int index) const;
    int RowOfObject(TObject* object) const;
    // Makes the object's row current unless it is a fixed row; its row.
    int SelectObjectRow(TObject* object);
    TListViewItem* CurrentRowItem() const;
    // Whether the grid row shows a record (a data row of the grid item's result, or a row item that is no
    // heading); the blank row that an empty grid keeps is none.
    bool IsRecordRow(int row) const;
    void UpdateRowCount();
    void DeleteRow(int index);

    // ---- mouse, sizing, sorting ----
    bool IsDataCellUnderMouse() const;
    bool IsHeadingRowUnderMouse() const;
    void AutoSizeColumnUnderMouse();
    // Each column as wide as its widest cell, never narrower than its caption.
    void AutoSizeColumns();
    // With rows, AutoSizeColumns; without, each column at least as wide as its caption.
    void AutoSizeColumnsIfRows();
    // Widens each column narrower than its caption; the sizing operations, a new grid item or line and a
    // change of the row count end with it, and frames that give their columns widths of their own call it.
    void WidenColumnsToCaptions();
    // The width the column's caption takes with the text margins: the grid item's caption, else the widest
    // of the heading rows'; 0 without a caption.
    int CaptionWidth(int col) const;
    void SortByColumn(int column, bool ascending);
    void SortByFieldName(const QString& name, bool ascending);
    void ScaleColumnsAndRows(double factor);
    void SetFieldSetIndex(int index);
    void PopupAtSelection(QMenu* menu);
    void PopupAtMouse(QMenu* menu);
    void SetColCount(int count);
    void SetRowCount(int count);
    void ApplyStoredColumnWidths();
    QString GetTableText();
    TObject* CurrentObject() const;
    // Repaints; with a grid item, the row count follows the item first.
    void Invalidate();

    TDrawGrid* DrawGrid() const { return FDrawGrid; }
    QFrame* PanelPrompt() const { return FPanelPrompt; }
    QLabel* LabelPrompt() const { return FLabelPrompt; }
    TListOfViews& Rows() const { return *FRows; }
    TGridViewItem* GridItem() const;
    int FieldSetIndex() const { return FFieldSetIndex; }
    int SortState() const { return FSortState; }
    TLastInput LastInput() const { return FLastInput; }
    QPoint LastMousePos() const { return FMousePos; }
    int MouseCol() const { return FMouseCol; }
    int MouseRow() const { return FMouseRow; }
    Qt::CursorShape MouseCursor() const { return FMouseCursor; }
    void SetRememberedCell(int col, int row) {
        FRememberedCol = col;
        FRememberedRow = row;
    }
    int RememberedCol() const { return FRememberedCol; }
    int RememberedRow() const { return FRememberedRow; }
    const TIntegerArray& RowMap() const { return FRowMap; }
    const TIntegerArray& ColumnMap() const { return FColumnMap; }
    // The column's display properties; false for a column without an entry.
    bool GetDisplayProperties(int column, TDisplayProperties& properties) const;

    bool EditOnSingleClick() const { return FEditOnSingleClick; }
    void SetEditOnSingleClick(bool value) { FEditOnSingleClick = value; }
    bool SortOnHeadingClick() const { return FSortOnHeadingClick; }
    void SetSortOnHeadingClick(bool value) { FSortOnHeadingClick = value; }
    bool ClickMode() const { return FClickMode; }
    void SetClickMode(bool value) { FClickMode = value; }
    QColor PromptColour() const { return FPromptColour; }
    void SetPromptColour(const QColor& colour) { FPromptColour = colour; }
    void SetOnCellPrompt(TCellPromptEvent handler) { FOnCellPrompt = std::move(handler); }

private:
    void ConnectGrid();
    void FirePrompt(const QString& text);
    QString CurrentCellPrompt() const;
    void SendCellInput(int col, int row, TCellInputRecord input);
    void RecordMouse(int x, int y);
    // The row item of the grid row; nil outside the row map.
    TListViewItem* RowItemAt(int row) const;
    void SortRowList(bool ascending, const std::function<int(TListViewItem&, TListViewItem&)>& compare);
    void AttachItem(TGridViewItem* item, int colCount, int rowCount);
    void FillRowMap(int count);
    void FillColumnMap(int count);

    TDrawGrid* FDrawGrid;
    QFrame* FPanelPrompt;
    QLabel* FLabelPrompt;
    QLabel* FLabel1;
    std::unique_ptr<TListOfViews> FRows;
    QPointer<QObject> FGridItem;
    int FFieldSetIndex = 0;
    TLastInput FLastInput = liNone;
    // The last mouse press opened the cell's editor: the double click it begins opens no second one.
    bool FPressEdited = false;
    QPoint FMousePos;
    int FMouseCol = -1;
    int FMouseRow = -1;
    Qt::CursorShape FMouseCursor = Qt::ArrowCursor;
    int FRememberedCol = -1;
    int FRememberedRow = -1;
    TIntegerArray FRowMap;
    TIntegerArray FColumnMap;
    TDisplayPropertiesArray FDisplayProperties;
    int FSortState = 0;
    TCellPromptEvent FOnCellPrompt;
    QColor FPromptColour;
    bool FEditOnSingleClick = false;
    bool FSortOnHeadingClick = false;
    bool FClickMode = false;
    bool FHasFocus = false;
};
