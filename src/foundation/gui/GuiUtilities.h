// Small routines the program's windows share.
#pragma once

#include "foundation/CommonTypesAndConstants.h"
#include "foundation/Globals.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>

class QComboBox;
class QFrame;
class QHeaderView;
class QMetaObject;
class QObject;
class QScreen;
class QThread;
class QTreeView;
class QWidget;
class TSpinEdit;

// Small routines the program's windows share.

// Placement. A rectangle's right edge is left + width and its bottom edge top + height.

// The largest right and bottom edge over the child controls (visible ones only unless includeHidden).
QPoint GetChildControlsExtent(const QWidget* parent, bool includeHidden);
// Shrinks the form to the work area where it is larger, centres it, and keeps it inside the top left.
void FitFormToMonitor(QWidget* form, const QRect& workArea);
void FitFormToMonitor(QWidget* form, const QScreen* monitor);
void FitGroupBoxToParent(QWidget* box, int minimumWidth, int leftMargin, int bottomMargin, int topMargin,
                         int minimumHeight, int rightMargin);
void FitMemoToParent(QWidget* memo, int margin);
// makePlain: no frame, no caption (a label panel is cleared), sent to the back and shown.
void AlignPanelToControl(QFrame* panel, const QWidget* control, int extraWidth, bool makePlain,
                         int extraHeight);
// The owner of a component: the one it names through IOwnerComponent, else its Qt parent.
QObject* ComponentOwner(QObject* component);
// The first window on the chain of owners from the component itself; nullptr when none.
QWidget* FindOwnerForm(QObject* component);
// The nearest parent (not the control itself) of the class; nullptr when none.
QWidget* FindParentOfClass(const QWidget* control, const QMetaObject* widgetClass);
// Edges included.
bool PointInRect(int x, int y, const QRect& rect);
QRect InsetRect(const QRect& rect, int left, int right, int bottom, int top);
QRect ShrinkRect(const QRect& rect, int margin);
// Widens each shown section of the header narrower than its size hint (caption, margins, sort indicator).
void WidenHeaderSectionsToCaptions(QHeaderView& header);
// The absolute (pre-order) index of the node whose row contains the viewport point; -1 when none.
int TreeNodeIndexAt(const QTreeView* tree, int x, int y);
// The panel of a status bar with the given panel widths at the point, with the point relative to the
// panel; -1 outside the bar's height or right of the last panel.
int GetStatusPanelAt(const QWidget* statusBar, const QList<int>& panelWidths, const QPoint& point,
                     QPoint& panelPoint);
// The application's current (override) cursor; the arrow when none is set.
Qt::CursorShape GetCurrentCursor();
// The packed date and time (DOS format, local time) of the first file or folder matching the path
// (wildcards allowed); 0 when none.
std::int32_t GetFileDateStamp(const QString& path);

// Spin edits.
std::int32_t GetSpinEditClampedValue(const TSpinEdit* spinEdit);
bool IsSpinEditValueInRange(const TSpinEdit* spinEdit);
void ResetSpinEditToMin(TSpinEdit* spinEdit);
// Enabled only when range.Min < range.Max.
void SetSpinEditLimits(TSpinEdit* spinEdit, const TIntRange& range);
void SetSpinEditFromRange(TSpinEdit* spinEdit, const TIntRange& range);
// -1 below Min, 1 above Max, 0 inside.
int CompareToRange(std::int32_t value, const TIntRange& range);

// Combo boxes.
using TIntegerFormat = std::function<QString(std::int32_t)>;
void FillComboWithIntegers(QComboBox* combo, const TIntegerArray& integers, const TIntegerFormat& format);
// The caption of a mapping kind, as a format routine for FillComboWithIntegers.
QString MappingKindCaptionAdapter(std::int32_t kind);
// Selects the first item equal to the text; -1 (selection unchanged) when none.
int SelectComboItem(QComboBox* combo, const QString& text);
// Selects the first item equal to the combo's text; -1 (selection unchanged) when none.
int SelectComboItemByText(QComboBox* combo);

// Threads: asks the worker to stop, waits for it while still serving the calls it makes into the GUI
// thread, then frees it and clears the reference. nullptr does nothing.
void StopAndFreeThread(QThread*& thread);

// The folder of the program's pictures: "IMG" beside the program file, ending with "/"; set at start.
const QString& ImageFolder();
void InitImageFolder();
