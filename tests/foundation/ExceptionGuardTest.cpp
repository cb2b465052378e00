/*
 * Tests the guard that keeps exceptions from leaving slots, callbacks and thread functions and
 * shows them in an error box instead. A scripted user interface records the boxes, so the tests
 * compare texts and their order. Boxes are held back while a notification is being delivered or
 * when the error arises outside the GUI thread, and appear once the outermost delivery ends or the
 * posted events are handled.
 */
#include "foundation/ExceptionGuard.h"
#include "foundation/Exceptions.h"
#include "platform/ScriptedUiServices.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class ExceptionGuardTest : public testing::Test {
protected:
    // Must be declared before the scope, which refers to it and is destroyed first.
    TScriptedUiServices Ui;
    TUiServicesScope Scope{Ui};
};

TEST_F(ExceptionGuardTest, ShowsTheMessageAndKeepsUserAbortSilent) {
    EXPECT_FALSE(GuardedCall([] { throw EApplication(QStringLiteral("Failed")); }));
    EXPECT_FALSE(GuardedCall([] { throw EUserAbort::Create(); }));
    EXPECT_FALSE(GuardedCall([] { throw std::runtime_error("foreign"); }));
    EXPECT_FALSE(GuardedCall([] { throw 42; }));
    EXPECT_TRUE(GuardedCall([] {}));
    // Four calls failed but three boxes appear: EUserAbort returns false silently. The thrown
    // number carries no message and gets a fixed text.
    EXPECT_EQ(Ui.Texts(TMsgDlgType::Error), QStringList({"Failed", "foreign", "Unknown exception"}));
}

TEST_F(ExceptionGuardTest, GuardedSlotPassesArguments) {
    int sum = 0;
    auto slot = Guarded([&](int a, int b) {
        sum = a + b;
        throw EApplication(QStringLiteral("after"));
    });
    slot(2, 3);
    EXPECT_EQ(sum, 5);
    EXPECT_EQ(Ui.Texts(TMsgDlgType::Error), QStringList{"after"});
}

TEST_F(ExceptionGuardTest, GuardedSlotConnectedToASignalKeepsItsException) {
    QObject sender;
    QString seen;
    QObject::connect(&sender, &QObject::objectNameChanged, Guarded([&](const QString& name) {
        seen = name;
        throw EApplication(QStringLiteral("slot failed"));
    }));
    int calls = 0;
    // The signal carries a name, yet the guarded callable takes no argument, so the wrapper must
    // accept fewer. The call also shows that the failing slot before it did not stop delivery.
    QObject::connect(&sender, &QObject::objectNameChanged, Guarded([&] { ++calls; }));
    sender.setObjectName(QStringLiteral("renamed"));
    EXPECT_EQ(seen, "renamed");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Ui.Texts(TMsgDlgType::Error), QStringList{"slot failed"});
}

TEST_F(ExceptionGuardTest, ErrorBoxWaitsForTheOutermostDelivery) {
    {
        TNotificationDeliveryScope outer;
        {
            TNotificationDeliveryScope inner;
            // Closing the inner scope must not show this box, because the outer one is still open.
            // Both appear in the order raised.
            ShowErrorBox("one");
        }
        ShowErrorBox("two");
        EXPECT_TRUE(TNotificationDeliveryScope::Active());
        EXPECT_TRUE(Ui.Requests().isEmpty());
    }
    EXPECT_FALSE(TNotificationDeliveryScope::Active());
    EXPECT_EQ(Ui.Texts(TMsgDlgType::Error), QStringList({"one", "two"}));
}

TEST_F(ExceptionGuardTest, ThreadFunctionErrorIsShownInTheGuiThread) {
    std::unique_ptr<QThread> thread(
        QThread::create(Guarded([] { throw EApplication(QStringLiteral("from worker")); })));
    thread->start();
    ASSERT_TRUE(thread->wait(5000));
    // The worker has finished, but its box waits as a posted event until this thread handles it on
    // the next line.
    EXPECT_TRUE(Ui.Requests().isEmpty());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Ui.Texts(TMsgDlgType::Error), QStringList{"from worker"});
}

} // namespace
