/*
 * Exercises the serial port component on a pseudo-terminal: what it raises when it cannot open,
 * which line settings reach the driver, what it logs, and how reads and writes behave in time and
 * content. Settings are assigned before Open and read back through the keeper descriptor; data
 * goes in or out on the master side. One open port holds the line at a time, so a test that opens
 * it repeatedly depends on the earlier port having been closed or destroyed.
 */
#include "SerialLineFixture.h"

#include "common/Raised.h"
#include "foundation/ComPortResolver.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <termios.h>

namespace {

struct TRateCase {
    TBaudRate Rate;
    int Value;
};

struct TParityCase {
    TParity Parity;
    unsigned Flags;
};

constexpr unsigned kParityFlags = PARENB | PARODD | CMSPAR;

QStringList LogLines(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Lines end in CR LF, and the empty piece after the last one is dropped. A file that cannot be
    // opened gives an empty list, the same as an empty log.
    return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// The line without its date and time.
QString LogText(const QString& line) {
    // Cuts at the first separator, so a dash inside the message stays. Without one, indexOf gives
    // -1 and the first two characters go.
    return line.mid(line.indexOf(QStringLiteral(" - ")) + 3);
}

} // namespace

using VVComm2Test = SerialLineTest;

TEST_F(VVComm2Test, StartsClosedWithTheDefaults) {
    TVVComm2 port;
    EXPECT_EQ(port.CommPort, 1u);
    EXPECT_EQ(port.BaudRate, TBaudRate::br1200);
    EXPECT_EQ(port.Parity, TParity::None);
    EXPECT_EQ(port.DataBits, TDataBits::db4);
    EXPECT_EQ(port.StopBits, TStopBits::sb1);
    EXPECT_TRUE(port.CommsLogFileName.isEmpty());
    EXPECT_TRUE(port.AllowAppProcessMessages);
    EXPECT_FALSE(port.IsOpen());
    QByteArray buffer("kept");
    EXPECT_FALSE(port.ReadBuffer(buffer));
    EXPECT_EQ(buffer, "kept");
    EXPECT_FALSE(port.WriteBuffer("x"));
    // Close must also be harmless on a port that was never opened.
    port.Close();
}

TEST_F(VVComm2Test, OpenFailuresRaiseTheirClassAndMessage) {
    QTemporaryDir dir;
    const QString plainFile = dir.filePath("plain");
    QFile(plainFile).open(QIODevice::WriteOnly);
    // Keeps the line open throughout, which makes the COM250 case fail as a port in use.
    TVVComm2 holder;
    Configure(holder);
    ASSERT_TRUE(holder.Open());

    struct TCase {
        int Port;
        QString Path;
        QString LogFile;
        QString Raised;
    };
    // A missing device and one in use raise the same text, while a plain file or a directory is
    // refused as no communications port. The last case maps to the line that holder has open and
    // yet raises the log error, so the log file is dealt with before the device.
    const QList<TCase> cases = {
        {9, "", "", "EOpeningPortError: COM9- This port may be already in use or not present."},
        {9, dir.filePath("missing"), "",
         "EOpeningPortError: COM9- This port may be already in use or not present."},
        {9, plainFile, "", "ECommsError: COM9- Handle is not a communications port handle."},
        {9, dir.path(), "", "ECommsError: COM9- Handle is not a communications port handle."},
        {kPort, Pty.SlavePath(), "",
         "EOpeningPortError: COM250- This port may be already in use or not present."},
        {12, Pty.SlavePath(), dir.filePath("no/such.log"),
         "EOpeningLogFileError: Unable to open log file " + dir.filePath("no/such.log")},
    };
    for (const TCase& c : cases) {
        // The call replaces the whole map, so kPort is given again beside the row's own port.
        TComPortResolver::Instance().SetMappedPorts({{kPort, Pty.SlavePath()}, {c.Port, c.Path}});
        TVVComm2 port;
        port.CommPort = std::uint32_t(c.Port);
        port.CommsLogFileName = c.LogFile;
        EXPECT_EQ(RaisedText([&] { port.Open(); }), c.Raised) << c.Path.toStdString();
        EXPECT_FALSE(port.IsOpen());
    }
}

TEST_F(VVComm2Test, ClosedPortOpensAgain) {
    TVVComm2 first;
    Configure(first);
    ASSERT_TRUE(first.Open());
    first.Close();
    first.Close();
    EXPECT_FALSE(first.IsOpen());
    TVVComm2 second;
    Configure(second);
    EXPECT_TRUE(second.Open());
    EXPECT_TRUE(second.IsOpen());
}

TEST_F(VVComm2Test, EveryRateReachesTheLine) {
    // Rates such as 14400, 28800 and 31250 have no constant of their own in the Linux termios
    // interface, so the list also covers speeds that must be set as plain numbers.
    const QList<TRateCase> cases = {
        {TBaudRate::br1200, 1200},   {TBaudRate::br2400, 2400},   {TBaudRate::br4800, 4800},
        {TBaudRate::br9600, 9600},   {TBaudRate::br14400, 14400}, {TBaudRate::br19200, 19200},
        {TBaudRate::br28800, 28800}, {TBaudRate::br31250, 31250}, {TBaudRate::br38400, 38400},
        {TBaudRate::br57600, 57600}, {TBaudRate::br76800, 76800}, {TBaudRate::br115200, 115200},
    };
    for (const TRateCase& c : cases) {
        TVVComm2 port;
        Configure(port);
        port.BaudRate = c.Rate;
        ASSERT_TRUE(port.Open());
        EXPECT_EQ(BaudRateValue(c.Rate), c.Value);
        EXPECT_EQ(ReadLineSettings(Pty.KeeperFd()).BaudRate, c.Value);
    }
}

// The pseudo-terminal driver keeps 8 data bits and clears the parity enable bit whatever is asked; the odd
// and stick parity bits and the stop bits reach it.
TEST_F(VVComm2Test, ParityAndStopBitsReachTheLine) {
    // None and Even both expect 0, because the bit that would tell them apart is PARENB. Mark and
    // Space share CMSPAR and differ in PARODD.
    const QList<TParityCase> parities = {{TParity::None, 0},
                                         {TParity::Odd, PARODD},
                                         {TParity::Even, 0},
                                         {TParity::Mark, PARODD | CMSPAR},
                                         {TParity::Space, CMSPAR}};
    for (const TParityCase& c : parities) {
        TVVComm2 port;
        Configure(port);
        port.Parity = c.Parity;
        ASSERT_TRUE(port.Open());
        EXPECT_EQ(ReadLineSettings(Pty.KeeperFd()).CFlag & kParityFlags, c.Flags) << int(c.Parity);
    }
    // 4 data bits and 1.5 stop bits cannot be set: the line keeps what the port opened with.
    const QList<std::tuple<TDataBits, TStopBits, unsigned>> frames = {
        {TDataBits::db5, TStopBits::sb2, CS8 | CSTOPB},
        {TDataBits::db6, TStopBits::sb1, CS8},
        {TDataBits::db7, TStopBits::sb2, CS8 | CSTOPB},
        {TDataBits::db4, TStopBits::sb1_5, CS8},
    };
    // Five, six and seven data bits read back as CS8 alike, so in this table only the stop bits
    // can tell a right setting from a wrong one.
    for (const auto& [dataBits, stopBits, flags] : frames) {
        TVVComm2 port;
        Configure(port);
        port.DataBits = dataBits;
        port.StopBits = stopBits;
        ASSERT_TRUE(port.Open());
        EXPECT_EQ(ReadLineSettings(Pty.KeeperFd()).CFlag & (CSIZE | CSTOPB), flags) << int(dataBits);
    }
}

TEST_F(VVComm2Test, LineIsRawWithoutFlowControl) {
    TVVComm2 port;
    Configure(port);
    ASSERT_TRUE(port.Open());
    const TLineSettings line = ReadLineSettings(Pty.KeeperFd());
    // CRTSCTS is in the mask but not in the expected value, so hardware flow control must be off,
    // while CLOCAL and CREAD must be on.
    EXPECT_EQ(line.CFlag & (CLOCAL | CREAD | CRTSCTS), unsigned(CLOCAL | CREAD));
    EXPECT_EQ(line.LFlag & (ICANON | ECHO | ECHONL | ISIG | IEXTEN), 0u);
    EXPECT_EQ(line.IFlag & (IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK), 0u);
    EXPECT_EQ(line.OFlag & OPOST, 0u);
}

TEST_F(VVComm2Test, OpenOnAnOpenPortKeepsItsSettings) {
    TVVComm2 port;
    Configure(port);
    ASSERT_TRUE(port.Open());
    port.BaudRate = TBaudRate::br115200;
    EXPECT_TRUE(port.Open());
    // The new rate stays in the member only: Open on an open port returns true without touching
    // the line.
    EXPECT_EQ(ReadLineSettings(Pty.KeeperFd()).BaudRate, 9600);
}

TEST_F(VVComm2Test, LogRecordsEveryStepAndStartsAgainAtEachOpen) {
    QTemporaryDir dir;
    TVVComm2 port;
    Configure(port);
    port.Parity = TParity::Even;
    port.StopBits = TStopBits::sb2;
    port.CommsLogFileName = dir.filePath("comms.log");
    const QString path = Pty.SlavePath();
    const QStringList opening = {
        "Preparing to open port : " + path,
        path + " : Creating comms file handle.",
        path + " : Getting comm state.",
        path + " : Getting comm properties.",
        path + " : Getting comm mask.",
        path + " : Getting comm timeouts.",
        path + " : Setting comm timeouts.",
        path + " : Setting data bits = 8",
        path + " : Setting baud rate = 9600",
        path + " : Setting parity = 2 (0=none, 1=odd, 2=even, 3=mark, 4=space).",
        path + " : Setting stop bits = 2 (0=1sb, 1=1.5sb, 2=2sb).",
        path + " : Setting com state",
        path + " : Opening Port",
    };
    // Two rounds use one file name: if Open appended, the second comparison would find the steps
    // twice. The file is read after Close so that the closing line is in it.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(port.Open());
        port.Close();
        const QStringList lines = LogLines(port.CommsLogFileName);
        QStringList texts;
        for (const QString& line : lines)
            texts.append(LogText(line));
        EXPECT_EQ(texts, opening + QStringList{"Closing the communications port."});
        static const QRegularExpression stamp(QStringLiteral(
            "^\\d{1,2}/\\d\\d/\\d{4}  \\d{1,2}:\\d\\d:\\d\\d [AP]M - Preparing to open port : "));
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(stamp.match(lines.first()).hasMatch()) << lines.first().toStdString();
    }
}

