/*
 * Drives a serial port through QSerialPort with blocking writes and reads and logs the steps of
 * opening and closing. Open creates the log first and the port second, and puts the settings on
 * the port once it is open; Close frees both. A write returns after the bytes have left the line,
 * so a following read spends its time limit on the reply alone. Reads keep their own time limits
 * around Qt's waits. QSerialPort belongs to the thread that creates it, so Open, the transfers and
 * Close must run on the same thread.
 */
#include "VVComm2.h"

#include "foundation/ComPortResolver.h"
#include "foundation/FixedFormats.h"

#include <QDeadlineTimer>
#include <QSerialPort>

#include <sys/stat.h>
#include <termios.h>

#include <algorithm>
#include <array>
#include <cerrno>

T_DEFINE_CLASS(ECommsError, Exception)
T_DEFINE_CLASS(EPortAlreadyOpen, Exception)
T_DEFINE_CLASS(EOpeningPortError, Exception)
T_DEFINE_CLASS(EOpeningLogFileError, Exception)

namespace {

// Indexed by the ordinal of TBaudRate, so both lists must keep the same order: br9600 is ordinal 3
// and finds 9600.
constexpr std::array<std::int32_t, 12> kBaudRates = {1200,  2400,  4800,  9600,  14400, 19200,
                                                     28800, 31250, 38400, 57600, 76800, 115200};
// A read ends this long after a byte with no next one, or after the whole time.
constexpr int kReadIntervalTimeout = 50;
// Start, 8 data bits, parity and stop bits at most.
constexpr int kMaxBitsPerByte = 11;
// Beyond the time the bytes take on the line.
constexpr int kWriteMargin = 1000;

const QString kLogEnd = QStringLiteral("\r\n");

// An existing file that is no character device cannot be a port.
bool IsNonCharacterFile(const QString& path) {
    struct stat info {};
    // A path that can't be examined answers false and is left for the open to report. stat follows
    // links, so a link to a device passes.
    return ::stat(path.toLocal8Bit().constData(), &info) == 0 && !S_ISCHR(info.st_mode);
}

QSerialPort::Parity QtParity(TParity parity) {
    switch (parity) {
    case TParity::Odd:
        return QSerialPort::OddParity;
    case TParity::Even:
        return QSerialPort::EvenParity;
    case TParity::Mark:
        return QSerialPort::MarkParity;
    case TParity::Space:
        return QSerialPort::SpaceParity;
    case TParity::None:
        break;
    }
    return QSerialPort::NoParity;
}

int Ordinal(auto value) {
    return static_cast<int>(value);
}

} // namespace

std::int32_t BaudRateValue(TBaudRate rate) {
    // at() raises std::out_of_range for a value cast from outside the enumeration.
    return kBaudRates.at(std::size_t(rate));
}

TCommsDebugger::TCommsDebugger(const QString& fileName) {
    OpenLog(fileName);
}

