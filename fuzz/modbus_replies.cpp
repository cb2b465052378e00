// What an expansion module answers on the serial line: Modbus RTU reply frames to each request kind the
// master sends (read coils, inputs and registers, write single and multiple), in whole and chunked
// operations, with wrong lengths, addresses, functions, checksums and exception replies.
#include "FuzzSupport.h"

#include "expansion/ModbusSerial.h"
#include "expansion/VVComm2.h"

#include <array>
#include <vector>

namespace {

// A line that answers each request with the next reply of the input at once. A purge drops what is left
// of the reply being read, as the port discards what it received.
class TReplyLine : public TVVComm2 {
public:
    TReplyLine(QByteArray replies, bool fixChecksums, bool fixAddresses)
        : FReplies(std::move(replies)), FFixChecksums(fixChecksums), FFixAddresses(fixAddresses) {}

    void PurgeBuffers() override { FPending.clear(); }
    bool WriteBuffer(const QByteArray& bytes) override {
        FPending = NextReply(bytes);
        return true;
    }
    bool ReadBuffer(QByteArray& buffer, int count) override {
        if (FPending.isEmpty())
            return false;
        buffer = FPending.left(count);
        FPending.remove(0, buffer.size());
        return true;
    }

private:
    // Each reply is led by its length; the checksum and the address byte may be made to fit the request.
    QByteArray NextReply(const QByteArray& request) {
        if (FReplies.isEmpty())
            return {};
        const qsizetype length = std::min<qsizetype>(std::uint8_t(FReplies.at(0)), FReplies.size() - 1);
        QByteArray reply = FReplies.mid(1, length);
        FReplies.remove(0, length + 1);
        if (FFixAddresses && !reply.isEmpty())
            reply[0] = request.at(0);
        if (FFixChecksums) {
            const std::uint16_t crc = ModbusCrc16(reply);
            reply.append(char(crc & 0xFF));
            reply.append(char(crc >> 8));
        }
        return reply;
    }

    QByteArray FReplies;
    QByteArray FPending;
    bool FFixChecksums;
    bool FFixAddresses;
};

constexpr std::array<std::uint8_t, 8> Functions = {1, 2, 3, 4, 5, 6, 15, 16};

} // namespace

// Byte 0: bits 0-2 the function, bit 3 fits the checksums, bit 4 the addresses, bit 5 a chunked operation;
// byte 1: the slave; bytes 2-3: the quantity (1 to 50, or 1 to 200 chunked); the rest: the replies.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t Head = 4;
    if (size < Head)
        return 0;
    const std::uint8_t function = Functions[data[0] & 7];
    const std::uint8_t slave = data[1];
    const bool chunked = data[0] & 0x20;
    const int quantity = (data[2] | data[3] << 8) % (chunked ? 200 : TModbusSerialMaster::MaxItems) + 1;
    TReplyLine line(FuzzBytes(data + Head, size - Head), data[0] & 8, data[0] & 0x10);
    TModbusSerialMaster master;
    master.SetReplyTimeLimit(-1);
    std::vector<std::uint16_t> words(std::size_t(quantity), 0x5A5A);
    QString message;
    switch (function) {
    case 5:
    case 6:
        master.ModbusWriteSingle(line, slave, 7, message, words.front(), function);
        break;
    case 15:
    case 16:
        if (chunked)
            master.ModbusWriteMultipleChunked(line, slave, 7, {}, 0, message, words, function, quantity);
        else
            master.ModbusWriteMultiple(line, slave, 7, message, words, function, quantity);
        break;
    default: {
        // Bits travel packed: a read of bits fills only the words its bytes need.
        const std::size_t needed =
            function <= 2 ? std::size_t((quantity + 7) / 8 + 1) / 2 : std::size_t(quantity);
        std::vector<std::uint16_t> destination(chunked ? std::size_t(quantity) : needed);
        if (chunked)
            master.ModbusReadItemsChunked(line, slave, 7, {}, 0, message, destination, function, quantity);
        else
            master.ModbusReadItems(line, slave, 7, message, destination, function, quantity);
        break;
    }
    }
    return 0;
}
