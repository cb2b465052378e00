/*
 * Drives the terminal log-in state machine in two ways. Scripted tests put it in a state by hand,
 * feed text through DataReceived and read the replies from a connection that only records them.
 * Live tests join it to a simulated module through a telnet client on the loopback address, and
 * alternate Qt event processing with Step until a wanted state or a time-out is reached. Both
 * set-ups reset the machine first and then attach the connection. The command list, a table of
 * commands and follow-up states looked up by id, is tested by itself.
 */
#include "comms/TerminalCmdStateObject.h"

#include "comms/TelnetClient.h"
#include "comms/support/SimulatedD8Module.h"
#include "foundation/Exceptions.h"
#include "platform/ScriptedUiServices.h"
#include "project/LoginList.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A connection that records what is sent; open or not as the test says.
class TRecordingConnection : public TTerminalConnection {
public:
    bool IsOpen() const override { return Open_; }
    // Only counts the attempt and leaves Open_ alone, so a test that starts closed decides itself
    // when the connection becomes open.
    void Open() override { ++Opens; }
    bool OpenFailed() const override { return false; }
    void Close() override { Open_ = false; }
    void Send(const QString& text) override { Sent << text; }
    bool Open_ = true;
    int Opens = 0;
    QStringList Sent;
};

// The machine over a recording connection, put in a state by hand.
struct TScriptedTerminal {
    TScriptedTerminal() {
        Machine.Reset();
        Machine.SetTelnetConnection(&Connection);
    }
    TTerminalCmdStateObject Machine;
    TRecordingConnection Connection;
};

// The machine over a telnet client to the simulated module, stepped as its owner does.
struct TLiveTerminal {
    explicit TLiveTerminal(std::uint16_t port) : Connection(Client) {
        Connection.SetHost(QStringLiteral("127.0.0.1"));
        Connection.SetPort(port);
        Machine.Reset();
        Machine.SetTelnetConnection(&Connection);
        // Text reaches the machine from inside processEvents, at the moment the client reports it,
        // and not at the next Step. The lambdas here hold this, so the struct must stay where it
        // was built.
        QObject::connect(&Client, &TelnetClient::TextReceived,
                         [this] { Machine.DataReceived(nullptr, Client.TakeText()); });
        Machine.OnStateChange = [this](TStateObjectBase& machine, int, int n) {
            // Notices that repeat the last recorded name are dropped: Connecting, Connecting,
            // Ready is kept as Connecting, Ready.
            if (Names.isEmpty() || Names.last() != machine.GetStateName(n))
                Names << machine.GetStateName(n);
        };
    }
    // The condition is tested before the first round, so one that already holds returns without a
    // Step. It is asked once more at the end, so a state reached in the last round counts even if
    // the time has run out.
    bool StepUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < timeoutMs) {
            // The client's socket signals are delivered by this call. It handles what is pending
            // for at most 10 ms and does not wait for more, so Step follows promptly.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            Machine.Step(nullptr);
        }
        return done();
    }
    // Declared before Connection, which is constructed from it; members are built in the order of
    // declaration.
    TelnetClient Client;
    TTelnetClientConnection Connection;
    TTerminalCmdStateObject Machine;
    QStringList Names;
};

} // namespace

TEST(TelnetCommandList, SortedOverwrittenAndLookups) {
    TTelnetCommandList list;
    list.Add(11, "b", {}, {}, 5, -1, -1, 10000, false);
    list.Add(2, "a", {}, {}, 7, 3, 4, 10000, false);
    list.Add(11, "c", {}, {}, 6, -1, -1, 10000, true);
    // Ids 11, 2 and 11 were added. The second 11 replaces the first, which leaves two entries, and
    // 2 comes first although it was added later. The At calls below rely on this count.
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.At(0).Id, 2);
    EXPECT_EQ(list.At(1).Command, QStringLiteral("c"));
    EXPECT_EQ(list.At(1).Terminator, QStringLiteral("\r"));
    EXPECT_EQ(list.GetNextState(11), 6);
    EXPECT_EQ(list.GetAltState(2), 3);
    EXPECT_EQ(list.GetErrorState(2), 4);
    // No entry has the id 5; it occurred only as a next state of the replaced entry. An unknown id
    // answers -1 in all three lookups.
    EXPECT_EQ(list.GetNextState(5), -1);
    EXPECT_EQ(list.GetAltState(5), -1);
    EXPECT_EQ(list.GetErrorState(5), -1);
}

