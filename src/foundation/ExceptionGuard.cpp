/*
 * Brings error texts and caught exceptions to the UI error box, in the GUI thread and outside
 * notification deliveries. A text from another thread is queued to the GUI thread; one that
 * arrives while a delivery scope is open waits in a list, which the end of the outermost scope
 * empties. The counter and the list have no lock, so they may be touched only where InGuiThread
 * holds.
 */
#include "ExceptionGuard.h"

#include "Exceptions.h"
#include "platform/UiServices.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThread>

namespace {

int gDeliveryDepth = 0;
QStringList gWaitingBoxes;

bool InGuiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no event loop to queue to, so any thread then counts
    // as the GUI thread.
    return !app || QThread::currentThread() == app->thread();
}

void ShowWaitingBoxes() noexcept {
    while (!gWaitingBoxes.isEmpty() && gDeliveryDepth == 0) {
        // The text leaves the list before its box opens, so a delivery that ends while the box is
        // up cannot show it twice.
        const QString text = gWaitingBoxes.takeFirst();
        try {
            TUiServices::Instance().ShowError(text);
        } catch (...) {
            // A failing error box must not end the program; the next one is still shown.
        }
    }
}

} // namespace

void ShowErrorBox(const QString& text) {
    if (!InGuiThread()) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [text] { ShowErrorBox(text); }, Qt::QueuedConnection);
        return;
    }
    if (gDeliveryDepth > 0) {
        gWaitingBoxes.append(text);
        return;
    }
    TUiServices::Instance().ShowError(text);
}

void ShowException(const std::exception& e) {
    if (dynamic_cast<const EUserAbort*>(&e))
        return;
    ShowErrorBox(ExceptionMessage(e));
}

void HandleCurrentException() noexcept {
    try {
        try {
            // Rethrows the exception in flight to regain its type; outside a catch block this
            // would end the program.
            throw;
        } catch (const std::exception& e) {
            ShowException(e);
        } catch (...) {
            ShowErrorBox(QStringLiteral("Unknown exception"));
        }
    } catch (...) {
        // Showing the error failed; nothing is left to tell it with.
    }
}

TNotificationDeliveryScope::TNotificationDeliveryScope() {
    if (InGuiThread())
        ++gDeliveryDepth;
}

TNotificationDeliveryScope::~TNotificationDeliveryScope() {
    if (!InGuiThread())
        return;
    if (--gDeliveryDepth == 0)
        ShowWaitingBoxes();
}

bool TNotificationDeliveryScope::Active() {
    return InGuiThread() && gDeliveryDepth > 0;
}