TEST_F(VVComm2Test, NoLogFileWithoutAName) {
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    // A log made under a relative name would land in the current directory, so that is moved to an
    // empty one whose contents can be checked.
    QDir::setCurrent(dir.path());
    TVVComm2 port;
    Configure(port);
    ASSERT_TRUE(port.Open());
    port.Close();
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    QDir::setCurrent(before);
}

TEST_F(VVComm2Test, EmptyLineReadsFalseAfterTheWholeReadTime) {
    TVVComm2 port;
    Configure(port);
    ASSERT_TRUE(port.Open());
    QByteArray buffer("kept");
    bool read = true;
    const qint64 elapsed = Elapsed([&] { read = port.ReadBuffer(buffer); });
    EXPECT_FALSE(read);
    EXPECT_EQ(buffer, "kept");
    // With nothing on the line the read lasts its full time, at least 500 ms; the upper bound
    // leaves room for a slow machine.
    EXPECT_GE(elapsed, 500);
    EXPECT_LT(elapsed, 2500);
}

TEST_F(VVComm2Test, ReadsAtMost255BytesAndKeepsTheRest) {
    TVVComm2 port;
    Configure(port);
    ASSERT_TRUE(port.Open());
    QByteArray sent;
    // The 300 bytes run from 0 to 255 and then from 0 to 43, so zero and the control codes are
    // covered along with the 255-byte limit, which leaves 45 for the second read.
    for (int i = 0; i < 300; ++i)
        sent.append(char(i));
    SendFromDevice(sent);
    QByteArray first;
    QByteArray second;
    ASSERT_TRUE(port.ReadBuffer(first));
    ASSERT_TRUE(port.ReadBuffer(second));
    EXPECT_EQ(first.size(), 255);
    EXPECT_EQ(second.size(), 45);
    EXPECT_EQ(first + second, sent);
}