TEST(TerminalCmdStateObject, LoginsToTheSimulatedModuleAndRunsACommand) {
    SimulatedD8Module module;
    ASSERT_TRUE(module.Start());
    TLiveTerminal terminal(module.TelnetPort());
    terminal.Machine.Signal(nullptr, TTerminalCmdStateObject::sgStart);
    ASSERT_TRUE(
        terminal.StepUntil([&] { return terminal.Machine.State() == TTerminalCmdStateObject::tsReady; }));
    // "Waiting for login prompt" is passed at once when the greeting came while connecting.
    terminal.Names.removeAll(QStringLiteral("Waiting for login prompt"));
    EXPECT_EQ(terminal.Names, (QStringList{"Connecting", "Waiting for password prompt",
                                           "Waiting for login response", "Ready"}));
    terminal.Machine.SendCommand(QStringLiteral("cfg read D8Config.webpage.MODEL_NAME\r"), false);
    // The machine has left the ready state before SendCommand returns, so the wait below cannot be
    // satisfied by the ready state of the log-in.
    EXPECT_EQ(terminal.Machine.State(), TTerminalCmdStateObject::tsWaiting);
    ASSERT_TRUE(
        terminal.StepUntil([&] { return terminal.Machine.State() == TTerminalCmdStateObject::tsReady; }));
    EXPECT_EQ(terminal.Machine.Response().GetAnswer(), QStringLiteral("638R-2"));
}

TEST(TerminalCmdStateObject, RefusedPortEndsInNoConnection) {
    TLiveTerminal terminal(SimulatedD8Module::RefusingPort());
    terminal.Machine.Signal(nullptr, TTerminalCmdStateObject::sgStart);
    ASSERT_TRUE(terminal.StepUntil(
        [&] { return terminal.Machine.State() == TTerminalCmdStateObject::tsNoConnection; }));
    EXPECT_EQ(terminal.Machine.GetStateName(), QStringLiteral("No connection"));
    EXPECT_FALSE(terminal.Machine.IsBusy());
}

TEST(TerminalCmdStateObject, LoginIncorrectWithTheNextLoginPromptSendsTheNextUser) {
    TScriptedTerminal t;
    t.Machine.Logins().SetLogins({QStringLiteral("a=1"), QStringLiteral("b=2")});
    t.Machine.GotoState(TTerminalCmdStateObject::tsWaitLogin);
    t.Machine.DataReceived(nullptr, QStringLiteral("\r\nlogin: "));
    t.Machine.DataReceived(nullptr, QStringLiteral("Password: "));
    // Refusal and new prompt arrive in one piece, and both must be handled in this one call. The
    // three texts draw a, 1 and b in turn, which leaves the machine waiting for the password
    // prompt of b.
    t.Machine.DataReceived(nullptr, QStringLiteral("\r\nLogin incorrect\r\nlogin: "));
    EXPECT_EQ(t.Connection.Sent, (QStringList{"a\r", "1\r", "b\r"}));
    EXPECT_EQ(t.Machine.State(), TTerminalCmdStateObject::tsWaitPassword);
}

TEST(TerminalCmdStateObject, UsedUpLoginsAskAndCancelEndsInNoMorePasswords) {
    TScriptedUiServices ui;
    TUiServicesScope scope(ui);
    TScriptedTerminal t;
    t.Machine.Logins().SetLogins({QStringLiteral("a=1")});
    // Steps past the only entry, so no stored password is left when the prompt arrives.
    t.Machine.Logins().Next();
    // Queued before the prompt is fed in, because the question is asked and its answer sent within
    // the same DataReceived call.
    ui.QueueInput(true, QStringLiteral("typed"));
    t.Machine.GotoState(TTerminalCmdStateObject::tsWaitPassword);
    t.Machine.DataReceived(nullptr, QStringLiteral("Password: "));
    EXPECT_EQ(t.Connection.Sent, QStringList{"typed\r"});
    EXPECT_EQ(t.Machine.State(), TTerminalCmdStateObject::tsWaitLoginResponse);
    ASSERT_EQ(ui.Requests().size(), 1);
    EXPECT_EQ(ui.Requests()[0].Caption, QStringLiteral("Login Error"));
    EXPECT_EQ(ui.Requests()[0].Text, QStringLiteral("Enter a valid password to connect to the Unit"));
    // The same prompt again, this time with the input box cancelled: the machine ends instead of
    // sending a password.
    ui.QueueInput(false);
    t.Machine.GotoState(TTerminalCmdStateObject::tsWaitPassword);
    t.Machine.DataReceived(nullptr, QStringLiteral("Password: "));
    EXPECT_EQ(t.Machine.State(), TTerminalCmdStateObject::tsNoMorePasswords);
}

TEST(TerminalCmdStateObject, ClosedAfterLoginIncorrectGoesToDisconnect) {
    TScriptedTerminal t;
    t.Machine.GotoState(TTerminalCmdStateObject::tsWaitLoginResponse);
    // With the connection closed and no new login prompt after the refusal, the machine does not
    // go on to another user, and the text received so far is cleared.
    t.Connection.Open_ = false;
    t.Machine.DataReceived(nullptr, QStringLiteral("Login incorrect\r\n"));
    EXPECT_EQ(t.Machine.State(), TTerminalCmdStateObject::tsDisconnectAfterLogin);
    EXPECT_TRUE(t.Machine.Response().Text().isEmpty());
}

