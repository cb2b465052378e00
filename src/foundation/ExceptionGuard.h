#pragma once

#include <QString>

#include <exception>
#include <utility>

class QEvent;
class QObject;

// Shows an error box (error icon, one OK button) through TUiServices. While a notification is being
// delivered the text waits until the outermost delivery has ended, so that no modal loop runs in the
// middle of a notification. From another thread the box is shown in the GUI thread.
void ShowErrorBox(const QString& text);
// Shows the exception's message in an error box; EUserAbort stays silent.
void ShowException(const std::exception& e);
// Inside a catch block: shows the exception being handled (see ShowException).
void HandleCurrentException() noexcept;

// Runs fn so that no exception leaves it: one raised is shown in an error box. False when one was raised.
template <class F> bool GuardedCall(F&& fn) noexcept {
    try {
        std::forward<F>(fn)();
        return true;
    } catch (...) {
        HandleCurrentException();
        return false;
    }
}

// Wraps a slot, callback or thread function in GuardedCall.
template <class F> auto Guarded(F fn) {
    return [fn = std::move(fn)](auto&&... args) mutable {
        GuardedCall([&] { fn(std::forward<decltype(args)>(args)...); });
    };
}

// An application class whose event delivery keeps exceptions inside event handlers.
template <class TApp> class TGuardedApplication : public TApp {
public:
    using TApp::TApp;
    bool notify(QObject* receiver, QEvent* event) override {
        bool handled = false;
        GuardedCall([&] { handled = TApp::notify(receiver, event); });
        return handled;
    }
};

// Marks a notification delivery for as long as it lives; deliveries nest. When the outermost one ends,
// the error boxes that waited for it are shown.
class TNotificationDeliveryScope {
public:
    TNotificationDeliveryScope();
    ~TNotificationDeliveryScope();
    TNotificationDeliveryScope(const TNotificationDeliveryScope&) = delete;
    TNotificationDeliveryScope& operator=(const TNotificationDeliveryScope&) = delete;

    static bool Active();
};
