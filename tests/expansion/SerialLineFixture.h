// Test fixtures: a pseudo-terminal mapped to a COM number, optionally with a simulated VTQ module on it.
#pragma once

#include "expansion/support/PtyPair.h"
#include "expansion/support/SimulatedVtqModule.h"

#include "expansion/VTQ_Modbus.h"
#include "expansion/VVComm2.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <functional>

// A free COM number maps to the slave of a fresh pseudo-terminal; no system device is listed.
class SerialLineTest : public testing::Test {
protected:
    static constexpr int kPort = 250;

    SerialLineTest();
    ~SerialLineTest() override;

    // A component on the mapped port at 9600 baud, 8 data bits, no parity, one stop bit.
    static void Configure(TVVComm2& port);
    // Milliseconds the action takes.
    static qint64 Elapsed(const std::function<void()>& action);
    // Writes to the master side, as a device on the line would.
    void SendFromDevice(const QByteArray& bytes) const;
    // Whether at least count bytes wait on the program's side within the time (an open port's raw mode).
    bool WaitForInput(int count, int timeout = 10000) const;
    // What arrived on the master side within the time.
    QByteArray ReceiveOnDevice(int expected, int timeout = 2000) const;

    PtyPair Pty;
};

// A simulated module (analogue input unless told) at slave address 1 behind the mapped port, and the
// configurator's connection to it.
class VtqModuleTest : public SerialLineTest {
protected:
    explicit VtqModuleTest(std::uint16_t moduleType = SimulatedVtqModule::AnalogueInput);

    SimulatedVtqModule Module;
    TVTQConnection Connection;
};

// Counts the openings of a file.
class OpenCounter {
public:
    explicit OpenCounter(const QString& path);
    ~OpenCounter();
    OpenCounter(const OpenCounter&) = delete;
    OpenCounter& operator=(const OpenCounter&) = delete;

    int Count();

private:
    int FFd = -1;
    int FCount = 0;
};
