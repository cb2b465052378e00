/*
 * Collects small helpers for the user interface: fitting and aligning widgets, finding owners and
 * parents, hit testing, filling spin edits and combo boxes, stamping files and ending worker
 * threads. Most work directly on the widget passed in and keep no state. The exception is the
 * image folder, one shared string that InitImageFolder must set before ImageFolder returns a
 * useful path.
 */
#include "GuiUtilities.h"

#include "ControlDetails.h"
#include "SpinEdit.h"
#include "foundation/MappingKindCaption.h"
#include "foundation/SafeFree.h"
#include "foundation/ViewInterface.h"
#include "platform/ProgramFile.h"
#include "platform/SysUtils.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QThread>
#include <QTreeView>

#include <algorithm>

namespace {

int ClientWidth(const QWidget* control) {
    return control->contentsRect().width();
}

int ClientHeight(const QWidget* control) {
    return control->contentsRect().height();
}

// Walks the rows of the model in pre-order; stops when the visitor answers true.
bool VisitRows(const QAbstractItemModel* model, const QModelIndex& parent,
               const std::function<bool(const QModelIndex&)>& visitor) {
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        // The row itself is visited before its children, and a true from a deeper level ends the
        // outer loops as well.
        if (visitor(index) || VisitRows(model, index, visitor))
            return true;
    }
    return false;
}

// The packed stamp holds the years 1980 to 2107; a time outside them is clamped to the nearest end.
std::int32_t DosDateTime(const QDateTime& stamp) {
    static const QDateTime first(QDate(1980, 1, 1), QTime(0, 0));
    static const QDateTime last(QDate(2107, 12, 31), QTime(23, 59, 59));
    const QDateTime clamped = std::clamp(stamp, first, last);
    const QDate d = clamped.date();
    const QTime t = clamped.time();
    // 5 March 2024 packs as 44 << 9 | 3 << 5 | 5 = 22629. Seconds are halved to fit five bits, so
    // 20 and 21 give the same stamp. From 2044 on the top bit is set and the signed result is
    // negative.
    const std::uint32_t date = std::uint32_t((d.year() - 1980) << 9 | d.month() << 5 | d.day());
    const std::uint32_t time = std::uint32_t(t.hour() << 11 | t.minute() << 5 | t.second() / 2);
    return std::int32_t(date << 16 | time);
}

QString& ImageFolderValue() {
    // A function-local static is built on first use, so it does not depend on the initialisation
    // order of other globals.
    static QString folder;
    return folder;
}

} // namespace

QPoint GetChildControlsExtent(const QWidget* parent, bool includeHidden) {
    QPoint extent(0, 0);
    for (const QWidget* child : ChildControls(parent)) {
        // isVisibleTo asks whether the child would show if the parent did, so the extent can be
        // measured before the parent is on screen.
        if (!includeHidden && !child->isVisibleTo(parent))
            continue;
        extent.setX(std::max(extent.x(), child->x() + child->width()));
        extent.setY(std::max(extent.y(), child->y() + child->height()));
    }
    return extent;
}

void FitFormToMonitor(QWidget* form, const QRect& workArea) {
    // Computed from x and width because QRect::right() is one less than this sum.
    const int workRight = workArea.x() + workArea.width();
    const int workBottom = workArea.y() + workArea.height();
    if (form->height() > workArea.height())
        form->resize(form->width(), workArea.height());
    if (form->width() > workArea.width())
        form->resize(workArea.width(), form->height());
    // Centres the form: a work area from 30 to 1030 and a height of 600 give (30 + 1030 - 600) / 2
    // = 230.
    int top = int(Round((workArea.y() + workBottom - form->height()) / 2.0));
    int left = int(Round((workArea.x() + workRight - form->width()) / 2.0));
    // A minimum size can keep the form larger than the work area; this holds its top left corner
    // inside even then.
    top = std::max(top, workArea.y());
    left = std::max(left, workArea.x());
    form->move(left, top);
}

void FitFormToMonitor(QWidget* form, const QScreen* monitor) {
    if (monitor)
        FitFormToMonitor(form, monitor->availableGeometry());
}

