/*
 * Opens spin, text and combo editors over one grid cell and passes their changes to the row item
 * while they are live. The opening helpers load and show an editor first and switch live on
 * afterwards, so loading does not count as an edit. From then on a change signal runs through
 * ReportChange to the row item's CellEdited. Closing follows the focus: Escape sends it back to
 * the grid, and the focus-out event that results closes the editor. The drawing helpers at the end
 * paint on the grid's canvas and draw nothing when there is none.
 */
#include "CellEditors.h"

#include "GridsOverride.h"
#include "ListViewItemObject.h"
#include "foundation/ExceptionGuard.h"

#include <QApplication>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

namespace {

constexpr int kDropDownDelayMs = 200;

QPainter* GridCanvas(QWidget* grid) {
    const TDrawGrid* drawGrid = AsDrawGrid(grid);
    return drawGrid ? drawGrid->Canvas() : nullptr;
}

// Parents the editor to the grid's parent, places it over the cell, shows and focuses it.
void PlaceOverCell(QWidget* editor, TDrawGrid* grid, const TDisplayProperties& properties) {
    // The rectangle below is in the coordinates of the grid's parent, so an editor made under
    // another widget has to move there first. setParent also hides the widget, which is why show()
    // comes later.
    if (QWidget* parent = grid->parentWidget(); parent && editor->parentWidget() != parent)
        editor->setParent(parent);
    editor->setGeometry(EditorRectInParent(grid, properties));
    editor->show();
    editor->raise();
    editor->setFocus(Qt::OtherFocusReason);
}

template <class E> void Bind(E* editor, TListViewItem* rowItem, TDrawGrid* grid, int row, int col, int line) {
    editor->SetGrid(grid);
    editor->SetRowItem(rowItem);
    editor->SetRow(row);
    editor->SetCol(col);
    editor->SetLine(line);
}

// Live goes on last, once the closed event and the row item's active editor are in place, so the
// first reported change finds both set.
template <class E> void Finish(E* editor, TListViewItem* rowItem, const TEditorClosedEvent& onClosed) {
    editor->SetOnClosed(onClosed);
    if (rowItem)
        rowItem->SetActiveEditor(editor);
    editor->SetLive(true);
}

} // namespace

// ---- TCellEditorLink ----

TListViewItem* TCellEditorLink::GetRowItem() const {
    // The QPointer clears itself when the row item is destroyed, so no dangling pointer is handed
    // on.
    return AsListViewItem(FRowItem.data());
}

void TCellEditorLink::SetRowItem(TListViewItem* item) {
    FRowItem = item;
}

TDrawGrid* TCellEditorLink::GetGrid() const {
    return AsDrawGrid(FGrid.data());
}

void TCellEditorLink::SetGrid(TDrawGrid* grid) {
    FGrid = grid;
}

bool TCellEditorLink::FocusGrid() {
    QWidget* target = FGrid ? FGrid.data() : FEditor->parentWidget();
    if (!target || !target->isVisible() || !target->isEnabled())
        return false;
    target->setFocus(Qt::OtherFocusReason);
    // In an inactive window setFocus takes effect only on activation, so the outcome is read back
    // instead of assumed.
    return target->hasFocus();
}

void TCellEditorLink::ReportChange() {
    TListViewItem* item = GetRowItem();
    // Drops changes made while the editor is being loaded or after EndLive, and those of an editor
    // without a row item.
    if (!FLive || !item)
        return;
    item->CellEdited(FEditor, FRow, FCol, FLine);
    FEditor->update();
}

void TCellEditorLink::EndLive() {
    FLive = false;
    // Taking the focus from the editor sends it a focus-out event, which calls CloseEditor, so a
    // direct call is needed only when the focus could not move.
    if (!FocusGrid())
        CloseEditor();
}

void TCellEditorLink::CloseEditor() {
    if (FClosing)
        return;
    // Set before hide(), because hiding a focused widget moves the focus and re-enters here
    // through focusOutEvent. The nested call then returns at once and the closed event fires a
    // single time.
    FClosing = true;
    FLive = false;
    FEditor->hide();
    if (FOnClosed)
        GuardedCall([this] { FOnClosed(FEditor); });
    FEditor->deleteLater();
}

// ---- TSpinEditTemp ----

