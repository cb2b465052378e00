/*
 * Gives forms their shared behaviour: linked window lists, screen scaling, client-area fitting and
 * idle ticks. A form enters its owner form's window list and the owner enters the form's, and
 * destruction undoes the links. The first show runs Loaded, which corrects the size limits and
 * records the bounds that the SizeControl checks compare with. InitScreenScale sets a factor
 * shared through ScreenScale, so it has to run before anything that scales by it.
 */
#include "FormBase.h"

#include "AlignControls.h"
#include "ScreenScale.h"
#include "foundation/DFM_Object.h"
#include "foundation/ExceptionGuard.h"
#include "foundation/Exceptions.h"
#include "foundation/Utilities.h"
#include "foundation/gui/GuiUtilities.h"
#include "platform/WindowMessage.h"
#include "platform/gui/WindowBroadcast.h"

#include <QAction>
#include <QFrame>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>

// The form resources of this static library are registered before the first form is made.
static void InitViewsResources() {
    // Q_INIT_RESOURCE cannot be used inside a namespace, so this function stays outside the
    // anonymous one below.
    Q_INIT_RESOURCE(views);
}

T_DEFINE_CLASS(TWindowList, TListBase)
T_DEFINE_CLASS(TForm_Base, TForm)

namespace {

// The corrected constraint, or the current one when it was not scaled twice.
std::int32_t CorrectedConstraint(std::int32_t current, std::int32_t design, double factor) {
    // With design 100 and factor 1.5 the threshold is 225: a limit of 240 becomes 150, while one
    // of 150 is kept. Zero limits pass through unchanged.
    if (current > 0 && factor > 1 && design > 0 && current > design * factor * factor)
        return RoundUpToInt(factor * design);
    return current;
}

} // namespace

TForm_Base::TForm_Base(QObject* owner)
    : TForm(owner), FWindowList(TListBase::CreateOwned<TWindowList>(this)) {
    static const bool resourcesReady = (InitViewsResources(), true);
    Q_UNUSED(resourcesReady);
    RegisterWithOwnerForm();
}

TForm_Base::~TForm_Base() {
    // Every form on the list has this one on its own list.
    for (int i = 0; i < FWindowList->Count(); ++i)
        if (auto* other = dynamic_cast<TForm_Base*>(FWindowList->Items(i)))
            other->FWindowList->RemoveAll(this);
}

void TForm_Base::SetOwner(QObject* owner) {
    TForm::SetOwner(owner);
    RegisterWithOwnerForm();
}

void TForm_Base::RegisterWithOwnerForm() {
    if (!Owner())
        return;
    try {
        auto* ownerForm = dynamic_cast<TForm_Base*>(FindOwnerForm(Owner()));
        if (!ownerForm || ownerForm == this)
            return;
        // Both directions are needed: the destructor walks its own list to find the lists that
        // still hold it. AddIfAbsent lets the constructor and SetOwner both register without
        // duplicates.
        ownerForm->FWindowList->AddIfAbsent(this);
        FWindowList->AddIfAbsent(ownerForm);
    } catch (...) {
        // A form that cannot register simply has no window list entry.
    }
}

// The first factor set stays; later calls return before touching this form's scale members. 96
// dots per inch gives 1 and 192 gives 2; without a screen 96 is assumed.
void TForm_Base::InitScreenScale() {
    if (ScreenScale::IsSet())
        return;
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    FPixelsPerInch = s ? s->logicalDotsPerInchY() : 96;
    FDesignPixelsPerInch = 96;
    FScaleFactor = FPixelsPerInch / FDesignPixelsPerInch;
    ScreenScale::SetFactor(FScaleFactor);
}

bool TForm_Base::IsScreenScaleSet() {
    return ScreenScale::IsSet();
}

void TForm_Base::RunWithCursor(Qt::CursorShape cursor, const std::function<void()>& procedure) {
    QGuiApplication::setOverrideCursor(QCursor(cursor));
    // Restores the cursor even when the procedure throws; Qt stacks override cursors, so nested
    // runs work.
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    procedure();
}

// Reuses the actions of the range first to last, inserts more when the list is longer and hides
// the ones left over. The items are a snapshot, so the range keeps its meaning while actions are
// inserted.
void TForm_Base::BuildWindowMenu(QMenu* menu, QAction* firstMarker, QAction* lastMarker,
                                 const TMenuClickEvent& onClick, const TWindowList& list) {
    const QList<QAction*> items = menu->actions();
    const int first = firstMarker ? std::max(0, int(items.indexOf(firstMarker)) - 1) : 0;
    const int lastIndex = lastMarker ? int(items.indexOf(lastMarker)) : -1;
    const int last = lastIndex >= 0 ? lastIndex - 1 : int(items.size()) - 1;
    int next = first;
    for (int i = 0; i < list.Count(); ++i) {
        const auto* form = dynamic_cast<const TForm_Base*>(list.Items(i));
        if (!form)
            continue;
        QAction* item = nullptr;
        if (next <= last && next < items.size()) {
            item = items[next];
        } else {
            item = new QAction(menu);
            menu->insertAction(next < menu->actions().size() ? menu->actions()[next] : nullptr, item);
        }
        ++next;
        item->setText(form->windowTitle());
        item->setVisible(true);
        // This is the list index, not the menu position, since entries that are no TForm_Base are
        // skipped. ShowWindowFromMenu looks it up in FWindowList, so the menu must be built again
        // when that list changes.
        item->setData(i);
        // A reused action still carries the handler of the previous build; without this, one click
        // would run several.
        QObject::disconnect(item, &QAction::triggered, nullptr, nullptr);
        QObject::connect(item, &QAction::triggered, item, Guarded([onClick, item] { onClick(item); }));
    }
    for (int i = next; i <= last && i < items.size(); ++i)
        items[i]->setVisible(false);
}

