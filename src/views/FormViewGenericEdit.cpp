/*
 * Adds "Apply" and "Cancel" to the generic dialog and keeps their position, their enabled state
 * and the form size in step with the fields. The build and each ReLayout end in PlaceButtons, and
 * resizes of top-level controls lead there through the event filter and one queued FollowControls.
 * AllFieldsValid, run on showing and on field changes, switches "Apply", whose click closes the
 * dialog once ApplyValues has succeeded.
 */
#include "FormViewGenericEdit.h"

#include "ScreenScale.h"
#include "foundation/ExceptionGuard.h"
#include "platform/UiServices.h"

#include <QEvent>
#include <QFrame>
#include <QPointer>
#include <QPushButton>

T_DEFINE_FORM_VIEW_CLASS(TForm_ViewGenericEdit, TForm_ViewGeneric)

namespace {

// The design of the form.
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kOkLeft = 20;
constexpr int kCancelLeft = 120;
constexpr int kButtonTop = 8;
constexpr int kFormMargin = 8;
constexpr int kGap = 10;
constexpr int kRightGap = 20;

} // namespace

TForm_ViewGenericEdit::TForm_ViewGenericEdit()
    : BitBtn_OK(new QPushButton(QStringLiteral("Apply"), this)),
      BitBtn_Cancel(new QPushButton(QStringLiteral("Cancel"), this)),
      Panel_ForceScrollBars(new QFrame(this)) {
    // The generic constructor turned the close button off; this dialog turns it on again.
    setWindowFlag(Qt::WindowCloseButtonHint, true);
    BitBtn_OK->setObjectName(QStringLiteral("BitBtn_OK"));
    BitBtn_OK->setGeometry(kOkLeft, kButtonTop, kButtonWidth, kButtonHeight);
    // With auto default off on both buttons, moving the focus to "Cancel" does not make it the
    // default button in place of "Apply".
    BitBtn_OK->setAutoDefault(false);
    BitBtn_OK->setDefault(true);
    BitBtn_Cancel->setObjectName(QStringLiteral("BitBtn_Cancel"));
    BitBtn_Cancel->setGeometry(kCancelLeft, kButtonTop, kButtonWidth, kButtonHeight);
    BitBtn_Cancel->setAutoDefault(false);
    Panel_ForceScrollBars->setObjectName(QStringLiteral("Panel_ForceScrollBars"));
    Panel_ForceScrollBars->setGeometry(0, 0, 1, 1);
    Panel_ForceScrollBars->setVisible(false);
    SetCancelButton(BitBtn_Cancel);
    // "Apply" gets no modal result of its own, because its click must not close the dialog when
    // nothing was applied.
    SetButtonModalResult(BitBtn_Cancel, mrCancel);
    connect(BitBtn_OK, &QPushButton::clicked, this, Guarded([this] { BitBtn_OKClick(); }));
}

void TForm_ViewGenericEdit::BuildFromDefinition() {
    TForm_ViewGeneric::BuildFromDefinition();
    PlaceButtons(LastTopLevelControl(), WidestTopLevelControl());
    for (const QPointer<QWidget>& control : TopLevelControls())
        if (control)
            control->installEventFilter(this);
}

bool TForm_ViewGenericEdit::eventFilter(QObject* watched, QEvent* event) {
    // The flag merges a burst: three controls resized in one pass queue one call. Queuing lets the
    // current resize finish before the controls are moved.
    if (event->type() == QEvent::Resize && !FFollowQueued && watched != this) {
        FFollowQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before the work, so that a resize caused by the new layout can queue
                // another pass.
                FFollowQueued = false;
                GuardedCall([this] { FollowControls(); });
            },
            Qt::QueuedConnection);
    }
    return TForm_ViewGeneric::eventFilter(watched, event);
}

void TForm_ViewGenericEdit::FollowControls() {
    // ReLayout sets the width from the widest control, so the old width is kept first. If 600
    // becomes 420, the form returns to 600 and "Cancel" moves to the right edge again.
    const int userWidth = width();
    ReLayout();
    if (width() < userWidth) {
        SetClientWidth(userWidth);
        BitBtn_Cancel->move(width() - BitBtn_Cancel->width() - ScaleValue(kGap), BitBtn_Cancel->y());
    }
}

void TForm_ViewGenericEdit::ReLayout() {
    TForm_ViewGeneric::ReLayout();
    PlaceButtons(LastTopLevelControl(), WidestTopLevelControl());
}

bool TForm_ViewGenericEdit::AllFieldsValid() {
    const bool valid = TForm_ViewGeneric::AllFieldsValid();
    BitBtn_OK->setEnabled(valid);
    return valid;
}

void TForm_ViewGenericEdit::BitBtn_OKClick() {
    if (ApplyValues())
        SetModalResult(mrOk);
}

void TForm_ViewGenericEdit::FormShow() {
    SetMargin(kFormMargin);
    FocusFirstEditor();
    // The check comes last, so that it also covers field values changed by OnCreatePost.
    RunOnCreatePost();
    AllFieldsValid();
}

void TForm_ViewGenericEdit::PlaceButtons(const QWidget* lastControl, const QWidget* widestControl) {
    // The width is set first because the last line places "Cancel" from it. At a scale of 1, a
    // widest control at 20 with width 380 gives 420, and a 75 wide "Cancel" goes to 335.
    if (widestControl)
        SetClientWidth(ScaleValue(kRightGap) + widestControl->x() + widestControl->width());
    if (!lastControl)
        return;
    BitBtn_OK->move(BitBtn_OK->x(), ScaleValue(kGap) + lastControl->y() + lastControl->height());
    BitBtn_Cancel->move(BitBtn_Cancel->x(), BitBtn_OK->y());
    SetClientHeight(ScaleValue(kGap) + BitBtn_OK->y() + BitBtn_OK->height());
    BitBtn_Cancel->move(width() - BitBtn_Cancel->width() - ScaleValue(kGap), BitBtn_Cancel->y());
}

void TForm_ViewGenericEdit::showEvent(QShowEvent* event) {
    TForm_ViewGeneric::showEvent(event);
    GuardedCall([this] { FormShow(); });
}
