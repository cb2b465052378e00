/*
 * Checks how change notices posted to an in-memory backend reach the handlers of the events
 * thread. The fixture's handlers append A for an address change and R for a route change, so one
 * string shows both number and order of the calls. Where nothing may arrive, the test processes
 * events for a short while and expects the string unchanged.
 */
#include "PcNetTestSupport.h"
#include "comms/IPChangeNotifyThreadU.h"
#include "platform/MemoryPcNetBackend.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class IPEventsThreadTest : public testing::Test {
protected:
    IPEventsThreadTest() {
        Thread.SetOnAddressChange([this](TObject* sender) {
            EXPECT_EQ(sender, &Thread);
            Calls += 'A';
        });
        Thread.SetOnRouteChange([this](TObject*) { Calls += 'R'; });
    }

    // Declared before Thread, which is constructed on it, so the backend exists first and is
    // destroyed after the thread.
    TMemoryPcNetBackend Backend;
    TIPEventsThread Thread{Backend};
    QString Calls;
};

} // namespace

TEST_F(IPEventsThreadTest, EachNoticeRunsItsHandlerOnceInOrder) {
    Thread.Start();
    ASSERT_TRUE(Thread.Running());
    Backend.PostChange(TPcNetChange::Address);
    Backend.PostChange(TPcNetChange::Route);
    Backend.PostChange(TPcNetChange::Route);
    EXPECT_TRUE(WaitUntil([&] { return Calls.size() == 3; }));
    EXPECT_EQ(Calls, "ARR");
}

TEST_F(IPEventsThreadTest, NothingRunsBeforeStartOrAfterStopEvenForAPendingNotice) {
    Backend.PostChange(TPcNetChange::Address);
    ProcessEventsFor(50);
    EXPECT_EQ(Calls, "");
    Thread.Start();
    Backend.PostChange(TPcNetChange::Route);
    // Stop comes before any events are processed, so the route notice is still pending and must be
    // dropped.
    EXPECT_TRUE(Thread.Stop());
    EXPECT_FALSE(Thread.Running());
    ProcessEventsFor(50);
    EXPECT_EQ(Calls, "");
}

TEST_F(IPEventsThreadTest, AHandlerStoppingTheThreadEndsTheRestOfTheBatch) {
    Thread.SetOnAddressChange([this](TObject*) {
        Calls += 'A';
        // Both notices are posted before the wait begins, so the route notice is still outstanding
        // when this handler stops the thread.
        Thread.Stop();
    });
    Thread.Start();
    Backend.PostChange(TPcNetChange::Address);
    Backend.PostChange(TPcNetChange::Route);
    EXPECT_TRUE(WaitUntil([&] { return !Calls.isEmpty(); }));
    ProcessEventsFor(50);
    EXPECT_EQ(Calls, "A");
}

TEST_F(IPEventsThreadTest, HandlerExceptionsAreSwallowed) {
    Thread.SetOnAddressChange([](TObject*) { throw std::runtime_error("lost"); });
    Thread.Start();
    Backend.PostChange(TPcNetChange::Address);
    Backend.PostChange(TPcNetChange::Route);
    // The R shows that the thread goes on delivering after the address handler has thrown.
    EXPECT_TRUE(WaitUntil([&] { return Calls == "R"; }));
}

TEST_F(IPEventsThreadTest, WithoutASourceThereAreNoNotices) {
    Backend.SetChangeSourceAvailable(false);
    Thread.Start();
    EXPECT_FALSE(Thread.Running());
    Backend.PostChange(TPcNetChange::Route);
    ProcessEventsFor(20);
    EXPECT_EQ(Calls, "");
}
