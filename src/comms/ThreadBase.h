// The base of the worker threads: progress under a lock, events and questions run in the owner's thread.
#pragma once

#include "platform/ClassRef.h"
#include "platform/UiServices.h"

#include <QReadWriteLock>
#include <QString>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

enum TThreadStatus : std::uint8_t {
    tsNone = 0,
    tsRunning = 1,
    tsContinue = 2,
    tsCancel = 3,
    tsCancelled = 4,
    tsFailed = 5,
    tsFinished = 6,
};

// "Running", "Continue", ...; empty for tsNone.
QString ThreadStatusName(TThreadStatus status);

class TThreadBase;
using TThreadNotifyEvent = std::function<void(TThreadBase* sender)>;

// Carries the arguments of a call into the owner's thread and brings its result back.
class TTempVarObject : public TObject {
    T_DECLARE_CLASS(TTempVarObject)
public:
    explicit TTempVarObject(TThreadBase* ownerThread) : OwnerThread(ownerThread) {}

    TThreadBase* OwnerThread;
    QString Msg;
    TMsgDlgType DlgType = TMsgDlgType::Information;
    unsigned Buttons = mbOK;
    int HelpCtx = 0;
    int Result = mrNone;
    std::function<void()> Method;
};

// Created suspended: the owner installs the handlers, then starts it. "Terminated" is an interruption
// request. The owner's thread is the thread the object lives in; a call into it (Synchronize) waits
// until the owner has run it there, through its event loop or StopAndWait. Nothing escapes run(): an
// exception of Execute is shown in an error box.
class TThreadBase : public QThread, public TObject {
    Q_OBJECT
    T_DECLARE_CLASS(TThreadBase)
public:
    explicit TThreadBase(QObject* parent = nullptr);
    // Stops the thread first when it still runs.
    ~TThreadBase() override;
    TThreadBase(const TThreadBase&) = delete;
    TThreadBase& operator=(const TThreadBase&) = delete;

    // A negative step keeps the step number. Clears the detail and the total, then fires OnStatus.
    void SetStatus(TThreadStatus status, const QString& title, std::int32_t step = -1);
    // As SetStatus with the step number one higher.
    void NextStep(TThreadStatus status, const QString& title);
    // Adds the increment to the total, then fires OnDetail.
    void SetDetail(const QString& text, std::int32_t increment);

    QString GetStatusTitle() const;
    QString GetDetailText() const;
    std::int32_t StepNumber() const;
    std::int32_t ProgressTotal() const;
    TThreadStatus Status() const;

    // Assign a variable of the worker under the status lock.
    void SetTextLocked(const QString& text, QString& variable);
    void SetIntegerLocked(std::int32_t value, std::int32_t& variable);

    // Installed before the thread starts.
    void SetOnStatus(TThreadNotifyEvent handler);
    void SetOnDetail(TThreadNotifyEvent handler);

    // A message box in the owner's thread; its modal result.
    int AskUser(const QString& text, TMsgDlgType type, int helpContext, unsigned buttons);
    // Runs the method in the owner's thread and waits; its exception comes back as it was raised.
    // Nothing happens without a method.
    void CallInMainThread(const std::function<void()>& method);

    bool Terminated() const { return isInterruptionRequested(); }
    void Terminate() { requestInterruption(); }
    // Terminates the thread, serves its calls until it has ended, then waits for it. From the owner's
    // thread only.
    void StopAndWait();

    // Set by the worker for its owner to read once it has ended.
    std::int32_t ReturnValue() const { return FReturnValue; }
    // Calls made into the owner's thread so far.
    int SynchronisedCalls() const;
    // Whether AskUser has shown a box during the run.
    bool UserAsked() const { return FUserAsked; }

protected:
    virtual void Execute() = 0;
    void run() final;

    void SetReturnValue(std::int32_t value) { FReturnValue = value; }
    QReadWriteLock& StatusLock() const { return *FStatusLock; }
    QReadWriteLock& HandlerLock() const { return *FHandlerLock; }
    // Runs a copy of the handler, taken under the handler lock, in the owner's thread when it is assigned.
    template <class Handler, class Self> void FireHandler(const Handler& handler, Self* self) {
        Handler copy;
        {
            QReadLocker lock(FHandlerLock.get());
            copy = handler;
        }
        if (copy)
            Synchronize([&] { copy(self); });
    }
    // Runs fn in the owner's thread (at once when called there) and waits for it.
    void Synchronize(const std::function<void()>& fn);

private:
    void Serve();
    void ServeWhileRunning();
    void SetStatusLocked(TThreadStatus status, const QString& title, std::int32_t step, bool next);

    std::unique_ptr<QReadWriteLock> FStatusLock;
    std::unique_ptr<QReadWriteLock> FHandlerLock;
    std::int32_t FStepNumber = 0;
    std::int32_t FProgressTotal = 0;
    TThreadStatus FStatus = tsNone;
    QString FStepTitle;
    QString FDetailText;
    TThreadNotifyEvent FOnStatus;
    TThreadNotifyEvent FOnDetail;
    std::int32_t FReturnValue = 0;

    // The call waiting for the owner's thread.
    mutable std::mutex FCallMutex;
    std::condition_variable FCallChanged;
    const std::function<void()>* FPendingCall = nullptr;
    std::exception_ptr FCallError;
    bool FCallDone = false;
    bool FRunEnded = false;
    int FCallCount = 0;
    std::atomic<bool> FUserAsked{false};
};

// Stops and frees the thread (see StopAndWait); nothing when there is none.
template <class T> void StopAndFreeThread(std::unique_ptr<T>& thread) {
    if (!thread)
        return;
    thread->StopAndWait();
    thread.reset();
}
