/*
 * Lays out, paints and scrolls a grid of cells from two lists, the column widths and the row
 * heights, and turns mouse and key input into moves of one current cell. Positions are summed from
 * the lists on demand and shifted by the scroll bar values, so a change of size or count refreshes
 * the scroll ranges and asks for a repaint. Clicks, keys and the setters for the current cell all
 * pass through FocusCell, which may refuse the move.
 */
#include "GridsOverride.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {

// How near a heading border the mouse must be to resize the column.
constexpr int kSizingMargin = 3;
constexpr int kMinColWidth = 1;

} // namespace

TDrawGrid::TDrawGrid(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    setFrameShape(QFrame::StyledPanel);
    SetColCount(5);
    SetRowCount(5);
}

// Columns that remain keep their widths and added ones take the default. One column stays
// scrollable if there is any: with 3 fixed columns, a count of 3 lowers the fixed ones to 2.
void TDrawGrid::SetColCount(int count) {
    count = std::max(count, 0);
    FColWidths.resize(count, FDefaultColWidth);
    if (FFixedCols >= count)
        FFixedCols = std::max(count - 1, 0);
    ClampCurrent();
    UpdateScrollBars();
    viewport()->update();
}

void TDrawGrid::SetRowCount(int count) {
    count = std::max(count, 0);
    FRowHeights.resize(count, FDefaultRowHeight);
    if (FFixedRows >= count)
        FFixedRows = std::max(count - 1, 0);
    ClampCurrent();
    UpdateScrollBars();
    viewport()->update();
}

void TDrawGrid::SetFixedCols(int count) {
    FFixedCols = std::clamp(count, 0, std::max(ColCount() - 1, 0));
    ClampCurrent();
    UpdateScrollBars();
    viewport()->update();
}

void TDrawGrid::SetFixedRows(int count) {
    FFixedRows = std::clamp(count, 0, std::max(RowCount() - 1, 0));
    ClampCurrent();
    UpdateScrollBars();
    viewport()->update();
}

void TDrawGrid::SetDefaultColWidth(int width) {
    FDefaultColWidth = std::max(width, kMinColWidth);
    std::fill(FColWidths.begin(), FColWidths.end(), FDefaultColWidth);
    UpdateScrollBars();
    viewport()->update();
}

void TDrawGrid::SetDefaultRowHeight(int height) {
    FDefaultRowHeight = std::max(height, 1);
    std::fill(FRowHeights.begin(), FRowHeights.end(), FDefaultRowHeight);
    UpdateScrollBars();
    viewport()->update();
}

int TDrawGrid::ColWidth(int col) const {
    return col >= 0 && col < ColCount() ? FColWidths[col] : -1;
}

int TDrawGrid::RowHeight(int row) const {
    return row >= 0 && row < RowCount() ? FRowHeights[row] : -1;
}

void TDrawGrid::SetColWidth(int col, int width) {
    if (col < 0 || col >= ColCount())
        return;
    FColWidths[col] = std::max(width, kMinColWidth);
    UpdateScrollBars();
    viewport()->update();
}

void TDrawGrid::SetRowHeight(int row, int height) {
    if (row < 0 || row >= RowCount())
        return;
    FRowHeights[row] = std::max(height, 1);
    UpdateScrollBars();
    viewport()->update();
}

void TDrawGrid::SetRowSelect(bool value) {
    FRowSelect = value;
    viewport()->update();
}

// Moves the current cell back into range without asking OnSelectCell, because the old cell may no
// longer exist. The upper bound is raised to the fixed count since std::clamp needs ordered
// bounds: 0 columns give 0 and 0, not 0 and -1.
void TDrawGrid::ClampCurrent() {
    FCol = std::clamp(FCol, FFixedCols, std::max(ColCount() - 1, FFixedCols));
    FRow = std::clamp(FRow, FFixedRows, std::max(RowCount() - 1, FFixedRows));
}

void TDrawGrid::SetCol(int col) {
    if (col != FCol)
        FocusCell(col, FRow);
}

void TDrawGrid::SetRow(int row) {
    if (row != FRow)
        FocusCell(FCol, row);
}

// Values out of range are refused, not clamped, so the -1 that MouseToCell reports for a miss
// leaves the current cell where it is. The handler runs before FCol and FRow change and can still
// read the old cell.
bool TDrawGrid::FocusCell(int col, int row) {
    if (col < FFixedCols || col >= ColCount() || row < FFixedRows || row >= RowCount())
        return false;
    bool canSelect = true;
    if (OnSelectCell)
        OnSelectCell(this, col, row, canSelect);
    if (!canSelect)
        return false;
    FCol = col;
    FRow = row;
    ScrollToCell(col, row);
    viewport()->update();
    return true;
}

