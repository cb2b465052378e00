/*
 * Tests the Modbus serial master against a simulated module at the other end of the line. The
 * tests call the master on an open port and check its result, its message and what the module
 * stored or received. Faults set on the module spoil, delay or suppress its replies, and its list
 * of requests shows what went over the line. The last test also sends raw frames past the master
 * to check the module itself.
 */
#include "SerialLineFixture.h"

#include "expansion/ModbusSerial.h"

#include <QThread>

namespace {

using TFault = SimulatedVtqModule::TFault;

const QString kInvalid = QStringLiteral("Invalid or no response.");

// The span owns nothing: the array has to outlive it and must not be resized meanwhile.
std::span<std::uint16_t> Span(TWordArray& words) {
    return {words.data(), std::size_t(words.size())};
}

std::span<const std::uint16_t> Span(const TWordArray& words) {
    return {words.constData(), std::size_t(words.size())};
}

} // namespace

TEST(ModbusCrc16, MatchesTheStandardCheckValue) {
    EXPECT_EQ(ModbusCrc16("123456789"), 0x4B37);
    EXPECT_EQ(ModbusCrc16(QByteArray::fromHex("010400C20001")), 0x3690);
    // Without any bytes the start value comes back unchanged.
    EXPECT_EQ(ModbusCrc16(""), 0xFFFF);
}

// The master on an open port to the simulated module at address 1.
class ModbusSerialTest : public VtqModuleTest {
protected:
    ModbusSerialTest() { Configure(Port); }
    // The port is opened here and not in the constructor, where ASSERT cannot be used. If it
    // fails, the test body is not run.
    void SetUp() override { ASSERT_TRUE(Port.Open()); }

    bool ReadHolding(int start, int quantity) {
        // A new array for each read keeps the values of an earlier one from passing as fresh.
        Words = TWordArray(quantity);
        return Master.ModbusReadItems(Port, 1, std::uint16_t(start), Message, Span(Words), 3, quantity);
    }

    TVVComm2 Port;
    TModbusSerialMaster Master;
    // Starts with a text so that a test can tell whether the master cleared it, even when nothing
    // was sent.
    QString Message = QStringLiteral("stale");
    TWordArray Words;
};

TEST_F(ModbusSerialTest, OutOfRangeQuantitiesSendNothing) {
    // With room for 60 words, the refusal of 51 comes from the limit of 50 per request and not
    // from a short buffer.
    TWordArray words(60);
    EXPECT_FALSE(Master.ModbusReadItems(Port, 1, 0, Message, Span(words), 3, 0));
    EXPECT_EQ(Message, "");
    Message = "stale";
    EXPECT_FALSE(Master.ModbusReadItems(Port, 1, 0, Message, Span(words), 3, 51));
    EXPECT_EQ(Message, "");
    EXPECT_FALSE(Master.ModbusWriteMultiple(Port, 1, 0, Message, Span(words), 16, 51));
    // Function 6 writes a single register, so a quantity of 2 is refused.
    EXPECT_FALSE(Master.ModbusWriteMultiple(Port, 1, 0, Message, Span(words), 6, 2));
    EXPECT_FALSE(Master.ModbusReadItemsChunked(Port, 1, 0, nullptr, 0, Message, Span(words), 4, 0));
    EXPECT_EQ(Message, "");
    // Gives a frame sent by mistake time to reach the module before the list is checked.
    QThread::msleep(100);
    EXPECT_TRUE(Module.Frames().isEmpty());
}

