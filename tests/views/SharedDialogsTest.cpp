/*
 * Drives the small shared windows and the list item selector through their public methods,
 * handlers and named child widgets. Timers and keys are stepped by hand, by calling the handler or
 * sending the event, so no test waits out a fade. Routines that block in a modal dialog need the
 * reverse order: the test queues a callback with OnModal, then makes the blocking call. The
 * callback checks the dialog and closes it, and the returned answer and text are checked
 * afterwards.
 */
#include "ViewsTestSupport.h"
#include "common/Raised.h"
#include "platform/ScriptedUiServices.h"
#include "views/FormBubbleHint.h"
#include "views/FormDebugOnly.h"
#include "views/FormPassword.h"
#include "views/FormTextInfoOk.h"
#include "views/FormUnitAddressChange.h"
#include "views/FrameListItemSelector.h"
#include "views/ViewsUiServices.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

class SharedDialogs : public ScaleStateTest {};

// Runs the action on the modal dialog once it shows.
void OnModal(std::function<void(QWidget*)> action) {
    // The timer fires once an event loop runs, and here that is the dialog's own loop. So OnModal
    // must come before the blocking call, or the dialog would wait for a click that never comes.
    // The action is copied because this function has returned by then.
    QTimer::singleShot(0, [action] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        action(modal);
    });
}

template <class W> W* Child(QWidget* parent, const char* name) {
    W* child = parent->findChild<W*>(name);
    // ASSERT cannot be used in a function that returns a value, so a missing child is logged by
    // name and null is returned.
    EXPECT_NE(child, nullptr) << name;
    return child;
}

void SendKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers) {
    // Just the release is sent, so these tests reach the code that acts on key release. sendEvent
    // delivers before returning, which lets the event live on the stack.
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(target, &release);
}

} // namespace

TEST_F(SharedDialogs, FadeScheduleClosesAfter136Steps) {
    int alpha = 255;
    int steps = 0;
    while (alpha >= 0) {
        // The step that takes alpha below zero counts too. If each step size pinned below holds
        // until the next pinned value, there are 56 steps of 1 (255 to 199), 50 of 2 (to 99), 25
        // of 3 (to 24), 4 of 4 (to 8) and a last one of 10: 136.
        alpha = NextFadeAlpha(alpha);
        ++steps;
    }
    EXPECT_EQ(steps, 136);
    EXPECT_EQ(NextFadeAlpha(200), 199);
    EXPECT_EQ(NextFadeAlpha(199), 197);
    EXPECT_EQ(NextFadeAlpha(99), 96);
    EXPECT_EQ(NextFadeAlpha(24), 20);
    EXPECT_EQ(NextFadeAlpha(9), -1);
}

TEST_F(SharedDialogs, BubbleHoldsWhileHoveredAndClosesAfterTheFade) {
    TForm_BubbleHint bubble(nullptr);
    bubble.SetHint("Explains the input", 100, 40);
    // The window is larger than the size passed in: 100 + 55 wide and 40 + 35 high. The placement
    // test relies on the same 75.
    EXPECT_EQ(bubble.size(), QSize(155, 75));
    EXPECT_EQ(Child<QLabel>(&bubble, "Label_Hint")->text(), "Explains the input");
    bubble.show();
    EXPECT_EQ(bubble.Alpha(), 255);
    EXPECT_EQ(bubble.FaderTimer()->interval(), 3000);
    EXPECT_TRUE(bubble.FaderTimer()->isActive());
    // Calling the handler replaces the wait of 3000 ms. This first tick starts the fade and also
    // shortens the interval to 10 ms.
    bubble.Timer_FaderTimer();
    EXPECT_EQ(bubble.Alpha(), 254);
    EXPECT_EQ(bubble.FaderTimer()->interval(), 10);
    bubble.Label_HintMouseEnter();
    // While the pointer is over the label, ticks put alpha back to 255 and restore the long
    // interval instead of fading.
    for (int i = 0; i < 5; ++i)
        bubble.Timer_FaderTimer();
    EXPECT_EQ(bubble.Alpha(), 255);
    EXPECT_EQ(bubble.FaderTimer()->interval(), 3000);
    bubble.Label_HintMouseLeave();
    int steps = 0;
    // Hovering put alpha back to 255, so the full 136 steps are due again. The limit of 1000 ends
    // the loop if the bubble never hides.
    while (bubble.isVisible() && steps < 1000) {
        bubble.Timer_FaderTimer();
        ++steps;
    }
    EXPECT_EQ(steps, 136);
    EXPECT_FALSE(bubble.FaderTimer()->isActive());
}

