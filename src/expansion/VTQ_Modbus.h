// The configurator's connection to a VTQ module and its register access operations.
#pragma once

#include "ModbusSerial.h"
#include "PortWorker.h"
#include "VVComm2.h"

#include "foundation/CommonTypesAndConstants.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

// The port and slave address of the configurator's connection with the operations that reach the
// module's registers (numbered from 1). Each operation opens the port, runs its requests and closes the
// port again, all on the port's worker thread while the caller waits without blocking its events; it
// raises only what opening the port raises, any other failure answers False.
class TVTQConnection {
public:
    // One user action (a button, a tick, a page shown). Within it, once the module has not answered, the
    // later operations fail at once for the same reason instead of waiting again; after Abandon all of them
    // fail. A sequence begun within another joins it.
    class TSequence {
    public:
        explicit TSequence(TVTQConnection& connection);
        ~TSequence();
        TSequence(const TSequence&) = delete;
        TSequence& operator=(const TSequence&) = delete;

    private:
        TVTQConnection& FConnection;
    };

    // Replaced at every connect.
    std::unique_ptr<TVVComm2> ModbusPort;
    std::uint8_t SlaveAddress = 1;
    // Shows a text in the window's Modbus information label; an empty text clears it.
    std::function<void(const QString&)> SetModbusInfo;

    bool VTQReadDiscreteInputs(int first, int count, TBooleanArray& values);
    // Clears the Modbus information and shows "Modbus error" when the read fails.
    bool VTQReadCoils(int first, int count, TBooleanArray& values);
    bool VTQReadInputRegisters(int first, int count, TWordArray& words);
    bool VTQReadHoldingRegisters(int first, int count, TWordArray& words);
    bool VTQWriteSingleRegister(int reg, std::uint16_t value);
    bool VTQWriteRegisters(int first, int count, const TWordArray& words);
    // Coil writes stay within one request.
    bool VTQWriteCoils(int first, int count, const TBooleanArray& values);

    // Why the last operation failed: the master's message, "Invalid or no response." when it gave none;
    // empty after a success.
    QString LastError() const { return FLastError; }
    // The last operation failed because no byte of a reply came.
    bool NoAnswer() const { return FLastError == SocketReadTimeoutText(); }
    // An operation runs or waits.
    bool Busy() const { return FWorker.Busy(); }
    // Called with true when an operation has waited a while, with false once none waits.
    void SetOnWaiting(std::function<void(bool waiting)> handler) { FWorker.OnWaiting = std::move(handler); }
    // The window closed: the operations of the running sequence after the one in flight fail at once.
    void Abandon();
    // Why the operations of an abandoned sequence failed.
    static QString AbandonedText();
    // How long an operation waits for a reply (ms): the port's whole read and the master's time limit
    // beyond its first read. For lines that answer at once.
    void SetReplyWaits(int readTotal, int replyTimeLimit);

private:
    bool ReadBits(std::uint8_t function, int first, int count, TBooleanArray& values);
    bool ReadWords(std::uint8_t function, int first, int count, TWordArray& words);
    // Runs the operation on the opened port and closes it again, also when the operation raises.
    bool WithOpenPort(const std::function<bool(TVVComm2& port, QString& message)>& operation);
    void ShowModbusInfo(const QString& text) const;

    TModbusSerialMaster FMaster;
    QString FLastError;
    int FReadTotalTimeout = TVVComm2::DefaultReadTotalTimeout;
    int FSequenceDepth = 0;
    bool FSequenceSilent = false;
    bool FSequenceAbandoned = false;
    // Last, so that it ends before the port and the master it uses.
    TPortWorker FWorker;
};

// Bits least significant first; the last byte holds only the remaining ones.
TBooleanArray UnpackBits(const TWordArray& words, int count);
// Bytes 0, 1, 2 ... fill the high byte of word 0, its low byte, the high byte of word 1, ...
TWordArray PackBits(const TBooleanArray& values, int count);
