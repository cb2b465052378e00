/*
 * Runs the Modbus connection against a simulated module on a pseudo-terminal and compares both the
 * decoded values and the exact frames on the wire. A test sets registers, coils or a fault in the
 * module, calls the connection, then looks at the recorded frames and the module's state. Register
 * and coil numbers in the calls are one-based, while the frames carry them less one. The port is
 * open only for the length of a call.
 */
#include "SerialLineFixture.h"

#include "common/Raised.h"
#include "foundation/ComPortResolver.h"

#include <QTimer>

#include <algorithm>

namespace {

using TFault = SimulatedVtqModule::TFault;

QByteArray Frame(const char* hex) {
    // The CRC is appended here, so the expected frames below spell out only address, function and
    // data.
    return WithCrc(QByteArray::fromHex(hex));
}

} // namespace

TEST(VTQBits, PackAndUnpackLeastSignificantFirst) {
    TBooleanArray coils(20);
    for (const int on : {0, 3, 8, 15, 16, 17, 19})
        coils[on] = true;
    const TWordArray words = PackBits(coils, 20);
    // Coils 0 and 3 make the first byte, 0x09, and coils 8 and 15 the second, 0x81; the first byte
    // is the high half of the word. Coils 16, 17 and 19 fill only the high half of the second
    // word, 0x0B00.
    EXPECT_EQ(words, (TWordArray{0x0981, 0x0B00}));
    EXPECT_EQ(UnpackBits(words, 20), coils);
    EXPECT_EQ(UnpackBits({0xFFFF}, 3), (TBooleanArray{true, true, true}));
}

using VTQModbusTest = VtqModuleTest;

TEST_F(VTQModbusTest, ReadsTheModuleTypeWithTheExactWireBytes) {
    TWordArray words;
    ASSERT_TRUE(Connection.VTQReadInputRegisters(195, 1, words));
    EXPECT_EQ(words, TWordArray{SimulatedVtqModule::AnalogueInput});
    ASSERT_EQ(Module.Frames().size(), 2);
    // Register 195 goes out as 0x00C2. The CRC is written out here, so the frame is held to fixed
    // bytes that do not come from the helper.
    EXPECT_EQ(Module.Frames().first().Bytes, QByteArray::fromHex("010400C200019036"));
    EXPECT_EQ(Module.Frames().last().Bytes, Frame("0104020201"));
    EXPECT_FALSE(Connection.ModbusPort->IsOpen());
}

TEST_F(VTQModbusTest, EveryFunctionSendsItsFrame) {
    Module.SetCoil(2, true);
    Module.SetDiscreteInput(4, true);
    Module.SetHoldingRegister(109, 0x0102);
    TBooleanArray bits;
    TWordArray words;
    TBooleanArray coils(8);
    coils[0] = coils[7] = true;

    EXPECT_TRUE(Connection.VTQReadCoils(1, 8, bits));
    EXPECT_EQ(bits, (TBooleanArray{false, true, false, false, false, false, false, false}));
    EXPECT_TRUE(Connection.VTQReadDiscreteInputs(3, 3, bits));
    EXPECT_EQ(bits, (TBooleanArray{false, true, false}));
    EXPECT_TRUE(Connection.VTQReadHoldingRegisters(109, 2, words));
    EXPECT_EQ(words, (TWordArray{0x0102, 0}));
    EXPECT_TRUE(Connection.VTQReadInputRegisters(801, 4, words));
    EXPECT_EQ(words, (TWordArray{0x0210, 0x1041, 0x0012, 0x3456}));
    EXPECT_TRUE(Connection.VTQWriteSingleRegister(202, 384));
    EXPECT_TRUE(Connection.VTQWriteRegisters(133, 2, {0x1101, 0x0102}));
    EXPECT_TRUE(Connection.VTQWriteCoils(1, 8, coils));

    // The list is compared whole, so the calls above must keep this order. The coil write packs
    // coils 1 and 8 into one byte, 0x81, which also clears coil 2.
    EXPECT_EQ(Module.Requests(),
              (QList<QByteArray>{Frame("010100000008"), Frame("010200020003"), Frame("0103006C0002"),
                                 Frame("010403200004"), Frame("010600C90180"),
                                 Frame("0110008400020411010102"), Frame("010F000000080181")}));
    EXPECT_EQ(Module.HoldingRegister(202), 384);
    EXPECT_EQ(Module.HoldingRegister(134), 0x0102);
    EXPECT_TRUE(Module.Coil(8));
    EXPECT_FALSE(Module.Coil(2));
}

class VTQDigitalModuleTest : public VtqModuleTest {
protected:
    VTQDigitalModuleTest() : VtqModuleTest(SimulatedVtqModule::DigitalIO) {}
};

TEST_F(VTQDigitalModuleTest, TwentyCoilsTakeThreeBytes) {
    TBooleanArray coils(20);
    coils[0] = coils[16] = coils[17] = coils[19] = true;
    // The module refuses 20 coils, but the request still shows the packing: three bytes, 01 00 0B,
    // with indexes 16, 17 and 19 in the last.
    ASSERT_FALSE(Connection.VTQWriteCoils(1, 20, coils));
    EXPECT_EQ(Module.Requests(), QList<QByteArray>{Frame("010F000000140301000B")});
    Module.ClearFrames();
    ASSERT_TRUE(Connection.VTQWriteCoils(1, 16, coils));
    TBooleanArray read;
    ASSERT_TRUE(Connection.VTQReadCoils(1, 16, read));
    EXPECT_EQ(read, coils.first(16));
    EXPECT_EQ(Module.Requests().first(), Frame("010F00000010020100"));
}

