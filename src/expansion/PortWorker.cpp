/*
 * Runs port operations one after another on a single worker thread while the application's thread
 * waits in a nested event loop and so goes on handling events. Run queues a task and Serve
 * executes it; the task then sets Done under FMutex and posts a quit to the caller's loop. Result
 * and exception travel back in the shared task.
 */
#include "PortWorker.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <exception>
#include <memory>

namespace {

// One operation between the worker and its waiting caller.
struct TPortTask {
    std::function<bool()> Operation;
    bool Result = false;
    std::exception_ptr Error;
    // Under the worker's mutex.
    bool Done = false;
    // The caller's thread only.
    QPointer<QEventLoop> Loop;
};

} // namespace

TPortWorker::TPortWorker() = default;

TPortWorker::~TPortWorker() {
    {
        const std::lock_guard lock(FMutex);
        FStopping = true;
    }
    FChanged.notify_all();
    if (FThread)
        FThread->wait();
}

void TPortWorker::Serve() {
    for (;;) {
        std::function<void()> next;
        {
            std::unique_lock lock(FMutex);
            FChanged.wait(lock, [this] { return FStopping || !FQueue.empty(); });
            // Stops only once the queue is empty, so operations queued before the destructor still
            // run.
            if (FQueue.empty())
                return;
            next = std::move(FQueue.front());
            FQueue.pop_front();
        }
        // Runs unlocked, because the task itself locks FMutex to set Done.
        next();
    }
}

bool TPortWorker::Run(const std::function<bool()>& operation) {
    QCoreApplication* application = QCoreApplication::instance();
    // On another thread, the worker included, the operation runs in place; queued from the worker
    // it would wait for itself.
    if (!application || QThread::currentThread() != application->thread())
        return operation();
    const auto task = std::make_shared<TPortTask>();
    task->Operation = operation;
    {
        const std::lock_guard lock(FMutex);
        if (!FThread) {
            FThread.reset(QThread::create([this] { Serve(); }));
            FThread->setObjectName(QStringLiteral("PortWorker"));
            FThread->start();
        }
        // The closure shares ownership of the task, since the posted quit can arrive after Run has
        // returned; Loop is null by then.
        FQueue.push_back([this, task, application] {
            try {
                task->Result = task->Operation();
            } catch (...) {
                task->Error = std::current_exception();
            }
            {
                const std::lock_guard done(FMutex);
                task->Done = true;
            }
            FChanged.notify_all();
            QMetaObject::invokeMethod(
                application,
                [task] {
                    if (task->Loop)
                        task->Loop->quit();
                },
                Qt::QueuedConnection);
        });
    }
    FChanged.notify_all();

    // Counts nested calls: an event handled in the loop can call Run again, and OnWaiting(false)
    // must wait for the outermost.
    ++FWaiting;
    QEventLoop loop;
    task->Loop = &loop;
    QTimer waiting;
    waiting.setSingleShot(true);
    QObject::connect(&waiting, &QTimer::timeout, [this] {
        if (FWaitingShown || !OnWaiting)
            return;
        FWaitingShown = true;
        OnWaiting(true);
    });
    waiting.start(WaitingDelay);
    loop.exec();
    waiting.stop();
    task->Loop = nullptr;
    {
        // The loop also ends when the application quits: the operation is bounded, so wait it out.
        std::unique_lock lock(FMutex);
        FChanged.wait(lock, [&task] { return task->Done; });
    }
    if (--FWaiting == 0 && FWaitingShown) {
        FWaitingShown = false;
        if (OnWaiting)
            OnWaiting(false);
    }
    if (task->Error)
        std::rethrow_exception(task->Error);
    return task->Result;
}
