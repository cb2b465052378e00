// A simulated VTQ expansion module answering Modbus RTU requests on the master side of a pseudo-terminal.
#pragma once

#include <QByteArray>
#include <QList>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

// Serves one slave address from its own thread. Requests are framed by their function's length; a frame
// with a bad CRC is ignored, one for another address is not answered. Coils, discrete inputs, input and
// holding registers (numbered from 1) are held per module type; input register 195 is the type.
// Unknown functions answer exception 01, registers outside the module 02, bad quantities 03.
// Like a module it reads its configuration holding registers 101-142 back as input registers, drives an
// output module's live raw values 25-32 from its outputs 1-8, and saves a block when its command
// register (191-194) is written the first key, read back, written the second key and read back as 0.
class SimulatedVtqModule {
public:
    enum class TFault {
        None,
        NoReply,
        Delay, // the reply waits Milliseconds
        BadReplyCrc,
        ExceptionReply, // with ExceptionCode
        ShortFrame,     // the first four bytes of the reply
        SplitReply,     // three bytes, a gap of Milliseconds, the rest
        OtherAddress,
        WrongFunction,
        ByteCount255 // a read reply of 255 data bytes
    };
    struct TFaultSettings {
        TFault Kind = TFault::None;
        int Milliseconds = 0;
        std::uint8_t ExceptionCode = 0;
        // When set, only requests whose registers or bits (from 1) include this one meet the fault.
        int Register = 0;
        // The requests this many after the fault was set meet it, and those before it not.
        int FromRequest = 0;
    };
    struct TFrame {
        bool FromMaster = true;
        QByteArray Bytes;
    };

    static constexpr std::uint16_t DigitalIO = 257;
    static constexpr std::uint16_t AnalogueInput = 513;
    static constexpr std::uint16_t AnalogueOutput = 769;
    // Registers 1 to this exist.
    static constexpr int RegisterCount = 1000;

    SimulatedVtqModule(int fd, std::uint8_t address, std::uint16_t moduleType);
    ~SimulatedVtqModule();
    SimulatedVtqModule(const SimulatedVtqModule&) = delete;
    SimulatedVtqModule& operator=(const SimulatedVtqModule&) = delete;

    void SetFault(TFaultSettings fault);
    // Another module at the same address.
    void SetModuleType(std::uint16_t moduleType);
    // The words the save command expects (the program's defaults unless told).
    void SetSaveKeys(std::uint16_t first, std::uint16_t second);
    // The completed saves of a command register.
    int SaveCount(int commandRegister) const;
    // The module takes the first key but never completes a save: the command register keeps the second.
    void SetSaveRefused(bool refused);
    // Holds each frame to its time on the line at the port's rate, and answers after replyTime.
    void SetPaced(bool paced, std::chrono::microseconds replyTime = {});

    std::uint16_t HoldingRegister(int number) const;
    void SetHoldingRegister(int number, std::uint16_t value);
    std::uint16_t InputRegister(int number) const;
    void SetInputRegister(int number, std::uint16_t value);
    bool Coil(int number) const;
    void SetCoil(int number, bool value);
    void SetDiscreteInput(int number, bool value);

    // Empties the line of what was sent while no module listened.
    static void DrainLine(int fd);

    // Every frame received or sent, in order.
    QList<TFrame> Frames() const;
    QList<QByteArray> Requests() const;
    void ClearFrames();

private:
    using TClock = std::chrono::steady_clock;

    void Run();
    // Takes the complete frames from the pending bytes; drops a stale partial one.
    void ProcessPending(TClock::time_point now);
    // The whole request's length once enough of it is in; 0 while unknown.
    int RequestLength() const;
    void Serve(const QByteArray& request, TClock::time_point arrived);
    QByteArray Answer(const QByteArray& request);
    static bool Meets(const QByteArray& request, const TFaultSettings& fault);
    QByteArray ApplyFault(const QByteArray& request, QByteArray reply, const TFaultSettings& fault) const;
    void Send(const QByteArray& reply, const TFaultSettings& fault);
    void WriteAll(QByteArrayView bytes);
    std::chrono::microseconds CharacterTime() const;
    void Log(bool fromMaster, const QByteArray& bytes);
    // A holding register written by the master, with what the module does on it.
    void WriteHolding(int number, std::uint16_t value);

    const int FFd;
    const std::uint8_t FAddress;
    int FBitCount;
    std::uint16_t FSaveKeys[2];
    std::map<int, int> FSaves;
    mutable std::mutex FMutex;
    std::map<int, std::uint16_t> FInputRegisters;
    std::map<int, std::uint16_t> FHoldingRegisters;
    std::map<int, bool> FCoils;
    std::map<int, bool> FDiscreteInputs;
    QList<TFrame> FFrames;
    TFaultSettings FFault;
    // Requests served since the fault was set.
    int FRequestsSinceFault = 0;
    bool FSaveRefused = false;
    bool FPaced = false;
    std::chrono::microseconds FReplyTime{};
    QByteArray FPending;
    TClock::time_point FPendingSince;
    TClock::time_point FLastByte;
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

// A frame with its Modbus CRC appended, low byte first.
QByteArray WithCrc(QByteArray frame);
