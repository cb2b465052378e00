/*
 * Carries each register or coil operation through one path, WithOpenPort, which opens the port,
 * lets the Modbus master run the request on the worker thread and closes the port again. Reads
 * fill a local array that reaches the caller only on success, and bit operations travel as packed
 * words. The result of each operation is kept as an error text, and the test for a silent module
 * compares that text. Inside a TSequence, a silent module or an abandoned window makes the
 * following operations fail before the port is touched.
 */
#include "VTQ_Modbus.h"

#include <QScopeGuard>

namespace {

// Modbus function codes. With 1, 2 and 15 the count is in bits, with the others in 16-bit
// registers.
constexpr std::uint8_t kReadCoils = 1;
constexpr std::uint8_t kReadDiscreteInputs = 2;
constexpr std::uint8_t kReadHoldingRegisters = 3;
constexpr std::uint8_t kReadInputRegisters = 4;
constexpr std::uint8_t kWriteSingleRegister = 6;
constexpr std::uint8_t kWriteCoils = 15;
constexpr std::uint8_t kWriteRegisters = 16;

// Register numbers start at 1, protocol addresses at 0.
std::uint16_t Address(int registerNumber) {
    return std::uint16_t(registerNumber - 1);
}

// The view borrows the array's storage, so the array must keep its size and stay alive until the
// request has ended.
std::span<std::uint16_t> Words(TWordArray& words) {
    return {words.data(), std::size_t(words.size())};
}

std::span<const std::uint16_t> Words(const TWordArray& words) {
    return {words.constData(), std::size_t(words.size())};
}

std::uint8_t ByteAt(const TWordArray& words, int index) {
    const std::uint16_t word = words.value(index / 2);
    return std::uint8_t(index % 2 == 0 ? word >> 8 : word & 0xFF);
}

} // namespace

// The word 0x0502 with count 10 holds bytes 0x05 and 0x02, so values 0, 2 and 9 are true. A
// negative count gives an empty array.
TBooleanArray UnpackBits(const TWordArray& words, int count) {
    TBooleanArray values(std::max(count, 0));
    for (int i = 0; i < values.size(); ++i)
        values[i] = (ByteAt(words, i / 8) >> (i % 8)) & 1;
    return values;
}

TWordArray PackBits(const TBooleanArray& values, int count) {
    // Rounds up to whole words: 10 bits take one, 17 take two.
    TWordArray words((std::max(count, 0) + 15) / 16);
    for (int i = 0; i < count; ++i) {
        if (!values.value(i))
            continue;
        const int byte = i / 8;
        // Even bytes sit in the high half of their word. Values 0, 2 and 9 set bits 8, 10 and 1,
        // which gives 0x0502, the word UnpackBits reads back.
        const int shift = (byte % 2 == 0 ? 8 : 0) + i % 8;
        words[byte / 2] = std::uint16_t(words[byte / 2] | 1 << shift);
    }
    return words;
}

void TVTQConnection::ShowModbusInfo(const QString& text) const {
    if (SetModbusInfo)
        SetModbusInfo(text);
}

// Counts nesting, so the flags last until the outermost sequence ends. The connection must outlive
// the sequence.
TVTQConnection::TSequence::TSequence(TVTQConnection& connection) : FConnection(connection) {
    ++FConnection.FSequenceDepth;
}

TVTQConnection::TSequence::~TSequence() {
    if (--FConnection.FSequenceDepth > 0)
        return;
    FConnection.FSequenceSilent = false;
    FConnection.FSequenceAbandoned = false;
}

void TVTQConnection::Abandon() {
    // Outside a sequence the flag stays unset, because only the end of a sequence clears it and
    // later operations would go on failing.
    if (FSequenceDepth > 0)
        FSequenceAbandoned = true;
}

QString TVTQConnection::AbandonedText() {
    return QStringLiteral("The window was closed.");
}

void TVTQConnection::SetReplyWaits(int readTotal, int replyTimeLimit) {
    // Kept here and copied to the port at each operation, since ModbusPort is replaced at every
    // connect; the master takes its limit at once.
    FReadTotalTimeout = readTotal;
    FMaster.SetReplyTimeLimit(replyTimeLimit);
}