TEST_F(ModbusSerialTest, SilentSlaveTimesOutAfterThreeEmptyReads) {
    Module.SetFault({TFault::NoReply});
    bool ok = true;
    const qint64 elapsed = Elapsed([&] { ok = ReadHolding(0, 1); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(Message, "Socket READ Timeout.");
    // The lower bound proves that the master waited its time out, while the upper one leaves room
    // for a slow machine.
    EXPECT_GE(elapsed, 1500);
    EXPECT_LT(elapsed, 5000);
}

TEST_F(ModbusSerialTest, FaultyRepliesAreJudged) {
    struct TCase {
        SimulatedVtqModule::TFaultSettings Fault;
        bool Ok;
        QString Message;
    };
    // Exception codes appear as two hexadecimal digits. A reply with the wrong function fails with
    // an empty message, unlike the other damaged frames. Split and late replies must still be
    // accepted, even 700 ms late.
    const QList<TCase> cases = {
        {{TFault::OtherAddress}, false, kInvalid},
        {{TFault::BadReplyCrc}, false, kInvalid},
        {{TFault::ShortFrame}, false, kInvalid},
        {{TFault::ByteCount255}, false, kInvalid},
        {{TFault::ExceptionReply, 0, 2}, false, "Modbus Exception Response = 02."},
        {{TFault::ExceptionReply, 0, 0xAB}, false, "Modbus Exception Response = AB."},
        {{TFault::WrongFunction}, false, ""},
        {{TFault::SplitReply, 30}, true, ""},
        {{TFault::SplitReply, 80}, true, ""},
        {{TFault::Delay, 700}, true, ""},
    };
    // The module numbers its registers from one and the request from zero, so register 5 is read
    // at address 4.
    Module.SetHoldingRegister(5, 0x1234);
    for (const TCase& c : cases) {
        Module.SetFault(c.Fault);
        const bool ok = ReadHolding(4, 1);
        EXPECT_EQ(ok, c.Ok) << int(c.Fault.Kind);
        EXPECT_EQ(Message, c.Message) << int(c.Fault.Kind);
        if (ok) {
            EXPECT_EQ(Words, TWordArray{0x1234});
        }
    }
}

TEST_F(ModbusSerialTest, ExceptionsOfTheModule) {
    // Addresses start at zero, so RegisterCount is the first one past the end.
    EXPECT_FALSE(ReadHolding(SimulatedVtqModule::RegisterCount, 1));
    EXPECT_EQ(Message, "Modbus Exception Response = 02.");
    TWordArray words(1);
    EXPECT_FALSE(Master.ModbusReadItems(Port, 1, 8, Message, Span(words), 1, 1));
    EXPECT_EQ(Message, "Modbus Exception Response = 02.");
}

TEST_F(ModbusSerialTest, WritesEchoAndLandInTheModule) {
    EXPECT_TRUE(Master.ModbusWriteSingle(Port, 1, 201, Message, 384, 6));
    EXPECT_EQ(Module.HoldingRegister(202), 384);
    const TWordArray words = {0x0D0A, 0x1113, 0x0300, 0x7F1A, 0xFFFF};
    EXPECT_TRUE(Master.ModbusWriteMultiple(Port, 1, 99, Message, Span(words), 16, 5));
    EXPECT_EQ(Message, "");
    ASSERT_TRUE(ReadHolding(99, 5));
    EXPECT_EQ(Words, words);
    // In Modbus, function 5 switches a coil on with the value 0xFF00. Address 2 is coil 3, by the
    // same shift as for registers.
    EXPECT_TRUE(Master.ModbusWriteSingle(Port, 1, 2, Message, 0xFF00, 5));
    EXPECT_TRUE(Module.Coil(3));
}

TEST_F(ModbusSerialTest, ChunkedOperationsGoOutInFifties) {
    TWordArray written(120);
    // Each word gets a different value, so chunks that were swapped or repeated would show up in
    // the comparison.
    for (int i = 0; i < written.size(); ++i)
        written[i] = std::uint16_t(0x0100 + i);
    QList<int> progress;
    const auto record = [&](int value) { progress.append(value); };
    EXPECT_TRUE(Master.ModbusWriteMultipleChunked(Port, 1, 200, record, 7, Message, Span(written), 16, 120));
    // The 120 words go out as 50, 50 and 20, and three chunks give two progress calls, each with
    // the value passed in.
    EXPECT_EQ(progress, (QList<int>{7, 7}));
    TWordArray read(120);
    EXPECT_TRUE(Master.ModbusReadItemsChunked(Port, 1, 200, record, 9, Message, Span(read), 3, 120));
    EXPECT_EQ(read, written);
    EXPECT_EQ(progress, (QList<int>{7, 7, 9, 9}));
    const QList<QByteArray> requests = Module.Requests();
    ASSERT_EQ(requests.size(), 6);
    // The first three requests are the writes. The reads start at 200, 250 and 300 (C8, FA and
    // 12C) and ask for 50, 50 and 20 words.
    const QList<QByteArray> reads = requests.mid(3);
    EXPECT_EQ(reads, (QList<QByteArray>{WithCrc(QByteArray::fromHex("010300C80032")),
                                        WithCrc(QByteArray::fromHex("010300FA0032")),
                                        WithCrc(QByteArray::fromHex("0103012C0014"))}));
}

TEST_F(ModbusSerialTest, FirstFailingChunkEndsTheOperation) {
    TWordArray read(120);
    QList<int> progress;
    Module.SetFault({TFault::ExceptionReply, 0, 3});
    EXPECT_FALSE(Master.ModbusReadItemsChunked(
        Port, 1, 0, [&](int value) { progress.append(value); }, 1, Message, Span(read), 3, 120));
    EXPECT_EQ(Message, "Modbus Exception Response = 03.");
    EXPECT_TRUE(progress.isEmpty());
    // One request instead of three shows that nothing is sent after the failure.
    EXPECT_EQ(Module.Requests().size(), 1);
}

TEST_F(ModbusSerialTest, StaleBytesArePurgedBeforeTheRequest) {
    // These bytes look like the start of a valid reply with the value 0x9999. The wait makes sure
    // that all five have arrived, so the read succeeds only if they are dropped first.
    SendFromDevice("\x01\x03\x02\x99\x99");
    ASSERT_TRUE(WaitForInput(5));
    Module.SetHoldingRegister(1, 42);
    ASSERT_TRUE(ReadHolding(0, 1));
    EXPECT_EQ(Words, TWordArray{42});
}

TEST_F(ModbusSerialTest, ModuleAnswersExceptionsAndIgnoresBadFrames) {
    EXPECT_FALSE(Master.ModbusWriteSingle(Port, 1, 0, Message, 0, 7));
    EXPECT_EQ(Message, "Modbus Exception Response = 01.");
    // Sends a raw frame without the master's own checks and returns the answer, or an empty array
    // if none came.
    const auto reply = [&](const QByteArray& request) {
        Port.PurgeBuffers();
        Port.WriteBuffer(request);
        QByteArray bytes;
        return Port.ReadBuffer(bytes) ? bytes : QByteArray();
    };
    // An exception reply carries the function code with its high bit set: 03 becomes 83 and 10
    // becomes 90. The first frame asks for zero registers; the second announces one register but
    // three bytes.
    EXPECT_EQ(reply(WithCrc(QByteArray::fromHex("010300000000"))), WithCrc(QByteArray::fromHex("018303")));
    EXPECT_EQ(reply(WithCrc(QByteArray::fromHex("01100000000103000000"))),
              WithCrc(QByteArray::fromHex("019003")));
    QByteArray badCrc = WithCrc(QByteArray::fromHex("010300000001"));
    // Flips one bit in the last of the eight bytes, which belongs to the checksum.
    badCrc[7] = char(badCrc.at(7) ^ 1);
    EXPECT_EQ(reply(badCrc), QByteArray());
    EXPECT_EQ(reply(WithCrc(QByteArray::fromHex("020300000001"))), QByteArray());
    // One request from the master and four raw ones: the module also records the frames it leaves
    // unanswered.
    EXPECT_EQ(Module.Requests().size(), 5);
}