// ---- geometry ----

int TDrawGrid::FixedWidth() const {
    int width = 0;
    for (int c = 0; c < std::min(FFixedCols, ColCount()); ++c)
        width += FColWidths[c] + GridLineWidth();
    return width;
}

int TDrawGrid::FixedHeight() const {
    int height = 0;
    for (int r = 0; r < std::min(FFixedRows, RowCount()); ++r)
        height += FRowHeights[r] + GridLineWidth();
    return height;
}

// Only scrollable columns move with the scroll bar. With widths of 64 and a line of 1, column 2
// starts at 130, or at 100 when scrolled by 30; as a fixed column it would stay at 130.
int TDrawGrid::ColLeft(int col) const {
    int left = 0;
    for (int c = 0; c < col; ++c)
        left += FColWidths[c] + GridLineWidth();
    return col < FFixedCols ? left : left - horizontalScrollBar()->value();
}

int TDrawGrid::RowTop(int row) const {
    int top = 0;
    for (int r = 0; r < row; ++r)
        top += FRowHeights[r] + GridLineWidth();
    return row < FFixedRows ? top : top - verticalScrollBar()->value();
}

QRect TDrawGrid::CellRect(int col, int row) const {
    if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount())
        return {};
    return {ColLeft(col), RowTop(row), FColWidths[col], FRowHeights[row]};
}

// The loops start at the lowest index and stop at the first hit, so a fixed cell wins over a
// scrolled one lying beneath it. A grid line counts as part of the cell to its left or above it.
void TDrawGrid::MouseToCell(int x, int y, int& col, int& row) const {
    col = -1;
    row = -1;
    for (int c = 0; c < ColCount() && col < 0; ++c) {
        const int left = ColLeft(c);
        if (c >= FFixedCols && left + FColWidths[c] < FixedWidth())
            continue;
        if (x >= left && x < left + FColWidths[c] + GridLineWidth())
            col = c;
    }
    for (int r = 0; r < RowCount() && row < 0; ++r) {
        const int top = RowTop(r);
        if (r >= FFixedRows && top + FRowHeights[r] < FixedHeight())
            continue;
        if (y >= top && y < top + FRowHeights[r] + GridLineWidth())
            row = r;
    }
}

// A resize can start only in the fixed rows. A column whose right edge is at 64 answers for x from
// 61 to 67; where borders lie closer together than that, the lower column index wins.
int TDrawGrid::SizingColumnAt(int x, int y) const {
    if (!FColSizing || y < 0 || y >= FixedHeight())
        return -1;
    for (int c = 0; c < ColCount(); ++c) {
        const int right = ColLeft(c) + FColWidths[c];
        if (std::abs(x - right) <= kSizingMargin)
            return c;
    }
    return -1;
}

int TDrawGrid::TextWidth(const QString& text) const {
    return fontMetrics().horizontalAdvance(text);
}

int TDrawGrid::TextHeight(const QString& text) const {
    return fontMetrics().boundingRect(text.isEmpty() ? QStringLiteral("Ag") : text).height();
}

void TDrawGrid::ScrollToCell(int col, int row) {
    const QRect cell = CellRect(col, row);
    if (cell.isNull())
        return;
    const QRect area = viewport()->rect();
    // The near edge is tested first. If the far edge sticks out, the distance is limited so that
    // the start of a cell wider than the free area stays visible: a cell from 300 to 363, an area
    // ending at 319 and 65 fixed pixels give min(44, 235) = 44.
    if (col >= FFixedCols) {
        QScrollBar* bar = horizontalScrollBar();
        if (cell.left() < FixedWidth())
            bar->setValue(bar->value() - (FixedWidth() - cell.left()));
        else if (cell.right() > area.right())
            bar->setValue(bar->value() + std::min(cell.right() - area.right(), cell.left() - FixedWidth()));
    }
    if (row >= FFixedRows) {
        QScrollBar* bar = verticalScrollBar();
        if (cell.top() < FixedHeight())
            bar->setValue(bar->value() - (FixedHeight() - cell.top()));
        else if (cell.bottom() > area.bottom())
            bar->setValue(bar->value() + std::min(cell.bottom() - area.bottom(), cell.top() - FixedHeight()));
    }
}

