// The in-place editors that open over one grid cell, and the cell drawing helpers of the grids.
#pragma once

#include "foundation/CanvasFunctions.h"
#include "foundation/gui/SpinEdit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

#include <functional>

class QImage;
class QTimer;
class TDrawGrid;
class TListViewItem;

using TEditorClosedEvent = std::function<void(QObject* editor)>;

// The cell an editor writes to and how it reports: while live, every change goes to the row item's
// CellEdited. Esc ends live and gives the focus back to the grid; losing the focus hides the editor, fires
// its closed event and frees it later (never inside its own handler).
class TCellEditorLink {
public:
    virtual ~TCellEditorLink() = default;

    int GetRow() const { return FRow; }
    void SetRow(int row) { FRow = row; }
    int GetCol() const { return FCol; }
    void SetCol(int col) { FCol = col; }
    int GetLine() const { return FLine; }
    void SetLine(int line) { FLine = line; }
    bool GetLive() const { return FLive; }
    void SetLive(bool live) { FLive = live; }
    TListViewItem* GetRowItem() const;
    void SetRowItem(TListViewItem* item);
    TDrawGrid* GetGrid() const;
    void SetGrid(TDrawGrid* grid);
    void SetOnClosed(TEditorClosedEvent handler) { FOnClosed = std::move(handler); }
    // Moves the focus to the grid (to the editor's parent without one); false when that failed.
    bool FocusGrid();
    // Hides the editor, fires the closed event and frees it later; once.
    virtual void CloseEditor();

protected:
    explicit TCellEditorLink(QWidget* editor) : FEditor(editor) {}
    // The row item's CellEdited while live; the editor repaints.
    void ReportChange();
    // Live off and the focus to the grid; when the focus cannot move, the editor closes at once.
    void EndLive();
    bool IsClosing() const { return FClosing; }

private:
    QWidget* FEditor;
    QPointer<QObject> FRowItem;
    QPointer<QWidget> FGrid;
    int FRow = 0;
    int FCol = 0;
    int FLine = 0;
    bool FLive = false;
    bool FClosing = false;
    TEditorClosedEvent FOnClosed;
};

// A spin editor; Tab ends live like Esc, F5 repaints, and each key-up writes the value again.
class TSpinEditTemp : public TSpinEdit, public TCellEditorLink {
    Q_OBJECT
public:
    explicit TSpinEditTemp(QWidget* owner);
    // The key-up path: the live change, with any failure swallowed.
    virtual void WriteLive();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

class TEditTemp : public QLineEdit, public TCellEditorLink {
    Q_OBJECT
public:
    explicit TEditTemp(QWidget* owner);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

// A combo editor: made hidden, filled by its row item, then shown with ShowComboEditor.
class TComboBoxTemp : public QComboBox, public TCellEditorLink {
    Q_OBJECT
public:
    explicit TComboBoxTemp(QWidget* owner);
    // Drops the list down 200 ms later, once.
    void DropDownDelayed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QPointer<QTimer> FDropDownTimer;
};

using TSpinEditorFactory = std::function<TSpinEditTemp*(QWidget* owner)>;
using TTextEditorFactory = std::function<TEditTemp*(QWidget* owner)>;

TSpinEditTemp* AsSpinEditTemp(QObject* object);
TEditTemp* AsEditTemp(QObject* object);
TComboBoxTemp* AsComboBoxTemp(QObject* object);

// The cell to edit: the properties' rectangle with HasRect, else the grid's current cell; in the
// coordinates of the grid's parent.
QRect EditorRectInParent(const TDrawGrid* grid, const TDisplayProperties& properties);
void PlaceSpinEditor(int value, TDrawGrid* grid, TSpinEditTemp* editor, const TDisplayProperties& properties);
void PlaceTextEditor(const QString& text, TDrawGrid* grid, TEditTemp* editor,
                     const TDisplayProperties& properties);
// A live editor over the cell, owned by the grid's parent; a nil factory makes the base class. Opening
// reports nothing: live is switched on last.
TSpinEditTemp* CreateSpinEditor(const TSpinEditorFactory& factory, TListViewItem* rowItem, int value,
                                TDrawGrid* grid, int row, int col, int line,
                                const TDisplayProperties& properties, const TEditorClosedEvent& onClosed);
TSpinEditTemp* CreateSpinEditorWithRange(const TSpinEditorFactory& factory, TListViewItem* rowItem, int value,
                                         TDrawGrid* grid, int row, int col, int line,
                                         const TDisplayProperties& properties,
                                         const TEditorClosedEvent& onClosed, int minValue, int maxValue);
TEditTemp* CreateTextEditor(const TTextEditorFactory& factory, TListViewItem* rowItem, const QString& text,
                            TDrawGrid* grid, int row, int col, int line, const TDisplayProperties& properties,
                            const TEditorClosedEvent& onClosed);
// Places the filled combo editor, shows and focuses it, selects the item, then switches live on.
void ShowComboEditor(int itemIndex, TDrawGrid* grid, TComboBoxTemp* editor,
                     const TDisplayProperties& properties);

// On the grid's canvas while it paints: the text in the rectangle (DrawCanvasText) on a clear brush, the
// brush and pen found restored afterwards.
void DrawCellText(const QString& text, QWidget* grid, const QRect& rect,
                  const TDisplayProperties& properties);
void DrawCheckBoxCell(bool checked, QWidget* grid, const QRect& rect, const TDisplayProperties& properties);
// The image at the rectangle's top-left corner.
void DrawImageListCell(const QList<QImage>& images, int imageIndex, QWidget* grid,
                       const TDisplayProperties& properties, const QRect& rect);
