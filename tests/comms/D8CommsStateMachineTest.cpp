/*
 * Runs the D8 state machine against a simulated module over a loopback telnet connection, and the
 * device-info machine on its own. Text from the client is handed to the machine by a signal
 * handler, while a polling loop alternates Qt event processing with machine steps until an
 * expected state shows. In the bench tests Open comes first, then an operation is started, then
 * the loop runs. The last two tests need no socket: they signal the device-info machine directly.
 */
#include "comms/D8CommsStateMachine.h"

#include "comms/TelnetClient.h"
#include "comms/support/SimulatedD8Module.h"
#include "platform/ScriptedUiServices.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The D8 machine over a telnet client to the simulated module, stepped as the terminal window steps it.
struct TD8Bench {
    // Must run before anything else uses Module, which is null until then. The module is started
    // before its port is read. A failed ASSERT here returns from Open only, so the calling test
    // carries on.
    void Open(const SimulatedD8Settings& settings = {}, int queryTimeoutMs = 10000) {
        Module = std::make_unique<SimulatedD8Module>(settings);
        ASSERT_TRUE(Module->Start());
        Connection.SetHost(QStringLiteral("127.0.0.1"));
        Connection.SetPort(Module->TelnetPort());
        Machine.DeviceInfo().SetQueryTimeoutMs(queryTimeoutMs);
        Machine.Reset();
        Machine.Terminal().SetTelnetConnection(&Connection);
        // The handler pulls the pending text out of the client itself, and it runs only while
        // RunUntil processes events.
        QObject::connect(&Client, &TelnetClient::TextReceived,
                         [this] { Machine.DataReceived(nullptr, Client.TakeText()); });
        // Whichever object reports the change, the name recorded is that of the device-info
        // machine. Consecutive repeats collapse, so Init, Init, Model name is stored as Init,
        // Model name.
        Machine.OnStateChange = [this](TStateObjectBase&, int, int) {
            const QString name = Machine.DeviceInfo().GetStateName();
            if (InfoNames.isEmpty() || InfoNames.last() != name)
                InfoNames << name;
        };
    }
    // Checks the state before each round, so it returns true at once when already there, and false
    // after the timeout. A state that is entered and left within one round goes unnoticed, so wait
    // for states that hold. Both calls in the loop are needed: processEvents delivers socket data,
    // Step advances the machine.
    bool RunUntil(int state, int timeoutMs = 8000) {
        QElapsedTimer timer;
        timer.start();
        while (Machine.State() != state && timer.elapsed() < timeoutMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            Machine.Step(nullptr);
        }
        return Machine.State() == state;
    }
    // The operation is set first because Start acts on it. Start can change state before it
    // returns: operation 0 is already Finished with no stepping.
    void StartOperation(std::uint8_t operation) {
        Machine.SetOperation(operation);
        Machine.Start(nullptr);
    }

    // Declaration order matters: Scope is built from Ui and Connection from Client, so each has to
    // follow the member it takes.
    TScriptedUiServices Ui;
    TUiServicesScope Scope{Ui};
    std::unique_ptr<SimulatedD8Module> Module;
    TelnetClient Client;
    TTelnetClientConnection Connection{Client};
    TD8CommsStateMachine Machine;
    QStringList InfoNames;
};

class D8CommsStateMachineTest : public ::testing::Test, public TD8Bench {};

} // namespace

TEST_F(D8CommsStateMachineTest, OperationZeroFinishesAndUnknownOperationsStayInInit) {
    Open();
    StartOperation(0);
    EXPECT_EQ(Machine.GetStateName(), QStringLiteral("Finished"));
    Machine.Reset();
    StartOperation(3);
    EXPECT_EQ(Machine.State(), TD8CommsStateMachine::dsInit);
}

