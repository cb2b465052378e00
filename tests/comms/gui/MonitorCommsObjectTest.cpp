/*
 * Checks how lines of the radio monitor become messages, and how captured lines are stored and
 * read back. Small builders put together Tx and Rx lines from hex words; the fixture decodes them
 * and binds them to a unit, after which the tests look at the decoded parts, the fixed-column
 * text, the addresses and the colours that pair related lines. The later tests work on bytes
 * instead: a splitter cuts a capture file into lines, whatever the chunk sizes, and bounds their
 * length.
 */
#include "comms/MonitorCommsObject.h"

#include "UnitProjectSandbox.h"
#include "foundation/FixedFormats.h"
#include "platform/FormatSettings.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Header words: flags, system address 11930 (2E 9A), destination, source, unused.
QString Header(const char* flags, const char* destination, const char* source) {
    // A word is two hex pairs, high byte first, so "01 02" is 1 * 256 + 2 = 258. The decoder wants
    // ten pairs, which is why the unused word is written too.
    return QStringLiteral("%1 2E 9A %2 %3 00 00")
        .arg(QLatin1String(flags), QLatin1String(destination), QLatin1String(source));
}

// The time 13:05:09 and the number 4 are fixed, and the format test counts on both. Lines that
// differ only in sequence stand for different transmissions.
QString TxLine(const char* flags, const char* destination, const char* source, int sequence = 3,
               const char* frequency = "F12") {
    return QStringLiteral("13:05:09 Tx %1 [%2] (4) ").arg(QLatin1String(frequency)).arg(sequence) +
           Header(flags, destination, source);
}

// An Rx line has a signal strength, here -80, where a Tx line has its sequence number. Its time is
// one second later and its number is 7.
QString RxLine(const char* flags, const char* destination, const char* source,
               const char* frequency = "F12") {
    return QStringLiteral("13:05:10 Rx 1: %1 -80 (7) ").arg(QLatin1String(frequency)) +
           Header(flags, destination, source);
}

QString TimeText(int hour, int minute, int second) {
    TDateTime time = 0;
    TryEncodeTime(hour, minute, second, 0, time);
    // Uses the user's own long time format, so the expected texts hold under any regional setting.
    return FormatDateTime(LocalFormatSettings().LongTimeFormat, time, LocalFormatSettings());
}

class MonitorCommsObjectTest : public UnitProjectSandbox {
protected:
    void SetUp() override {
        MakeSandbox(ShippedSettings(), QStringLiteral("Monitor"));
        Unit = AddUnit(QStringLiteral("Remote"), "127.0.0.1", false);
        // The last two bytes make the unit node 5, written "00 05" in a header. The first two,
        // 10.20, return in the IP addresses of other nodes.
        SetRadioAddress(Unit, "10.20.0.5");
    }
    // The message of the line bound to the unit with system address 11930.
    std::unique_ptr<TMonitorCommsObject> Message(const QString& line, std::int32_t systemAddress = 11930) {
        // The constructor does the decoding and throws on a line that is no message, so binding
        // happens only to a decoded one.
        auto message = std::make_unique<TMonitorCommsObject>(nullptr, line);
        message->BindUnit(Unit, systemAddress);
        return message;
    }
    // Colours the lines in order (an empty text: a line without message); their colours.
    QList<QColor> Coloured(const QStringList& lines, int window = 100) {
        // The list given to the colouring holds bare pointers, so the messages must be owned here
        // for the whole run. Growing the vector moves the owners but not the messages.
        std::vector<std::unique_ptr<TMonitorCommsObject>> owned;
        TMonitorMessages messages;
        // One object serves the whole run, as it carries the alternation of colours from line to
        // line.
        TMonitorColours colours;
        QList<QColor> result;
        for (const QString& line : lines) {
            owned.push_back(line.isEmpty() ? nullptr : Message(line));
            // A line without message still takes a place as a null entry, so distances between
            // lines stay true.
            messages.append(owned.back().get());
            // Each line is coloured as soon as it is appended, when only earlier lines are there
            // to be its partner.
            ColourMonitorLine(messages, messages.size() - 1, colours, window);
            result.append(owned.back() ? owned.back()->Colour() : QColor());
        }
        return result;
    }

