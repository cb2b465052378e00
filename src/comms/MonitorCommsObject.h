// Monitored radio messages: one decoded line of a module's radio traffic monitor, its display line, its
// relation to the unit monitored and its colour, and the capture files of such lines.
#pragma once

#include "platform/ClassRef.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

class QObject;
class TUnitBase;

// A line that is no monitored radio message.
T_DECLARE_EXCEPTION(EDecodingError, Exception)

// One radio packet as the module's monitor reports it:
//   "<time> Tx <freq> [<seq>] (<n>) <ten header bytes as hex words> <rest>"
//   "<time> Rx <x>: <freq> <signal> (<n>) <ten header bytes> <rest>"
class TMonitorCommsObject : public TObject {
    T_DECLARE_CLASS(TMonitorCommsObject)
public:
    enum : std::uint8_t { DirTx = 0, DirRx = 1, DirOther = 255 };
    static constexpr std::uint16_t BroadcastNode = 65535;

    // Decodes the line; EDecodingError "Error Decoding message" when it is no message, as is every line
    // longer than MonitorLineMaxChars.
    TMonitorCommsObject(QObject* window, const QString& line);

    // The unit monitored: its radio node and network ("IPRadio0") and its system address (-1: none).
    void BindUnit(TUnitBase* unit, std::int32_t systemAddress);
    // The fixed-column display line; the raw line for direction 255.
    QString FormatLine() const;

    bool IsAck() const { return (FFlags & 64) != 0; }
    bool IsAckRequired() const { return (FFlags & 128) != 0; }
    int FlagCount() const { return FFlags & 31; }
    bool IsBroadcast() const { return FDestination == BroadcastNode; }
    // A unit is bound, the system addresses agree and the destination is its node or a broadcast.
    bool IsForUnit() const;
    QString SourceMAC() const { return NodeMAC(FSource); }
    // "Broadcast" for a broadcast.
    QString DestinationMAC() const;
    QString SourceIP() const;
    QString DestinationIP() const;

    QObject* Window() const { return FWindow; }
    TUnitBase* Unit() const { return FUnit; }
    TDateTime TimeStamp() const { return FTimeStamp; }
    std::uint8_t Direction() const { return FDirection; }
    const QString& Frequency() const { return FFrequency; }
    const QString& SignalStrength() const { return FSignalStrength; }
    std::int32_t SequenceNumber() const { return FSequence; }
    std::int32_t Number() const { return FNumber; }
    std::uint16_t Flags() const { return FFlags; }
    std::uint16_t SystemAddress() const { return FSystemAddress; }
    std::uint16_t Destination() const { return FDestination; }
    std::uint16_t Source() const { return FSource; }
    const QString& Rest() const { return FRest; }
    const QString& RawLine() const { return FRawLine; }
    QColor Colour() const { return FColour; }
    void SetColour(const QColor& colour) { FColour = colour; }

    // "00:00:FF:AF:hi:lo" of the node.
    static QString NodeMAC(std::uint16_t node);

private:
    void Decode(const QString& line);
    // The frequency token of step 4/5; false for the accepted short Rx line.
    bool ReadFrequency(QString& rest);
    void ReadHeader(QString& rest);

    QObject* FWindow;
    std::uint16_t FUnitNode = 0;
    std::uint32_t FUnitNetwork = 0;
    std::int32_t FUnitSystemAddress = -1;
    TUnitBase* FUnit = nullptr;
    TDateTime FTimeStamp = 0;
    std::uint8_t FDirection = DirOther;
    QString FFrequency;
    QString FSignalStrength;
    std::int32_t FSequence = 0;
    std::int32_t FNumber = -1;
    std::uint16_t FFlags = 0;
    std::uint16_t FSystemAddress = 0;
    std::uint16_t FDestination = 0;
    std::uint16_t FSource = 0;
    std::uint16_t FUnused = 0;
    QString FRest;
    QString FRawLine;
    QColor FColour;
};

// The window's current colour of each of the five colour pairs, shared by every category using the pair.
struct TMonitorColours {
    enum TPair { LimeYellow, TealAqua, SilverGray, RedRed, FuchsiaMaroon, PairCount };
    std::array<QColor, PairCount> Current;
};

// The lines of the list as their messages (nil for a line without one).
using TMonitorMessages = QList<TMonitorCommsObject*>;

// Colours line i: its partner's colour within the window of lines before it, else the next colour of its
// pair; red for direction 255; lines without message stay uncoloured.
void ColourMonitorLine(const TMonitorMessages& lines, qsizetype i, TMonitorColours& colours,
                       int window = 100);

// A monitored line keeps at most this many characters (bytes of a capture file line); what comes after them
// is left out and a mark at the line's end tells how much.
constexpr qsizetype MonitorLineMaxChars = 1024;
// " [<n> more bytes left out]"
QString CutLineMark(qint64 leftOut);
// The kept text followed by the mark when something was left out.
QString WithCutMark(const QString& kept, qint64 leftOut);

// The capture file: UTF-8 with a byte-order mark, one raw line and CR LF each.
QByteArray CaptureFileStart();
QByteArray CaptureFileLine(const QString& rawLine);
// The lines of a capture file's bytes: the byte-order mark skipped, lines ended by CR LF, CR or LF, a long
// line cut with its mark.
QStringList CaptureFileLines(const QByteArray& bytes);

// A capture file line as kept: its first bytes, up to a bound and never ending inside a UTF-8 character, and
// the count of the bytes after them.
struct TCaptureLine {
    QByteArray Bytes;
    qint64 LeftOut = 0;

    bool operator==(const TCaptureLine&) const = default;
};

// Splits a capture file into its raw UTF-8 lines as its bytes arrive, in chunks of any size: a leading
// byte-order mark is skipped and a line ends at CR LF, a lone CR or a lone LF, also across chunks. A line
// keeps at most the bound's bytes, whatever its length.
class TCaptureLineSplitter {
public:
    explicit TCaptureLineSplitter(qsizetype maxLineBytes = MonitorLineMaxChars)
        : FMaxLineBytes(maxLineBytes) {}
    // Appends the lines the chunk completes.
    void Feed(QByteArrayView chunk, QList<TCaptureLine>& lines);
    // Appends the last line when the file does not end with a line break.
    void Finish(QList<TCaptureLine>& lines);

private:
    void Split(QByteArrayView bytes, QList<TCaptureLine>& lines);
    // Adds the bytes to the line being read, those beyond the bound as a count.
    void Take(QByteArrayView bytes);
    void EndLine(QList<TCaptureLine>& lines);

    qsizetype FMaxLineBytes;
    // The first bytes, until it is known whether they begin with the byte-order mark.
    QByteArray FHead;
    bool FStarted = false;
    TCaptureLine FPartial;
    // The last chunk ended with CR: a LF that begins the next one belongs to it.
    bool FAfterCR = false;
};

// What a capture file's first bytes show it to be: UTF-8 text as the program writes it, UTF-16 or UTF-32
// text (by their byte-order mark, or zero bytes in every second place), or no text at all (other zero bytes).
enum class TCaptureEncoding { Utf8, Utf16, Utf32, NoText };
TCaptureEncoding CaptureFileEncoding(QByteArrayView head);
