// Our owner-drawn grid: fixed rows and columns, cell rectangles, mouse to cell, column resizing on the
// heading borders, row select, a draw-cell callback and a before-mouse-down event.
#pragma once

#include <QAbstractScrollArea>
#include <QList>

#include <functional>

class QPainter;

// How a cell is drawn: selected, the current cell, a fixed cell.
enum TGridDrawStateFlag : unsigned { gdSelected = 1u << 0, gdFocused = 1u << 1, gdFixed = 1u << 2 };
using TGridDrawState = unsigned;

using TDrawCellEvent =
    std::function<void(QObject* sender, int col, int row, const QRect& rect, TGridDrawState state)>;
using TSelectCellEvent = std::function<void(QObject* sender, int col, int row, bool& canSelect)>;
using TGridMouseEvent =
    std::function<void(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)>;
using TGridMouseMoveEvent = std::function<void(QObject* sender, Qt::KeyboardModifiers shift, int x, int y)>;
// The handler may set the key to 0 to keep the grid from acting on it.
using TGridKeyEvent = std::function<void(QObject* sender, int& key, Qt::KeyboardModifiers shift)>;
using TGridNotifyEvent = std::function<void(QObject* sender)>;

// The grid draws nothing of its own but the cell backgrounds and the grid lines: OnDrawCell paints every
// cell. Coordinates are the grid's client (viewport) coordinates. A mouse press on a heading border starts
// a column resize, which selects no cell; the cursor shape tells the handlers which one it was.
class TDrawGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TDrawGrid(QWidget* parent = nullptr);

    int ColCount() const { return int(FColWidths.size()); }
    int RowCount() const { return int(FRowHeights.size()); }
    void SetColCount(int count);
    void SetRowCount(int count);
    int FixedCols() const { return FFixedCols; }
    int FixedRows() const { return FFixedRows; }
    // Kept below the column (row) count.
    void SetFixedCols(int count);
    void SetFixedRows(int count);
    int DefaultColWidth() const { return FDefaultColWidth; }
    void SetDefaultColWidth(int width);
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    // Every row takes the new height.
    void SetDefaultRowHeight(int height);
    // -1 for a column (row) out of range.
    int ColWidth(int col) const;
    int RowHeight(int row) const;
    void SetColWidth(int col, int width);
    void SetRowHeight(int row, int height);
    int GridLineWidth() const { return 1; }

    // The current cell; moving it asks OnSelectCell first.
    int Col() const { return FCol; }
    int Row() const { return FRow; }
    // Nothing when the value is the current one.
    void SetCol(int col);
    void SetRow(int row);
    // Moves the current cell there when it is a non-fixed cell that OnSelectCell lets be selected.
    bool FocusCell(int col, int row);

    bool RowSelect() const { return FRowSelect; }
    void SetRowSelect(bool value);
    bool ColSizing() const { return FColSizing; }
    void SetColSizing(bool value) { FColSizing = value; }
    bool RowSizing() const { return FRowSizing; }
    void SetRowSizing(bool value) { FRowSizing = value; }

    // The cell's rectangle in client coordinates, without its grid lines; empty outside the grid.
    QRect CellRect(int col, int row) const;
    // The cell under the point; -1 for a coordinate outside every column (row).
    void MouseToCell(int x, int y, int& col, int& row) const;
    // The painter of the cell being drawn; nil outside painting.
    QPainter* Canvas() const { return FCanvas; }
    // The shape the grid shows now: the split cursor over a heading border and during a column resize.
    Qt::CursorShape CursorShape() const { return FCursorShape; }
    bool IsSizing() const { return FSizingCol >= 0; }
    // The text's width and height in the grid's font.
    int TextWidth(const QString& text) const;
    int TextHeight(const QString& text) const;
    // Scrolls the cell into view.
    void ScrollToCell(int col, int row);
    // The first scrollable row at the top of the scrolled area.
    int TopRow() const;
    // Scrolls so that the row is the first below the fixed rows, as far as the scroll range allows.
    void SetTopRow(int row);

    TDrawCellEvent OnDrawCell;
    TSelectCellEvent OnSelectCell;
    TGridNotifyEvent OnDblClick;
    TGridKeyEvent OnKeyDown;
    TGridKeyEvent OnKeyUp;
    // Before the grid's own mouse-down processing.
    TGridMouseEvent OnBeforeMouseDown;
    TGridMouseEvent OnMouseDown;
    TGridMouseMoveEvent OnMouseMove;
    TGridMouseEvent OnMouseUp;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // Left edge of the column (top edge of the row) in client coordinates.
    int ColLeft(int col) const;
    int RowTop(int row) const;
    int FixedWidth() const;
    int FixedHeight() const;
    // The column whose right border lies under x in the heading rows; -1 when none.
    int SizingColumnAt(int x, int y) const;
    void SetCursorShape(Qt::CursorShape shape);
    void DrawCell(QPainter& painter, int col, int row);
    void UpdateScrollBars();
    void ClampCurrent();
    void MoveByKey(int key);
    void PressAt(QMouseEvent* event);

    QList<int> FColWidths;
    QList<int> FRowHeights;
    int FFixedCols = 0;
    int FFixedRows = 1;
    int FDefaultColWidth = 64;
    int FDefaultRowHeight = 24;
    int FCol = 0;
    int FRow = 1;
    bool FRowSelect = false;
    bool FColSizing = true;
    bool FRowSizing = false;
    QPainter* FCanvas = nullptr;
    Qt::CursorShape FCursorShape = Qt::ArrowCursor;
    int FSizingCol = -1;
    int FSizingStartX = 0;
    int FSizingStartWidth = 0;
    // A press not yet released: the system's double click follows the press it belongs to.
    bool FPressed = false;
};

TDrawGrid* AsDrawGrid(QObject* object);