    TUnitBase* Unit = nullptr;
};

TEST_F(MonitorCommsObjectTest, LinesDecodeIntoTheirParts) {
    const auto tx = Message(TxLine("00 80", "01 02", "01 03") + QStringLiteral(" tail"));
    EXPECT_EQ(tx->Direction(), TMonitorCommsObject::DirTx);
    EXPECT_EQ(tx->Frequency(), "12") << "a leading letter is dropped";
    EXPECT_EQ(tx->SequenceNumber(), 3);
    EXPECT_EQ(tx->Number(), 4);
    EXPECT_EQ(tx->Flags(), 128);
    EXPECT_TRUE(tx->IsAckRequired());
    EXPECT_EQ(tx->SystemAddress(), 11930);
    EXPECT_EQ(tx->Destination(), 258);
    EXPECT_EQ(tx->Source(), 259);
    EXPECT_EQ(tx->Rest(), "00 80 2E 9A 01 02 01 03 00 00 tail");
    // Flags 00 41 combine the Ack bit 40 with a count of 1 in the low bits. The time may carry
    // milliseconds.
    const auto rx =
        Message(QStringLiteral("13:05:10.250 Rx 1: F12 -80 (7) ") + Header("00 41", "00 05", "01 03"));
    EXPECT_EQ(rx->Direction(), TMonitorCommsObject::DirRx);
    EXPECT_EQ(rx->SignalStrength(), "-80");
    EXPECT_EQ(rx->Number(), 7);
    EXPECT_TRUE(rx->IsAck());
    EXPECT_EQ(rx->FlagCount(), 1);
    // An Rx line too short for a header is still a message; its frequency stays empty and its
    // flags 0.
    const auto shortRx = Message(QStringLiteral("13:05:11 Rx A: B"));
    EXPECT_EQ(shortRx->Direction(), TMonitorCommsObject::DirRx);
    EXPECT_TRUE(shortRx->Frequency().isEmpty());
    EXPECT_EQ(shortRx->Flags(), 0);
    const auto oneLetter =
        Message(QStringLiteral("13:05:12 Tx X 915 [1] (2) ") + Header("00 00", "01 02", "01 03"));
    EXPECT_EQ(oneLetter->Frequency(), "915") << "a one-letter token is followed by the frequency";
}

TEST_F(MonitorCommsObjectTest, LinesThatAreNoMessagesRaise) {
    // The first five lines each spoil one part of a valid line, so a failure points at the part
    // that was let through.
    const QStringList bad{
        QStringLiteral("13:05:09 Tx F12 [3] (4) 00 80 2E 9A 01 02 01 03 00"),       // nine header words
        QStringLiteral("13:05:09 Tx F12 [3] (4) 0G 80 2E 9A 01 02 01 03 00 00"),    // a bad hex pair
        QStringLiteral("13:05:09 Mx F12 [3] (4) 00 80 2E 9A 01 02 01 03 00 00"),    // no direction
        QStringLiteral("late Tx F12 [3] (4) 00 80 2E 9A 01 02 01 03 00 00"),        // no time
        QStringLiteral("13:05:10 Rx 1: F12 -80 (x) 00 80 2E 9A 01 02 01 03 00 00"), // Rx number required
        QStringLiteral("# ls"),
        QString(),
    };
    for (const QString& line : bad) {
        SCOPED_TRACE(line.toStdString());
        // The catch is written out because the text of the error is checked too, not just its
        // type.
        try {
            TMonitorCommsObject message(nullptr, line);
            ADD_FAILURE() << "decoded";
        } catch (const EDecodingError& error) {
            EXPECT_EQ(error.Message(), "Error Decoding message");
        }
    }
}

