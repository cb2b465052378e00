/*
 * Checks the helpers that free an object or a thread and leave the caller's pointer null.
 * FreeAndNilSafe swallows an exception from the destructor, while FreeAndClear passes it on, with
 * the pointer cleared in both cases. The thread test uses a worker whose last act needs the
 * calling thread to handle events.
 */
#include "foundation/gui/GuiUtilities.h"

#include "foundation/SafeFree.h"

#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace {

struct Raising {
    // Destructors are noexcept by default, so without noexcept(false) this throw would end the
    // program.
    ~Raising() noexcept(false) { throw std::runtime_error("destructor"); }
};

// A worker that, once asked to stop, makes a blocking call into the GUI thread before it ends.
class CallingWorker : public QThread {
public:
    explicit CallingWorker(QObject* guiContext) : FContext(guiContext) {}
    std::atomic<bool>* called = nullptr;
    std::atomic<bool>* destroyed = nullptr;
    ~CallingWorker() override {
        if (destroyed)
            *destroyed = true;
    }

protected:
    void run() override {
        while (!isInterruptionRequested())
            msleep(1);
        // Blocks until the thread of FContext has run the lambda. A plain wait() there would leave
        // both threads waiting for each other.
        QMetaObject::invokeMethod(
            FContext, [this] { *called = true; }, Qt::BlockingQueuedConnection);
    }

private:
    QObject* FContext;
};

} // namespace

TEST(Threads, FreeAndNilSafeSwallowsFreeAndClearPasses) {
    auto* object = new Raising;
    FreeAndNilSafe(object);
    EXPECT_EQ(object, nullptr);
    FreeAndNilSafe(object);

    object = new Raising;
    EXPECT_THROW(FreeAndClear(object), std::runtime_error);
    EXPECT_EQ(object, nullptr);
}

TEST(Threads, StopAndFreeThreadServesCallsIntoTheGuiThread) {
    QObject context;
    std::atomic<bool> destroyed{false};
    auto* worker = new CallingWorker(&context);
    std::atomic<bool> called{false};
    worker->destroyed = &destroyed;
    worker->called = &called;
    worker->start();
    QThread* thread = worker;
    StopAndFreeThread(thread);
    EXPECT_EQ(thread, nullptr);
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(called);

    QThread* none = nullptr;
    StopAndFreeThread(none);
    QThread* notStarted = new QThread;
    StopAndFreeThread(notStarted);
    EXPECT_EQ(notStarted, nullptr);
}
