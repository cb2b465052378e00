// The error box and the guard that keeps exceptions inside slots and event handlers.
#pragma once

#include <QString>

#include <cstddef>
#include <exception>
#include <tuple>
#include <type_traits>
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

namespace GuardedDetail {

template <class F, class Tuple, std::size_t... I> constexpr bool InvocableWith(std::index_sequence<I...>) {
    return std::is_invocable_v<F&, std::tuple_element_t<I, Tuple>...>;
}

template <class F, class Tuple, std::size_t... I>
void InvokeWith(F& fn, Tuple& args, std::index_sequence<I...>) {
    fn(std::get<I>(std::move(args))...);
}

// Calls fn with as many of the leading arguments as it takes, as a Qt slot takes fewer than its signal gives.
template <std::size_t N, class F, class Tuple> void CallWithLeading(F& fn, Tuple& args) {
    if constexpr (InvocableWith<F, Tuple>(std::make_index_sequence<N>{}))
        InvokeWith(fn, args, std::make_index_sequence<N>{});
    else if constexpr (N > 0)
        CallWithLeading<N - 1>(fn, args);
    else
        static_assert(N > 0, "the function takes none of the leading arguments");
}

} // namespace GuardedDetail

// Wraps a slot, callback or thread function in GuardedCall. Arguments beyond those fn takes are dropped.
template <class F> auto Guarded(F fn) {
    return [fn = std::move(fn)](auto&&... args) mutable {
        GuardedCall([&] {
            auto all = std::forward_as_tuple(std::forward<decltype(args)>(args)...);
            GuardedDetail::CallWithLeading<sizeof...(args)>(fn, all);
        });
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
