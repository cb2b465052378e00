/*
 * Drives the transfer and connect dialogs from a test's modal action: sets the loopback address
 * and the login, presses OK and, for a transfer, keeps events running until the dialog reports
 * that it is idle. TransferWithModule leaves that wait to WaitWithEvents, which lets the dialog
 * work while the test waits. Problems are recorded as test failures rather than thrown.
 */
#include "ModuleSteps.h"

#include "Screenshots.h"

#include "comms/gui/FormViewUnitLoad.h"
#include "comms/gui/FrameViewUnitConnection.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

namespace {

const QString ModuleStepsLocalHost = QStringLiteral("127.0.0.1");

} // namespace

bool WaitWithEvents(const std::function<bool()>& condition, int milliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    // The condition is tested before the deadline, so one that already holds succeeds even with 0
    // milliseconds, and one that comes true during the last slice of events still counts.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

QString TransferWithModule(TModalWindow& window, const QString& user, const QString& password,
                           const QString& screenshot, int milliseconds) {
    auto* dialog = qobject_cast<TForm_ViewUnitLoad*>(&window.Widget());
    EXPECT_NE(dialog, nullptr);
    if (!dialog)
        return {};
    // Only the simulated module is ever reached.
    EXPECT_TRUE(dialog->FrameConnection->pcMethod->tabBar()->isHidden()) << "the dialog loaded its frame";
    dialog->FrameConnection->ComboEthernetAddr->setEditText(ModuleStepsLocalHost);
    window.Enter(QStringLiteral("Edit_UserName"), user);
    window.Enter(QStringLiteral("Edit_Password"), password);
    if (!screenshot.isEmpty())
        SaveScreenshot(*dialog, screenshot);
    window.Click(QStringLiteral("BitBtn_OK"));
    // A time-out fails the test but does not return, so the status is still read and the dialog
    // still closed.
    EXPECT_TRUE(WaitWithEvents([&] { return !dialog->TransferRunning(); }, milliseconds));
    // Read before Cancel is clicked, so that closing the dialog cannot change the text.
    const QString status = dialog->stProgress->text();
    if (dialog->isVisible())
        dialog->BitBtn_Cancel->click();
    return status;
}

void ConnectToLocalModule(TModalWindow& window, const QString& user, const QString& password) {
    auto* connection = window.Widget().findChild<TFrame_ViewUnitConnection*>();
    // ASSERT_NE fits here because the function returns void; TransferWithModule returns a text and
    // needs EXPECT_NE with its own return.
    ASSERT_NE(connection, nullptr);
    connection->rbEthernet->setChecked(true);
    connection->ComboEthernetAddr->setEditText(ModuleStepsLocalHost);
    window.Enter(QStringLiteral("Edit_UserName"), user);
    window.Enter(QStringLiteral("Edit_Password"), password);
    window.Click(QStringLiteral("BitBtn_OK"));
}