TEST_F(D8CommsStateMachineTest, IdentifiesAMeshingModuleAndWaitsInFtpOpen) {
    Open();
    StartOperation(1);
    ASSERT_TRUE(RunUntil(TD8CommsStateMachine::dsFtpOpen))
        << Machine.GetStateName().toStdString() << " / " << Machine.Terminal().GetStateName().toStdString() << " / "
        << InfoNames.join(',').toStdString() << " / " << Machine.Terminal().Response().Text().toStdString();
    // The comparison is exact, so adding, dropping or reordering a query step breaks it.
    EXPECT_EQ(InfoNames, (QStringList{"Init", "Model name", "Product Type", "Product Name",
                                      "Config Major Ver", "Config Minor Ver", "Device name", "System Address",
                                      "IP Address", "Configuration Version", "Done"}));
    const auto& info = Machine.DeviceInfo().Info();
    EXPECT_EQ(info.ModelName, QStringLiteral("638R-2"));
    EXPECT_EQ(info.ConfigTypeText, QStringLiteral("D8"));
    EXPECT_EQ(info.ProductName, QStringLiteral("D8M"));
    EXPECT_EQ(info.VersionMajorText, QStringLiteral("1"));
    EXPECT_EQ(info.VersionMinorText, QStringLiteral("3"));
    EXPECT_FALSE(info.DeviceName.isEmpty());
    EXPECT_EQ(info.CfgVersion, QStringLiteral("2026-12-01 08:30:00"));
    EXPECT_FALSE(info.IPAddress.isEmpty());
    // Extra steps show that Ftp Open holds by itself and that stepping alone does not start the
    // FTP machine.
    for (int i = 0; i < 5; ++i)
        Machine.Step(nullptr);
    EXPECT_EQ(Machine.GetStateName(), QStringLiteral("Ftp Open"));
    EXPECT_EQ(Machine.FtpMachine().State(), TFtpStateObject::fsInit);
}

TEST(D8CommsStateMachine, LegacyModuleChangeOver) {
    struct TCase {
        const char* Name;
        bool Tool;
        QString ChangeOverAnswer;
        int EndState;
    };
    const TCase cases[] = {
        {"tool answers OK:", true, "OK: product set", TD8CommsStateMachine::dsFtpOpen},
        {"tool fails", true, "ERROR: not allowed", TD8CommsStateMachine::dsChangeOverFailed},
        {"no tool", false, "", TD8CommsStateMachine::dsLegacyNoTool},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SimulatedD8Settings settings;
        // Reporting D8 instead of D8M is what sends the machine to the change-over branch rather
        // than straight to Ftp Open.
        settings.CfgOverrides.insert(QStringLiteral("identification.ProductName"), QStringLiteral("D8"));
        settings.HasFactoryTool = c.Tool;
        settings.ChangeOverAnswer = c.ChangeOverAnswer;
        // A fresh bench per case keeps state and transcript from leaking into the next one.
        TD8Bench b;
        b.Open(settings);
        b.StartOperation(1);
        if (c.Tool) {
            ASSERT_TRUE(b.RunUntil(TD8CommsStateMachine::dsChangeOverQuestion));
            EXPECT_TRUE(b.Machine.ChangeOverSupported());
            EXPECT_TRUE(b.Machine.IsSignalAllowed(b.Machine.State(), TD8CommsStateMachine::dgConfirm));
            b.Machine.Signal(nullptr, TD8CommsStateMachine::dgConfirm);
        }
        ASSERT_TRUE(b.RunUntil(c.EndState)) << b.Machine.GetStateName().toStdString();
        EXPECT_EQ(b.Machine.ChangeOverDone(), c.EndState == TD8CommsStateMachine::dsFtpOpen);
        // The command is expected whenever the tool exists, also when its answer is an error, so
        // this compares with Tool and not with success.
        EXPECT_EQ(b.Module->Transcript().contains(QStringLiteral("telnet: factory_set_product D8M")), c.Tool);
    }
}