TEST_F(MonitorCommsObjectTest, FormatLineGivesTheFixedColumns) {
    // The time is padded to 11 characters, so the columns after it line up whether the user's
    // format is short or long.
    const QString tx = TimeText(13, 5, 9).leftJustified(11);
    const QString rx = TimeText(13, 5, 10).leftJustified(11);
    // The columns are time, system address, frequency, direction with sequence, label, flag count,
    // source, destination and number. Source 259 comes before destination 258, the reverse of the
    // header.
    EXPECT_EQ(Message(TxLine("00 80", "01 02", "01 03"))->FormatLine(),
              "  " + tx + ": 11930  12     Tx 3      Ack Required  0   259    258    4     ");
    // FF FF is 65535, which the label column shows as Broadcast. With sequence 65535 the place
    // after Tx stays blank.
    EXPECT_EQ(Message(TxLine("00 00", "FF FF", "01 03", 65535))->FormatLine(),
              "  " + tx + ": 11930  12     Tx        Broadcast     0   259    65535  4     ");
    EXPECT_EQ(Message(TxLine("00 02", "01 02", "01 03"))->FormatLine(),
              "  " + tx + ": 11930  12     Tx 3                    2   259    258    4     ")
        << "no label: an empty 13-character column";
    // For a received line the signal strength fills the place of the sequence number.
    EXPECT_EQ(Message(RxLine("00 40", "00 05", "01 03"))->FormatLine(),
              "  " + rx + ": 11930  12     Rx -80    Ack           0   259    5      7     ");
}

TEST_F(MonitorCommsObjectTest, AddressesOfNode258) {
    // The node's two bytes end both addresses: 01 02 gives the MAC ending 01:02 and the IP ending
    // 1.2. The 10.20 before it comes from the bound unit's radio address.
    const auto message = Message(TxLine("00 00", "01 02", "01 03"));
    EXPECT_EQ(message->DestinationMAC(), "00:00:FF:AF:01:02");
    EXPECT_EQ(message->SourceMAC(), "00:00:FF:AF:01:03");
    EXPECT_EQ(message->DestinationIP(), "10.20.1.2");
    EXPECT_EQ(message->SourceIP(), "10.20.1.3");
    EXPECT_EQ(Message(TxLine("00 00", "FF FF", "01 03"))->DestinationMAC(), "Broadcast");
}

TEST_F(MonitorCommsObjectTest, AMessageIsForTheUnitByItsSystemAddressAndNode) {
    EXPECT_TRUE(Message(RxLine("00 00", "00 05", "01 03"))->IsForUnit());
    EXPECT_TRUE(Message(RxLine("00 00", "FF FF", "01 03"))->IsForUnit()) << "a broadcast";
    EXPECT_FALSE(Message(RxLine("00 00", "00 06", "01 03"))->IsForUnit()) << "another node";
    // The destination is right here and in the next line, so it is the system address alone that
    // decides.
    EXPECT_FALSE(Message(RxLine("00 00", "00 05", "01 03"), -1)->IsForUnit()) << "no system address";
    EXPECT_FALSE(Message(RxLine("00 00", "00 05", "01 03"), 7)->IsForUnit()) << "another system";
    // Never bound to a unit, so there is no node or system address to compare with.
    TMonitorCommsObject unbound(nullptr, RxLine("00 00", "00 05", "01 03"));
    EXPECT_FALSE(unbound.IsForUnit());
}

TEST_F(MonitorCommsObjectTest, LinesArePairedForTheirColours) {
    const QColor teal(0, 128, 128), aqua(0, 255, 255);
    const QString request = TxLine("00 80", "00 05", "00 09");
    const QString retry = TxLine("00 80", "00 05", "00 09");
    const QString other = TxLine("00 00", "00 07", "00 09", 4);
    const QString unitRequest = TxLine("00 80", "00 09", "00 05");
    const QString ackForUnit = RxLine("00 40", "00 05", "00 09");
    struct TCase {
        const char* Name;
        QStringList Lines;
        QList<QColor> Colours;
        int Window = 100;
    };
    const QString rxRequest = RxLine("00 80", "00 09", "00 05");
    const QString txAck = TxLine("00 40", "00 05", "00 09");
    // A line that finds a partner takes its colour; otherwise the next of teal and aqua is used.
    // In the case with the missing message, the search stops at the gap, so the retry counts as
    // new and turns aqua although the request is only two lines back. The Rx request addressed to
    // node 9 is not for the unit and is grey, and its Ack takes the grey over.
    const TCase cases[] = {
        {"two retries share a colour", {request, retry}, {teal, teal}},
        {"pairs alternate", {request, other}, {teal, aqua}},
        {"an Ack takes its request's colour",
         {rxRequest, txAck},
         {QColor(192, 192, 192), QColor(192, 192, 192)}},
        {"a line without message breaks pairing", {request, QString(), retry}, {teal, QColor(), aqua}},
        {"a partner outside the window is not found", {request, other, retry}, {teal, aqua, teal}, 1},
        {"the unit's Rx Ack takes its request's colour", {unitRequest, ackForUnit}, {teal, teal}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Coloured(c.Lines, c.Window), c.Colours);
    }
}

