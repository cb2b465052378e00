/*
 * Decodes lines of a radio traffic monitor into messages, formats and colours them, and splits
 * capture files back into lines. The constructor runs Decode, which consumes the text token by
 * token and throws EDecodingError when it does not fit, so an object that exists has been decoded.
 * BindUnit supplies what IsForUnit and the IP texts depend on, so it belongs before colouring.
 * ColourMonitorLine copies the colour of an earlier related message or moves a colour pair on,
 * with the state held in the caller's TMonitorColours. Capture bytes pass through
 * TCaptureLineSplitter by Feed calls and a closing Finish.
 */
#include "comms/MonitorCommsObject.h"

#include "foundation/FixedFormats.h"
#include "foundation/IPAddressUtils.h"
#include "foundation/Utilities.h"
#include "platform/FormatSettings.h"
#include "platform/SysUtils.h"
#include "project/IPAddressInformationObject.h"
#include "project/NetworkDeviceObject.h"
#include "project/UnitObject.h"

#include <QRegularExpression>

#include <algorithm>

#include <utility>

T_DEFINE_CLASS(EDecodingError, Exception)
T_DEFINE_CLASS(TMonitorCommsObject, TObject)

namespace {

const QString kDecodingErrorText = QStringLiteral("Error Decoding message");
// Five 16-bit header fields, each written as two words.
constexpr int kHeaderWords = 10;

[[noreturn]] void NotDecodable() {
    throw EDecodingError(kDecodingErrorText);
}

// Trims the text, then takes the token before the first delimiter; false when the trimmed text is empty.
bool TakeToken(QString& rest, QChar delimiter, QString& token) {
    // Trimming first keeps a run of spaces between two fields from being read as an empty token.
    rest = rest.trimmed();
    return ExtractToken(rest, TCharSet{delimiter}, token);
}

QString RequireToken(QString& rest, QChar delimiter) {
    QString token;
    if (!TakeToken(rest, delimiter, token))
        NotDecodable();
    return token;
}

// A time of day with optional milliseconds in the fixed format ("13:05:09", "13:05:09.250").
TDateTime ParseTimeStamp(const QString& text) {
    static const QRegularExpression Time(
        QStringLiteral("^(\\d{1,2}):(\\d{1,2}):(\\d{1,2})(?:\\.(\\d{1,3}))?$"));
    const QRegularExpressionMatch match = Time.match(text);
    TDateTime time = 0;
    if (!match.hasMatch())
        NotDecodable();
    // The digits are a decimal fraction, so they are padded on the right: ".5" becomes "500" and
    // ".25" becomes "250" milliseconds. Converted unpadded, ".5" would be 5 ms.
    const QString millis = match.captured(4).leftJustified(3, QLatin1Char('0'));
    // The pattern checks only the count of digits; a time such as 25:61:00 gets this far and is
    // refused here.
    if (!TryEncodeTime(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                       match.captured(4).isEmpty() ? 0 : millis.toInt(), time))
        NotDecodable();
    return time;
}

// Used for the Tx numbers, where an unreadable value is tolerated as -1; Decode rejects an Rx line
// whose number cannot be read.
std::int32_t IntOrMinusOne(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : -1;
}

} // namespace

TMonitorCommsObject::TMonitorCommsObject(QObject* window, const QString& line) : FWindow(window) {
    Decode(line);
}

void TMonitorCommsObject::Decode(const QString& line) {
    FRawLine = line;
    // An ASCII line cut at 1024 bytes is refused here too, because its mark makes it longer: with
    // " [5 more bytes left out]" it has 1048 characters.
    if (line.size() > MonitorLineMaxChars)
        NotDecodable();
    QString rest = line;
    FTimeStamp = ParseTimeStamp(RequireToken(rest, QLatin1Char(' ')));
    const QString direction = RequireToken(rest, QLatin1Char(' '));
    if (direction.compare(QLatin1String("Tx"), Qt::CaseInsensitive) == 0)
        FDirection = DirTx;
    else if (direction.compare(QLatin1String("Rx"), Qt::CaseInsensitive) == 0)
        FDirection = DirRx;
    else
        NotDecodable();
    if (FDirection == DirRx) {
        // Drops the text up to the colon; an Rx line has it before the frequency.
        RequireToken(rest, QLatin1Char(':'));
        // An Rx line that ends after a one-character token is accepted as it is: the header fields
        // stay 0 and the number -1. The same ending makes a Tx line undecodable.
        if (!ReadFrequency(rest))
            return;
        FSignalStrength = RequireToken(rest, QLatin1Char(' '));
        RequireToken(rest, QLatin1Char('('));
        bool ok = false;
        FNumber = RequireToken(rest, QLatin1Char(')')).trimmed().toInt(&ok);
        if (!ok)
            NotDecodable();
    } else {
        if (!ReadFrequency(rest))
            NotDecodable();
        // Taken only to get past the bracket; the token itself, normally empty, is dropped. The
        // next call then reads up to the closing bracket.
        RequireToken(rest, QLatin1Char('['));
        FSequence = IntOrMinusOne(RequireToken(rest, QLatin1Char(']')));
        RequireToken(rest, QLatin1Char('('));
        FNumber = IntOrMinusOne(RequireToken(rest, QLatin1Char(')')));
    }
    ReadHeader(rest);
    FFrequency = FFrequency.trimmed();
    // Strips one leading character that is no digit, so "F433.5" becomes "433.5". FindPartner
    // compares frequencies as text, so both directions need the same form.
    if (!FFrequency.isEmpty() && !FFrequency.at(0).isDigit())
        FFrequency = FFrequency.mid(1).trimmed();
}

