/*
 * Exchanges Modbus RTU frames with a slave over a serial port. A request is built in FTransmit,
 * closed with its CRC and handed to Exchange, which sends it, collects the reply in FReceive and
 * checks length, CRC, address and function. The length to wait for comes from the reply's own head
 * through ExpectedLength, worked out again as bytes arrive. The chunked operations split larger
 * quantities into requests of at most 50 items. Both buffers belong to the object, so one exchange
 * must end before the next begins.
 */
#include "ModbusSerial.h"

#include "VVComm2.h"

#include "foundation/Exceptions.h"
#include "platform/SysUtils.h"

#include <QElapsedTimer>

#include <algorithm>
#include <array>

T_DEFINE_CLASS(ESocketError, Exception)

namespace {

// Each entry is the CRC step for one byte value, worked bit by bit at compile time. For 128 the
// first seven rounds only shift it down to 1; the eighth finds the low bit set and gives 0 ^
// 0xA001 = 0xA001.
constexpr std::array<std::uint16_t, 256> MakeCrcTable() {
    std::array<std::uint16_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        std::uint16_t crc = std::uint16_t(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? std::uint16_t((crc >> 1) ^ 0xA001) : std::uint16_t(crc >> 1);
        table[std::size_t(i)] = crc;
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> kCrcTable = MakeCrcTable();

// Exception replies and the shortest read reply.
constexpr int kExceptionLength = 5;
constexpr int kWriteReplyLength = 8;
// Address, function and byte count or exception code.
constexpr int kReplyHeadLength = 3;
constexpr std::uint8_t kExceptionFlag = 0x80;

const QString kInvalidResponse = QStringLiteral("Invalid or no response.");

bool IsBitFunction(std::uint8_t function) {
    return function == 1 || function == 2 || function == 15;
}

bool IsReadFunction(std::uint8_t function) {
    return function >= 1 && function <= 4;
}

// The data bytes of quantity items.
int DataBytes(std::uint8_t function, int quantity) {
    // Bits are packed eight to a byte and rounded up: 10 bits take (10 + 7) / 8 = 2 bytes, while
    // 10 registers take 20.
    return IsBitFunction(function) ? (quantity + 7) / 8 : 2 * quantity;
}

// The words that carry quantity items.
qsizetype WordsFor(std::uint8_t function, int quantity) {
    // An odd byte still takes a whole word: 17 bits are 3 bytes and 2 words.
    return (DataBytes(function, quantity) + 1) / 2;
}

bool ValidQuantity(int quantity) {
    return quantity >= 1 && quantity <= TModbusSerialMaster::MaxItems;
}

void AppendWord(QByteArray& frame, std::uint16_t value) {
    frame.append(char(value >> 8));
    frame.append(char(value & 0xFF));
}

QByteArray FrameHead(std::uint8_t slave, std::uint8_t function, std::uint16_t address, std::uint16_t value) {
    QByteArray frame;
    frame.append(char(slave));
    frame.append(char(function));
    AppendWord(frame, address);
    AppendWord(frame, value);
    return frame;
}

void AppendCrc(QByteArray& frame) {
    const std::uint16_t crc = ModbusCrc16(frame);
    frame.append(char(crc & 0xFF));
    frame.append(char(crc >> 8));
}

// An offset past the end gives an empty span instead of undefined behaviour; the size check of the
// single request then refuses it.
template <class T> std::span<T> Tail(std::span<T> words, int offset) {
    return words.subspan(std::min<std::size_t>(std::size_t(offset), words.size()));
}

} // namespace

QString SocketReadTimeoutText() {
    return QStringLiteral("Socket READ Timeout.");
}

std::uint16_t ModbusCrc16(QByteArrayView bytes) {
    std::uint16_t crc = 0xFFFF;
    for (const char byte : bytes)
        crc = std::uint16_t((crc >> 8) ^ kCrcTable[(crc ^ std::uint8_t(byte)) & 0xFF]);
    return crc;
}

std::uint8_t TModbusSerialMaster::ReplyByte(int index) const {
    return index < FReceive.size() ? std::uint8_t(FReceive.at(index)) : 0;
}

// Until the three head bytes are in, the shortest reply is assumed. A read reply then adds its
// byte count: 10 registers announce 20, which makes 3 + 20 + 2 = 25.
int TModbusSerialMaster::ExpectedLength() const {
    if (FReceive.size() < kReplyHeadLength)
        return kExceptionLength;
    const std::uint8_t function = ReplyByte(1);
    if (function & kExceptionFlag)
        return kExceptionLength;
    if (IsReadFunction(function))
        return kExceptionLength + ReplyByte(2);
    return function == 5 || function == 6 || function == 15 || function == 16 ? kWriteReplyLength
                                                                              : kExceptionLength;
}

void TModbusSerialMaster::ReadMore(TVVComm2& port) {
    // Asks for no more than the frame still lacks. For a 25-byte read reply the first call asks
    // for 5 bytes and, if they all come, the next for 20.
    const int missing = std::clamp(ExpectedLength() - int(FReceive.size()), 1, TVVComm2::MaxReadCount);
    QByteArray bytes;
    if (port.ReadBuffer(bytes, missing))
        FReceive.append(bytes);
}

void TModbusSerialMaster::ModbusSendRequest(TVVComm2& port) {
    port.PurgeBuffers();
    port.WriteBuffer(FTransmit);
}

int TModbusSerialMaster::ModbusReadResponse(TVVComm2& port, int timeLimit) {
    FReceive.clear();
    ReadMore(port);
    if (FReceive.size() < ExpectedLength()) {
        QElapsedTimer timer;
        timer.start();
        // The body runs before the time is looked at, so a limit below 0 still gives one more
        // read. The expected length is worked out anew each round because the head may have
        // arrived meanwhile.
        do
            ReadMore(port);
        while (FReceive.size() < ExpectedLength() && timer.elapsed() <= timeLimit);
    }
    if (FReceive.isEmpty())
        throw ESocketError(SocketReadTimeoutText());
    return int(FReceive.size());
}

std::uint8_t TModbusSerialMaster::ModbusReceiveReply(TVVComm2& port) {
    ModbusReadResponse(port, FReplyTimeLimit);
    return ReplyByte(0);
}

// Sends the request in the transmit buffer and judges the reply's frame, address and function.
bool TModbusSerialMaster::Exchange(TVVComm2& port, std::uint8_t slave, QString& message) {
    try {
        ModbusSendRequest(port);
        const std::uint8_t address = ModbusReceiveReply(port);
        const int length = ExpectedLength();
        // The length is tested first: the CRC test takes length - 2 bytes and would otherwise
        // reach past a short reply. In an 8-byte reply it covers bytes 0 to 5 and compares with
        // byte 6 as the low and byte 7 as the high half.
        if (FReceive.size() < length ||
            ModbusCrc16(QByteArrayView(FReceive).first(length - 2)) !=
                (ReplyByte(length - 2) | ReplyByte(length - 1) << 8) ||
            address != slave) {
            message = kInvalidResponse;
            return false;
        }
        if (ReplyByte(1) & kExceptionFlag) {
            message = "Modbus Exception Response = " + IntToHex(ReplyByte(2), 2) + ".";
            return false;
        }
        return ReplyByte(1) == std::uint8_t(FTransmit.at(1));
    } catch (const std::exception& e) {
        message = ExceptionMessage(e);
        return false;
    }
}

// The caller must have matched the byte count with the destination's size. An odd last byte
// becomes the high half of its word: 0x12, 0x34, 0x56 give 0x1234 and 0x5600.
void TModbusSerialMaster::StoreWords(std::span<std::uint16_t> destination) const {
    const int count = ReplyByte(2);
    for (int i = 0; i < count; i += 2) {
        const std::uint8_t low = i + 1 < count ? ReplyByte(kReplyHeadLength + i + 1) : 0;
        destination[std::size_t(i / 2)] = std::uint16_t(ReplyByte(kReplyHeadLength + i) << 8 | low);
    }
}

bool TModbusSerialMaster::ModbusReadItems(TVVComm2& port, std::uint8_t slave, std::uint16_t start,
                                          QString& message, std::span<std::uint16_t> destination,
                                          std::uint8_t function, int quantity) {
    message.clear();
    if (!ValidQuantity(quantity) || !IsReadFunction(function) ||
        qsizetype(destination.size()) < WordsFor(function, quantity))
        return false;
    FTransmit = FrameHead(slave, function, start, std::uint16_t(quantity));
    AppendCrc(FTransmit);
    if (!Exchange(port, slave, message))
        return false;
    // The frame's length was taken from the reply's own byte count, so a frame can be intact and
    // still carry another amount than asked for. This also keeps StoreWords inside the
    // destination.
    if (ReplyByte(2) != DataBytes(function, quantity)) {
        message = kInvalidResponse;
        return false;
    }
    StoreWords(destination);
    return true;
}

bool TModbusSerialMaster::ModbusWriteSingle(TVVComm2& port, std::uint8_t slave, std::uint16_t address,
                                            QString& message, std::uint16_t value, std::uint8_t function) {
    message.clear();
    FTransmit = FrameHead(slave, function, address, value);
    AppendCrc(FTransmit);
    return Exchange(port, slave, message);
}

bool TModbusSerialMaster::ModbusWriteMultiple(TVVComm2& port, std::uint8_t slave, std::uint16_t start,
                                              QString& message, std::span<const std::uint16_t> source,
                                              std::uint8_t function, int quantity) {
    message.clear();
    if (!ValidQuantity(quantity) || (function != 15 && function != 16) ||
        qsizetype(source.size()) < WordsFor(function, quantity))
        return false;
    const int count = DataBytes(function, quantity);
    FTransmit = FrameHead(slave, function, start, std::uint16_t(quantity));
    FTransmit.append(char(count));
    for (int i = 0; i < count; ++i) {
        const std::uint16_t word = source[std::size_t(i / 2)];
        // Even bytes take a word's high half, so 10 coils from the word 0x1234 go out as 0x12,
        // 0x34.
        FTransmit.append(char(i % 2 == 0 ? word >> 8 : word & 0xFF));
    }
    AppendCrc(FTransmit);
    return Exchange(port, slave, message);
}

namespace {

// Runs request(first item, word offset, count) over the quantity in requests of at most 50 items.
bool RunChunked(int quantity, const TModbusProgressEvent& progress, int progressValue,
                const std::function<bool(int offset, int count)>& request) {
    const int size = TModbusSerialMaster::MaxItems;
    // 120 items make (120 + 49) / 50 = 3 requests of 50, 50 and 20. A quantity of 0 still makes
    // one request, which the quantity check refuses, so the answer is False.
    const int requests = std::max(1, (quantity + size - 1) / size);
    for (int i = 0; i < requests; ++i) {
        const bool last = i == requests - 1;
        if (!request(i * size, last ? quantity - i * size : size))
            return false;
        if (!last && progress)
            progress(progressValue);
    }
    return true;
}

} // namespace

bool TModbusSerialMaster::ModbusReadItemsChunked(TVVComm2& port, std::uint8_t slave, std::uint16_t start,
                                                 const TModbusProgressEvent& progress, int progressValue,
                                                 QString& message, std::span<std::uint16_t> destination,
                                                 std::uint8_t function, int quantity) {
    message.clear();
    // The offset counts items in the address and words in the destination. With 120 bits each full
    // request fills 4 words, yet the parts start at words 0, 50 and 100, so the destination needs
    // 102 words.
    return RunChunked(quantity, progress, progressValue, [&](int offset, int count) {
        return ModbusReadItems(port, slave, std::uint16_t(start + offset), message, Tail(destination, offset),
                               function, count);
    });
}

bool TModbusSerialMaster::ModbusWriteMultipleChunked(TVVComm2& port, std::uint8_t slave, std::uint16_t start,
                                                     const TModbusProgressEvent& progress, int progressValue,
                                                     QString& message, std::span<const std::uint16_t> source,
                                                     std::uint8_t function, int quantity) {
    message.clear();
    // Stops at the first failing request; the items of earlier requests are already written by
    // then.
    return RunChunked(quantity, progress, progressValue, [&](int offset, int count) {
        return ModbusWriteMultiple(port, slave, std::uint16_t(start + offset), message, Tail(source, offset),
                                   function, count);
    });
}
