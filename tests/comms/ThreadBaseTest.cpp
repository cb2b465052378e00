/*
 * Checks a worker thread's progress record, the calls it passes to its owner's thread, and its end
 * by return, stop or exception. Each running worker executes a body given by the test, while the
 * test runs the event loop or stops the thread, either of which serves the worker's calls. Message
 * boxes are answered by a scripted UI, so an answer has to be queued before the worker asks.
 * Bodies write to the test's local variables, which are read after the thread has ended.
 */
#include "comms/ThreadBase.h"

#include "ThreadTestSupport.h"
#include "common/Raised.h"
#include "foundation/Exceptions.h"
#include "platform/ScriptedUiServices.h"

#include <QCoreApplication>
#include <QSemaphore>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A worker that runs the body it is given.
class TTestWorker : public TThreadBase {
public:
    explicit TTestWorker(std::function<void(TTestWorker&)> body) : FBody(std::move(body)) {}
    // The thread has to end here and not in the base destructor: by then FBody would be destroyed
    // and the Execute override gone while the body might still be running.
    ~TTestWorker() override { StopAndWait(); }

    using TThreadBase::SetReturnValue;

protected:
    void Execute() override { FBody(*this); }

private:
    std::function<void(TTestWorker&)> FBody;
};

class ThreadBaseTest : public testing::Test {
protected:
    // Declared before the scope that refers to it, so it is still there when the scope ends.
    TScriptedUiServices Ui;
    TUiServicesScope UiScope{Ui};
};

} // namespace

TEST_F(ThreadBaseTest, StatusKeepsOrAdvancesTheStepAndClearsTheDetail) {
    TTestWorker worker([](TTestWorker&) {});
    // The worker is never started; its progress methods are called directly from the test's
    // thread.
    worker.SetStatus(tsRunning, QStringLiteral("Login"), 3);
    worker.SetDetail(QStringLiteral("one"), 5);
    // Amounts add up while the text is replaced: 5 + 7 gives 12, with two as the detail.
    worker.SetDetail(QStringLiteral("two"), 7);
    EXPECT_EQ(worker.ProgressTotal(), 12);
    EXPECT_EQ(worker.GetDetailText(), QStringLiteral("two"));

    // Without a step argument the number stays at 3, but the detail and its total start afresh.
    worker.SetStatus(tsFailed, QStringLiteral("Querying device"));
    EXPECT_EQ(worker.StepNumber(), 3);
    EXPECT_EQ(worker.Status(), tsFailed);
    EXPECT_EQ(worker.GetStatusTitle(), QStringLiteral("Querying device"));
    EXPECT_EQ(worker.GetDetailText(), QString());
    EXPECT_EQ(worker.ProgressTotal(), 0);

    worker.SetDetail(QStringLiteral("three"), 2);
    worker.NextStep(tsCancelled, QStringLiteral("User abort"));
    EXPECT_EQ(worker.StepNumber(), 4);
    EXPECT_EQ(worker.GetDetailText(), QString());
    EXPECT_EQ(worker.ProgressTotal(), 0);
    EXPECT_EQ(ThreadStatusName(worker.Status()), QStringLiteral("Cancelled"));
}

TEST_F(ThreadBaseTest, HandlersRunInTheOwnersThreadAndUnassignedEventsMakeNoCall) {
    QStringList seen;
    bool allInOwnerThread = true;
    TTestWorker worker([](TTestWorker& w) {
        w.SetStatus(tsRunning, QStringLiteral("Login"));
        w.SetDetail(QStringLiteral("detail"), 1);
        w.NextStep(tsFinished, QStringLiteral("Finished"));
        w.CallInMainThread({});
    });
    worker.SetOnStatus([&](TThreadBase* sender) {
        // Once false the flag stays false, so a single call in the wrong thread is enough to fail
        // the test.
        allInOwnerThread = allInOwnerThread && QThread::currentThread() == qApp->thread();
        // The worker waits meanwhile, so its progress can be read as it stands.
        seen.append(sender->GetStatusTitle() + QLatin1Char('/') + QString::number(sender->StepNumber()));
    });

    ASSERT_TRUE(RunToEnd(worker));
    EXPECT_TRUE(allInOwnerThread);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Login/0"), QStringLiteral("Finished/1")}));
    // Two status events; the detail event and the empty method cost nothing.
    EXPECT_EQ(worker.SynchronisedCalls(), 2);
}

