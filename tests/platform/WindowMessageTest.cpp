/*
 * Checks sending and posting numbered window messages to Qt objects, and the idle tick that fires
 * once an event loop has nothing left to do. TRecorder receives the messages and logs their
 * numbers, so the order of messages and ticks can be compared. The idle tests run real event loops
 * through RunFor, whose time limit keeps a tick that never comes from hanging the run.
 */
#include "platform/WindowMessage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Logs the window messages it receives and answers wParam + lParam.
class TRecorder : public QObject {
public:
    QStringList Log;

protected:
    bool event(QEvent* event) override {
        // AsWindowMessage gives nullptr for other events, which go on to QObject. Result is
        // written into the event itself, which is how SendWindowMessage gets its answer: 3 + 4 =
        // 7.
        if (TWindowMessageEvent* msg = AsWindowMessage(event)) {
            Log.append(QString::number(msg->Msg()));
            msg->Result = msg->WParam() + msg->LParam();
            return true;
        }
        return QObject::event(event);
    }
};

// Runs the loop until it is quit or the time is up.
void RunFor(QEventLoop& loop, int ms) {
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST(WindowMessageTest, SendReturnsTheResultAndPostCarriesParameters) {
    TRecorder r;
    EXPECT_EQ(SendWindowMessage(&r, 4001, 3, 4), 7);
    PostWindowMessage(&r, 1901, 1, 2);
    // The posted message is still waiting in the queue here, and sendPostedEvents delivers it.
    EXPECT_EQ(r.Log, QStringList{"4001"});
    QCoreApplication::sendPostedEvents(&r);
    EXPECT_EQ(r.Log, QStringList({"4001", "1901"}));
}

TEST(WindowMessageTest, ProgramNumbersAreNeverHandedOut) {
    ReserveWindowMessageNumbers();
    // Qt hands out the hinted number when it is free. A result at or above the limit therefore
    // shows that the hint was already taken.
    for (int hint : {1024, 1100, 5001, 7025, 9999}) {
        const int given = QEvent::registerEventType(hint);
        EXPECT_TRUE(given >= kWindowMessageLimit) << hint << " gave " << given;
    }
}

TEST(WindowMessageTest, OtherEventsAreNoWindowMessages) {
    QEvent plain(QEvent::Timer);
    EXPECT_EQ(AsWindowMessage(&plain), nullptr);
}

TEST(IdleTickTest, FiresAfterPostedEventsDrain) {
    TRecorder r;
    QEventLoop loop;
    TIdleTick tick([&] {
        r.Log.append("tick");
        loop.quit();
    });
    for (int i = 0; i < 3; ++i)
        PostWindowMessage(&r, WM_USER + i);
    RunFor(loop, 5000);
    EXPECT_EQ(r.Log, QStringList({"1024", "1025", "1026", "tick"}));
}

TEST(IdleTickTest, SendsIdleMessageToTarget) {
    TRecorder r;
    QEventLoop loop;
    TIdleTick tick(&r);
    QTimer poll;
    // The target form of the tick has no handler that could end the loop, so a timer polls the log
    // for 5001 every 10 ms.
    poll.callOnTimeout([&] {
        if (r.Log.contains("5001"))
            loop.quit();
    });
    poll.start(10);
    RunFor(loop, 10000);
    EXPECT_TRUE(r.Log.contains("5001"));
}

TEST(IdleTickTest, FiresInsideModalLoop) {
    QEventLoop outer;
    QEventLoop modal;
    int ticksInModal = 0;
    // The tick belongs to no particular loop. Ticks in the outer loop are ignored, and the first
    // one while the modal loop runs ends that loop, which lets the outer one quit too.
    TIdleTick tick([&] {
        if (modal.isRunning()) {
            ++ticksInModal;
            modal.quit();
        }
    });
    QTimer::singleShot(50, &outer, [&] {
        // Ends the modal loop after 10 s if no tick arrives, so that the count below fails instead
        // of the test hanging.
        QTimer::singleShot(10000, &modal, &QEventLoop::quit);
        modal.exec();
        outer.quit();
    });
    RunFor(outer, 20000);
    EXPECT_GE(ticksInModal, 1);
}

TEST(IdleTickTest, DoesNotSpinWhileIdle) {
    QEventLoop loop;
    int ticks = 0;
    TIdleTick tick([&] { ++ticks; });
    QElapsedTimer clock;
    clock.start();
    RunFor(loop, 1000);
    // Proves that the loop really ran its time; otherwise a low tick count would mean nothing.
    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_GE(ticks, 1);
    EXPECT_LE(ticks, 3);
}

TEST(IdleTickTest, TicksAgainAfterNewActivityOnly) {
    TRecorder r;
    QEventLoop loop;
    // What the recorder had received at each tick.
    QStringList seenAtTick;
    TIdleTick tick([&] {
        seenAtTick.append(r.Log.join(','));
        // A message sent from the handler itself is no new activity.
        SendWindowMessage(&r, WM_USER);
        if (seenAtTick.size() == 1)
            QTimer::singleShot(100, &r, [&] { PostWindowMessage(&r, WM_USER + 1); });
        else
            loop.quit();
    });
    RunFor(loop, 10000);
    ASSERT_EQ(seenAtTick.size(), 2);
    // The first tick sends 1024 and arranges for 1025 to be posted 100 ms later. Had the sent
    // message counted as activity, the second tick would have come early and seen "1024" alone.
    EXPECT_EQ(seenAtTick.at(1), "1024,1025") << "the second tick followed the posted message";
}

} // namespace
