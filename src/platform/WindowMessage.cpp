/*
 * Carries program messages as Qt events and runs a handler when a thread's event queue has
 * drained. When the dispatcher is about to block, an armed tick posts itself a low-priority probe,
 * whose arrival runs the handler once. The event filter arms the tick again on later activity.
 * FArmed and FProbePending together keep it to one probe at a time.
 */
#include "WindowMessage.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <mutex>

namespace {

// Posted to the idle tick behind everything else; its delivery means the queue has drained.
const QEvent::Type kIdleProbe = QEvent::Type(QEvent::registerEventType());

// QEvent::User is 1000, so the numbers 1000 to 9999 pass.
bool IsProgramMessage(int type) {
    return type >= QEvent::User && type < kWindowMessageLimit;
}

} // namespace

void ReserveWindowMessageNumbers() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Asking for a number by hint takes it out of the pool from which Qt serves later callers.
        for (int n = QEvent::User; n < kWindowMessageLimit; ++n)
            QEvent::registerEventType(n);
    });
}

TWindowMessageEvent::TWindowMessageEvent(int msg, std::intptr_t wParam, std::intptr_t lParam)
    : QEvent(QEvent::Type(msg)), FWParam(wParam), FLParam(lParam) {
    Q_ASSERT(IsProgramMessage(msg));
    ReserveWindowMessageNumbers();
}

TWindowMessageEvent* AsWindowMessage(QEvent* event) {
    return event && IsProgramMessage(event->type()) ? dynamic_cast<TWindowMessageEvent*>(event) : nullptr;
}

void PostWindowMessage(QObject* receiver, int msg, std::intptr_t wParam, std::intptr_t lParam) {
    // postEvent takes ownership and deletes the event after delivery, so it must come from the
    // heap.
    QCoreApplication::postEvent(receiver, new TWindowMessageEvent(msg, wParam, lParam));
}

std::intptr_t SendWindowMessage(QObject* receiver, int msg, std::intptr_t wParam, std::intptr_t lParam) {
    // sendEvent leaves ownership here, so the event can live on the stack and Result is still
    // readable afterwards.
    TWindowMessageEvent event(msg, wParam, lParam);
    QCoreApplication::sendEvent(receiver, &event);
    return event.Result;
}

TIdleTick::TIdleTick(QObject* target, QObject* parent)
    : TIdleTick(
          [guarded = QPointer<QObject>(target)] {
              // The guard turns null when the target is destroyed; ticks then do nothing.
              if (guarded)
                  SendWindowMessage(guarded, WM_IDLE_TICK);
          },
          parent) {}

TIdleTick::TIdleTick(std::function<void()> onIdle, QObject* parent)
    : QObject(parent), FOnIdle(std::move(onIdle)) {
    Start();
}

TIdleTick::~TIdleTick() {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void TIdleTick::Start() {
    ReserveWindowMessageNumbers();
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TIdleTick::AboutToBlock);
}

void TIdleTick::AboutToBlock() {
    // Blocking during a tick means the handler runs an event loop of its own, such as a modal
    // dialog, whose events count as activity.
    if (FTickDepth > 0)
        FLoopInsideTick = true;
    if (!FArmed || FProbePending)
        return;
    FArmed = false;
    FProbePending = true;
    QCoreApplication::postEvent(this, new QEvent(kIdleProbe), Qt::LowEventPriority);
}

bool TIdleTick::event(QEvent* event) {
    if (event->type() != kIdleProbe)
        return QObject::event(event);
    FProbePending = false;
    Tick();
    return true;
}

// Any event delivered in this thread, other than the tick's own, is activity that re-arms the tick.
// Events sent by the tick handler itself do not count, unless the handler runs an event loop.
bool TIdleTick::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == kIdleProbe || type == QEvent::Type(WM_IDLE_TICK) || watched->thread() != thread())
        return false;
    if (FTickDepth == 0 || FLoopInsideTick)
        FArmed = true;
    return false;
}

void TIdleTick::Tick() {
    // Restores the depth and the loop flag also when the handler raises.
    struct TDepth {
        TIdleTick& Tick;
        bool OuterLoop;
        ~TDepth() {
            Tick.FLoopInsideTick = OuterLoop;
            --Tick.FTickDepth;
        }
    } depth{*this, FLoopInsideTick};
    ++FTickDepth;
    // A nested tick starts with a clear flag; TDepth brings the outer value back.
    FLoopInsideTick = false;
    FOnIdle();
}