// A row partly hidden at the top is passed over. With rows of 24 plus a line of 1 and a scroll
// value of 30, the tops are 0, 25 and 50, so the third scrollable row is returned.
int TDrawGrid::TopRow() const {
    int top = 0;
    const int scrolled = verticalScrollBar()->value();
    for (int r = FFixedRows; r < RowCount(); ++r) {
        if (top >= scrolled)
            return r;
        top += FRowHeights[r] + GridLineWidth();
    }
    return std::max(FFixedRows, RowCount() - 1);
}

void TDrawGrid::SetTopRow(int row) {
    int top = 0;
    for (int r = FFixedRows; r < std::min(row, RowCount()); ++r)
        top += FRowHeights[r] + GridLineWidth();
    // The range must be current before setValue, which cuts the value to it.
    UpdateScrollBars();
    verticalScrollBar()->setValue(top);
    viewport()->update();
}

// The range is the full size less the viewport: 5 columns of 64 with their lines take 325, so a
// viewport of 200 gives 0 to 125. The page step leaves out the fixed cells, which do not scroll.
void TDrawGrid::UpdateScrollBars() {
    int width = 0;
    for (int w : FColWidths)
        width += w + GridLineWidth();
    int height = 0;
    for (int h : FRowHeights)
        height += h + GridLineWidth();
    const QSize area = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, width - area.width()));
    horizontalScrollBar()->setPageStep(std::max(1, area.width() - FixedWidth()));
    verticalScrollBar()->setRange(0, std::max(0, height - area.height()));
    verticalScrollBar()->setPageStep(std::max(1, area.height() - FixedHeight()));
}

// ---- painting ----

void TDrawGrid::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    // Canvas() lends this painter to the draw handlers only while it lives, hence the reset at the
    // end.
    FCanvas = &painter;
    // Scrolled cells first, then the fixed ones over them.
    for (int pass = 0; pass < 2; ++pass)
        for (int r = 0; r < RowCount(); ++r)
            for (int c = 0; c < ColCount(); ++c)
                if ((r < FFixedRows || c < FFixedCols) == (pass == 1))
                    DrawCell(painter, c, r);
    FCanvas = nullptr;
}

void TDrawGrid::DrawCell(QPainter& painter, int col, int row) {
    const QRect cell = CellRect(col, row);
    if (!cell.intersects(viewport()->rect()))
        return;
    const bool fixed = col < FFixedCols || row < FFixedRows;
    const bool focused = col == FCol && row == FRow;
    // A fixed cell is never marked selected, even in the current row. With row select, the other
    // scrollable cells of that row get gdSelected without gdFocused.
    const bool selected = !fixed && (focused || (FRowSelect && row == FRow));
    const TGridDrawState state =
        (fixed ? gdFixed : 0u) | (focused ? gdFocused : 0u) | (selected ? gdSelected : 0u);
    // Saving and restoring undoes the pen, brush and clipping a handler leaves behind, and the
    // clip keeps long text out of the next cell.
    painter.save();
    painter.setClipRect(cell.adjusted(0, 0, GridLineWidth(), GridLineWidth()));
    const QPalette& colours = palette();
    painter.fillRect(cell, fixed      ? colours.color(QPalette::Button)
                           : selected ? colours.color(QPalette::Highlight)
                                      : colours.color(QPalette::Base));
    painter.setPen(selected ? colours.color(QPalette::HighlightedText) : colours.color(QPalette::Text));
    if (OnDrawCell)
        OnDrawCell(this, col, row, cell, state);
    painter.restore();
    painter.save();
    painter.setPen(colours.color(QPalette::Mid));
    painter.drawLine(cell.right() + 1, cell.top(), cell.right() + 1, cell.bottom() + 1);
    painter.drawLine(cell.left(), cell.bottom() + 1, cell.right() + 1, cell.bottom() + 1);
    painter.restore();
}

void TDrawGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

// Repaints everything instead of shifting pixels, because the fixed cells stay in place while the
// others move.
void TDrawGrid::scrollContentsBy(int, int) {
    viewport()->update();
}

// ---- mouse ----

void TDrawGrid::SetCursorShape(Qt::CursorShape shape) {
    FCursorShape = shape;
    viewport()->setCursor(shape);
}