void FitGroupBoxToParent(QWidget* box, int minimumWidth, int leftMargin, int bottomMargin, int topMargin,
                         int minimumHeight, int rightMargin) {
    const QWidget* parent = box->parentWidget();
    if (!parent)
        return;
    // The minimum applies to the parent's size before the margins come off. With a minimum of 300
    // and side margins of 8, a parent 400 wide gives 384 and one 200 wide gives 284. The position
    // is not touched.
    box->resize(std::max(ClientWidth(parent), minimumWidth) - leftMargin - rightMargin,
                std::max(ClientHeight(parent), minimumHeight) - topMargin - bottomMargin);
}

void FitMemoToParent(QWidget* memo, int margin) {
    const QWidget* parent = memo->parentWidget();
    if (!parent)
        return;
    memo->move(margin, margin);
    // The extra pixel reaches into the far margin: for a parent 200 wide and a margin of 4, the
    // memo is 193 wide and ends at 197.
    memo->resize(ClientWidth(parent) - 2 * margin + 1, ClientHeight(parent) - 2 * margin + 1);
}

// Copies the control's coordinates as they are, so the two line up only when they share a parent.
// A plain panel loses its frame and any label text and goes behind its siblings, where it can
// serve as a backdrop.
void AlignPanelToControl(QFrame* panel, const QWidget* control, int extraWidth, bool makePlain,
                         int extraHeight) {
    if (makePlain) {
        panel->setFrameStyle(QFrame::NoFrame);
        if (auto* label = qobject_cast<QLabel*>(panel))
            label->clear();
        panel->lower();
        panel->setVisible(true);
    }
    panel->move(control->x(), control->y());
    panel->resize(control->width() + extraWidth, control->height() + extraHeight);
}

QObject* ComponentOwner(QObject* component) {
    // An explicit owner takes precedence over the Qt parent, even when it is null, which ends the
    // search in FindOwnerForm.
    if (const auto* owned = dynamic_cast<IOwnerComponent*>(component))
        return owned->GetOwnerComponent();
    return component->parent();
}

QWidget* FindOwnerForm(QObject* component) {
    for (QObject* object = component; object; object = ComponentOwner(object))
        if (auto* widget = qobject_cast<QWidget*>(object); widget && widget->isWindow())
            return widget;
    return nullptr;
}

// The search starts at the parent, so the control itself is never the answer; subclasses of the
// class count as matches.
QWidget* FindParentOfClass(const QWidget* control, const QMetaObject* widgetClass) {
    for (QWidget* parent = control ? control->parentWidget() : nullptr; parent;
         parent = parent->parentWidget())
        if (parent->metaObject()->inherits(widgetClass))
            return parent;
    return nullptr;
}

bool PointInRect(int x, int y, const QRect& rect) {
    // Both far edges count as inside: a rectangle at 0 of width 10 contains x = 10, which
    // QRect::contains would reject.
    return rect.x() <= x && x <= rect.x() + rect.width() && rect.y() <= y && y <= rect.y() + rect.height();
}

QRect InsetRect(const QRect& rect, int left, int right, int bottom, int top) {
    // The parameters run left, right, bottom, top, whereas adjusted() takes left, top, right,
    // bottom.
    return rect.adjusted(left, top, -right, -bottom);
}

QRect ShrinkRect(const QRect& rect, int margin) {
    return InsetRect(rect, margin, margin, margin, margin);
}

void WidenHeaderSectionsToCaptions(QHeaderView& header) {
    // Sections are only ever widened, so a width larger than the caption needs is kept.
    for (int section = 0; section < header.count(); ++section)
        if (!header.isSectionHidden(section) && header.sectionSize(section) < header.sectionSizeHint(section))
            header.resizeSection(section, header.sectionSizeHint(section));
}

int TreeNodeIndexAt(const QTreeView* tree, int x, int y) {
    const QAbstractItemModel* model = tree->model();
    if (!model)
        return -1;
    int absolute = -1;
    int found = -1;
    const int rowWidth = tree->viewport()->width();
    VisitRows(model, tree->rootIndex(), [&](const QModelIndex& index) {
        // Rows under collapsed nodes are counted too: if the first root has two children, the
        // second root is index 3 whether or not the first is open.
        ++absolute;
        const QRect cell = tree->visualRect(index);
        // The test spans the whole viewport width, so a point beside the text still hits the row.
        // Rows that are not laid out have an invalid rectangle and cannot match.
        if (cell.isValid() && QRect(0, cell.y(), rowWidth, cell.height()).contains(x, y))
            found = absolute;
        return found >= 0;
    });
    return found;
}