TEST_F(D8CommsStateMachineTest, CancelAbortsAndAcknowledgeRestartsWithTheSameOperation) {
    Open();
    StartOperation(2);
    ASSERT_EQ(Machine.State(), TD8CommsStateMachine::dsOpening);
    Machine.Signal(nullptr, TD8CommsStateMachine::dgCancel);
    EXPECT_EQ(Machine.GetStateName(), QStringLiteral("Opperation Aborted"));
    // The operation changes from 2 to 0 while the machine is aborted. Acknowledge then restarts
    // with 0 and finishes at once, which shows that the restart reads the current operation and
    // not the one that was cancelled.
    Machine.SetOperation(0);
    Machine.Signal(nullptr, TD8CommsStateMachine::dgAcknowledge);
    EXPECT_EQ(Machine.State(), TD8CommsStateMachine::dsFinished) << "the operation last requested";
    Machine.Reset();
    StartOperation(1);
    Machine.Signal(nullptr, TD8CommsStateMachine::dgCancel);
    Machine.Signal(nullptr, TD8CommsStateMachine::dgAcknowledge);
    EXPECT_EQ(Machine.State(), TD8CommsStateMachine::dsOpening);
    EXPECT_EQ(Machine.Operation(), 1);
    EXPECT_TRUE(RunUntil(TD8CommsStateMachine::dsFtpOpen));
}

TEST_F(D8CommsStateMachineTest, RefusedModuleFailsToConnect) {
    Open();
    // Replaces the port that Open set, so it has to come after Open and before the start.
    Connection.SetPort(SimulatedD8Module::RefusingPort());
    StartOperation(1);
    ASSERT_TRUE(RunUntil(TD8CommsStateMachine::dsFailedToConnect));
    EXPECT_EQ(Machine.Terminal().GetStateName(), QStringLiteral("No connection"));
    // The failure is reported through the state alone, with no request to the user interface.
    EXPECT_TRUE(Ui.Requests().isEmpty());
}

TEST_F(D8CommsStateMachineTest, ModuleDroppingMidIdentificationEndsInInfoError) {
    SimulatedD8Settings settings;
    settings.TelnetDropAfterCommand = 3;
    // The 300 ms query timeout fits well inside the 8000 ms that RunUntil waits; the default of
    // 10000 ms would outlast it.
    Open(settings, 300);
    StartOperation(1);
    ASSERT_TRUE(RunUntil(TD8CommsStateMachine::dsInfoError));
    EXPECT_EQ(Machine.GetStateName(), QStringLiteral("Error reading device info from the connected device."));
}

TEST(D8TelnetDeviceInfoStateMachine, BusyTerminalFailsTheQueryAndStays) {
    TTerminalCmdStateObject terminal;
    terminal.Reset();
    TD8TelnetDeviceInfoStateMachine info;
    info.SetTerminal(&terminal);
    info.Reset();
    info.Signal(nullptr, 0);
    EXPECT_EQ(info.GetStateName(), QStringLiteral("Model name"));
    // Forces the terminal into its waiting state, so the query finds it occupied. The second
    // signal below shows that a failed query neither moves on nor leaves Model name.
    terminal.GotoState(TTerminalCmdStateObject::tsWaiting);
    info.Signal(nullptr, 2);
    EXPECT_EQ(info.QueryStep(), TD8TelnetDeviceInfoStateMachine::qsFailed);
    info.Signal(nullptr, 2);
    EXPECT_EQ(info.State(), TD8TelnetDeviceInfoStateMachine::isModelName);
    // Nine matches the query states from Model name to Configuration Version, without Init and
    // Done.
    EXPECT_EQ(info.Commands().Count(), 9);
}

// With no SetTerminal call, the first signal has to end in an error state instead of using a null
// terminal.
TEST(D8TelnetDeviceInfoStateMachine, WithoutTerminalGoesToInternalError) {
    TD8TelnetDeviceInfoStateMachine info;
    info.Reset();
    info.Signal(nullptr, 0);
    EXPECT_EQ(info.GetStateName(), QStringLiteral("Internal Error: No comms object"));
}
