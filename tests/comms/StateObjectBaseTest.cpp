/*
 * Checks a state machine driven by a table of states and signals: how the table is filled and
 * searched, how signals move the machine, and how time limits, the busy stack and posted steps
 * behave. The table tests fill a bare TStateObjectBase by hand; the others that move between
 * states use TTableMachine, which logs its builds, steps and entries. The first Reset runs
 * BuildStates, so those tests call it before sending signals.
 */
#include "comms/StateObjectBase.h"

#include "platform/ScriptedUiServices.h"

#include <QCoreApplication>
#include <QStringList>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A clock the test moves by hand.
struct TManualClock {
    std::int64_t Now = 1000;
    // The returned function keeps a pointer to this object and reads Now at each call, so the
    // clock must outlive the machine that uses it.
    TMonotonicClock Clock() {
        return [this] { return Now; };
    }
};

// State 0 has no time limit and holds one signal of each kind: 1 moves on, 2 names its own state,
// 3 has no next state and 4 runs a raising handler. State 1 has a limit of 500 ms, and its signal
// 1 leads back to itself, which the re-entry test needs.
class TTableMachine : public TStateObjectBase {
public:
    explicit TTableMachine(TMonotonicClock clock = SteadyClock())
        : TStateObjectBase(nullptr, std::move(clock)) {}
    void BuildStates() override {
        ++Builds;
        ClearStates();
        AddState(0, QStringLiteral("Zero"), 0,
                 [this](TStateObjectBase&, int previous) { Entered(0, previous); });
        AddState(1, QStringLiteral("One"), 500,
                 [this](TStateObjectBase&, int previous) { Entered(1, previous); });
        AddTransition(0, 1, 1);
        AddTransition(0, 2, 0);
        AddTransition(0, 3, -1);
        AddTransitionMethod(0, 4, [](TStateObjectBase&, QObject*, int, const QString&) {
            throw std::runtime_error("raised");
        });
        AddTransition(1, 1, 1);
        // Marks the table as ready; a second Reset then leaves Builds at 1.
        SetBuilt();
    }
    void Step(QObject*) override { ++Steps; }
    void Entered(int state, int previous) { Enters << QStringLiteral("%1<%2").arg(state).arg(previous); }
    int Builds = 0;
    int Steps = 0;
    QStringList Enters;
};

QList<int> StateIds(const TStateObjectBase& machine) {
    QList<int> ids;
    for (const auto& record : machine.States())
        ids << record.Id;
    return ids;
}

} // namespace

TEST(StateObjectBase, TablesStaySortedAndUniqueInAnyOrder) {
    const QList<QList<int>> orders = {{3, 1, 2, 0}, {0, 1, 2, 3}, {2, 2, 0, 3, 1, 0}};
    for (const auto& order : orders) {
        TStateObjectBase machine;
        // For id 3 this adds signal 2 leading to 4, signal 7 leading to 3, then signal 2 again
        // leading to 5. The repeat replaces the first entry, so two transitions remain. No
        // AddState is called: the missing record is created with the defaults checked below.
        for (const int id : order) {
            machine.AddTransition(id, 5 - id, id + 1);
            machine.AddTransition(id, 7, id);
            machine.AddTransition(id, 5 - id, id + 2);
        }
        EXPECT_EQ(StateIds(machine), (QList<int>{0, 1, 2, 3}));
        for (const auto& record : machine.States()) {
            EXPECT_TRUE(record.Name.isEmpty());
            EXPECT_EQ(record.TimeoutMs, 0);
            EXPECT_EQ(record.Spare1, -1);
            ASSERT_EQ(record.Transitions.size(), 2u);
            EXPECT_LT(record.Transitions[0].Signal, record.Transitions[1].Signal);
            EXPECT_EQ(record.Transitions[0].NextState, record.Id + 2) << "overwritten";
        }
    }
}