bool TMonitorCommsObject::ReadFrequency(QString& rest) {
    const QString token = RequireToken(rest, QLatin1Char(' ')).trimmed();
    // A token of one character is taken as a marker before the frequency: "F 433.5" gives "433.5"
    // from the second token, while "F433.5" is kept whole and loses its letter in Decode. A
    // missing first token throws; a missing second one returns false.
    if (token.size() != 1) {
        FFrequency = token;
        return true;
    }
    return TakeToken(rest, QLatin1Char(' '), FFrequency);
}

void TMonitorCommsObject::ReadHeader(QString& rest) {
    rest = rest.trimmed();
    QStringList words = SplitAtWhitespace(rest);
    words.removeAll(QString());
    if (words.size() < kHeaderWords)
        NotDecodable();
    // The order is that of the fields in the line; changing it assigns the words to the wrong
    // fields.
    std::array<std::uint16_t*, 5> values{&FFlags, &FSystemAddress, &FDestination, &FSource, &FUnused};
    for (int i = 0; i < 5; ++i) {
        bool ok = false;
        // Joins two words, high byte first: "01" and "2C" give 0x012C, which is 300.
        const uint value = (words.at(2 * i) + words.at(2 * i + 1)).toUInt(&ok, 16);
        if (!ok)
            NotDecodable();
        *values[std::size_t(i)] = std::uint16_t(value);
    }
    // The split worked on a copy, so this text still begins with the ten header words.
    FRest = rest;
}

void TMonitorCommsObject::BindUnit(TUnitBase* unit, std::int32_t systemAddress) {
    FUnit = unit;
    // Cleared before anything is looked up, so binding another unit, or nullptr, leaves nothing of
    // the previous one behind.
    FUnitNode = 0;
    FUnitNetwork = 0;
    FUnitSystemAddress = -1;
    if (!unit)
        return;
    FUnitSystemAddress = systemAddress;
    const TNetworkDevice* radio =
        unit->Interfaces() ? unit->Interfaces()->FindDeviceByID(QStringLiteral("IPRadio0")) : nullptr;
    // Without the radio the system address is already set while the node stays 0, so broadcasts of
    // that system still count as meant for the unit.
    if (!radio)
        return;
    // The node is the low 16 bits of the radio's address: 0x12345678 gives node 0x5678 and, with
    // mask 0xFFFF0000, network 0x12340000. SourceIP and DestinationIP join that network with a
    // message's node again.
    FUnitNode = std::uint16_t(radio->GetIPAddress() & 0xFFFF);
    FUnitNetwork = radio->GetIPAddress() & radio->GetIPNetworkMask();
}

bool TMonitorCommsObject::IsForUnit() const {
    // FSystemAddress lies within 0 to 65535, so a bound system address of -1 matches no message.
    return FUnit && FSystemAddress == FUnitSystemAddress && (FDestination == FUnitNode || IsBroadcast());
}

QString TMonitorCommsObject::NodeMAC(std::uint16_t node) {
    TMACAddress mac;
    // The bytes are stored lowest first, the reverse of the printed order: node 0x1234 puts 0x34
    // in the first byte and its text ends in "12:34".
    mac.Bytes = {std::uint8_t(node & 0xFF), std::uint8_t(node >> 8), 0xAF, 0xFF, 0, 0};
    return MACAddressToStr(mac);
}

QString TMonitorCommsObject::DestinationMAC() const {
    return IsBroadcast() ? QStringLiteral("Broadcast") : NodeMAC(FDestination);
}

