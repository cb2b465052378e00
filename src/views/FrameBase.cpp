/*
 * Gives a frame its life cycle and shared services. Construction has two stages:
 * RunBaseConstructor calls BeforeCreate, records the starting bounds in Loaded and names the
 * frame, then AfterConstruction notes the design size and rescales once if the owner agrees.
 * Rescale compares the size control with its recorded bounds to choose what may still be scaled.
 * Later, event() passes idle ticks and queued messages to the installed handlers, and the free
 * functions at the end let a caller commit a value still being typed.
 */
#include "FrameBase.h"

#include "AlignControls.h"
#include "ScreenScale.h"
#include "foundation/ExceptionGuard.h"
#include "foundation/gui/GuiUtilities.h"
#include "foundation/gui/SpinEdit.h"
#include "platform/WindowMessage.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>

T_DEFINE_CLASS(TFrame_Base, TObject)

namespace {

// Delivers the focus-out that an exit handler waits for, then gives the focus state back.
void FireExit(QWidget* control) {
    // Only the events are delivered, synchronously; the application's focus widget stays the same,
    // so the focus-in lets the control act as focused again.
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(control, &out);
    QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(control, &in);
}

bool FireExitIfActive(QWidget* control) {
    if (!control || QApplication::focusWidget() != control)
        return false;
    FireExit(control);
    return true;
}

} // namespace

TFrame_Base::TFrame_Base(QObject* owner, QWidget* parent) : QFrame(parent), FOwner(owner) {}

TFrame_Base::~TFrame_Base() {
    FreeControlDetails(FStoredDetails);
}

void TFrame_Base::RunBaseConstructor() {
    if (FBaseConstructed)
        return;
    // Set before the steps, so a nested call from one of them returns at once. BeforeCreate
    // precedes Loaded because Loaded records the bounds of the size control chosen there.
    FBaseConstructed = true;
    BeforeCreate();
    Loaded();
    setObjectName(GetUniqueName());
    WatchComboWheels();
}

void TFrame_Base::AfterConstruction() {
    RunBaseConstructor();
    // Taken before the rescale, so the design size stays unscaled.
    FDesignHeight = height();
    FDesignWidth = width();
    if (RescaleAllowed())
        RescaleNow();
}

QString TFrame_Base::MakeUniqueName() {
    QString name = ClassName();
    if (name.startsWith(QLatin1Char('T')))
        name.remove(0, 1);
    // For example, the class name TFrame_Base with counter value 7 gives Frame_Base7.
    return name + QString::number(ScreenScale::NextFrameNumber());
}

bool TFrame_Base::RescaleAllowed() {
    // The owner is tried directly, then through its TObject side; no owner, or one without the
    // interface, allows the rescale.
    auto* ownerControl = dynamic_cast<IRescaleControl*>(FOwner.data());
    if (!ownerControl)
        ownerControl = GetInterfaceVia<IRescaleControl>(dynamic_cast<TObject*>(FOwner.data()));
    return !ownerControl || ownerControl->AllowChildRescale(this);
}

bool TFrame_Base::AllowChildRescale(QObject* /*child*/) {
    return true;
}

void TFrame_Base::SetDefaultAlign() {
    SetAlign(this, TAlign::alClient);
}

void TFrame_Base::Rescale(TControlDetails* details) {
    if (!CanRescale())
        return;
    // An unchanged size control gets the full rescale. If just its height changed, heights are
    // kept, and in keep-size mode tops too. If its width changed, the controls are left alone, yet
    // FRescaled is still set below, so a later call does nothing.
    if (FKeepSizeMode && SizeControlHeightChanged()) {
        if (!SizeControlWidthChanged())
            RescaleControls(true, true, details);
    } else if (!SizeControlWidthChanged()) {
        if (SizeControlHeightChanged()) {
            RescaleControls(false, true, details);
        } else {
            RescaleControls(false, false, details);
            FFullRescaleDone = true;
        }
    }
    FRescaled = true;
}

void TFrame_Base::RescaleControls(bool keepTops, bool keepHeights, TControlDetails* details) {
    const double factor = ScreenScale::Factor();
    if (factor == 1.0 || !ScreenScale::FrameRescaling())
        return;
    RescaleFrameControls(this, ScreenScale::FrameContainerClasses(), {}, keepTops, keepHeights, true, details,
                         factor);
}

bool TFrame_Base::SizeControlWidthChanged() {
    // Before Loaded, or without a size control, nothing counts as changed and Rescale takes its
    // full branch.
    return FLoaded && FSizeControl && FSizeControl->width() != FSizeControlBounds.Width;
}