TEST_F(SharedDialogs, BubblePlacedNearAControl) {
    QWidget host;
    const QRect screen = host.screen()->geometry();
    // On a screen 600 high whose top is 0, the host starts at 540 and the control covers 550 to
    // 570. That leaves 30 pixels below, too few for a bubble 75 high.
    host.setGeometry(100, screen.height() - 60, 200, 50);
    auto* control = new QWidget(&host);
    control->setGeometry(0, 10, 80, 20);
    host.show();
    TForm_BubbleHint bubble(nullptr);
    bubble.SetHint("Hint", 100, 40);
    const QPoint origin = control->mapToGlobal(QPoint(0, 0));
    // At the screen bottom there is no room below: the bubble goes above.
    bubble.PlaceNear(control, false);
    EXPECT_EQ(bubble.pos(), QPoint(origin.x(), origin.y() - 75));
    bubble.PlaceNear(control, true);
    EXPECT_EQ(bubble.pos(), QPoint(origin.x(), origin.y() - 75));
    // Near the top edge there is too little room above for 75 pixels, so the bubble goes below,
    // offset by the control's height of 20.
    host.move(100, 0);
    const QPoint top = control->mapToGlobal(QPoint(0, 0));
    bubble.PlaceNear(control, true);
    EXPECT_EQ(bubble.pos(), QPoint(top.x(), top.y() + 20));
    bubble.PlaceNear(control, false);
    EXPECT_EQ(bubble.pos(), QPoint(top.x(), top.y() + 20));
}

TEST_F(SharedDialogs, NewPasswordNeedsTwoEqualEntriesOfTheMinimumLength) {
    TForm_Password form(nullptr);
    EXPECT_EQ(form.windowTitle(), "Advanced Access");
    form.SetLengths(8, 40);
    form.SetNewPasswordMode(true);
    auto* first = Child<QLineEdit>(&form, "Edit_Password");
    auto* second = Child<QLineEdit>(&form, "Edit_reEnterPassword");
    auto* ok = Child<QPushButton>(&form, "Button_OK");
    // Untouched, the two empty entries are equal but shorter than the minimum.
    EXPECT_FALSE(ok->isEnabled());
    // The form is never shown, so isVisible would be false for its children. isHidden tells
    // whether the child itself was hidden.
    EXPECT_FALSE(Child<QWidget>(&form, "Panel_MinLength")->isHidden());
    EXPECT_EQ(Child<QLabel>(&form, "Label_MinLen")->text(), "8");
    EXPECT_GT(Child<QLabel>(&form, "Label_MinLen")->x(),
              Child<QLabel>(&form, "Label_MinLenCaption")->geometry().right())
        << "the number beside its caption, not over it";
    EXPECT_EQ(first->maxLength(), 40);
    struct Case {
        const char* a;
        const char* b;
        bool enabled;
    };
    const Case cases[] = {
        {"1234567", "1234567", false}, {"12345678", "12345678", true}, {"12345678", "12345679", false}};
    for (const Case& c : cases) {
        first->setText(c.a);
        second->setText(c.b);
        EXPECT_EQ(ok->isEnabled(), c.enabled) << c.a << " " << c.b;
    }

    TForm_Password noMinimum(nullptr);
    noMinimum.SetLengths(0, 40);
    noMinimum.SetNewPasswordMode(true);
    // With a minimum of 0 the two empty entries are equal and long enough, so OK is enabled before
    // anything is typed.
    EXPECT_TRUE(Child<QPushButton>(&noMinimum, "Button_OK")->isEnabled());
    EXPECT_TRUE(Child<QWidget>(&noMinimum, "Panel_MinLength")->isHidden());

    TForm_Password existing(nullptr);
    existing.SetLengths(8, 40);
    existing.SetNewPasswordMode(false);
    EXPECT_TRUE(Child<QWidget>(&existing, "Edit_reEnterPassword")->isHidden());
    EXPECT_TRUE(Child<QWidget>(&existing, "Panel_MinLength")->isHidden());
    // An existing password is not held to the minimum: one character enables OK although the
    // minimum is 8.
    Child<QLineEdit>(&existing, "Edit_Password")->setText("1");
    EXPECT_TRUE(Child<QPushButton>(&existing, "Button_OK")->isEnabled());
}

