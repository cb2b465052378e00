// The table-driven state machine of the developer device conversation machines.
#pragma once

#include "comms/TelnetResponseObject.h"
#include "foundation/CommonTypesAndConstants.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TStateObjectBase;

// The step message posted to a machine's hidden receiver.
inline constexpr int StateMachineStepMessage = 4005;

using TStateEnterProc = void (*)(TStateObjectBase& machine, int previousState);
using TStateEnterMethod = std::function<void(TStateObjectBase& machine, int previousState)>;
using TTransitionProc = void (*)(TStateObjectBase& machine, QObject* sender, const QString& text);
using TTransitionMethod =
    std::function<void(TStateObjectBase& machine, QObject* sender, int signal, const QString& text)>;
using TStateChangeEvent = std::function<void(TStateObjectBase& machine, int oldState, int newState)>;

struct TTransitionAction {
    std::int32_t Signal = 0;
    std::int32_t NextState = -1;
    TTransitionProc Proc = nullptr;
    TTransitionMethod Handler;
};

struct TStateTransitionRecord {
    std::int32_t Id = 0;
    QString Name;
    std::int32_t TimeoutMs = 0;
    std::int32_t Spare1 = -1;
    std::int32_t Spare2 = 0;
    std::vector<TTransitionAction> Transitions;
    TStateEnterProc OnEnterProc = nullptr;
    TStateEnterMethod OnEnter;
};

// A table of states, each with a name, an optional time-out and on-enter handler and transitions keyed by
// signal. GUI thread only; handlers may signal again, so signals nest.
class TStateObjectBase {
public:
    explicit TStateObjectBase(QObject* owner = nullptr, TMonotonicClock clock = SteadyClock());
    virtual ~TStateObjectBase();
    TStateObjectBase(const TStateObjectBase&) = delete;
    TStateObjectBase& operator=(const TStateObjectBase&) = delete;

    virtual void BuildStates();
    virtual void Signal(QObject* sender, int signal, const QString& text);
    virtual void Reset();
    virtual void Signal(QObject* sender, int signal);
    virtual void Step(QObject* sender);
    virtual void Start(QObject* sender);

    void AddState(int id, const QString& name, int timeoutMs, TStateEnterMethod onEnter);
    void AddState(int id, const QString& name, int timeoutMs, TStateEnterProc onEnter = nullptr);
    void AddTransition(int state, int signal, int nextState);
    void AddTransition(int state, int signal, TTransitionProc proc, int nextState);
    void AddTransitionMethod(int state, int signal, TTransitionMethod handler, int nextState = -1);

    // The first key not less than the one sought is at index; true when it is equal. FindTransition on a
    // state index outside the table is false with index -2.
    bool FindState(int id, int& index) const;
    bool FindTransition(int stateIndex, int signal, int& index) const;

    void GotoState(int newState);
    QString GetStateName() const;
    QString GetStateName(int id) const;
    bool IsSignalAllowed(int state, int signal) const;
    // Sets the control's enabled property.
    void EnableForSignal(QObject* control, int signal) const;

    void SetTimeout(int ms);
    bool TimedOut() const;
    int TimeoutMs() const { return FTimeoutMs; }
    std::int64_t Deadline() const { return FDeadline; }

    void Push(int value) { FStack.append(value); }
    int Pop();
    bool IsBusy() const { return !FStack.isEmpty(); }
    // Shows the text, or "This form is busy please wait!", in an error box when busy.
    bool CheckBusy(const QString& text = {}) const;

    void NotifyStateChange() { DoStateChange(FState, FState); }
    void DoStateChange(int oldState, int newState);

    // Posts the step message to the hidden receiver, as the step timer does when it fires.
    void PostStep();
    void StartStepTimer() { FStepTimer.start(); }
    bool IsStepTimerActive() const { return FStepTimer.isActive(); }

    int State() const { return static_cast<int>(FState); }
    bool Built() const { return FBuilt; }
    const std::vector<TStateTransitionRecord>& States() const { return FStates; }
    QObject* Owner() const { return FOwner; }

    TStateChangeEvent OnStateChange;

protected:
    void SetBuilt() { FBuilt = true; }
    void ClearStates() { FStates.clear(); }

private:
    TStateTransitionRecord& StateRecord(int id);
    TTransitionAction& TransitionRecord(int state, int signal);
    void RunStep() noexcept;

    QObject* FOwner;
    TMonotonicClock FClock;
    std::unique_ptr<QObject> FReceiver;
    QTimer FStepTimer;
    std::uint32_t FState = 0;
    std::vector<TStateTransitionRecord> FStates;
    std::int64_t FEntryTime = 0;
    std::int64_t FDeadline = 0;
    std::int32_t FTimeoutMs = 0;
    bool FBuilt = false;
    TIntegerArray FStack;
};