bool TFrame_Base::SizeControlHeightChanged() {
    return FLoaded && FSizeControl && FSizeControl->height() != FSizeControlBounds.Height;
}

bool TFrame_Base::SizeControlTopChanged() {
    return FLoaded && FSizeControl && FSizeControl->y() != FSizeControlBounds.Top;
}

void TFrame_Base::Loaded() {
    if (FLoaded)
        return;
    FInitialBounds = GetControlBounds(this);
    if (FSizeControl)
        FSizeControlBounds = GetControlBounds(FSizeControl);
    FLoaded = true;
}

QWidget* TFrame_Base::GetParentForm() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (w->isWindow())
            return w;
    return nullptr;
}

bool TFrame_Base::IsParentOf(const QWidget* control) const {
    for (const QWidget* w = control; w; w = w->parentWidget())
        if (w == this)
            return true;
    return false;
}

QWidget* TFrame_Base::GetActiveControlInFrame() const {
    QWidget* form = GetParentForm();
    // A form remembers its focus child even while its window is inactive, so this can differ from
    // QApplication::focusWidget().
    QWidget* active = form ? form->focusWidget() : nullptr;
    return active && IsParentOf(active) ? active : nullptr;
}

void TFrame_Base::PlacePanelAtControl(QFrame* panel, const QWidget* control, bool makePlain) {
    const int margin = ScaleValue(FMargin);
    AlignPanelToControl(panel, control, margin, makePlain, margin);
}

void TFrame_Base::FitClientToChildren(bool includeAll) {
    const QPoint extent = GetChildControlsExtent(this, includeAll);
    // An axis without extent keeps its size: an extent of 200 by 0 with an extra width of 8 gives
    // width 208 and the old height.
    if (extent.x() > 0)
        resize(extent.x() + FExtraClientWidth, height());
    if (extent.y() > 0)
        resize(width(), extent.y() + FExtraClientHeight);
}

void TFrame_Base::SetExtraClientSize(int width, int height) {
    FExtraClientWidth = width;
    FExtraClientHeight = height;
}

bool TFrame_Base::event(QEvent* event) {
    if (event->type() == QEvent::Show)
        FitButtonsToText(this);
    if (TWindowMessageEvent* message = AsWindowMessage(event)) {
        if (message->Msg() == WM_IDLE_TICK || message->Msg() == WM_MESSAGE_QUEUE) {
            GuardedCall([&] { HandleWindowMessage(message->Msg(), message->WParam(), message->LParam()); });
            if (message->Msg() == WM_IDLE_TICK)
                message->Result = -1;
            return true;
        }
    }
    return QFrame::event(event);
}

void TFrame_Base::HandleWindowMessage(int msg, std::intptr_t wParam, std::intptr_t lParam) {
    if (msg == WM_MESSAGE_QUEUE) {
        if (FOnUserMessage5000)
            FOnUserMessage5000(this, wParam, lParam);
        return;
    }
    // FUpToDate is not set here, so the handler or another caller must set it, or the update runs
    // again on the next tick.
    if (FOnDeferredUpdate && !FUpToDate)
        FOnDeferredUpdate(this);
    if (FOnIdleMessage)
        FOnIdleMessage(this);
}

void TFrame_Base::SetSwallowWheelOnCombo(bool value) {
    FSwallowWheelOnCombo = value;
    WatchComboWheels();
}

void TFrame_Base::WatchComboWheels() {
    // Installing twice keeps one filter.
    for (QComboBox* combo : findChildren<QComboBox*>())
        combo->installEventFilter(this);
}

bool TFrame_Base::SwallowsWheel() const {
    // The focused control decides, not the combo under the pointer.
    return FSwallowWheelOnCombo && qobject_cast<QComboBox*>(GetActiveControlInFrame());
}

bool TFrame_Base::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel && SwallowsWheel()) {
        event->accept();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

bool FireActiveSpinEditExit(TSpinEdit* spinEdit) {
    return FireExitIfActive(spinEdit);
}

bool FireActiveEditExit(QLineEdit* edit) {
    return FireExitIfActive(edit);
}

void FireControlExit(QWidget* control) {
    if (control)
        FireExit(control);
}

bool CommitFrameOfFocusedControl() {
    // The walk stops at the first frame it meets, so with nested frames the outer one is not
    // asked.
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (auto* frame = qobject_cast<TFrame_Base*>(w))
            return frame->CommitPendingEdit();
    return true;
}