TSpinEditTemp::TSpinEditTemp(QWidget* owner) : TSpinEdit(owner), TCellEditorLink(this) {
    // An explicit hide keeps the editor from appearing together with its parent; PlaceOverCell
    // shows it.
    hide();
    connect(this, &QSpinBox::valueChanged, this, [this] { GuardedCall([this] { ReportChange(); }); });
}

void TSpinEditTemp::WriteLive() {
    try {
        ReportChange();
    } catch (...) {
        // The key-up path reports quietly; the change handler has reported the value already.
    }
}

bool TSpinEditTemp::event(QEvent* event) {
    // QWidget::event uses Tab to move to the next control before keyPressEvent would see it, so
    // Tab must be caught here. Shift+Tab arrives as Key_Backtab and keeps the normal traversal.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab) {
        EndLive();
        return true;
    }
    return TSpinEdit::event(event);
}

void TSpinEditTemp::keyPressEvent(QKeyEvent* event) {
    // Escape undoes nothing: changes already reported stay with the row item. Skipping the base
    // call leaves the event accepted, so it does not travel on to a parent such as a dialog.
    if (event->key() == Qt::Key_Escape) {
        EndLive();
        return;
    }
    if (event->key() == Qt::Key_F5)
        update();
    TSpinEdit::keyPressEvent(event);
}

// Reports after the base class has handled the key, even if the value did not change. Once Escape
// or Tab has ended live, ReportChange ignores the release of that key.
void TSpinEditTemp::keyReleaseEvent(QKeyEvent* event) {
    TSpinEdit::keyReleaseEvent(event);
    WriteLive();
}

void TSpinEditTemp::focusOutEvent(QFocusEvent* event) {
    TSpinEdit::focusOutEvent(event);
    // A popup, such as the context menu, takes the focus only for a while, so the editor stays
    // open under it. Other reasons, a switch to another window included, close it.
    if (event->reason() != Qt::PopupFocusReason)
        CloseEditor();
}

// ---- TEditTemp ----

TEditTemp::TEditTemp(QWidget* owner) : QLineEdit(owner), TCellEditorLink(this) {
    hide();
    // textChanged also fires for setText, unlike textEdited, so the live flag alone separates
    // typing from loading.
    connect(this, &QLineEdit::textChanged, this, [this] { GuardedCall([this] { ReportChange(); }); });
}

void TEditTemp::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        EndLive();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TEditTemp::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        CloseEditor();
}

// ---- TComboBoxTemp ----

TComboBoxTemp::TComboBoxTemp(QWidget* owner) : QComboBox(owner), TCellEditorLink(this) {
    hide();
    // Adding the first item to an empty combo already changes the index from -1 to 0, so live must
    // stay off while the list is filled.
    connect(this, &QComboBox::currentIndexChanged, this, [this] { GuardedCall([this] { ReportChange(); }); });
}

void TComboBoxTemp::DropDownDelayed() {
    // A pending timer blocks a second one. After it has fired and been deleted the QPointer is
    // null again, and a later call can start a new one.
    if (FDropDownTimer)
        return;
    FDropDownTimer = new QTimer(this);
    FDropDownTimer->setSingleShot(true);
    connect(FDropDownTimer, &QTimer::timeout, this, [this] {
        // Deferred because the timer is still emitting its own timeout signal here.
        FDropDownTimer->deleteLater();
        GuardedCall([this] { showPopup(); });
    });
    FDropDownTimer->start(kDropDownDelayMs);
}

void TComboBoxTemp::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        EndLive();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void TComboBoxTemp::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    // The combo's own drop-down list takes the focus with this reason; closing on it would remove
    // the editor as soon as the list opened.
    if (event->reason() != Qt::PopupFocusReason)
        CloseEditor();
}

// ---- helpers ----

TSpinEditTemp* AsSpinEditTemp(QObject* object) {
    return qobject_cast<TSpinEditTemp*>(object);
}

TEditTemp* AsEditTemp(QObject* object) {
    return qobject_cast<TEditTemp*>(object);
}

TComboBoxTemp* AsComboBoxTemp(QObject* object) {
    return qobject_cast<TComboBoxTemp*>(object);
}

QRect EditorRectInParent(const TDrawGrid* grid, const TDisplayProperties& properties) {
    const QRect cell = properties.HasRect ? properties.Rect : grid->CellRect(grid->Col(), grid->Row());
    const QWidget* parent = grid->parentWidget();
    // The cell is in viewport coordinates. With the viewport at (11, 31) inside the parent, a cell
    // at (40, 20) puts the editor at (51, 51), its size unchanged.
    const QPoint origin = parent ? grid->viewport()->mapTo(parent, cell.topLeft()) : cell.topLeft();
    return {origin, cell.size()};
}