TEST(StateObjectBase, AddStateOverwritesAndLookupsGiveInsertionIndex) {
    TStateObjectBase machine;
    machine.AddTransition(4, 1, 2);
    machine.AddState(4, QStringLiteral("Four"), 100);
    machine.AddState(2, QStringLiteral("Two"), 0);
    machine.AddState(4, QStringLiteral("Four again"), 0);
    EXPECT_EQ(StateIds(machine), (QList<int>{2, 4}));
    EXPECT_EQ(machine.States()[1].Name, QStringLiteral("Four again"));
    EXPECT_EQ(machine.States()[1].Transitions.size(), 1u) << "transitions kept";
    // A failed FindState gives the place where the id would go: among 2 and 4, id 3 belongs at 1
    // and id 9 at the end, 2.
    int index = 0;
    EXPECT_FALSE(machine.FindState(3, index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(machine.FindState(9, index));
    EXPECT_EQ(index, 2);
    // FindTransition takes the index of the state record, not its id: 5 and -1 lie outside the two
    // records and give -2, while 1 is the record of state 4.
    EXPECT_FALSE(machine.FindTransition(5, 1, index));
    EXPECT_EQ(index, -2);
    EXPECT_FALSE(machine.FindTransition(-1, 1, index));
    EXPECT_EQ(index, -2);
    EXPECT_TRUE(machine.FindTransition(1, 1, index));
    EXPECT_EQ(index, 0);
}

TEST(StateObjectBase, SignalsAllowedAndIgnored) {
    TTableMachine machine;
    machine.Reset();
    EXPECT_TRUE(machine.IsSignalAllowed(0, 1));
    EXPECT_FALSE(machine.IsSignalAllowed(0, 2)) << "next state is the current one";
    EXPECT_FALSE(machine.IsSignalAllowed(0, 3)) << "no next state";
    EXPECT_TRUE(machine.IsSignalAllowed(0, 4)) << "handler";
    EXPECT_FALSE(machine.IsSignalAllowed(0, 9));
    EXPECT_FALSE(machine.IsSignalAllowed(7, 1));
    QStringList changes;
    machine.OnStateChange = [&](TStateObjectBase&, int o, int n) {
        changes << QStringLiteral("%1>%2").arg(o).arg(n);
    };
    // Signals 9 and 3 move nothing, yet the notification still fires with the same state on both
    // sides.
    machine.Signal(nullptr, 9);
    machine.Signal(nullptr, 3);
    machine.Signal(nullptr, 1);
    EXPECT_EQ(changes, (QStringList{"0>0", "0>0", "0>1"}));
    EXPECT_EQ(machine.GetStateName(), QStringLiteral("One"));
    // GotoState accepts a state the table lacks; its name is then empty and a signal leaves the
    // machine where it is.
    machine.GotoState(42);
    EXPECT_EQ(machine.State(), 42);
    EXPECT_TRUE(machine.GetStateName().isEmpty());
    machine.Signal(nullptr, 1);
    EXPECT_EQ(changes.last(), QStringLiteral("42>42"));
}

TEST(StateObjectBase, RaisingHandlerFiresStateChangeThenRaises) {
    TTableMachine machine;
    machine.Reset();
    int fired = 0;
    machine.OnStateChange = [&](TStateObjectBase&, int, int) { ++fired; };
    EXPECT_THROW(machine.Signal(nullptr, 4), std::runtime_error);
    EXPECT_EQ(fired, 1);
}

TEST(StateObjectBase, ResetBuildsOnceWithoutEnterOrNotification) {
    TTableMachine machine;
    int fired = 0;
    machine.OnStateChange = [&](TStateObjectBase&, int, int) { ++fired; };
    machine.Reset();
    machine.Signal(nullptr, 1);
    machine.Push(3);
    // Forgets what the first steps logged, so the checks below see only the second Reset, which
    // must also empty the busy stack.
    fired = 0;
    machine.Enters.clear();
    machine.Reset();
    EXPECT_EQ(machine.Builds, 1);
    EXPECT_EQ(machine.State(), 0);
    EXPECT_FALSE(machine.IsBusy());
    EXPECT_TRUE(machine.Enters.isEmpty());
    EXPECT_EQ(fired, 0);
}

TEST(StateObjectBase, ReEntryKeepsTheDeadlineAndRunsEnterAgain) {
    TManualClock clock;
    TTableMachine machine(clock.Clock());
    machine.Reset();
    machine.Signal(nullptr, 1);
    EXPECT_EQ(machine.TimeoutMs(), 500);
    EXPECT_EQ(machine.Deadline(), 1500);
    clock.Now = 1400;
    // Entry at 1000 set the deadline to 1000 + 500. Entering the same state again at 1400 runs the
    // enter callback but must not move the deadline to 1900.
    machine.Signal(nullptr, 1);
    EXPECT_EQ(machine.Enters, (QStringList{"1<0", "1<1"}));
    EXPECT_EQ(machine.Deadline(), 1500);
    EXPECT_FALSE(machine.TimedOut());
    clock.Now = 1501;
    EXPECT_TRUE(machine.TimedOut());
    machine.GotoState(0);
    EXPECT_EQ(machine.TimeoutMs(), 0);
    EXPECT_FALSE(machine.TimedOut());
    // The limit counts from this call, made at 1501, so it runs out between 1510 and 1512.
    machine.SetTimeout(10);
    clock.Now = 1510;
    EXPECT_FALSE(machine.TimedOut());
    clock.Now = 1512;
    EXPECT_TRUE(machine.TimedOut());
}

TEST(StateObjectBase, BusyStack) {
    TScriptedUiServices ui;
    TUiServicesScope scope(ui);
    TStateObjectBase machine;
    EXPECT_EQ(machine.Pop(), -1);
    EXPECT_FALSE(machine.CheckBusy());
    machine.Push(1);
    machine.Push(2);
    EXPECT_TRUE(machine.CheckBusy());
    EXPECT_TRUE(machine.CheckBusy(QStringLiteral("Other")));
    EXPECT_EQ(ui.Texts(TMsgDlgType::Error), (QStringList{"This form is busy please wait!", "Other"}));
    EXPECT_EQ(machine.Pop(), 2);
    EXPECT_EQ(machine.Pop(), 1);
    EXPECT_FALSE(machine.IsBusy());
}

TEST(StateObjectBase, StepMessageRunsStepLaterAndTheTimerIsOneShot) {
    TTableMachine machine;
    machine.Reset();
    machine.PostStep();
    EXPECT_EQ(machine.Steps, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(machine.Steps, 1);
    machine.StartStepTimer();
    EXPECT_TRUE(machine.IsStepTimerActive());
    // Posting a step also stops the running timer, so one more step follows, not two.
    machine.PostStep();
    EXPECT_FALSE(machine.IsStepTimerActive());
    QCoreApplication::processEvents();
    EXPECT_EQ(machine.Steps, 2);
}