bool TVTQConnection::WithOpenPort(const std::function<bool(TVVComm2& port, QString& message)>& operation) {
    FLastError.clear();
    if (FSequenceAbandoned || FSequenceSilent) {
        // A silent sequence repeats the timeout text, so NoAnswer stays true for the skipped
        // operations too. Abandonment takes precedence.
        FLastError = FSequenceAbandoned ? AbandonedText() : SocketReadTimeoutText();
        return false;
    }
    if (!ModbusPort)
        return false;
    // The worker uses this very object while the caller's events go on, so ModbusPort must not be
    // replaced until Run returns; Busy tells whether one is under way.
    TVVComm2& port = *ModbusPort;
    port.ReadTotalTimeout = FReadTotalTimeout;
    QString message;
    const bool ok = FWorker.Run([&] {
        port.Open();
        // Made after Open, so a failed open closes nothing, while a raising operation still closes
        // the port.
        const auto close = qScopeGuard([&port] { port.Close(); });
        return operation(port, message);
    });
    // Set after the wait: a call made meanwhile has set its own.
    FLastError = ok ? QString() : message.isEmpty() ? QStringLiteral("Invalid or no response.") : message;
    // Must follow the setting of FLastError, which NoAnswer compares. Other failures don't silence
    // the sequence, and outside one the next operation tries again.
    FSequenceSilent = FSequenceDepth > 0 && NoAnswer();
    return ok;
}

bool TVTQConnection::ReadWords(std::uint8_t function, int first, int count, TWordArray& words) {
    // Filled in place of the caller's array, which a failed read leaves unchanged.
    TWordArray read(std::max(count, 0));
    // SlaveAddress is read on the worker thread, so it must not change while the operation waits.
    const bool ok = WithOpenPort([&](TVVComm2& port, QString& message) {
        return FMaster.ModbusReadItemsChunked(port, SlaveAddress, Address(first), nullptr, 0, message,
                                              Words(read), function, count);
    });
    if (ok)
        words = read;
    return ok;
}

bool TVTQConnection::ReadBits(std::uint8_t function, int first, int count, TBooleanArray& values) {
    TWordArray words;
    // Count is in bits here, so ReadWords provides a word per bit, more than the packed reply
    // needs; UnpackBits takes only the leading words.
    if (!ReadWords(function, first, count, words))
        return false;
    values = UnpackBits(words, count);
    return true;
}

bool TVTQConnection::VTQReadDiscreteInputs(int first, int count, TBooleanArray& values) {
    return ReadBits(kReadDiscreteInputs, first, count, values);
}

bool TVTQConnection::VTQReadCoils(int first, int count, TBooleanArray& values) {
    // Cleared before the read, so an earlier error doesn't stay on show while this one waits.
    ShowModbusInfo(QString());
    const bool ok = ReadBits(kReadCoils, first, count, values);
    if (!ok)
        ShowModbusInfo(QStringLiteral("Modbus error"));
    return ok;
}

bool TVTQConnection::VTQReadInputRegisters(int first, int count, TWordArray& words) {
    return ReadWords(kReadInputRegisters, first, count, words);
}

bool TVTQConnection::VTQReadHoldingRegisters(int first, int count, TWordArray& words) {
    return ReadWords(kReadHoldingRegisters, first, count, words);
}

bool TVTQConnection::VTQWriteSingleRegister(int reg, std::uint16_t value) {
    return WithOpenPort([&](TVVComm2& port, QString& message) {
        return FMaster.ModbusWriteSingle(port, SlaveAddress, Address(reg), message, value,
                                         kWriteSingleRegister);
    });
}

bool TVTQConnection::VTQWriteRegisters(int first, int count, const TWordArray& words) {
    return WithOpenPort([&](TVVComm2& port, QString& message) {
        return FMaster.ModbusWriteMultipleChunked(port, SlaveAddress, Address(first), nullptr, 0, message,
                                                  Words(words), kWriteRegisters, count);
    });
}

bool TVTQConnection::VTQWriteCoils(int first, int count, const TBooleanArray& values) {
    const TWordArray words = PackBits(values, count);
    return WithOpenPort([&](TVVComm2& port, QString& message) {
        // Count is the number of coils, not of packed words. This call isn't the chunked one,
        // hence the limit to one request.
        return FMaster.ModbusWriteMultiple(port, SlaveAddress, Address(first), message, Words(words),
                                           kWriteCoils, count);
    });
}