void PlaceSpinEditor(int value, TDrawGrid* grid, TSpinEditTemp* editor,
                     const TDisplayProperties& properties) {
    PlaceOverCell(editor, grid, properties);
    editor->SetValue(value);
}

void PlaceTextEditor(const QString& text, TDrawGrid* grid, TEditTemp* editor,
                     const TDisplayProperties& properties) {
    // Live is not touched here, so a different text set on an editor that is already live is
    // reported as an edit.
    editor->setText(text);
    PlaceOverCell(editor, grid, properties);
}

TSpinEditTemp* CreateSpinEditor(const TSpinEditorFactory& factory, TListViewItem* rowItem, int value,
                                TDrawGrid* grid, int row, int col, int line,
                                const TDisplayProperties& properties, const TEditorClosedEvent& onClosed) {
    QWidget* owner = grid->parentWidget();
    // A factory must return a non-null editor, as Bind uses it at once.
    TSpinEditTemp* editor = factory ? factory(owner) : new TSpinEditTemp(owner);
    Bind(editor, rowItem, grid, row, col, line);
    PlaceSpinEditor(value, grid, editor, properties);
    Finish(editor, rowItem, onClosed);
    return editor;
}

TSpinEditTemp* CreateSpinEditorWithRange(const TSpinEditorFactory& factory, TListViewItem* rowItem, int value,
                                         TDrawGrid* grid, int row, int col, int line,
                                         const TDisplayProperties& properties,
                                         const TEditorClosedEvent& onClosed, int minValue, int maxValue) {
    TSpinEditTemp* editor =
        CreateSpinEditor(factory, rowItem, value, grid, row, col, line, properties, onClosed);
    // Narrowing the range can clamp the value and emit valueChanged: 50 under a maximum of 20
    // becomes 20. With live off the row item is not told of that.
    editor->SetLive(false);
    editor->SetMinValue(minValue);
    editor->SetMaxValue(maxValue);
    editor->SetLive(true);
    return editor;
}

TEditTemp* CreateTextEditor(const TTextEditorFactory& factory, TListViewItem* rowItem, const QString& text,
                            TDrawGrid* grid, int row, int col, int line, const TDisplayProperties& properties,
                            const TEditorClosedEvent& onClosed) {
    QWidget* owner = grid->parentWidget();
    TEditTemp* editor = factory ? factory(owner) : new TEditTemp(owner);
    Bind(editor, rowItem, grid, row, col, line);
    PlaceTextEditor(text, grid, editor, properties);
    Finish(editor, rowItem, onClosed);
    return editor;
}

void ShowComboEditor(int itemIndex, TDrawGrid* grid, TComboBoxTemp* editor,
                     const TDisplayProperties& properties) {
    // Only the grid is bound here; the row item, row, column, line and closed event must have been
    // set by the caller.
    editor->SetGrid(grid);
    PlaceOverCell(editor, grid, properties);
    editor->setCurrentIndex(itemIndex);
    editor->SetLive(true);
}

void DrawCellText(const QString& text, QWidget* grid, const QRect& rect,
                  const TDisplayProperties& properties) {
    QPainter* canvas = GridCanvas(grid);
    if (!canvas)
        return;
    const QBrush brush = canvas->brush();
    const QPen pen = canvas->pen();
    canvas->setBrush(Qt::NoBrush);
    DrawCanvasText(text, *canvas, rect, properties);
    canvas->setBrush(brush);
    canvas->setPen(pen);
}

void DrawCheckBoxCell(bool checked, QWidget* grid, const QRect& rect, const TDisplayProperties& properties) {
    if (QPainter* canvas = GridCanvas(grid))
        DrawCheckBoxCanvas(checked, *canvas, rect, properties);
}

void DrawImageListCell(const QList<QImage>& images, int imageIndex, QWidget* grid, const TDisplayProperties&,
                       const QRect& rect) {
    QPainter* canvas = GridCanvas(grid);
    // An index outside the list draws nothing: with 3 images, 0 to 2 are painted and -1 or 3 is
    // skipped. The image keeps its own size and is not fitted to the rectangle.
    if (canvas && imageIndex >= 0 && imageIndex < images.size())
        canvas->drawImage(rect.topLeft(), images[imageIndex]);
}