QString TMonitorCommsObject::SourceIP() const {
    return IPAddressToStr(FUnitNetwork | FSource);
}

QString TMonitorCommsObject::DestinationIP() const {
    return IPAddressToStr(FUnitNetwork | FDestination);
}

QString TMonitorCommsObject::FormatLine() const {
    if (FDirection == DirOther)
        return FRawLine;
    QString prefix;
    if (FDirection == DirTx)
        prefix = FSequence == 65535 ? Format(QStringLiteral("%s %-6s"), {"Tx", ""})
                                    : Format(QStringLiteral("%s %-6d"), {"Tx", FSequence});
    else
        prefix = Format(QStringLiteral("%s %-6s"), {"Rx", FSignalStrength});
    // The order decides when several conditions hold: flags 0xC1 have both the 128 and the 64 bit
    // and show "Ack Required", with a flag count of 1.
    const char* label = IsBroadcast() ? "Broadcast" : IsAckRequired() ? "Ack Required" : IsAck() ? "Ack" : "";
    prefix = Format(QStringLiteral("%s %-13s %-3d"), {prefix, label, FlagCount()});
    const TFormatSettings& local = LocalFormatSettings();
    const QString time = FormatDateTime(local.LongTimeFormat, FTimeStamp, local);
    return Format(QStringLiteral("  %-11s: %-6d %-6s %s %-6d %-6d %-6d"),
                  {time, int(FSystemAddress), FFrequency, prefix, int(FSource), int(FDestination), FNumber});
}

// ---- colours ----

namespace {

struct TColourPair {
    QColor First;
    QColor Second;
};

const std::array<TColourPair, TMonitorColours::PairCount>& ColourPairs() {
    // Indexed by TMonitorColours::TPair, so the rows must keep the order of that enum. The fourth
    // pair has two equal colours, so moving it on changes nothing visible.
    static const std::array<TColourPair, TMonitorColours::PairCount> pairs{{
        {QColor(0, 255, 0), QColor(255, 255, 0)},
        {QColor(0, 128, 128), QColor(0, 255, 255)},
        {QColor(192, 192, 192), QColor(128, 128, 128)},
        {QColor(255, 0, 0), QColor(255, 0, 0)},
        {QColor(255, 0, 255), QColor(128, 0, 0)},
    }};
    return pairs;
}

// Teal and lime swap their roles between the directions. A request sent and an ack received for
// the unit share TealAqua, a request received for the unit and an ack sent share LimeYellow, so
// both halves of an exchange use one pair even when no partner is found. A broadcast is tested
// before the ack flag.
TMonitorColours::TPair PairOf(const TMonitorCommsObject& message) {
    if (message.Direction() == TMonitorCommsObject::DirRx) {
        if (message.IsForUnit())
            return message.IsBroadcast() ? TMonitorColours::RedRed
                   : message.IsAck()     ? TMonitorColours::TealAqua
                                         : TMonitorColours::LimeYellow;
        return message.IsBroadcast() ? TMonitorColours::FuchsiaMaroon : TMonitorColours::SilverGray;
    }
    return message.IsBroadcast() ? TMonitorColours::RedRed
           : message.IsAck()     ? TMonitorColours::LimeYellow
                                 : TMonitorColours::TealAqua;
}

enum class TPartnerRule { None, AckAnswersRequest, Repeat };

// Decides how a line looks for its partner: an ack seeks the request it answers, other lines seek
// an earlier copy of themselves. Received lines for other units, and received ones that require an
// ack, seek none and take the next colour of their pair.
TPartnerRule RuleOf(const TMonitorCommsObject& message) {
    if (message.Direction() == TMonitorCommsObject::DirTx)
        return message.IsAck() ? TPartnerRule::AckAnswersRequest : TPartnerRule::Repeat;
    if (!message.IsForUnit() || message.IsAckRequired())
        return TPartnerRule::None;
    return message.IsAck() ? TPartnerRule::AckAnswersRequest : TPartnerRule::Repeat;
}

bool Reversed(const TMonitorCommsObject& a, const TMonitorCommsObject& b) {
    return a.SystemAddress() == b.SystemAddress() && a.Source() == b.Destination() &&
           a.Destination() == b.Source();
}

// Decode sets a sequence number only for Tx lines; between two Rx lines both are 0 and the
// addresses alone decide.
bool Repeats(const TMonitorCommsObject& a, const TMonitorCommsObject& b) {
    return a.Direction() == b.Direction() && a.SystemAddress() == b.SystemAddress() &&
           a.Source() == b.Source() && a.Destination() == b.Destination() &&
           a.SequenceNumber() == b.SequenceNumber();
}

// The earlier message whose colour the line takes; nil when none.
const TMonitorCommsObject* FindPartner(const TMonitorMessages& lines, qsizetype i, int window) {
    const TMonitorCommsObject& message = *lines[i];
    const TPartnerRule rule = RuleOf(message);
    if (rule == TPartnerRule::None)
        return nullptr;
    for (qsizetype j = i - 1; j >= 0 && j >= i - window; --j) {
        const TMonitorCommsObject* earlier = lines[j];
        // A line without a message ends the search instead of being skipped.
        if (!earlier)
            return nullptr;
        if (rule == TPartnerRule::Repeat) {
            if (Repeats(*earlier, message))
                return earlier;
            continue;
        }
        if (!Reversed(*earlier, message))
            continue;
        // The nearest line with swapped addresses settles the matter. If it is not an ack request
        // from the other direction on the same frequency, the ack has no partner, and older lines
        // are not tried.
        const bool answered = earlier->Direction() != message.Direction() &&
                              earlier->Frequency() == message.Frequency() && earlier->IsAckRequired() &&
                              !earlier->IsAck();
        return answered ? earlier : nullptr;
    }
    return nullptr;
}

} // namespace

