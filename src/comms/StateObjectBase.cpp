/*
 * Runs a state table: Signal looks up the current state and the signal, then runs the code found
 * there or moves on through GotoState. States, and the transitions within a state, stay sorted by
 * number, which the lookups rely on. GotoState also starts the time-out that TimedOut reads; an
 * expired one causes no transition by itself. Steps travel from the single-shot timer or PostStep
 * through the event queue to the receiver, which calls RunStep and so Step.
 */
#include "comms/StateObjectBase.h"

#include "foundation/ExceptionGuard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVariant>

#include <algorithm>

namespace {

// QEvent::User is 1000, so the type is 5005, inside Qt's range for user events.
const QEvent::Type StateStepEventType = static_cast<QEvent::Type>(QEvent::User + StateMachineStepMessage);

// The hidden receiver of the step message.
class TStateStepReceiver : public QObject {
public:
    explicit TStateStepReceiver(std::function<void()> onStep) : FOnStep(std::move(onStep)) {}

    bool event(QEvent* event) override {
        if (event->type() != StateStepEventType)
            return QObject::event(event);
        FOnStep();
        return true;
    }

private:
    std::function<void()> FOnStep;
};

} // namespace

TStateObjectBase::TStateObjectBase(QObject* owner, TMonotonicClock clock)
    : FOwner(owner), FClock(std::move(clock)),
      FReceiver(std::make_unique<TStateStepReceiver>([this] { RunStep(); })) {
    FStepTimer.setSingleShot(true);
    FStepTimer.setInterval(100);
    QObject::connect(&FStepTimer, &QTimer::timeout, FReceiver.get(), [this] { PostStep(); });
}

TStateObjectBase::~TStateObjectBase() = default;

void TStateObjectBase::BuildStates() {
    FStates.clear();
}

// When a handler signals again, the inner call reports its change first; the outer one then
// reports from its own starting state to the state finally reached. An unmatched signal still
// notifies, with both numbers equal.
void TStateObjectBase::Signal(QObject* sender, int signal, const QString& text) {
    const int old = State();
    int stateIndex = 0;
    int transitionIndex = 0;
    if (!FindState(State(), stateIndex) || !FindTransition(stateIndex, signal, transitionIndex)) {
        DoStateChange(old, State());
        return;
    }
    // A copy, because a handler may change the table and so free the record it was started from.
    const TTransitionAction action = FStates[stateIndex].Transitions[transitionIndex];
    // Handler or Proc takes precedence and NextState is then not used, so such code must call
    // GotoState itself to move. Listeners are told of the state reached even when the code throws.
    try {
        if (action.Handler)
            action.Handler(*this, sender, signal, text);
        else if (action.Proc)
            action.Proc(*this, sender, text);
        else if (action.NextState >= 0)
            GotoState(action.NextState);
    } catch (...) {
        DoStateChange(old, State());
        throw;
    }
    DoStateChange(old, State());
}

void TStateObjectBase::Signal(QObject* sender, int signal) {
    Signal(sender, signal, QString());
}

// Goes to state 0 directly, not through GotoState, so no on-enter code runs and no change is
// reported.
void TStateObjectBase::Reset() {
    if (!FBuilt)
        BuildStates();
    FStack.clear();
    FState = 0;
}

void TStateObjectBase::Step(QObject* /*sender*/) {}

void TStateObjectBase::Start(QObject* /*sender*/) {}

// Finds or inserts the record. After a failed search the index is the place that keeps the order:
// with states 1 and 4, asking for 3 gives index 1. The reference holds until the next insertion
// into FStates.
TStateTransitionRecord& TStateObjectBase::StateRecord(int id) {
    int index = 0;
    if (!FindState(id, index)) {
        TStateTransitionRecord bare;
        bare.Id = id;
        FStates.insert(FStates.begin() + index, std::move(bare));
    }
    return FStates[index];
}

TTransitionAction& TStateObjectBase::TransitionRecord(int state, int signal) {
    auto& record = StateRecord(state);
    auto found = std::lower_bound(record.Transitions.begin(), record.Transitions.end(), signal,
                                  [](const TTransitionAction& a, int s) { return a.Signal < s; });
    if (found == record.Transitions.end() || found->Signal != signal) {
        TTransitionAction action;
        action.Signal = signal;
        found = record.Transitions.insert(found, std::move(action));
    }
    return *found;
}

// Adding a known id again replaces its name, time-out and on-enter code but keeps its transitions.
void TStateObjectBase::AddState(int id, const QString& name, int timeoutMs, TStateEnterMethod onEnter) {
    auto& record = StateRecord(id);
    record.Name = name;
    record.TimeoutMs = timeoutMs;
    record.Spare1 = -1;
    record.Spare2 = 0;
    record.OnEnter = std::move(onEnter);
    record.OnEnterProc = nullptr;
}

void TStateObjectBase::AddState(int id, const QString& name, int timeoutMs, TStateEnterProc onEnter) {
    // The empty method picks the other overload and clears OnEnter, which GotoState would
    // otherwise prefer to the procedure.
    AddState(id, name, timeoutMs, TStateEnterMethod());
    StateRecord(id).OnEnterProc = onEnter;
}