TEST_F(SharedDialogs, PasswordRoutinesAnswerOneWithThePasswordOrTwo) {
    QString password = "unchanged";
    OnModal([](QWidget* modal) { modal->close(); });
    EXPECT_EQ(EnterNewPassword(nullptr, "New", 8, 40, password), mrCancel);
    EXPECT_EQ(password, "unchanged");

    OnModal([](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), "Enter Configuration Password");
        // The entry field cuts the 45 characters to the maximum of 40, and the cut text comes
        // back.
        Child<QLineEdit>(modal, "Edit_Password")->setText(QString(45, 'x'));
        Child<QPushButton>(modal, "Button_OK")->click();
    });
    EXPECT_EQ(EnterPassword(nullptr, "Enter Configuration Password", 8, 40, password), mrOk);
    EXPECT_EQ(password, QString(40, 'x'));

    OnModal([](QWidget* modal) { Child<QPushButton>(modal, "Button_Cancel")->click(); });
    EXPECT_EQ(EnterPassword(nullptr, "Again", 0, 10, password), mrCancel);

    // The GUI's password prompt is this dialog.
    TViewsUiServices services;
    OnModal([](QWidget* modal) {
        EXPECT_NE(qobject_cast<TForm_Password*>(modal), nullptr);
        EXPECT_FALSE(Child<QWidget>(modal, "Edit_reEnterPassword")->isHidden());
        // Both entries must be equal and have at least 8 characters. click does nothing on a
        // disabled button, so otherwise the dialog would stay open and PasswordPrompt would not
        // return.
        for (const char* name : {"Edit_Password", "Edit_reEnterPassword"})
            Child<QLineEdit>(modal, name)->setText("secret12");
        Child<QPushButton>(modal, "Button_OK")->click();
    });
    EXPECT_EQ(services.PasswordPrompt("Enter Configuration Password", 8, 40, true, password), mrOk);
    EXPECT_EQ(password, "secret12");
}

TEST_F(SharedDialogs, InfoTextShowsTheTextAndGrowsWithTheWindow) {
    OnModal([](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), "About");
        auto* memo = Child<QPlainTextEdit>(modal, "Memo");
        EXPECT_EQ(memo->toPlainText(), "line 1\nline 2");
        EXPECT_TRUE(memo->isReadOnly());
        const QSize before = memo->size();
        modal->resize(modal->width() + 50, modal->height() + 40);
        // A visible widget gets its resize event at once, so the memo can be measured here. It
        // must take up the whole change.
        EXPECT_EQ(memo->size(), before + QSize(50, 40));
        Child<QPushButton>(modal, "BitBtn_OK")->click();
    });
    EXPECT_EQ(ShowInfoText(nullptr, "About", "line 1\nline 2"), mrOk);
    OnModal([](QWidget* modal) { modal->close(); });
    EXPECT_EQ(ShowInfoText(nullptr, "About", "x"), mrCancel);

    // The GUI's text box is this window.
    TViewsUiServices services;
    OnModal([](QWidget* modal) {
        EXPECT_NE(qobject_cast<TForm_InfoOK*>(modal), nullptr);
        EXPECT_EQ(modal->windowTitle(), "Comfirm changes to routes");
        EXPECT_EQ(Child<QPlainTextEdit>(modal, "Memo")->toPlainText(), "Unit :'U2'");
        Child<QPushButton>(modal, "BitBtn_OK")->click();
    });
    EXPECT_EQ(services.TextBox("Comfirm changes to routes", "Unit :'U2'"), mrOk);
}

TEST_F(SharedDialogs, ReturnInTheTextBoxsReadOnlyTextPressesItsDefaultButton) {
    TViewsUiServices services;
    bool textFocused = false;
    OnModal([&textFocused](QWidget* modal) {
        auto* memo = Child<QPlainTextEdit>(modal, "Memo");
        memo->setFocus();
        // focusWidget gives the child that has the focus within this window even when the window
        // is not the active one.
        textFocused = modal->focusWidget() == memo;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(memo, &press);
        // The default button is pressed once the key has been handled; a box still open after that fails.
        if (!QTest::qWaitFor([modal] { return !modal->isVisible(); }, 5000))
            modal->close();
    });
    EXPECT_EQ(services.TextBox("Comfirm changes to routes", "Unit :'U2'"), mrOk);
    EXPECT_TRUE(textFocused);
}