TEST(TerminalCmdStateObject, TrailingPromptCases) {
    struct TCase {
        const char* Name;
        bool Wait;
        QString Text;
        int State;
        bool Notified;
    };
    const TCase cases[] = {
        {"no wait: any prompt", false, "cmd\r\nval\r\n# more", TTerminalCmdStateObject::tsReady, false},
        {"wait: prompt followed by text", true, "cmd\r\nval\r\n# more", TTerminalCmdStateObject::tsWaiting,
         false},
        {"wait: prompt at the end", true, "cmd\r\nval\r\n# ", TTerminalCmdStateObject::tsReady, false},
        {"wait: one line start only", true, "cmd\n# ", TTerminalCmdStateObject::tsWaiting, true},
        {"no prompt", false, "cmd\r\nval", TTerminalCmdStateObject::tsWaiting, false},
    };
    for (const auto& c : cases) {
        // A new machine for each case, so no response text or state is carried over from the case
        // before.
        TScriptedTerminal t;
        t.Machine.GotoState(TTerminalCmdStateObject::tsReady);
        t.Machine.SendCommand(QStringLiteral("cmd\r"), c.Wait);
        int notified = 0;
        // Counts notices whose old and new state are equal. It is attached after SendCommand, so
        // the change to the waiting state is not seen.
        t.Machine.OnStateChange = [&](TStateObjectBase&, int o, int n) { notified += o == n ? 1 : 0; };
        t.Machine.DataReceived(nullptr, c.Text);
        EXPECT_EQ(t.Machine.State(), c.State) << c.Name;
        // One such notice is not enough for Notified. Only the text with a single line start,
        // which ends in a prompt but keeps the machine waiting, gives two or more.
        EXPECT_EQ(notified > 1, c.Notified) << c.Name;
    }
}

TEST(TerminalCmdStateObject, DataOnlyThroughDataReceivedAndCommandsOnlyWhenReady) {
    TScriptedTerminal t;
    t.Machine.GotoState(TTerminalCmdStateObject::tsWaitLogin);
    t.Machine.Response().AddText(QStringLiteral("login: "));
    // The prompt already lies in the response, yet the bare signal does not make the machine read
    // it.
    t.Machine.Signal(nullptr, TTerminalCmdStateObject::sgData);
    EXPECT_TRUE(t.Connection.Sent.isEmpty()) << "signal 8 without text is ignored";
    // Even an empty text makes the machine look at what the response holds, so the prompt added by
    // hand is answered now. No logins were set, and the user sent is vade.
    t.Machine.DataReceived(nullptr, QString());
    EXPECT_EQ(t.Connection.Sent, QStringList{"vade\r"});
    t.Machine.GotoState(TTerminalCmdStateObject::tsInit);
    // In the initial state received text is not kept, unlike in the connecting state.
    t.Machine.DataReceived(nullptr, QStringLiteral("dropped"));
    EXPECT_FALSE(t.Machine.Response().Text().contains(QStringLiteral("dropped")));
    try {
        t.Machine.SendCommand(QStringLiteral("ls\r"), false);
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_EQ(ExceptionMessage(e), QStringLiteral("Telnet Not Ready"));
    }
    EXPECT_EQ(t.Machine.State(), TTerminalCmdStateObject::tsInit);
}

TEST(TerminalCmdStateObject, StepSendsNothingInEndStates) {
    for (const int state : {12, 13, 14, 15}) {
        TScriptedTerminal t;
        t.Machine.GotoState(state);
        int fired = 0;
        // Attached after GotoState, so that only notices caused by Step are counted, including
        // those that repeat the state.
        t.Machine.OnStateChange = [&](TStateObjectBase&, int, int) { ++fired; };
        t.Machine.Step(nullptr);
        EXPECT_EQ(fired, 0) << state;
    }
}

TEST(TerminalCmdStateObject, LoginPromptArrivingWhileConnectingIsKept) {
    TScriptedTerminal t;
    t.Connection.Open_ = false;
    t.Machine.Signal(nullptr, TTerminalCmdStateObject::sgStart);
    // The connection is closed, so this Step asks it to open once and the machine stays in the
    // connecting state.
    t.Machine.Step(nullptr);
    EXPECT_EQ(t.Connection.Opens, 1);
    EXPECT_EQ(t.Machine.State(), TTerminalCmdStateObject::tsConnecting);
    t.Connection.Open_ = true;
    t.Machine.DataReceived(nullptr, QStringLiteral("D8 login: "));
    // This Step finds the connection open and the prompt already received. It sends the user and
    // arrives at the password wait in one call, with no further text needed.
    t.Machine.Step(nullptr);
    EXPECT_EQ(t.Connection.Sent, QStringList{"vade\r"});
    EXPECT_EQ(t.Machine.State(), TTerminalCmdStateObject::tsWaitPassword);
}
