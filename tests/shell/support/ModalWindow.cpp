/*
 * Answers modal windows from timers, which keep firing inside a dialog's own event loop while the
 * code that opened it is blocked. TNextModal waits for one named window, runs the test's action on
 * it once and then stops polling. TModalWatchdog keeps watching whichever modal window is active
 * and dismisses one that stays too long, so that a forgotten dialog fails the test instead of
 * hanging it.
 */
#include "ModalWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>

namespace {

constexpr int PollMs = 5;

// The test results recorded so far in the running test (failures among them).
int RecordedResults() {
    // Null outside a running test, which then counts as 0 results.
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    return test ? test->result()->total_part_count() : 0;
}

} // namespace

void TModalWindow::Click(const QString& button) const {
    if (auto* found = Find<QAbstractButton>(button)) {
        // Clicking a disabled button does nothing in Qt, so without this check the step would be
        // lost silently.
        EXPECT_TRUE(found->isEnabled()) << button.toStdString() << " is disabled";
        found->click();
    }
}

void TModalWindow::Choose(const QString& comboBox, int index) const {
    if (auto* found = Find<QComboBox>(comboBox))
        found->setCurrentIndex(index < 0 ? found->count() - 1 : index);
}

void TModalWindow::Enter(const QString& lineEdit, const QString& text) const {
    if (auto* found = Find<QLineEdit>(lineEdit)) {
        found->setText(text);
        // Setting the text from code does not emit this signal, so handlers that wait for the end
        // of editing need it sent by hand.
        Q_EMIT found->editingFinished();
    }
}

void TModalWindow::Check(const QString& button, bool checked) const {
    if (auto* found = Find<QAbstractButton>(button))
        found->setChecked(checked);
}

QWidget* ShownModalWindow(const QString& name) {
    QWidget* active = QApplication::activeModalWidget();
    if (active && active->objectName() == name && active->isVisible())
        return active;
    // The named window may be covered by another modal one, so all visible modal top-level windows
    // are searched as well.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->isModal() && window->objectName() == name)
            return window;
    return nullptr;
}

TNextModal::TNextModal(const QString& name, TAction action, int timeoutMs, TReady ready)
    : FName(name), FAction(std::move(action)), FReady(std::move(ready)), FTimeoutMs(timeoutMs) {
    // The timeout runs from construction, so the time until the window is opened counts towards
    // it.
    FClock.start();
    FTimer.setInterval(PollMs);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
    FTimer.start();
}

TNextModal::~TNextModal() {
    FTimer.stop();
}

void TNextModal::Poll() {
    QPointer<QWidget> window = ShownModalWindow(FName);
    if (!window || (FReady && !FReady(*window))) {
        // A missing window and one that is not ready share this timeout; only the failure text
        // differs.
        if (FClock.elapsed() > FTimeoutMs) {
            FTimer.stop();
            ADD_FAILURE() << "no modal window '" << FName.toStdString() << "' showed"
                          << (window ? " ready for the test" : "");
        }
        return;
    }
    // Stopped before the action, which may run events itself; another poll would act on the same
    // window a second time.
    FTimer.stop();
    FActed = true;
    // Copied now because the action may close or delete the window.
    FCaption = window->windowTitle();
    const int resultsBefore = RecordedResults();
    TModalWindow modal(*window);
    FAction(modal);
    // Rejects the dialog only if this action added results, the test has failed and the window is
    // still open. If an ASSERT raises the count from 2 to 3, the dialog is closed so that its
    // opener can return. The QPointer turns null if the action deleted the window.
    if (testing::Test::HasFailure() && RecordedResults() > resultsBefore && window && window->isVisible())
        if (auto* dialog = qobject_cast<QDialog*>(window.data()))
            dialog->reject();
}

TModalWatchdog::TModalWatchdog(int timeoutMs) : FTimeoutMs(timeoutMs) {
    FTimer.setInterval(PollMs);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
    FTimer.start();
}

TModalWatchdog::~TModalWatchdog() {
    FTimer.stop();
}

void TModalWatchdog::Poll() {
    QWidget* window = QApplication::activeModalWidget();
    // Any change of the active window restarts the clock, so an outer dialog gets its full time
    // again after a nested one closes.
    if (window != FWatched) {
        FWatched = window;
        FShown.start();
        return;
    }
    if (!window || FShown.elapsed() <= FTimeoutMs)
        return;
    ADD_FAILURE() << "modal window '" << window->objectName().toStdString() << "' (\""
                  << window->windowTitle().toStdString() << "\") was not answered";
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->reject();
    else
        window->close();
    // If the window is still open, the next poll treats it as new, so the failure repeats after
    // another full timeout and not at every poll.
    FWatched.clear();
}