TEST_F(SharedDialogs, DebugWindowSearchesDownAndUpFromTheCaret) {
    TForm_DebugOnly form(nullptr);
    EXPECT_EQ(form.windowTitle(), "Form for debugging only");
    EXPECT_EQ(form.Count(), 1);
    QPlainTextEdit* log = form.Log();
    // Offsets used below: "abc" at 0 and 8, "xyz" at 4 and 12, end of text at 15.
    log->setPlainText("abc xyz abc xyz");
    auto select = [&](int start, int end) {
        QTextCursor cursor = log->textCursor();
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        log->setTextCursor(cursor);
    };
    auto selection = [&] {
        return std::pair(log->textCursor().selectionStart(), log->textCursor().selectionEnd());
    };
    form.FindText()->setCurrentText("abc");
    select(0, 0);
    form.BitBtn_SearchDownClick();
    // The "abc" that starts right at the caret is passed over, so searching from 0 lands on 8.
    EXPECT_EQ(selection(), std::pair(8, 11));
    EXPECT_EQ(form.FindText()->count(), 1);
    // From the second "abc" there is none further down: nothing is selected anew.
    form.BitBtn_SearchDownClick();
    EXPECT_EQ(selection(), std::pair(8, 11));
    // Up from 8: the last start at most 8 - 3 - 1 = 4, the very start included.
    form.BitBtn_SearchUpClick();
    EXPECT_EQ(selection(), std::pair(0, 3));
    form.BitBtn_SearchUpClick();
    EXPECT_EQ(selection(), std::pair(0, 3));

    // Only before the caret: searching down selects nothing.
    form.FindText()->setCurrentText("xyz");
    select(15, 15);
    form.BitBtn_SearchDownClick();
    EXPECT_EQ(selection(), std::pair(15, 15));
    // Four searches for "abc" and one for "xyz" leave two entries: a repeated term is not listed
    // again.
    EXPECT_EQ(form.FindText()->count(), 2);
    // Shift+Enter in the search box searches up (an occurrence ending at the caret is skipped); Enter down.
    SendKey(form.FindText(), Qt::Key_Return, Qt::ShiftModifier);
    // From 15 the last allowed start is 15 - 3 - 1 = 11, so the "xyz" at 12 is skipped and the one
    // at 4 found.
    EXPECT_EQ(selection(), std::pair(4, 7));
    select(8, 8);
    SendKey(form.FindText(), Qt::Key_Return, Qt::NoModifier);
    EXPECT_EQ(selection(), std::pair(12, 15));
    select(0, 0);
    SendKey(form.FindText(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(selection(), std::pair(0, 0));

    form.BitBtn_RemoveSearchTextClick();
    EXPECT_EQ(form.FindText()->findText("xyz"), -1);

    // Ctrl+F takes the selection into the search box; Ctrl+Page Up and Down go to the ends.
    select(4, 7);
    SendKey(log, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(form.FindText()->currentText(), "xyz");
    SendKey(log, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(log->textCursor().position(), 15);
    SendKey(log, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(log->textCursor().position(), 0);

    form.BitBtn_ResetClick();
    // A reset leaves one line break, not an empty text, and Count reads 1 as in a fresh form.
    EXPECT_EQ(log->toPlainText(), "\n");
    EXPECT_EQ(form.Count(), 1);
}

TEST_F(SharedDialogs, ListItemSelectorTypesAndSteps) {
    TForm_Base owner(nullptr);
    auto* selector = TFrame_Base::MakeFrame<TFrame_ListItemSelector>(&owner, &owner);
    selector->Init();
    selector->Items() << "10"
                      << "20"
                      << "30";
    selector->SetNoItemText("none");
    // Valid indexes are 0 to 2. One past the end and a negative one both become -1, which shows
    // the no-item text.
    selector->SetItemIndex(3);
    EXPECT_EQ(selector->ItemIndex(), -1);
    selector->SetItemIndex(-5);
    EXPECT_EQ(selector->Edit()->text(), "none");
    EXPECT_EQ(selector->ItemIndex(), -1);
    selector->Edit()->setText("20");
    EXPECT_EQ(selector->ItemIndex(), 1);
    auto* upDown = Child<QSpinBox>(selector, "UpDown");
    upDown->stepUp();
    EXPECT_EQ(selector->Edit()->text(), "30");
    upDown->stepUp();
    EXPECT_EQ(selector->ItemIndex(), 2);
    upDown->stepDown();
    upDown->stepDown();
    // Steps stop at the ends and do not wrap: three down from index 2 give 1, 0 and 0 again.
    upDown->stepDown();
    EXPECT_EQ(selector->Edit()->text(), "10");
    selector->Edit()->setText("25");
    EXPECT_EQ(selector->ItemIndex(), -1);
}

TEST_F(SharedDialogs, UnitAddressOkOnlyForAnOfferedAddress) {
    TForm_UnitAddressChange form(nullptr);
    EXPECT_EQ(form.windowTitle(), "Change Unit Address");
    TFrame_ListItemSelector* selector = form.Selector();
    EXPECT_EQ(selector->objectName(), "Frame_ListItemSelectorAddress");
    selector->Items() << "5"
                      << "7";
    selector->Edit()->setText("7");
    EXPECT_TRUE(form.OKButton()->isEnabled());
    EXPECT_EQ(form.GetAddress(), 7);
    EXPECT_EQ(selector->ItemIndex(), 1);
    // "6" is a proper number but not one of the offered "5" and "7", so OK is disabled.
    selector->Edit()->setText("6");
    EXPECT_FALSE(form.OKButton()->isEnabled());
    selector->Edit()->setText("x");
    // GetAddress raises when the text is not a number; RaisedText hands back the message of what
    // was raised.
    EXPECT_FALSE(RaisedText([&] { form.GetAddress(); }).isEmpty());
}