TEST_F(MonitorCommsObjectTest, APartner101LinesBackIsOutOfReach) {
    QStringList lines{TxLine("00 80", "00 05", "00 09")};
    // With its own sequence number, none of these lines is a retry of another or of the first
    // line.
    for (int i = 0; i < 100; ++i)
        lines.append(TxLine("00 00", "00 07", "00 09", 1000 + i));
    lines.append(TxLine("00 80", "00 05", "00 09"));
    const QList<QColor> colours = Coloured(lines);
    // The request is at index 0 and the retry at index 101. Unpaired lines alternate, so the
    // expected colour is whichever of the two the line before it does not have.
    EXPECT_EQ(colours.last(), colours.at(lines.size() - 2) == QColor(0, 128, 128) ? QColor(0, 255, 255)
                                                                                  : QColor(0, 128, 128));
    // With one line fewer the retry is at index 100, exactly as far back as the search goes by
    // default.
    lines.removeAt(1);
    EXPECT_EQ(Coloured(lines).last(), QColor(0, 128, 128)) << "100 lines back it is found";
}

TEST_F(MonitorCommsObjectTest, CaptureFilesRoundTripByteExact) {
    // The second line does not decode as a message, yet it must survive: a capture keeps the text
    // of lines, not their meaning.
    const QStringList lines{TxLine("00 80", "00 05", "00 09"), QStringLiteral("# not a message äö")};
    QByteArray file = CaptureFileStart();
    for (const QString& line : lines)
        file += CaptureFileLine(line);
    // These three bytes are the UTF-8 byte order mark. Reading must take them off again, or the
    // first line would not compare equal.
    EXPECT_TRUE(file.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(file.endsWith("äö\r\n"));
    EXPECT_EQ(CaptureFileLines(file), lines);
    // Any of the three line ends is accepted, and the one after the last line adds no empty line.
    for (const char* end : {"\r", "\n", "\r\n"}) {
        SCOPED_TRACE(end);
        const QByteArray other = "a" + QByteArray(end) + "b" + QByteArray(end);
        EXPECT_EQ(CaptureFileLines(other), (QStringList{"a", "b"}));
    }
}

TEST_F(MonitorCommsObjectTest, CaptureLinesSplitTheSameInChunksOfAnySize) {
    // In "d\r\r\n" the first \r ends d and the \r\n after it ends an empty line. The final "last"
    // has no line end and comes out only through Finish.
    const QByteArray file = CaptureFileStart() + "a\r\nb\rc\nd\r\r\n\xC3\xA4\xC3\xB6\r\nlast";
    const QStringList whole = CaptureFileLines(file);
    EXPECT_EQ(whole, (QStringList{"a", "b", "c", "d", "", QStringLiteral("äö"), "last"}));
    // Chunks this small split the mark, the two-byte letters and \r\n between calls, so the
    // splitter has to remember a \r whose \n arrives with the next chunk.
    for (qsizetype size = 1; size <= 4; ++size) {
        SCOPED_TRACE(size);
        TCaptureLineSplitter splitter;
        QList<TCaptureLine> raw;
        for (qsizetype at = 0; at < file.size(); at += size)
            splitter.Feed(QByteArrayView(file).sliced(at, std::min(size, file.size() - at)), raw);
        splitter.Finish(raw);
        QStringList lines;
        // Bytes become text only once the line is complete, since a chunk may end in the middle of
        // a character.
        for (const TCaptureLine& line : raw)
            lines.append(QString::fromUtf8(line.Bytes));
        EXPECT_EQ(lines, whole);
    }
    EXPECT_EQ(CaptureFileLines("\xEF\xBB"), QStringList{"\xEF\xBB"}) << "too short for the mark";
}

// The lines of the file fed in chunks of the size.
QList<TCaptureLine> SplitCapture(const QByteArray& file, qsizetype chunk, qsizetype maxLineBytes) {
    // The chunk size must be above 0, or the loop would not advance. Finish is needed for a last
    // line without line end.
    TCaptureLineSplitter splitter(maxLineBytes);
    QList<TCaptureLine> lines;
    for (qsizetype at = 0; at < file.size(); at += chunk)
        splitter.Feed(QByteArrayView(file).sliced(at, std::min(chunk, file.size() - at)), lines);
    splitter.Finish(lines);
    return lines;
}

TEST_F(MonitorCommsObjectTest, LongCaptureLinesKeepTheirFirstBytesAndCountTheRest) {
    const QByteArray a4 = QByteArray(4, 'a');
    // "ä" is two bytes, "€" three.
    struct TCase {
        const char* Name;
        QByteArray File;
        QList<TCaptureLine> Lines;
    };
    // The bound is 8 bytes, and the number beside the kept bytes is how many were left out. A
    // character that would cross the bound is dropped whole: 7 bytes and a two-byte "ä" keep 7 and
    // leave out 2 + 3 = 5. A stray continuation byte has no character to complete and is kept as
    // the eighth. Literals are broken after an escape because a hex escape would swallow a
    // following d, e or f.
    const TCase cases[] = {
        {"at the bound", "abcdefgh\r\nxy", {{"abcdefgh", 0}, {"xy", 0}}},
        {"one byte over", "abcdefghi\nxy", {{"abcdefgh", 1}, {"xy", 0}}},
        {"far over, last line", "abcdefgh" + QByteArray(100000, 'z'), {{"abcdefgh", 100000}}},
        {"a character across the bound",
         a4 + "abc\xC3\xA4"
              "def\r\n",
         {{a4 + "abc", 5}}},
        {"a character ending at the bound",
         a4 + "ab\xC3\xA4"
              "def\r\n",
         {{a4 + "ab\xC3\xA4", 3}}},
        {"three bytes across the bound",
         a4 + "ab\xE2\x82\xAC"
              "d\n",
         {{a4 + "ab", 4}}},
        {"a stray continuation byte at the bound",
         a4 + "abc\xA4"
              "de\n",
         {{a4 + "abc\xA4", 2}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The cut must not depend on where a chunk ends, so the same file is fed byte by byte, in
        // small pieces and whole.
        for (const qsizetype chunk : {qsizetype(1), qsizetype(3), qsizetype(7), c.File.size()})
            EXPECT_EQ(SplitCapture(c.File, chunk, 8), c.Lines) << chunk << " bytes a chunk";
    }
    // The letters are one byte each, so the line is exactly 10 bytes too long. The note about them
    // is added to the text, and reading goes on with the next line.
    const QByteArray longLine = QByteArray(MonitorLineMaxChars + 10, 'x');
    EXPECT_EQ(
        CaptureFileLines(longLine + "\r\nnext"),
        (QStringList{QString(MonitorLineMaxChars, QLatin1Char('x')) + " [10 more bytes left out]", "next"}))
        << "by default the monitor's bound";
}

TEST_F(MonitorCommsObjectTest, ALineLongerThanTheBoundIsNoMessage) {
    const QString line = TxLine("00 80", "00 05", "00 09");
    // The space and the filler bring the line to exactly the bound. Text after the header is
    // allowed, so only one more character makes it fail.
    const QString longest =
        line + QLatin1Char(' ') + QString(MonitorLineMaxChars - line.size() - 1, QLatin1Char('x'));
    EXPECT_EQ(TMonitorCommsObject(nullptr, longest).Destination(), 5);
    EXPECT_THROW(TMonitorCommsObject(nullptr, longest + QLatin1Char('x')), EDecodingError);
}

} // namespace
