// Window messages as Qt events: numbers, posting and sending.
#pragma once

#include <QEvent>
#include <QObject>

#include <cstdint>
#include <functional>

// Message numbers the program posts and sends to its windows and objects.
enum TWindowMessageNumber : int {
    WM_USER = 1024,
    WM_MESSAGE_QUEUE = 5000,
    WM_IDLE_TICK = 5001,
};

// Program message numbers lie in [QEvent::User, kWindowMessageLimit).
constexpr int kWindowMessageLimit = 10000;

// A window message: a custom event whose type is the message number, with two parameters and an
// integer result that the handler sets.
class TWindowMessageEvent : public QEvent {
public:
    TWindowMessageEvent(int msg, std::intptr_t wParam = 0, std::intptr_t lParam = 0);

    int Msg() const { return int(type()); }
    std::intptr_t WParam() const { return FWParam; }
    std::intptr_t LParam() const { return FLParam; }
    std::intptr_t Result = 0;

private:
    std::intptr_t FWParam;
    std::intptr_t FLParam;
};

// Keeps every program message number away from QEvent::registerEventType; runs once, also on the
// first message created.
void ReserveWindowMessageNumbers();
// The event as a window message, nil for any other event.
TWindowMessageEvent* AsWindowMessage(QEvent* event);
// Queues the message for the receiver's thread.
void PostWindowMessage(QObject* receiver, int msg, std::intptr_t wParam = 0, std::intptr_t lParam = 0);
// Delivers the message now and returns its result.
std::intptr_t SendWindowMessage(QObject* receiver, int msg, std::intptr_t wParam = 0,
                                std::intptr_t lParam = 0);

// Sends WM_IDLE_TICK (or runs a callback) once each time the thread's event queue has drained, also
// inside modal loops. It waits for new activity before the next tick, so an idle program stays asleep.
class TIdleTick : public QObject {
public:
    // Sends WM_IDLE_TICK to the target.
    explicit TIdleTick(QObject* target, QObject* parent = nullptr);
    explicit TIdleTick(std::function<void()> onIdle, QObject* parent = nullptr);
    ~TIdleTick() override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> FOnIdle;
    bool FArmed = true;
    bool FProbePending = false;
    int FTickDepth = 0;
    bool FLoopInsideTick = false;

    void Start();
    void AboutToBlock();
    void Tick();
};