void TForm_Base::ShowWindowFromMenu(QObject* sender) {
    const auto* item = qobject_cast<QAction*>(sender);
    if (!item)
        return;
    const int index = item->data().toInt();
    if (index < 0 || index >= FWindowList->Count())
        return;
    auto* form = dynamic_cast<TForm*>(FWindowList->Items(index));
    if (!form)
        return;
    if (form->isVisible()) {
        form->raise();
        form->activateWindow();
    } else {
        form->show();
    }
}

void TForm_Base::PlacePanelAtControl(QFrame* panel, const QWidget* control, bool makePlain) {
    const int margin = ScaleValue(FMargin);
    AlignPanelToControl(panel, control, margin, makePlain, margin);
}

// Only the gap is in design units. The control's position and height are already pixels, relative
// to its parent, so the control should sit directly on the form.
void TForm_Base::FitClientHeight(const QWidget* control, int gap) {
    SetClientHeight(ScaleValue(gap) + control->y() + control->height());
}

void TForm_Base::FitClientWidth(const QWidget* control, int gap) {
    SetClientWidth(ScaleValue(gap) + control->x() + control->width());
}

void TForm_Base::FitClientToControls(const QWidget* control, const QWidget* button, int gap) {
    FitClientHeight(control, gap);
    FitClientWidth(button ? button : control, gap);
}

bool TForm_Base::NeedsRescaleOnShow() {
    return !FRescaled &&
           (BorderStyle() == TFormBorderStyle::bsSingle || BorderStyle() == TFormBorderStyle::bsSizeable);
}

bool TForm_Base::NeedsClientRescaleOnShow() {
    return NeedsRescaleOnShow();
}

// FRescaled is set even when the factor is 1 or form rescaling is off, so the default checks do
// not ask for it again. By default both questions have the same answer, so the client-area branch
// needs a form that answers them differently; with factor 1.5 it passes 1.575.
void TForm_Base::RescaleOnShow() {
    const double factor = ScreenScale::Factor();
    if (NeedsRescaleOnShow()) {
        if (factor != 1.0 && ScreenScale::FormRescaling())
            RescaleFormControls(this, ScreenScale::FormContainerClasses(), ScreenScale::ExcludedClasses(),
                                factor);
    } else if (NeedsClientRescaleOnShow()) {
        if (ScreenScale::FormRescaling())
            RescaleFormClientArea(this, factor * 1.05);
    } else {
        return;
    }
    FRescaled = true;
}

void TForm_Base::Rescale(TControlDetails* /*details*/) {
    RescaleOnShow();
}

bool TForm_Base::AllowChildRescale(QObject* /*child*/) {
    return true;
}

bool TForm_Base::CommitFocusedFrame() {
    return true;
}

bool TForm_Base::SizeControlWidthChanged() {
    return FLoaded && width() != FInitialBounds.Width;
}

bool TForm_Base::SizeControlHeightChanged() {
    return FLoaded && height() != FInitialBounds.Height;
}

bool TForm_Base::SizeControlTopChanged() {
    return FLoaded && y() != FInitialBounds.Top;
}

void TForm_Base::Loaded() {
    if (FLoaded)
        return;
    // The limits come first because changing them can resize the window; the bounds must be
    // recorded afterwards.
    RescaleConstraintsFromDFM();
    FInitialBounds = GetControlBounds(this);
    FLoaded = true;
}

void TForm_Base::RescaleConstraintsFromDFM() {
    const double factor = ScreenScale::Factor();
    if (factor == 1.0)
        return;
    TSizeConstraints design;
    try {
        design = GetDesignConstraints(ClassType());
    } catch (const EDFMDefObject&) {
        return; // a form class without a resource of its own keeps its constraints
    }
    TSizeConstraints c = GetSizeConstraints(this);
    c.MaxHeight = CorrectedConstraint(c.MaxHeight, design.MaxHeight, factor);
    c.MaxWidth = CorrectedConstraint(c.MaxWidth, design.MaxWidth, factor);
    c.MinHeight = CorrectedConstraint(c.MinHeight, design.MinHeight, factor);
    c.MinWidth = CorrectedConstraint(c.MinWidth, design.MinWidth, factor);
    SetSizeConstraints(this, c);
}

bool TForm_Base::event(QEvent* event) {
    TWindowMessageEvent* message = AsWindowMessage(event);
    if (message && message->Msg() == WM_IDLE_TICK) {
        GuardedCall([this] { HandleIdleTick(); });
        return true;
    }
    return TForm::event(event);
}

void TForm_Base::HandleIdleTick() {
    if (FOnIdleMessage)
        FOnIdleMessage(this);
    BroadcastWindowMessage(this, WM_IDLE_TICK, 0, 0);
}

void TForm_Base::showEvent(QShowEvent* event) {
    // Loaded does its work once, on the first show; the buttons are fitted on each show, after the
    // bounds were recorded.
    Loaded();
    FitButtonsToText(this);
    TForm::showEvent(event);
}

// Handlers may activate, open or close forms, which changes the list, so a copy is walked. A
// QPointer turns null when an earlier handler destroys its form, and that form is skipped.
void SendMessageToForms(int msg, std::intptr_t wParam, std::intptr_t lParam, const TForm* except) {
    QList<QPointer<TForm>> forms;
    for (TForm* form : TForm::ScreenForms())
        forms.append(form);
    for (const QPointer<TForm>& form : forms)
        if (form && form != except)
            SendWindowMessage(form, msg, wParam, lParam);
}
