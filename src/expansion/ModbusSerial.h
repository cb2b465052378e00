// The Modbus RTU master over a COM port component.
#pragma once

#include "platform/Exception.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <span>

class TVVComm2;

// A reply that did not come.
T_DECLARE_EXCEPTION(ESocketError, Exception)

// The message of a reply of which no byte came: "Socket READ Timeout.".
QString SocketReadTimeoutText();

using TWordArray = QList<std::uint16_t>;
// Called after each full request of a chunked operation with the caller's value.
using TModbusProgressEvent = std::function<void(int value)>;

// The Modbus CRC-16 (polynomial 0xA001 reflected, start 0xFFFF); sent low byte first.
std::uint16_t ModbusCrc16(QByteArrayView bytes);

// Builds requests, sends them and judges the replies. Every operation answers False with a message
// instead of raising; words are in host order and travel high byte first.
class TModbusSerialMaster {
public:
    // Items (registers or bits) of one request.
    static constexpr int MaxItems = 50;
    // The wait for a reply beyond its first read.
    static constexpr int ReplyTimeLimit = 1000;

    // Purges the port and sends the request built last.
    void ModbusSendRequest(TVVComm2& port);
    // Reads the reply to the frame's length, asking each read for the bytes still missing, until the
    // time limit (ms) has passed after the first read. Raises ESocketError when no byte came.
    int ModbusReadResponse(TVVComm2& port, int timeLimit);
    // The reply's slave address byte, read within the reply time limit.
    std::uint8_t ModbusReceiveReply(TVVComm2& port);
    // ReplyTimeLimit unless set. A stand-in line that answers at once needs no wait: below 0, a short
    // reply gets one more read and no more.
    void SetReplyTimeLimit(int milliseconds) { FReplyTimeLimit = milliseconds; }

    // Functions 1 to 4: quantity registers into words, or quantity bits packed into bytes, those into
    // words high byte first.
    bool ModbusReadItems(TVVComm2& port, std::uint8_t slave, std::uint16_t start, QString& message,
                         std::span<std::uint16_t> destination, std::uint8_t function, int quantity);
    // Function 5 or 6.
    bool ModbusWriteSingle(TVVComm2& port, std::uint8_t slave, std::uint16_t address, QString& message,
                           std::uint16_t value, std::uint8_t function);
    // Function 16 writes quantity words; 15 writes quantity coils from the bytes of the words, high first.
    bool ModbusWriteMultiple(TVVComm2& port, std::uint8_t slave, std::uint16_t start, QString& message,
                             std::span<const std::uint16_t> source, std::uint8_t function, int quantity);
    // The same for up to 65535 items, in requests of 50 whose words start 50 words apart.
    bool ModbusReadItemsChunked(TVVComm2& port, std::uint8_t slave, std::uint16_t start,
                                const TModbusProgressEvent& progress, int progressValue, QString& message,
                                std::span<std::uint16_t> destination, std::uint8_t function, int quantity);
    bool ModbusWriteMultipleChunked(TVVComm2& port, std::uint8_t slave, std::uint16_t start,
                                    const TModbusProgressEvent& progress, int progressValue, QString& message,
                                    std::span<const std::uint16_t> source, std::uint8_t function,
                                    int quantity);

private:
    bool Exchange(TVVComm2& port, std::uint8_t slave, QString& message);
    // The length of the reply received so far, judged from its head.
    int ExpectedLength() const;
    std::uint8_t ReplyByte(int index) const;
    void ReadMore(TVVComm2& port);
    void StoreWords(std::span<std::uint16_t> destination) const;

    QByteArray FTransmit;
    QByteArray FReceive;
    int FReplyTimeLimit = ReplyTimeLimit;
};
