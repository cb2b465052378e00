// The thread that does the configurator's port I/O.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class QThread;

// Runs port operations one after the other on its own thread. The caller waits for its operation in a
// local event loop, so the calling thread keeps painting, ticking its timers and taking input while the
// line is slow or silent. The worker never touches the caller's objects: it only wakes the wait.
class TPortWorker {
public:
    // How long an operation runs before OnWaiting(true) is called.
    static constexpr int WaitingDelay = 200;

    TPortWorker();
    // Lets the queued operations end, then ends the thread.
    ~TPortWorker();
    TPortWorker(const TPortWorker&) = delete;
    TPortWorker& operator=(const TPortWorker&) = delete;

    // Runs the operation on the worker thread and answers its result; what it raises is raised again
    // here. Without an application object, or from another thread than the application's, it runs at
    // once in the caller's thread. An operation started while one waits queues behind it.
    bool Run(const std::function<bool()>& operation);
    // True while an operation of the caller's thread runs or waits.
    bool Busy() const { return FWaiting > 0; }

    // Called in the caller's thread with true when an operation has run WaitingDelay ms, and with false
    // once no operation waits any more.
    std::function<void(bool waiting)> OnWaiting;

private:
    void Serve();

    std::mutex FMutex;
    std::condition_variable FChanged;
    std::deque<std::function<void()>> FQueue;
    bool FStopping = false;
    // A QThread, so that the serial port's notifiers have their dispatcher.
    std::unique_ptr<QThread> FThread;
    int FWaiting = 0;
    bool FWaitingShown = false;
};
