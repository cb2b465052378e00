/*
 * Runs Execute in a worker thread, publishes its status and progress under a lock, and lets it
 * have functions run in the thread that owns the object. The worker leaves such a call in
 * FPendingCall and blocks in Synchronize until Serve has run it. Serve is reached through the
 * owner's event loop or, while the owner is stopping the thread, through ServeWhileRunning.
 * FCallMutex guards this exchange and the end of the run.
 */
#include "ThreadBase.h"

#include "foundation/ExceptionGuard.h"

#include <utility>

T_DEFINE_CLASS(TTempVarObject, TObject)
T_DEFINE_CLASS(TThreadBase, TObject)

namespace {

// The result of the button a box offers first.
int DefaultResult(unsigned buttons) {
    // OK goes before Yes, and a box with neither gets mrCancel: Yes and No together give mrYes.
    if (buttons & mbOK)
        return mrOk;
    if (buttons & mbYes)
        return mrYes;
    return mrCancel;
}

} // namespace

QString ThreadStatusName(TThreadStatus status) {
    switch (status) {
    case tsRunning:
        return QStringLiteral("Running");
    case tsContinue:
        return QStringLiteral("Continue");
    case tsCancel:
        return QStringLiteral("Cancel");
    case tsCancelled:
        return QStringLiteral("Cancelled");
    case tsFailed:
        return QStringLiteral("Failed");
    case tsFinished:
        return QStringLiteral("Finished");
    case tsNone:
        break;
    }
    return {};
}

TThreadBase::TThreadBase(QObject* parent)
    : QThread(parent), FStatusLock(std::make_unique<QReadWriteLock>()),
      FHandlerLock(std::make_unique<QReadWriteLock>()) {}

TThreadBase::~TThreadBase() {
    // Fields of a derived class are already destroyed here, so a class whose Execute uses its own
    // has to call StopAndWait in its own destructor.
    StopAndWait();
}

void TThreadBase::SetStatusLocked(TThreadStatus status, const QString& title, std::int32_t step, bool next) {
    {
        QWriteLocker lock(FStatusLock.get());
        FProgressTotal = 0;
        FDetailText.clear();
        // From step 3, NextStep gives 4, SetStatus with a step of -1 keeps 3 and with 0 goes back
        // to 0.
        if (next)
            ++FStepNumber;
        else if (step >= 0)
            FStepNumber = step;
        FStatus = status;
        FStepTitle = title;
    }
    // The lock is released by now: a handler that calls a getter such as Status would otherwise
    // block on it, as the lock is not recursive.
    FireHandler(FOnStatus, this);
}

void TThreadBase::SetStatus(TThreadStatus status, const QString& title, std::int32_t step) {
    SetStatusLocked(status, title, step, false);
}

void TThreadBase::NextStep(TThreadStatus status, const QString& title) {
    SetStatusLocked(status, title, -1, true);
}

void TThreadBase::SetDetail(const QString& text, std::int32_t increment) {
    {
        QWriteLocker lock(FStatusLock.get());
        // Increments add up within a step: 10 and then 5 give 15, until the next status change
        // sets the total to 0.
        FProgressTotal += increment;
        FDetailText = text;
    }
    FireHandler(FOnDetail, this);
}

QString TThreadBase::GetStatusTitle() const {
    if (!FStatusLock)
        return {};
    QReadLocker lock(FStatusLock.get());
    return FStepTitle;
}

QString TThreadBase::GetDetailText() const {
    QReadLocker lock(FStatusLock.get());
    return FDetailText;
}

std::int32_t TThreadBase::StepNumber() const {
    QReadLocker lock(FStatusLock.get());
    return FStepNumber;
}

std::int32_t TThreadBase::ProgressTotal() const {
    QReadLocker lock(FStatusLock.get());
    return FProgressTotal;
}

TThreadStatus TThreadBase::Status() const {
    QReadLocker lock(FStatusLock.get());
    return FStatus;
}

void TThreadBase::SetTextLocked(const QString& text, QString& variable) {
    QWriteLocker lock(FStatusLock.get());
    variable = text;
}

