/*
 * Runs a stored callback once after an interval and then frees the timer: Create arms it when
 * enabled, and Fire does the rest on the timeout.
 */
#include "TimerObjects.h"

#include "foundation/ExceptionGuard.h"

TSelfDestructTimer::TSelfDestructTimer(QObject* owner, void* data, TDataCallback callback)
    : QTimer(owner), FData(data), FCallback(std::move(callback)) {
    connect(this, &QTimer::timeout, this, &TSelfDestructTimer::Fire);
}

TSelfDestructTimer* TSelfDestructTimer::Create(QObject* owner, bool enabled, void* data,
                                               TDataCallback callback, int intervalMs) {
    auto* timer = new TSelfDestructTimer(owner, data, std::move(callback));
    timer->setInterval(intervalMs);
    if (enabled)
        timer->start();
    return timer;
}

void TSelfDestructTimer::Fire() {
    // Stopped before the callback, which may run an event loop where a further timeout could
    // arrive.
    stop();
    if (FFired)
        return;
    FFired = true;
    if (FCallback)
        GuardedCall([this] { FCallback(FData); });
    deleteLater();
}