// The order matters to handlers: OnBeforeMouseDown still sees the old current cell and cursor,
// while OnMouseDown sees the outcome, either of the cell move or of a resize that has begun.
void TDrawGrid::PressAt(QMouseEvent* event) {
    const int x = event->position().toPoint().x();
    const int y = event->position().toPoint().y();
    if (OnBeforeMouseDown)
        OnBeforeMouseDown(this, event->button(), event->modifiers(), x, y);
    setFocus(Qt::MouseFocusReason);
    const int sizingCol = event->button() == Qt::LeftButton ? SizingColumnAt(x, y) : -1;
    if (sizingCol >= 0) {
        FSizingCol = sizingCol;
        FSizingStartX = x;
        FSizingStartWidth = FColWidths[sizingCol];
        SetCursorShape(Qt::SplitHCursor);
    } else if (event->button() == Qt::LeftButton) {
        int col = -1;
        int row = -1;
        MouseToCell(x, y, col, row);
        // With row select, a press on a fixed column, or beside the columns where col is -1, keeps
        // the current column so that FocusCell can accept the row.
        FocusCell(FRowSelect && col < FFixedCols ? FCol : col, row);
    }
    if (OnMouseDown)
        OnMouseDown(this, event->button(), event->modifiers(), x, y);
}

void TDrawGrid::mousePressEvent(QMouseEvent* event) {
    FPressed = true;
    PressAt(event);
}

// The window system delivers a double click after its second press, which has been handled already; a
// double click that comes alone is its own press.
void TDrawGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!FPressed)
        PressAt(event);
    if (OnDblClick)
        OnDblClick(this);
}

void TDrawGrid::mouseMoveEvent(QMouseEvent* event) {
    const int x = event->position().toPoint().x();
    const int y = event->position().toPoint().y();
    // The width is worked out from the values stored at the press: a column 64 wide, pressed at x
    // 65 and dragged to 90, becomes 89. The cursor is updated only with no button down and so
    // stays split during a resize.
    if (FSizingCol >= 0)
        SetColWidth(FSizingCol, FSizingStartWidth + x - FSizingStartX);
    else if (event->buttons() == Qt::NoButton)
        SetCursorShape(SizingColumnAt(x, y) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
    if (OnMouseMove)
        OnMouseMove(this, event->modifiers(), x, y);
}

// The resize ends before OnMouseUp, so IsSizing() is already false in the handler, while the
// cursor shape still tells that a resize took place.
void TDrawGrid::mouseReleaseEvent(QMouseEvent* event) {
    FPressed = false;
    FSizingCol = -1;
    if (OnMouseUp)
        OnMouseUp(this, event->button(), event->modifiers(), event->position().toPoint().x(),
                  event->position().toPoint().y());
}

// ---- keys ----

void TDrawGrid::keyPressEvent(QKeyEvent* event) {
    int key = event->key();
    if (OnKeyDown)
        OnKeyDown(this, key, event->modifiers());
    if (key != 0)
        MoveByKey(key);
}

void TDrawGrid::keyReleaseEvent(QKeyEvent* event) {
    int key = event->key();
    if (OnKeyUp)
        OnKeyUp(this, key, event->modifiers());
}

void TDrawGrid::MoveByKey(int key) {
    // A page counts rows of the default height: 200 free pixels and a height of 24 give 8 rows.
    // Page moves are cut to the first and last scrollable row because FocusCell would refuse a row
    // beyond them.
    const int page = std::max(1, (viewport()->height() - FixedHeight()) / std::max(1, FDefaultRowHeight));
    switch (key) {
    case Qt::Key_Up:
        FocusCell(FCol, FRow - 1);
        break;
    case Qt::Key_Down:
        FocusCell(FCol, FRow + 1);
        break;
    case Qt::Key_Left:
        FocusCell(FCol - 1, FRow);
        break;
    case Qt::Key_Right:
        FocusCell(FCol + 1, FRow);
        break;
    case Qt::Key_PageUp:
        FocusCell(FCol, std::max(FFixedRows, FRow - page));
        break;
    case Qt::Key_PageDown:
        FocusCell(FCol, std::min(RowCount() - 1, FRow + page));
        break;
    case Qt::Key_Home:
        FocusCell(FFixedCols, FRow);
        break;
    case Qt::Key_End:
        FocusCell(ColCount() - 1, FRow);
        break;
    default:
        break;
    }
}

TDrawGrid* AsDrawGrid(QObject* object) {
    return qobject_cast<TDrawGrid*>(object);
}
