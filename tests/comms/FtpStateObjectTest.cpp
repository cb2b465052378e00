/*
 * Sends signals to the FTP state machine and checks the state it lands in and the requests its
 * client receives. In most cases the client is a fake that records each request as text, so one
 * list shows which requests were made, in what order and whether they block. The last case puts a
 * real FtpClient behind the adapter and talks to a simulated module. Each case resets the machine
 * first, then attaches a client if it uses one, then signals.
 */
#include "comms/FtpStateObject.h"

#include "comms/FtpClient.h"
#include "comms/support/SimulatedD8Module.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class TFakeFtpMachineClient : public TFtpMachineClient {
public:
    // The flag is formatted as a number, so a blocking request is recorded as "size 1" and a
    // non-blocking one as "size 0".
    void Size(bool blocking) override { Calls << QStringLiteral("size %1").arg(blocking); }
    void Put(bool blocking) override { Calls << QStringLiteral("put %1").arg(blocking); }
    void Abort(bool blocking) override {
        Calls << QStringLiteral("abort %1").arg(blocking);
        // The call is recorded before the throw, so a raising abort still counts as requested.
        if (AbortRaises)
            throw std::runtime_error("abort failed");
    }
    bool IsControlOpen() const override { return ControlOpen; }
    bool IsIdle() const override { return true; }
    bool AbortRaises = false;
    bool ControlOpen = true;
    QStringList Calls;
};

} // namespace

TEST(FtpStateObject, WithoutClientStartAndStepChangeNothing) {
    TFtpStateObject machine;
    machine.Reset();
    // With no client attached, neither a signal nor a direct Start or Step may leave fsInit.
    machine.Signal(nullptr, TFtpStateObject::fgRead);
    machine.Start(nullptr);
    machine.Step(nullptr);
    EXPECT_EQ(machine.State(), TFtpStateObject::fsInit);
    EXPECT_EQ(machine.GetStateName(), QStringLiteral("Init"));
}

TEST(FtpStateObject, AbortInOpeningEndsAbortedEvenWhenItRaises) {
    for (const bool raises : {false, true}) {
        TFakeFtpMachineClient client;
        client.AbortRaises = raises;
        TFtpStateObject machine;
        machine.Reset();
        machine.SetClient(&client);
        machine.Signal(nullptr, TFtpStateObject::fgStart);
        EXPECT_EQ(machine.GetStateName(), QStringLiteral("Opening Communication"));
        // The exception reaches the caller of Signal, yet the machine must not stay in the opening
        // state: both branches end in Aborted.
        if (raises)
            EXPECT_THROW(machine.Signal(nullptr, TFtpStateObject::fgAbort), std::runtime_error);
        else
            machine.Signal(nullptr, TFtpStateObject::fgAbort);
        EXPECT_EQ(machine.GetStateName(), QStringLiteral("Aborted"));
    }
}

TEST(FtpStateObject, ReadWriteAndCloseRunTheClientRequests) {
    TFakeFtpMachineClient client;
    TFtpStateObject machine;
    machine.Reset();
    machine.SetClient(&client);
    machine.SetSynchronous(true);
    // GotoState puts the machine straight into fsReady, so no connection has to be opened first.
    machine.GotoState(TFtpStateObject::fsReady);
    machine.Signal(nullptr, TFtpStateObject::fgRead);
    machine.Signal(nullptr, TFtpStateObject::fgStep);
    EXPECT_EQ(machine.State(), TFtpStateObject::fsReading);
    machine.GotoState(TFtpStateObject::fsReady);
    machine.SetSynchronous(false);
    machine.Signal(nullptr, TFtpStateObject::fgWrite);
    machine.Signal(nullptr, TFtpStateObject::fgClosed);
    EXPECT_EQ(machine.GetStateName(), QStringLiteral("Ftp connection down"));
    machine.GotoState(TFtpStateObject::fsClosing);
    machine.Signal(nullptr, TFtpStateObject::fgClosingStep);
    EXPECT_EQ(machine.State(), TFtpStateObject::fsClosing);
    // The closing step waits for the control connection: while it is open the state stays
    // fsClosing, and once it is down the same signal finishes.
    client.ControlOpen = false;
    machine.Signal(nullptr, TFtpStateObject::fgClosingStep);
    EXPECT_EQ(machine.GetStateName(), QStringLiteral("Finished"));
    // The abort is blocking although the machine was switched to asynchronous before the write.
    EXPECT_EQ(client.Calls, (QStringList{"size 1", "put 0", "abort 1"}));
}

TEST(FtpStateObject, AdapterAsksTheSimulatedModuleForTheSize) {
    SimulatedD8Module module;
    ASSERT_TRUE(module.Start());
    FtpClient client;
    client.StartConnect(QStringLiteral("127.0.0.1"), module.FtpPort());
    ASSERT_TRUE(client.Run());
    client.StartLogin(QStringLiteral("vade"), QStringLiteral("vade"));
    ASSERT_TRUE(client.Run());
    TFtpClientMachineAdapter adapter(client);
    adapter.SetRemoteFile(SimulatedD8Module::ConfigFile);
    TFtpStateObject machine;
    machine.Reset();
    machine.SetClient(&adapter);
    machine.SetSynchronous(true);
    machine.GotoState(TFtpStateObject::fsReady);
    // In synchronous mode the size must be known when Signal returns; nothing runs the client in
    // between.
    machine.Signal(nullptr, TFtpStateObject::fgRead);
    EXPECT_EQ(client.RemoteSize(), module.File(SimulatedD8Module::ConfigFile).size());
    EXPECT_TRUE(adapter.IsIdle());
    EXPECT_TRUE(adapter.IsControlOpen());
}