void TCommsDebugger::OpenLog(const QString& fileName) {
    // The old file is closed before anything else, so the log is inactive if the name is empty or
    // the new file can't be opened.
    FFile.close();
    FFileName = fileName;
    if (fileName.isEmpty())
        return;
    FFile.setFileName(fileName);
    if (!FFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EOpeningLogFileError("Unable to open log file " + fileName);
}

void TCommsDebugger::Log(const QString& text) {
    if (!Active())
        return;
    const TFormatSettings& settings = FixedFormatSettings();
    const QString stamp =
        FormatDateTime(settings.ShortDateFormat + "  " + settings.LongTimeFormat + " - ", Now(), settings);
    FFile.write((stamp + text + kLogEnd).toUtf8());
    // Flushed line by line, so the steps up to a crash or a hang are in the file.
    FFile.flush();
}

TVVComm2::TVVComm2() = default;

// Defined here because the unique_ptr needs the complete QSerialPort to delete it, and the header
// only declares that class.
TVVComm2::~TVVComm2() = default;

QString TVVComm2::Path() const {
    return TComPortResolver::Instance().DevicePath(int(CommPort));
}

QString TVVComm2::Name() const {
    return ComPortName(int(CommPort));
}

void TVVComm2::Log(const QString& text) {
    if (FDebugger)
        FDebugger->Log(text);
}

bool TVVComm2::IsOpen() const {
    return FPort && FDebugger;
}

bool TVVComm2::Open() {
    if (IsOpen())
        return true;
    // Truncates the log file, so a caller that opens the port for each operation finds only the
    // latest one in it. If this raises, both members are still empty and IsOpen stays false.
    FDebugger = std::make_unique<TCommsDebugger>(CommsLogFileName);
    const QString path = Path();
    Log("Preparing to open port : " + path);
    Log(path + " : Creating comms file handle.");
    if (IsNonCharacterFile(path)) {
        Log(path + " : Handle returned does not point a a comms file.");
        // Ends the log before raising, so a failed Open leaves no half-open state and the next
        // call starts afresh.
        FDebugger.reset();
        throw ECommsError(Name() + "- Handle is not a communications port handle.");
    }
    // Held locally until the open succeeds; on failure it is destroyed and FPort stays empty.
    auto port = std::make_unique<QSerialPort>();
    port->setPortName(path);
    // An empty path means that no device was found for the port number, so no open is tried.
    if (path.isEmpty() || !port->open(QIODevice::ReadWrite)) {
        Log(path + " : Invalid handle returned. Port could already be in use.");
        FDebugger.reset();
        throw EOpeningPortError(Name() + "- This port may be already in use or not present.");
    }
    // Must come before ApplySettings, which works on FPort.
    FPort = std::move(port);
    ApplySettings(path);
    Log(path + " : Opening Port");
    return true;
}

// Raw mode comes with the open; a setting the driver refuses leaves that part of the port as it was.
void TVVComm2::ApplySettings(const QString& path) {
    // These steps exist in the log only. No timeouts are set on the port, as ReadBuffer and
    // WriteBuffer keep their own.
    for (const char* step : {" : Getting comm state.", " : Getting comm properties.", " : Getting comm mask.",
                             " : Getting comm timeouts.", " : Setting comm timeouts."})
        Log(path + step);
    Log(path + " : Setting data bits = " + QString::number(Ordinal(DataBits) + 4));
    FPort->setBaudRate(BaudRateValue(BaudRate));
    Log(path + " : Setting baud rate = " + QString::number(BaudRateValue(BaudRate)));
    FPort->setParity(QtParity(Parity));
    Log(path + " : Setting parity = " + QString::number(Ordinal(Parity)) +
        " (0=none, 1=odd, 2=even, 3=mark, 4=space).");
    // Qt knows 5 to 8 data bits, so db4 leaves the port's own setting; db8 is ordinal 4 and gives
    // 8.
    if (DataBits != TDataBits::db4)
        FPort->setDataBits(QSerialPort::DataBits(Ordinal(DataBits) + 4));
    // With 1.5 stop bits the port also keeps what it has.
    if (StopBits != TStopBits::sb1_5)
        FPort->setStopBits(StopBits == TStopBits::sb2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
    Log(path + " : Setting stop bits = " + QString::number(Ordinal(StopBits)) + " (0=1sb, 1=1.5sb, 2=2sb).");
    Log(path + " : Setting com state");
    // Comes before the RTS line is set, since Qt refuses to set that by hand under hardware flow
    // control.
    FPort->setFlowControl(QSerialPort::NoFlowControl);
    FPort->setDataTerminalReady(false);
    FPort->setRequestToSend(false);
    // Drops the error a refused setting may have left, so it isn't taken for one of a later
    // transfer.
    FPort->clearError();
}

void TVVComm2::Close() {
    if (!IsOpen())
        return;
    // Logged first, because Log does nothing once the debugger is gone. Destroying the QSerialPort
    // closes the device.
    Log(QStringLiteral("Closing the communications port."));
    FPort.reset();
    FDebugger.reset();
}

void TVVComm2::PurgeBuffers() {
    if (FPort)
        FPort->clear(QSerialPort::AllDirections);
}

bool TVVComm2::WriteBuffer(const QByteArray& bytes) {
    // Qt only queues the bytes here; fewer accepted than given counts as a failure.
    if (!FPort || FPort->write(bytes) != bytes.size())
        return false;
    // 8 bytes at 1200 baud take 8 * 11 * 1000 / 1200 = 73 ms, so the limit is 1073 ms.
    const QDeadlineTimer deadline(bytes.size() * kMaxBitsPerByte * 1000 / BaudRateValue(BaudRate) +
                                  kWriteMargin);
    // One wait may pass on only part of the bytes, so it repeats against the same deadline. The
    // lower bound of 0 matters because Qt takes a negative time as waiting without end.
    while (FPort->bytesToWrite() > 0)
        if (!FPort->waitForBytesWritten(int(std::max<qint64>(deadline.remainingTime(), 0))))
            return false;
    // An empty Qt queue means only that the driver has the bytes; tcdrain waits until they are
    // sent. A signal can interrupt it, in which case it is called again.
    int drained = 0;
    do
        drained = ::tcdrain(FPort->handle());
    while (drained != 0 && errno == EINTR);
    return drained == 0;
}

bool TVVComm2::ReadBuffer(QByteArray& buffer, int count) {
    if (!FPort)
        return false;
    // A count of 0 or less still asks for one byte.
    count = std::clamp(count, 1, MaxReadCount);
    QByteArray data;
    const QDeadlineTimer total(ReadTotalTimeout);
    while (data.size() < count) {
        // Bytes already buffered are taken before waiting, since waitForReadyRead waits for new
        // ones to arrive.
        if (FPort->bytesAvailable() > 0) {
            data += FPort->read(count - data.size());
            continue;
        }
        const qint64 left = total.remainingTime();
        // The first byte may use the whole time, later ones 50 ms at most. With 555 ms in all and
        // a byte at 100 ms, the next wait is 50 ms; at 540 ms it is the remaining 15.
        const qint64 wait = data.isEmpty() ? left : std::min<qint64>(left, kReadIntervalTimeout);
        // A timeout and a port error both end the read here. Bytes that came before still count as
        // a success, so the caller must check the length.
        if (wait <= 0 || !FPort->waitForReadyRead(int(wait)))
            break;
    }
    if (data.isEmpty())
        return false;
    buffer = data;
    return true;
}