TEST_F(ThreadBaseTest, AnExceptionInTheOwnersThreadComesBackToTheWorkerWithItsClassAndText) {
    QString caught;
    bool ranInOwnerThread = false;
    TTestWorker worker([&](TTestWorker& w) {
        caught = RaisedText([&] {
            w.CallInMainThread([&] {
                ranInOwnerThread = QThread::currentThread() == qApp->thread();
                throw EUnit_Name::CreateDuplicate();
            });
        });
    });
    ASSERT_TRUE(RunToEnd(worker));
    EXPECT_TRUE(ranInOwnerThread);
    // The expected text comes from raising the same exception here, so the test does not depend on
    // its wording.
    EXPECT_EQ(caught, RaisedText([] { throw EUnit_Name::CreateDuplicate(); }));
    EXPECT_TRUE(caught.startsWith(QStringLiteral("EUnit_Name: ")));
}

TEST_F(ThreadBaseTest, AskUserShowsTheBoxInTheOwnersThreadAndReturnsItsResult) {
    int answer = 0;
    TTestWorker worker([&](TTestWorker& w) {
        answer = w.AskUser(QStringLiteral("Change the product?"), TMsgDlgType::Error, 0, mbYes | mbCancel);
    });
    Ui.QueueResult(mrYes);
    ASSERT_TRUE(RunToEnd(worker));
    EXPECT_EQ(answer, mrYes);
    ASSERT_EQ(Ui.Requests().size(), 1);
    EXPECT_EQ(Ui.Requests().at(0).Type, TMsgDlgType::Error);
    EXPECT_EQ(Ui.Requests().at(0).Buttons, unsigned(mbYes | mbCancel));
    EXPECT_EQ(Ui.Requests().at(0).Text, QStringLiteral("Change the product?"));
}

TEST_F(ThreadBaseTest, StopAndFreeThreadServesAWaitingQuestionAndEndsTheWorker) {
    QSemaphore asking;
    int answer = 0;
    bool terminatedAfterwards = false;
    // Held by a unique_ptr because StopAndFreeThread also clears the pointer it is given.
    auto worker = std::make_unique<TTestWorker>([&](TTestWorker& w) {
        asking.release();
        answer = w.AskUser(QStringLiteral("Go on?"), TMsgDlgType::Warning, 0, mbOK | mbCancel);
        terminatedAfterwards = w.Terminated();
    });
    Ui.QueueResult(mrCancel);
    worker->start();
    // Makes sure the body is running before the stop. The question may be pending by then or
    // follow a moment later; both have to be served.
    asking.acquire();
    // No event loop runs here: the question is served while the thread is stopped.
    StopAndFreeThread(worker);
    EXPECT_EQ(worker, nullptr);
    EXPECT_EQ(answer, mrCancel);
    // The body reads this after its answer, so the stop request was in place by the time the
    // question returned.
    EXPECT_TRUE(terminatedAfterwards);
}

TEST_F(ThreadBaseTest, AThreadNeverStartedIsFreedAtOnce) {
    auto worker = std::make_unique<TTestWorker>([](TTestWorker&) { FAIL() << "never runs"; });
    StopAndFreeThread(worker);
    EXPECT_EQ(worker, nullptr);
}

TEST_F(ThreadBaseTest, NothingEscapesTheWorkerAnExceptionIsShownInAnErrorBox) {
    TTestWorker worker([](TTestWorker& w) {
        w.SetReturnValue(7);
        throw Exception(QStringLiteral("Worker failed"));
    });
    ASSERT_TRUE(RunToEnd(worker));
    // Delivers what is still pending for this thread before the boxes are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(worker.ReturnValue(), 7);
    EXPECT_EQ(Ui.Texts(TMsgDlgType::Error), QStringList{QStringLiteral("Worker failed")});
}

TEST_F(ThreadBaseTest, UserAbortEndsTheWorkerSilently) {
    TTestWorker worker([](TTestWorker&) { throw EUserAbort::Create(); });
    ASSERT_TRUE(RunToEnd(worker));
    // Without this an empty list could merely mean that a box had not been shown yet.
    QCoreApplication::processEvents();
    EXPECT_TRUE(Ui.Requests().isEmpty());
}