// Lines should be coloured from the oldest on, because a partner's colour is copied as it stands
// at that moment, and one not yet coloured would pass on an invalid colour.
void ColourMonitorLine(const TMonitorMessages& lines, qsizetype i, TMonitorColours& colours, int window) {
    if (i < 0 || i >= lines.size() || !lines[i])
        return;
    TMonitorCommsObject& message = *lines[i];
    if (message.Direction() == TMonitorCommsObject::DirOther) {
        message.SetColour(QColor(255, 0, 0));
        return;
    }
    // A line with a partner leaves the pair's current colour alone, so repeats and acks do not use
    // up a turn.
    if (const TMonitorCommsObject* partner = FindPartner(lines, i, window)) {
        message.SetColour(partner->Colour());
        return;
    }
    const TMonitorColours::TPair pair = PairOf(message);
    const TColourPair& colour = ColourPairs()[std::size_t(pair)];
    QColor& current = colours.Current[std::size_t(pair)];
    // Alternates within the pair: for LimeYellow an unset colour becomes green, the next message
    // yellow, the one after that green again.
    current = current.isValid() && current == colour.First ? colour.Second : colour.First;
    message.SetColour(current);
}

// ---- capture files ----

QString CutLineMark(qint64 leftOut) {
    return QStringLiteral(" [%1 more bytes left out]").arg(leftOut);
}

QString WithCutMark(const QString& kept, qint64 leftOut) {
    return leftOut > 0 ? kept + CutLineMark(leftOut) : kept;
}

QByteArray CaptureFileStart() {
    return QByteArrayLiteral("\xEF\xBB\xBF");
}

QByteArray CaptureFileLine(const QString& rawLine) {
    return rawLine.toUtf8() + "\r\n";
}

QStringList CaptureFileLines(const QByteArray& bytes) {
    TCaptureLineSplitter splitter;
    QList<TCaptureLine> raw;
    splitter.Feed(bytes, raw);
    // Needed for a last line without a line break: "a\r\nb" yields "a" from Feed and "b" from
    // here. Empty input yields no lines.
    splitter.Finish(raw);
    QStringList lines;
    lines.reserve(raw.size());
    for (const TCaptureLine& line : raw)
        lines.append(WithCutMark(QString::fromUtf8(line.Bytes), line.LeftOut));
    return lines;
}

void TCaptureLineSplitter::Feed(QByteArrayView chunk, QList<TCaptureLine>& lines) {
    if (FStarted) {
        Split(chunk, lines);
        return;
    }
    // Bytes are held back until there are enough to recognise the mark, which may arrive in
    // pieces: after a chunk of one mark byte, a chunk with the other two and "ab" releases just
    // "ab".
    FHead += chunk;
    if (FHead.size() < CaptureFileStart().size())
        return;
    FStarted = true;
    // The views passed to Split point into this local array, which must live until Split returns.
    const QByteArray head = std::exchange(FHead, {});
    Split(head.startsWith(CaptureFileStart()) ? QByteArrayView(head).sliced(CaptureFileStart().size())
                                              : QByteArrayView(head),
          lines);
}

void TCaptureLineSplitter::Finish(QList<TCaptureLine>& lines) {
    if (!FStarted) {
        FStarted = true;
        // Shorter than the byte-order mark, so no mark.
        Split(std::exchange(FHead, {}), lines);
    }
    // Text that ended with a line break adds no empty line here. The count is tested as well,
    // since with a bound of 0 a line has left-out bytes but none kept.
    if (!FPartial.Bytes.isEmpty() || FPartial.LeftOut > 0)
        EndLine(lines);
}