void TStateObjectBase::AddTransition(int state, int signal, int nextState) {
    AddTransition(state, signal, nullptr, nextState);
}

// Clears Handler, since Signal tries it first and an earlier method would hide the new procedure.
void TStateObjectBase::AddTransition(int state, int signal, TTransitionProc proc, int nextState) {
    auto& action = TransitionRecord(state, signal);
    action.NextState = nextState;
    action.Proc = proc;
    action.Handler = nullptr;
}

void TStateObjectBase::AddTransitionMethod(int state, int signal, TTransitionMethod handler, int nextState) {
    auto& action = TransitionRecord(state, signal);
    action.NextState = nextState;
    action.Proc = nullptr;
    action.Handler = std::move(handler);
}

bool TStateObjectBase::FindState(int id, int& index) const {
    index = 0;
    while (index < static_cast<int>(FStates.size()) && FStates[index].Id < id)
        ++index;
    return index < static_cast<int>(FStates.size()) && FStates[index].Id == id;
}

bool TStateObjectBase::FindTransition(int stateIndex, int signal, int& index) const {
    if (stateIndex < 0 || stateIndex >= static_cast<int>(FStates.size())) {
        index = -2;
        return false;
    }
    const auto& transitions = FStates[stateIndex].Transitions;
    index = 0;
    while (index < static_cast<int>(transitions.size()) && transitions[index].Signal < signal)
        ++index;
    return index < static_cast<int>(transitions.size()) && transitions[index].Signal == signal;
}

// Entering the current state again reruns its on-enter code but leaves the running deadline alone.
// A state without a record is still entered, with no time-out and no on-enter code.
void TStateObjectBase::GotoState(int newState) {
    int index = 0;
    const bool hasRecord = FindState(newState, index);
    if (newState != State()) {
        FEntryTime = FClock();
        FTimeoutMs = hasRecord && FStates[index].TimeoutMs > 0 ? FStates[index].TimeoutMs : 0;
        FDeadline = FTimeoutMs > 0 ? FEntryTime + FTimeoutMs : 0;
    }
    const int previous = State();
    FState = static_cast<std::uint32_t>(newState);
    if (!hasRecord)
        return;
    // Copied because on-enter code may change the table, and run after FState is set so that it
    // sees the new state and may move on to another.
    const auto onEnter = FStates[index].OnEnter;
    const auto onEnterProc = FStates[index].OnEnterProc;
    if (onEnter)
        onEnter(*this, previous);
    else if (onEnterProc)
        onEnterProc(*this, previous);
}

QString TStateObjectBase::GetStateName() const {
    return GetStateName(State());
}

QString TStateObjectBase::GetStateName(int id) const {
    int index = 0;
    return FindState(id, index) ? FStates[index].Name : QString();
}

bool TStateObjectBase::IsSignalAllowed(int state, int signal) const {
    int stateIndex = 0;
    int transitionIndex = 0;
    if (!FindState(state, stateIndex) || !FindTransition(stateIndex, signal, transitionIndex))
        return false;
    const auto& action = FStates[stateIndex].Transitions[transitionIndex];
    if (action.Handler || action.Proc)
        return true;
    // A plain transition back to the same state counts as not allowed, as it leads nowhere new.
    return action.NextState >= 0 && action.NextState != state;
}

void TStateObjectBase::EnableForSignal(QObject* control, int signal) const {
    control->setProperty("enabled", QVariant(IsSignalAllowed(State(), signal)));
}

void TStateObjectBase::SetTimeout(int ms) {
    FEntryTime = FClock();
    FTimeoutMs = ms;
    FDeadline = FEntryTime + ms;
}

bool TStateObjectBase::TimedOut() const {
    // A time-out of zero or less never expires. Set at 5000 with 200 ms, the deadline is 5200 and
    // the first expired reading is 5201.
    return FTimeoutMs >= 1 && FClock() > FDeadline;
}

// An empty stack gives -1, so a pushed -1 could not be told from it.
int TStateObjectBase::Pop() {
    if (FStack.isEmpty())
        return -1;
    return FStack.takeLast();
}

bool TStateObjectBase::CheckBusy(const QString& text) const {
    if (IsBusy())
        ShowErrorBox(text.isEmpty() ? QStringLiteral("This form is busy please wait!") : text);
    return IsBusy();
}

void TStateObjectBase::DoStateChange(int oldState, int newState) {
    if (OnStateChange)
        OnStateChange(*this, oldState, newState);
}

void TStateObjectBase::PostStep() {
    // A step posted by hand replaces the tick still pending, so one request does not give two
    // steps.
    FStepTimer.stop();
    QCoreApplication::postEvent(FReceiver.get(), new QEvent(StateStepEventType));
}

// Step runs inside GuardedCall because an exception leaving a noexcept function ends the program.
void TStateObjectBase::RunStep() noexcept {
    GuardedCall([this] { Step(nullptr); });
}