int GetStatusPanelAt(const QWidget* statusBar, const QList<int>& panelWidths, const QPoint& point,
                     QPoint& panelPoint) {
    if (point.y() < 0 || point.y() > statusBar->height())
        return -1;
    int left = 0;
    for (int i = 0; i < panelWidths.size(); ++i) {
        const int right = left + panelWidths[i];
        // A panel's right border belongs to the next one. With widths 100 and 50, x = 120 gives
        // panel 1 and a local x of 20; x = 150 gives -1 and leaves panelPoint unchanged.
        if (right > point.x()) {
            panelPoint = QPoint(point.x() - left, point.y());
            return i;
        }
        left = right;
    }
    return -1;
}

Qt::CursorShape GetCurrentCursor() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? cursor->shape() : Qt::ArrowCursor;
}

std::int32_t GetFileDateStamp(const QString& path) {
    // The last path part is used as a name filter, so it may hold wildcards. The list is unsorted,
    // so with several matches the directory's own order decides; no match gives 0.
    const QFileInfo pattern(path);
    const QDir dir(pattern.path(), pattern.fileName(), QDir::NoSort,
                   QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    const QFileInfoList matches = dir.entryInfoList();
    return matches.isEmpty() ? 0 : DosDateTime(matches.first().lastModified());
}

std::int32_t GetSpinEditClampedValue(const TSpinEdit* spinEdit) {
    // std::clamp requires the upper bound not to be below the lower one. With a minimum of 5 and a
    // maximum of 0, the inner max makes the result 5.
    return std::clamp(spinEdit->Value(), spinEdit->MinValue(),
                      std::max(spinEdit->MinValue(), spinEdit->MaxValue()));
}

bool IsSpinEditValueInRange(const TSpinEdit* spinEdit) {
    return spinEdit->MinValue() <= spinEdit->Value() && spinEdit->Value() <= spinEdit->MaxValue();
}

void ResetSpinEditToMin(TSpinEdit* spinEdit) {
    spinEdit->SetValue(spinEdit->MinValue());
}

void SetSpinEditLimits(TSpinEdit* spinEdit, const TIntRange& range) {
    spinEdit->SetMinValue(range.Min);
    spinEdit->SetMaxValue(range.Max);
    // With a single possible value there is nothing to choose, so the control is disabled.
    spinEdit->setEnabled(range.Min < range.Max);
}

void SetSpinEditFromRange(TSpinEdit* spinEdit, const TIntRange& range) {
    // The limits go first so that the default is set under the new range, not the previous one.
    SetSpinEditLimits(spinEdit, range);
    spinEdit->SetValue(range.Default);
}

int CompareToRange(std::int32_t value, const TIntRange& range) {
    if (value < range.Min)
        return -1;
    return value > range.Max ? 1 : 0;
}

void FillComboWithIntegers(QComboBox* combo, const TIntegerArray& integers, const TIntegerFormat& format) {
    combo->clear();
    for (const std::int32_t value : integers)
        combo->addItem(format(value));
}

// Returns the caption that MappingKindCaption writes to its out parameter, giving the
// value-to-text form FillComboWithIntegers calls.
QString MappingKindCaptionAdapter(std::int32_t kind) {
    QString text;
    MappingKindCaption(kind, text);
    return text;
}

int SelectComboItem(QComboBox* combo, const QString& text) {
    const int index = combo->findText(text, Qt::MatchExactly);
    if (index >= 0)
        combo->setCurrentIndex(index);
    return index;
}

int SelectComboItemByText(QComboBox* combo) {
    // In an editable combo the typed text can differ from the selected item; this selects the item
    // with that text, if there is one.
    return SelectComboItem(combo, combo->currentText());
}

void StopAndFreeThread(QThread*& thread) {
    if (!thread)
        return;
    QEventLoop loop;
    // Connected before the check: a thread still running has not yet emitted finished.
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    if (thread->isRunning()) {
        // The interruption flag reaches a worker that polls for it, while quit() ends one that
        // runs an event loop.
        thread->requestInterruption();
        thread->quit();
        // Serves the worker's calls into this thread (queued events) until it has ended; user input waits.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        // finished is emitted shortly before the thread has really ended, and Qt does not allow a
        // running QThread to be destroyed.
        thread->wait();
    }
    FreeAndNilSafe(thread);
}

const QString& ImageFolder() {
    return ImageFolderValue();
}

void InitImageFolder() {
    // The value ends with a slash, so callers can append a file name directly.
    ImageFolderValue() = ProgramFolder() + QStringLiteral("IMG/");
}