void TCaptureLineSplitter::Split(QByteArrayView bytes, QList<TCaptureLine>& lines) {
    qsizetype start = 0;
    // Completes a CR LF torn between chunks: "a\r" already ended the line, so the LF opening the
    // next chunk is skipped and not taken as an empty line. An empty chunk must leave the flag
    // set.
    if (FAfterCR && !bytes.isEmpty()) {
        FAfterCR = false;
        if (bytes.front() == '\n')
            start = 1;
    }
    for (qsizetype i = start; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n')
            continue;
        Take(bytes.sliced(start, i - start));
        EndLine(lines);
        if (c == '\r') {
            if (i + 1 == bytes.size())
                FAfterCR = true;
            else if (bytes[i + 1] == '\n')
                ++i;
        }
        start = i + 1;
    }
    // The unfinished rest waits in FPartial for the next chunk or for Finish.
    Take(bytes.sliced(start));
}

void TCaptureLineSplitter::Take(QByteArrayView bytes) {
    // With a bound of 1024 and 1020 bytes held, a piece of 10 adds 4 bytes and counts 6 as left
    // out. Once the line is full the count alone grows, so memory stays bounded.
    const qsizetype room = std::max<qsizetype>(FMaxLineBytes - FPartial.Bytes.size(), 0);
    FPartial.Bytes += bytes.first(std::min(room, bytes.size()));
    FPartial.LeftOut += std::max<qsizetype>(bytes.size() - room, 0);
}

namespace {

// The bytes the UTF-8 character that begins with the byte takes; 1 for a byte that begins none.
int CaptureUtf8Length(char first) {
    // char may be signed, which would make a byte such as 0xE2 negative and fail the comparisons
    // below.
    const auto byte = static_cast<unsigned char>(first);
    return byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
}

bool IsCaptureUtf8Continuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

} // namespace

void TCaptureLineSplitter::EndLine(QList<TCaptureLine>& lines) {
    TCaptureLine line = std::exchange(FPartial, {});
    if (line.LeftOut > 0) {
        // A cut line ends with whole characters: a character the cut went through goes with the rest.
        QByteArray& bytes = line.Bytes;
        qsizetype first = bytes.size() - 1;
        // Steps back over at most three continuation bytes to the start of the last character,
        // which is as far as a four-byte character needs.
        while (first > 0 && first > bytes.size() - 4 && IsCaptureUtf8Continuation(bytes[first]))
            --first;
        // With a bound of 3, "a" followed by the three bytes E2 82 AC keeps "a" E2 82. The
        // character has 2 of its 3 bytes, so both move to the count, which goes from 1 to 3, and
        // "a" remains.
        if (first >= 0 && bytes.size() - first < CaptureUtf8Length(bytes[first])) {
            line.LeftOut += bytes.size() - first;
            bytes.truncate(first);
        }
    }
    lines.append(std::move(line));
}

TCaptureEncoding CaptureFileEncoding(QByteArrayView head) {
    // Must precede the UTF-16 test, because the little-endian UTF-32 mark begins with the UTF-16
    // one.
    if (head.startsWith(QByteArrayLiteral("\xFF\xFE\x00\x00")) ||
        head.startsWith(QByteArrayLiteral("\x00\x00\xFE\xFF")))
        return TCaptureEncoding::Utf32;
    if (head.startsWith(QByteArrayLiteral("\xFF\xFE")) || head.startsWith(QByteArrayLiteral("\xFE\xFF")))
        return TCaptureEncoding::Utf16;
    // Zero bytes counted apart for even and odd offsets.
    std::array<qsizetype, 2> zeros{};
    for (qsizetype i = 0; i < head.size(); ++i)
        if (head[i] == '\0')
            ++zeros[std::size_t(i % 2)];
    if (zeros[0] == 0 && zeros[1] == 0)
        return TCaptureEncoding::Utf8;
    // Latin text in UTF-16 has a zero byte in most of its high or low bytes, and none in the others.
    const bool oneSide = (zeros[0] == 0) != (zeros[1] == 0);
    // The zeros must lie on one side and make up at least an eighth of the bytes. "AB" as 41 00 42
    // 00 has two of four and passes; a single zero in 1000 bytes is taken for no text.
    return oneSide && (zeros[0] + zeros[1]) * 8 >= head.size() ? TCaptureEncoding::Utf16
                                                               : TCaptureEncoding::NoText;
}
