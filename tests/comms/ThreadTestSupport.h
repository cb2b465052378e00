// Running worker threads in tests: the owner's event loop serves their calls until they end.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <functional>

inline constexpr int GenerousMs = 20000;

// Runs the event loop until the thread has ended; false when the time ran out first.
inline bool WaitForThreadEnd(QThread& thread, int timeoutMs = GenerousMs) {
    QEventLoop loop;
    bool ended = false;
    QObject::connect(&thread, &QThread::finished, &loop, [&] {
        ended = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (thread.isFinished())
        return true;
    loop.exec();
    // Once finished is emitted the thread makes no more calls, so waiting for its end cannot block.
    return ended && thread.wait();
}

// Starts the thread and runs the event loop until it has ended.
inline bool RunToEnd(QThread& thread, int timeoutMs = GenerousMs) {
    thread.start();
    const bool ended = WaitForThreadEnd(thread, timeoutMs);
    thread.wait();
    return ended;
}

// Runs the event loop until the condition holds; false when the time ran out first.
inline bool ProcessEventsUntil(const std::function<bool()>& done, int timeoutMs = GenerousMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    return done();
}