TEST_F(VTQModbusTest, RegisterValuesRoundTrip) {
    // The bytes include CR, LF, XON, XOFF and other control codes, which a line that is not raw
    // would change or swallow.
    const TWordArray values = {0x0D0A, 0x1113, 0x0300, 0x7F1A, 0xFFFF};
    ASSERT_TRUE(Connection.VTQWriteRegisters(117, 5, values));
    TWordArray read;
    ASSERT_TRUE(Connection.VTQReadHoldingRegisters(117, 5, read));
    EXPECT_EQ(read, values);
}

TEST_F(VTQModbusTest, LongReadGoesOutAsFiftyAndOneInOneOpening) {
    for (int i = 1; i <= 51; ++i)
        Module.SetHoldingRegister(i, std::uint16_t(i * 3));
    OpenCounter opened(Pty.SlavePath());
    TWordArray words;
    ASSERT_TRUE(Connection.VTQReadHoldingRegisters(1, 51, words));
    ASSERT_EQ(words.size(), 51);
    EXPECT_EQ(words.last(), 153);
    // A read is split after 50 registers: 0x32 of them from address 0, then one from 0x32. Both
    // requests share one opening, and the next call raises the counter's total to 2.
    EXPECT_EQ(Module.Requests(), (QList<QByteArray>{Frame("010300000032"), Frame("010300320001")}));
    EXPECT_EQ(opened.Count(), 1);
    ASSERT_TRUE(Connection.VTQReadHoldingRegisters(1, 1, words));
    EXPECT_EQ(opened.Count(), 2);
}

TEST_F(VTQModbusTest, ReadCoilsReportsThroughTheLabel) {
    QStringList shown;
    Connection.SetModbusInfo = [&](const QString& text) { shown.append(text); };
    TBooleanArray bits;
    EXPECT_TRUE(Connection.VTQReadCoils(1, 4, bits));
    EXPECT_EQ(shown, QStringList{""});
    Module.SetFault({TFault::OtherAddress});
    EXPECT_FALSE(Connection.VTQReadCoils(1, 4, bits));
    // The label is set to an empty text when a call starts and to the error after a failure; the
    // first entry here is still that of the successful call.
    EXPECT_EQ(shown, (QStringList{"", "", "Modbus error"}));
    EXPECT_FALSE(Connection.ModbusPort->IsOpen());
}

TEST_F(VTQModbusTest, OpeningFailuresReachTheCaller) {
    Connection.ModbusPort->CommPort = 251;
    TWordArray words;
    EXPECT_EQ(RaisedText([&] { Connection.VTQReadHoldingRegisters(1, 1, words); }),
              "EOpeningPortError: COM251- This port may be already in use or not present.");
    // A connection that was given no ModbusPort returns false instead of raising.
    TVTQConnection unconnected;
    EXPECT_FALSE(unconnected.VTQWriteSingleRegister(1, 1));
}

TEST_F(VTQModbusTest, AFailureIsToldAndTheCallerKeepsItsEventsWhileTheWorkerWaits) {
    QList<bool> waiting;
    Connection.SetOnWaiting([&](bool shown) { waiting.append(shown); });
    TWordArray words;
    const struct {
        TFault Kind;
        const char* Error;
        bool NoAnswer;
    } cases[] = {{TFault::NoReply, "Socket READ Timeout.", true},
                 {TFault::BadReplyCrc, "Invalid or no response.", false},
                 {TFault::WrongFunction, "Invalid or no response.", false},
                 {TFault::None, "", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Error);
        Module.SetFault({c.Kind});
        QTimer ticker;
        QElapsedTimer sinceTick;
        qint64 longest = 0;
        // Lets only the first tick make a further call; otherwise each tick during the wait would
        // nest one more.
        int nested = 0;
        // The test runs no event loop of its own, so a tick can arrive only while the call itself
        // processes events. The longest gap between ticks then tells whether the caller was held
        // up.
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longest = std::max(longest, sinceTick.restart());
            // A call made while one waits queues behind it.
            if (nested++ == 0 && Connection.Busy()) {
                EXPECT_EQ(Connection.VTQReadInputRegisters(801, 1, words), c.Kind == TFault::None);
            }
        });
        ticker.start(10);
        sinceTick.start();
        EXPECT_EQ(Connection.VTQReadInputRegisters(195, 1, words), c.Kind == TFault::None);
        EXPECT_EQ(Connection.LastError(), c.Error);
        EXPECT_EQ(Connection.NoAnswer(), c.NoAnswer);
        EXPECT_FALSE(Connection.Busy());
        if (c.Kind == TFault::NoReply) {
            EXPECT_LT(longest, 100) << "the caller's timers tick while the worker waits";
        }
    }
    // The queued call gets no answer either, yet the notice goes on and off just once for the
    // whole NoReply round.
    EXPECT_EQ(waiting, (QList<bool>{true, false})) << "only the long wait is shown";
    EXPECT_FALSE(Connection.ModbusPort->IsOpen());
}