void TThreadBase::SetIntegerLocked(std::int32_t value, std::int32_t& variable) {
    QWriteLocker lock(FStatusLock.get());
    variable = value;
}

void TThreadBase::SetOnStatus(TThreadNotifyEvent handler) {
    QWriteLocker lock(FHandlerLock.get());
    FOnStatus = std::move(handler);
}

void TThreadBase::SetOnDetail(TThreadNotifyEvent handler) {
    QWriteLocker lock(FHandlerLock.get());
    FOnDetail = std::move(handler);
}

int TThreadBase::AskUser(const QString& text, TMsgDlgType type, int helpContext, unsigned buttons) {
    TTempVarObject call(this);
    call.Msg = text;
    call.DlgType = type;
    call.HelpCtx = helpContext;
    call.Buttons = buttons;
    FUserAsked = true;
    // The lambda may refer to the local call because Synchronize returns only after it has run.
    Synchronize([&call] {
        call.Result = TUiServices::Instance().MessageBox(call.DlgType, call.Msg, call.Buttons,
                                                         DefaultResult(call.Buttons));
    });
    return call.Result;
}

void TThreadBase::CallInMainThread(const std::function<void()>& method) {
    if (!method)
        return;
    TTempVarObject call(this);
    call.Method = method;
    Synchronize(call.Method);
}

void TThreadBase::Synchronize(const std::function<void()>& fn) {
    // A QThread object belongs to the thread that created it, not to the one it runs. In the
    // owner's thread the function is called directly, since waiting there for itself would never
    // end.
    if (QThread::currentThread() == thread()) {
        fn();
        return;
    }
    std::unique_lock lock(FCallMutex);
    // There is one slot, and it points at the caller's function, so only one thread may be waiting
    // here at a time.
    FPendingCall = &fn;
    FCallDone = false;
    FCallError = nullptr;
    ++FCallCount;
    QMetaObject::invokeMethod(
        this, [this] { Serve(); }, Qt::QueuedConnection);
    // Wakes an owner that waits in ServeWhileRunning and so does not get to the queued event.
    FCallChanged.notify_all();
    FCallChanged.wait(lock, [this] { return FCallDone; });
    const std::exception_ptr error = std::exchange(FCallError, nullptr);
    lock.unlock();
    if (error)
        std::rethrow_exception(error);
}

void TThreadBase::Serve() {
    std::unique_lock lock(FCallMutex);
    // Taking the pointer out makes sure a call runs once: a queued Serve that comes after
    // ServeWhileRunning has done the work finds null and returns.
    const std::function<void()>* call = std::exchange(FPendingCall, nullptr);
    if (!call)
        return;
    lock.unlock();
    std::exception_ptr error;
    try {
        (*call)();
    } catch (...) {
        // Kept for Synchronize, which throws it again in the thread that asked for the call.
        error = std::current_exception();
    }
    lock.lock();
    FCallError = error;
    FCallDone = true;
    FCallChanged.notify_all();
}

void TThreadBase::ServeWhileRunning() {
    std::unique_lock lock(FCallMutex);
    while (!FRunEnded) {
        if (FPendingCall) {
            // Serve locks the same mutex, which is not recursive.
            lock.unlock();
            Serve();
            lock.lock();
            continue;
        }
        FCallChanged.wait(lock);
    }
}

void TThreadBase::StopAndWait() {
    requestInterruption();
    // Calling wait alone would hang if the worker is blocked in Synchronize, so its calls are
    // served until the run ends. This has to happen in the owner's thread, and Execute has to
    // notice the interruption request by itself.
    if (isRunning())
        ServeWhileRunning();
    wait();
}

int TThreadBase::SynchronisedCalls() const {
    const std::lock_guard lock(FCallMutex);
    return FCallCount;
}

void TThreadBase::run() {
    GuardedCall([this] { Execute(); });
    // Setting the flag under the mutex keeps ServeWhileRunning from missing it between its test
    // and its wait.
    const std::lock_guard lock(FCallMutex);
    FRunEnded = true;
    FCallChanged.notify_all();
}
