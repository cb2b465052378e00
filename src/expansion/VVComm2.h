// The COM port component of the expansion module configurator, its step log and its exceptions.
#pragma once

#include "platform/Exception.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QSerialPort;

T_DECLARE_EXCEPTION(ECommsError, Exception)
// Cannot arise here: the port and its log are created and freed together, so Open finds both or neither.
T_DECLARE_EXCEPTION(EPortAlreadyOpen, Exception)
T_DECLARE_EXCEPTION(EOpeningPortError, Exception)
T_DECLARE_EXCEPTION(EOpeningLogFileError, Exception)

// The ordinals are the codes the component logs.
enum class TBaudRate {
    br1200,
    br2400,
    br4800,
    br9600,
    br14400,
    br19200,
    br28800,
    br31250,
    br38400,
    br57600,
    br76800,
    br115200
};
enum class TParity { None, Odd, Even, Mark, Space };
enum class TStopBits { sb1, sb1_5, sb2 };
// Ordinal + 4 is the number of data bits.
enum class TDataBits { db4, db5, db6, db7, db8 };

// The rate in bits per second.
std::int32_t BaudRateValue(TBaudRate rate);

using TReceiveDataEvent = std::function<void(const QByteArray& buffer, std::uint16_t bufferLength)>;

// The step log of a port: one line per step, each led by the date and time.
class TCommsDebugger {
public:
    explicit TCommsDebugger(const QString& fileName);
    TCommsDebugger(const TCommsDebugger&) = delete;
    TCommsDebugger& operator=(const TCommsDebugger&) = delete;

    // An empty name leaves the log inactive; otherwise the file is created or truncated. Raises
    // EOpeningLogFileError when it cannot be.
    void OpenLog(const QString& fileName);
    void Log(const QString& text);
    bool Active() const { return FFile.isOpen(); }

private:
    QString FFileName;
    QFile FFile;
};

// One COM port, opened with its settings, read and written synchronously. The buffer operations are
// virtual so that a stand-in line can take the port's place.
class TVVComm2 {
public:
    TVVComm2();
    virtual ~TVVComm2();
    TVVComm2(const TVVComm2&) = delete;
    TVVComm2& operator=(const TVVComm2&) = delete;

    // The longest read.
    static constexpr int MaxReadCount = 255;
    // How long a read waits in all (ms) unless told.
    static constexpr int DefaultReadTotalTimeout = 300 + MaxReadCount;

    std::uint32_t CommPort = 1;
    TBaudRate BaudRate = TBaudRate::br1200;
    TParity Parity = TParity::None;
    TDataBits DataBits = TDataBits::db4;
    TStopBits StopBits = TStopBits::sb1;
    // Stored only; nothing raises it.
    TReceiveDataEvent OnReceiveData;
    QString CommsLogFileName;
    // Stored only.
    bool AllowAppProcessMessages = true;
    // How long a read waits in all (ms).
    int ReadTotalTimeout = DefaultReadTotalTimeout;

    // Opens the port with the settings above; True when it is open. An open port is left as it is. Raises
    // EOpeningPortError, ECommsError or EOpeningLogFileError.
    bool Open();
    bool IsOpen() const;
    void Close();
    // Discards what waits to be sent and what was received.
    virtual void PurgeBuffers();
    // Sends the bytes and waits until they have left; True when all of them went.
    virtual bool WriteBuffer(const QByteArray& bytes);
    // Reads up to count (at most 255) bytes into buffer: returns once count bytes are in, 50 ms after a
    // byte with no next one, or ReadTotalTimeout after the start. False, buffer unchanged, when none came.
    // Bytes beyond count stay for the next read.
    virtual bool ReadBuffer(QByteArray& buffer, int count = MaxReadCount);

private:
    QString Path() const;
    QString Name() const;
    void Log(const QString& text);
    void ApplySettings(const QString& path);

    std::unique_ptr<QSerialPort> FPort;
    std::unique_ptr<TCommsDebugger> FDebugger;
};