TEST_F(VVComm2Test, ReadEndsOnceTheAskedBytesAreInOrTheLineFallsSilent) {
    TVVComm2 port;
    Configure(port);
    ASSERT_TRUE(port.Open());
    SendFromDevice("abcde");
    QByteArray buffer;
    // The count of 3 is met by bytes already sent, so the read returns early and leaves "de" for
    // the next one. An ASSERT inside the lambda leaves only the lambda, not the test.
    qint64 elapsed = Elapsed([&] { ASSERT_TRUE(port.ReadBuffer(buffer, 3)); });
    EXPECT_EQ(buffer, "abc");
    EXPECT_LT(elapsed, 400);
    elapsed = Elapsed([&] { ASSERT_TRUE(port.ReadBuffer(buffer)); });
    EXPECT_EQ(buffer, "de");
    // No count is given, so the read ends on silence after the last byte: not at once, but sooner
    // than the 500 ms an empty line takes.
    EXPECT_GE(elapsed, 40);
    EXPECT_LT(elapsed, 450);
}

TEST_F(VVComm2Test, PurgeDropsWhatWasReceived) {
    TVVComm2 port;
    Configure(port);
    ASSERT_TRUE(port.Open());
    SendFromDevice("stale");
    QByteArray buffer;
    // Reading one byte first proves that the old data has begun to arrive; otherwise the purge
    // could run ahead of it and have nothing to drop.
    ASSERT_TRUE(port.ReadBuffer(buffer, 1));
    port.PurgeBuffers();
    SendFromDevice("new");
    ASSERT_TRUE(port.ReadBuffer(buffer));
    EXPECT_EQ(buffer, "new");
}

TEST_F(VVComm2Test, WrittenFrameArrivesWhole) {
    TVVComm2 port;
    Configure(port);
    ASSERT_TRUE(port.Open());
    // Holds CR, LF, XON, XOFF, a zero and 0xFF, so output processing or a length taken as for a C
    // string would change or cut it.
    const QByteArray frame = QByteArray::fromHex("010D0A1113037F1A00FF0A0D");
    EXPECT_TRUE(port.WriteBuffer(frame));
    EXPECT_EQ(ReceiveOnDevice(int(frame.size())), frame);
}
