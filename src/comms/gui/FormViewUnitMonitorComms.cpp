/*
 * Shows the traffic a unit's module reports over a telnet connection as rows of a terminal-like
 * list, and can write it to a capture file or show such a file again. PrepareMonitor connects and
 * then ends the updating state set at creation; until then received text and closing are ignored.
 * Showing the window starts a timer that turns the module's monitor on. Received text enters
 * AppendReceived, which splits it into rows of the lines model; each finished row is decoded,
 * written to a running capture and coloured. A loaded file is read in chunks, reduced to its last
 * lines, then decoded and coloured the same way. Events can run during the start and a load, so
 * flags divert text arriving then into lists that are dealt with afterwards.
 */
#include "comms/gui/FormViewUnitMonitorComms.h"

#include "comms/gui/BusyCursor.h"
#include "comms/gui/ConsoleText.h"
#include "comms/gui/FormViewUnitConnect.h"
#include "definitions/ObjectBaseViews.h"
#include "definitions/XMLRefUnitMonitorCommForm.h"
#include "definitions/XMLReferenceFieldView.h"
#include "foundation/AppStrings.h"
#include "foundation/CommonTypesAndConstants.h"
#include "foundation/ExceptionGuard.h"
#include "foundation/FixedFormats.h"
#include "objectmodel/BaseObject.h"
#include "objectmodel/IntegerFields.h"
#include "platform/UiServices.h"
#include "project/UnitObject.h"
#include "views/AlignControls.h"
#include "views/DialogControls.h"
#include "views/FieldViews.h"
#include "views/ScreenScale.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPen>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>
#include <array>
#include <utility>

T_DEFINE_FORM_VIEW_CLASS(TForm_ViewUnitMonitorComms, TForm_View)

namespace {

const QColor kMonitorBackground(0, 64, 128);
constexpr int kMonitorRowHeight = 16;
constexpr int kMonitorFontHeight = 13;
const QString kCaptureFilter = QStringLiteral("Log Files (*.txt)|*.txt|All Files (*.*)|*.*");
// A capture file is read in chunks of this size; the window's events are served at least this often.
constexpr qint64 kCaptureChunkBytes = 64 * 1024;
constexpr qint64 kLoadSliceMs = 15;
// The load's own lines around the file's: "Load From File.", the count of lines left out and "End"; their
// characters besides the file's name.
constexpr int kLoadOwnLines = 3;
constexpr qint64 kLoadOwnChars = 256;
constexpr int kCapturePanelWidth = 500;
constexpr int kLoadProgressWidth = 150;
constexpr int kProgressSteps = 1000;
// Reading takes this share of the progress, showing the lines the rest.
constexpr int kReadingSteps = 900;

// The lines in white, red for an error report, else in their message's colour.
class TMonitorLineDelegate : public QStyledItemDelegate {
public:
    // Keeps a reference to the lines and reads them directly while painting, so the model has to
    // exist as long as the view can paint.
    explicit TMonitorLineDelegate(const TMonitorLinesModel& lines, QObject* parent)
        : QStyledItemDelegate(parent), FLines(lines) {}
    // The same height for each row, which is what lets the view use uniform item sizes and measure
    // just one row.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), ScaleValue(kMonitorRowHeight)};
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The cell is painted completely here without the base class, so the style adds no
        // selection background or text colour of its own.
        painter->fillRect(option.rect, kMonitorBackground);
        const TMonitorCommsObject* message = FLines.Message(index.row());
        QColor colour = Qt::white;
        // The error text is searched with its blanks, in any letter case: "x error! y" turns the
        // line red, a word glued to it does not. The check comes before the message's own colour
        // and so overrides it.
        if (message)
            colour = message->Rest().contains(QLatin1String(" ERROR! "), Qt::CaseInsensitive)
                         ? QColor(Qt::red)
                         : message->Colour();
        // A message may have no valid colour; such a line falls back to white like the lines
        // without a message.
        if (!colour.isValid())
            colour = Qt::white;
        painter->setPen(colour);
        painter->setFont(option.font);
        DrawLineText(*painter, option, index.row());
        // The line's own colour stays readable: the selection is a dotted frame.
        if ((option.state & QStyle::State_Selected) != 0) {
            painter->setPen(QPen(Qt::white, 1, Qt::DotLine));
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
    }

private:
    // The mark of a cut line stays in sight at the cell's right end when the line is wider than the cell.
    void DrawLineText(QPainter& painter, const QStyleOptionViewItem& option, int row) const {
        // Relies on a cut line's text ending with exactly the mark CutLineMark makes for its
        // count. Whoever stores a count in the model must store the text with that mark, else the
        // chop below takes away real characters.
        const QString& text = FLines.Text(row);
        const qint64 leftOut = FLines.LeftOut(row);
        const QFontMetrics metrics(option.font);
        if (leftOut == 0 || metrics.horizontalAdvance(text) <= option.rect.width()) {
            painter.drawText(option.rect, Qt::AlignLeft | Qt::AlignTop, text);
            return;
        }
        const QString mark = CutLineMark(leftOut);
        // The text is clipped to the cell less the mark's width, so the two drawings do not
        // overlap.
        const QRect kept = option.rect.adjusted(0, 0, -metrics.horizontalAdvance(mark), 0);
        painter.drawText(kept, Qt::AlignLeft | Qt::AlignTop, text.chopped(mark.size()));
        painter.drawText(option.rect, Qt::AlignRight | Qt::AlignTop, mark);
    }

    const TMonitorLinesModel& FLines;
};

// Whether a character from blank to 127 follows the text's last line feed.
bool LastLineHasPrintable(const QString& text) {
    // Without a line feed lastIndexOf gives -1, so the search starts at 0 and covers the whole
    // text.
    const QStringView last = QStringView(text).mid(text.lastIndexOf(QLatin1Char('\n')) + 1);
    return std::any_of(last.begin(), last.end(),
                       [](QChar c) { return c.unicode() >= 32 && c.unicode() <= 127; });
}

bool IsBreak(QChar c) {
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

bool IsBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Leading line breaks go (output restarts after each one before the first other character); trailing
// line breaks go with the blanks after them.
QString TrimChunk(const QString& text) {
    // Example: " \r\n  ab\r\n  " gives "  ab". The start moves behind the line feed at index 2, to
    // 3, and the end moves back to the carriage return at 7. Blanks that indent the first line are
    // kept, since only a break moves the start.
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size() && (IsBreak(text[i]) || IsBlank(text[i])); ++i)
        if (IsBreak(text[i]))
            start = i + 1;
    qsizetype end = text.size();
    // Stops at the start found above, so a text of nothing but breaks gives an empty string
    // instead of a negative length.
    for (qsizetype i = text.size() - 1; i >= start && (IsBreak(text[i]) || IsBlank(text[i])); --i)
        if (IsBreak(text[i]))
            end = i;
    return text.mid(start, end - start);
}

// What came after the line of the monitor's last answer ("rx monitor set to message"); nothing without one.
QString TrafficAfterStart(const QString& received) {
    // Example: "rx monitor set to message\r\nabc" gives "abc". An answer whose line has not ended
    // yet gives nothing, since no line feed follows it.
    const qsizetype answer = received.lastIndexOf(QLatin1String(" to "));
    const qsizetype lineEnd = answer < 0 ? -1 : received.indexOf(QLatin1Char('\n'), answer);
    return lineEnd < 0 ? QString() : received.mid(lineEnd + 1);
}

// The text in lines of at most the columns given, each broken after a blank where it has one.
QStringList WrapAtColumns(QString text, int columns) {
    // With columns of zero or less the text comes back whole as one line. Otherwise each pass
    // shortens the text by at least one character, so the loop ends, and the result holds at least
    // one line.
    QStringList lines;
    while (columns > 0 && text.size() > columns) {
        // The search starts at the index equal to the column count, so a blank just behind a full
        // line counts. "aaa bbb ccc" at 7 columns breaks at index 7 into "aaa bbb" and "ccc".
        qsizetype cut = text.lastIndexOf(QLatin1Char(' '), columns);
        // No blank, or one at the very start that would make an empty line: the text is cut hard
        // at the column limit.
        if (cut <= 0)
            cut = columns;
        lines.append(text.left(cut));
        text = text.mid(cut).trimmed();
    }
    lines.append(text);
    return lines;
}

// The last lines of a capture file as it is read, within a count of lines and of characters, and how many
// lines came before them.
class TCaptureTail {
public:
    TCaptureTail(std::size_t maxLines, qint64 maxChars) : FMaxLines(maxLines), FMaxChars(maxChars) {}
    // Moves the lines out of the caller's list and empties it, so the same list can be filled
    // again for the next chunk. After each line the oldest ones go until both limits hold, which
    // keeps memory bounded for a file of any size. Both limits must be zero or more, because the
    // loop ends at the latest with no lines and no characters.
    void Add(QList<TCaptureLine>& lines) {
        // Counted before any line is dropped, so the total covers the dropped ones and LeftOut can
        // be derived from it.
        FTotal += lines.size();
        for (TCaptureLine& line : lines) {
            FChars += Chars(line);
            FLines.push_back(std::move(line));
            while (FLines.size() > FMaxLines || FChars > FMaxChars) {
                FChars -= Chars(FLines.front());
                FLines.pop_front();
            }
        }
        lines.clear();
    }
    const std::deque<TCaptureLine>& Lines() const { return FLines; }
    qint64 Chars() const { return FChars; }
    qint64 Total() const { return FTotal; }
    qint64 LeftOut() const { return FTotal - qint64(FLines.size()); }

private:
    // At least the characters the line has when shown: a UTF-8 byte makes at most one.
    static qint64 Chars(const TCaptureLine& line) {
        // A two-byte character counts 2 here but shows as 1. The sum can therefore be too high,
        // which drops a line too early rather than exceeding the display's limit.
        return line.Bytes.size() + (line.LeftOut > 0 ? CutLineMark(line.LeftOut).size() : 0);
    }

    std::size_t FMaxLines;
    qint64 FMaxChars;
    std::deque<TCaptureLine> FLines;
    qint64 FChars = 0;
    qint64 FTotal = 0;
};

// Built in one place because ReadCaptureFile reserves room for the length of this line before
// LoadCaptureFile writes it.
QString LoadEndLine(const QString& fileName) {
    return AppStrings().Monitor.End + QStringLiteral(" (") + fileName + QLatin1Char(')');
}

// Shared by the check of the first bytes and the search for zero bytes in the later chunks, so
// both give the same message.
const QString kNoTextRefusal = QStringLiteral("is no text file, so it was not loaded.");

// The text continues the sentence after the file's name, so it starts with a verb in lower case.
// Both values go into one arg call: a "%2" within the file's name is then left as it is.
QString CaptureFileMessage(const QString& fileName, const QString& text) {
    return QStringLiteral("The capture file \"%1\" %2").arg(fileName, text);
}

QString ReadFailure(const QFile& file) {
    const QString reason = file.errorString();
    return reason.isEmpty() ? QStringLiteral("The file cannot be read.") : reason + QLatin1Char('.');
}

// Why a file that begins with these bytes is not loaded; empty for UTF-8 text.
QString CaptureEncodingRefusal(QByteArrayView head) {
    switch (CaptureFileEncoding(head)) {
    case TCaptureEncoding::Utf16:
        return QStringLiteral("is written in UTF-16. Capture files are UTF-8 text, so it was not loaded.");
    case TCaptureEncoding::Utf32:
        return QStringLiteral("is written in UTF-32. Capture files are UTF-8 text, so it was not loaded.");
    case TCaptureEncoding::NoText:
        return kNoTextRefusal;
    case TCaptureEncoding::Utf8:
        break;
    }
    return {};
}

// The label's name is derived from the edit's by replacing its two-letter prefix:
// "leSignalStrength" gets "Label_SignalStrength". ShowDetails looks that label up by name, so
// names passed here must keep the prefix.
QLineEdit* MakeInfoEdit(QGroupBox* group, const char* name, const char* caption, int left, int top) {
    const QString control = QString::fromLatin1(name);
    MakeLabel(group, QStringLiteral("Label_") + control.mid(2), QString::fromLatin1(caption), left, top);
    auto* edit = MakeControl<QLineEdit>(group, control, {left, top + 15, 180, 21});
    edit->setReadOnly(true);
    return edit;
}

} // namespace

// ---- TMonitorLinesModel ----

int TMonitorLinesModel::rowCount(const QModelIndex& parent) const {
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : Count();
}

QVariant TMonitorLinesModel::data(const QModelIndex& index, int role) const {
    // Text is the one role served; colours and cut marks are drawn by the delegate, which asks the
    // model's own methods.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= Count())
        return {};
    return Text(index.row());
}

// The size a line adds to FTextChars: the raw line for a decoded message, the shown text
// otherwise. As it depends on the message, each change to a line must subtract the old size first
// and add the new one afterwards, or the total drifts and the wrong number of lines is removed
// later.
qint64 TMonitorLinesModel::Chars(const TLine& line) {
    return line.Message ? line.Message->RawLine().size() : line.Text.size();
}

void TMonitorLinesModel::Append(const QString& text, qint64 leftOut) {
    beginInsertRows({}, Count(), Count());
    FLines.push_back({text, nullptr, leftOut});
    FTextChars += Chars(FLines.back());
    endInsertRows();
}

// The row must exist; it is not checked. The text of a cut line is expected to carry its mark
// already, and the count is stored beside it for the delegate and for DecodeLine.
void TMonitorLinesModel::SetText(int row, const QString& text, qint64 leftOut) {
    TLine& line = FLines[std::size_t(row)];
    FTextChars -= Chars(line);
    line.Text = text;
    line.LeftOut = leftOut;
    FTextChars += Chars(line);
    Q_EMIT dataChanged(index(row), index(row));
}

// Takes ownership of the message and from then on counts the line by its raw text. It announces no
// change to the view itself; DecodeLine calls SetText just before, which does.
void TMonitorLinesModel::SetMessage(int row, std::unique_ptr<TMonitorCommsObject> message) {
    TLine& line = FLines[std::size_t(row)];
    FTextChars -= Chars(line);
    line.Message = std::move(message);
    FTextChars += Chars(line);
}

// The count must not exceed the number of lines. Zero or less returns early, since a removal of
// rows 0 to -1 is no valid range to announce.
void TMonitorLinesModel::RemoveFirst(int count) {
    if (count <= 0)
        return;
    beginRemoveRows({}, 0, count - 1);
    for (auto line = FLines.begin(); line != FLines.begin() + count; ++line)
        FTextChars -= Chars(*line);
    FLines.erase(FLines.begin(), FLines.begin() + count);
    endRemoveRows();
}

// Works out one count for both limits, so the view hears of a single removal. Example: five lines
// of 10 characters with limits of 4 lines and 25 characters. The line limit takes one line,
// leaving 40 characters; the second loop takes two more, leaving 20. Three lines go in all.
void TMonitorLinesModel::RemoveFirstToFit(int maxLines, qint64 maxChars) {
    int count = std::max(0, Count() - maxLines);
    qint64 chars = FTextChars;
    for (int row = 0; row < count; ++row)
        chars -= Chars(FLines[std::size_t(row)]);
    for (; count < Count() && chars > maxChars; ++count)
        chars -= Chars(FLines[std::size_t(count)]);
    RemoveFirst(count);
}

// Needs at least one line; the callers test for that.
void TMonitorLinesModel::RemoveLast() {
    beginRemoveRows({}, Count() - 1, Count() - 1);
    FTextChars -= Chars(FLines.back());
    FLines.pop_back();
    endRemoveRows();
}

void TMonitorLinesModel::Clear() {
    beginResetModel();
    FLines.clear();
    FTextChars = 0;
    endResetModel();
}

// The row itself is included as the last entry, so up to window + 1 entries come back: row 3 with
// a window of 10 gives rows 0 to 3. A line without a decoded message stands in the list as null,
// which keeps the distances between lines right.
TMonitorMessages TMonitorLinesModel::MessagesBefore(int row, int window) const {
    TMonitorMessages messages;
    for (int r = std::max(0, row - window); r <= row; ++r)
        messages.append(Message(r));
    return messages;
}

// ---- construction ----

TForm_ViewUnitMonitorComms::TForm_ViewUnitMonitorComms() = default;

// The capture is closed while the lines still exist, because EndCapture adds a line. The handler
// is taken off before Disconnect, so that text arriving during it cannot call into a form being
// destroyed.
TForm_ViewUnitMonitorComms::~TForm_ViewUnitMonitorComms() {
    EndCapture();
    if (FConnection) {
        FConnection->OnReceived = nullptr;
        FConnection->Disconnect();
    }
}

void TForm_ViewUnitMonitorComms::CreateForObject(QObject* parent, TObject* object) {
    TForm_View::CreateForObject(parent, object);
    FUnit = AsUnitBase(object);
    // Set before the controls exist and cleared at the end of PrepareMonitor. Meanwhile received
    // text, filter changes, capture, load and closing are ignored.
    SetUpdating(true);
    BuildControls();
}

void TForm_ViewUnitMonitorComms::BuildControls() {
    setObjectName(QStringLiteral("Form_ViewUnitMonitorComms"));
    setWindowTitle(QStringLiteral("Monitor Communications"));
    SetBorderStyle(TFormBorderStyle::bsDialog);
    gbTerminal = MakeControl<QGroupBox>(this, QStringLiteral("gbTerminal"), {8, 4, 623, 330});
    gbTerminal->setTitle(QStringLiteral("Terminal"));
    // The model comes first: both the view and its delegate are given it below.
    FLines = std::make_unique<TMonitorLinesModel>();
    lbTermWindow = MakeControl<QListView>(gbTerminal, QStringLiteral("lbTermWindow"), {8, 20, 607, 302});
    lbTermWindow->setModel(FLines.get());
    lbTermWindow->setItemDelegate(new TMonitorLineDelegate(*FLines, lbTermWindow));
    // Spares the view from asking the delegate for the height of each of many rows.
    lbTermWindow->setUniformItemSizes(true);
    // Tens of thousands of lines are laid out a batch at a time, so that the window keeps answering.
    lbTermWindow->setLayoutMode(QListView::Batched);
    QFont font(QStringLiteral("Terminal"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(ScaleValue(kMonitorFontHeight));
    lbTermWindow->setFont(font);
    QPalette palette = lbTermWindow->palette();
    palette.setColor(QPalette::Base, kMonitorBackground);
    lbTermWindow->setPalette(palette);
    // Connected after setModel, because setting a model gives the view a new selection model and a
    // connection to the old one would stay silent.
    connect(lbTermWindow->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { GuardedCall([this] { ShowDetails(); }); });

    gbCommunications = MakeControl<QGroupBox>(this, QStringLiteral("gbCommunications"), {8, 338, 623, 246});
    gbCommunications->setTitle(QStringLiteral("Communications"));
    BuildDisplayGroup();
    BuildUnitInfo();
    BuildPacketInfo();
    BuildStatus();
    Timer_Start = new QTimer(this);
    Timer_Start->setObjectName(QStringLiteral("Timer_Start"));
    // One shot per showing: showEvent starts the timer and hideEvent stops it if the window goes
    // away first.
    Timer_Start->setSingleShot(true);
    connect(Timer_Start, &QTimer::timeout, this, [this] { GuardedCall([this] { StartMonitoring(); }); });
    SetClientSize(ScaleValue(DesignWidth), ScaleValue(DesignHeight));
    Loaded();
}

void TForm_ViewUnitMonitorComms::BuildDisplayGroup() {
    gbDisplay = MakeControl<QGroupBox>(gbCommunications, QStringLiteral("gbDisplay"), {8, 18, 200, 96});
    gbDisplay->setTitle(QStringLiteral("Display"));
    btn_Monitor = MakeControl<QPushButton>(gbDisplay, QStringLiteral("btn_Monitor"), {8, 18, 184, 25});
    btn_Monitor->setText(QStringLiteral("Turn Monitoring OFF"));
    MakeLabel(gbDisplay, QStringLiteral("Label_Filter"), QStringLiteral("Filter by:"), 8, 50);
    cbSendRecFilter = MakeControl<QComboBox>(gbDisplay, QStringLiteral("cbSendRecFilter"), {8, 66, 184, 22});
    // The order of these entries is the index into the direction table of FilterChanged; both must
    // change together.
    cbSendRecFilter->addItems(
        {QStringLiteral("Sent & Received"), QStringLiteral("Sent Only"), QStringLiteral("Received Only")});
    cbSendRecFilter->setCurrentIndex(0);
    btn_Capture =
        MakeControl<QPushButton>(gbCommunications, QStringLiteral("btn_Capture"), {8, 122, 200, 25});
    btn_Capture->setText(QStringLiteral("Capture to File"));
    btn_LoadCapture =
        MakeControl<QPushButton>(gbCommunications, QStringLiteral("btn_LoadCapture"), {8, 152, 200, 25});
    btn_LoadCapture->setText(QStringLiteral("Load Capture File"));
    btn_Clear = MakeControl<QPushButton>(gbCommunications, QStringLiteral("btn_Clear"), {8, 182, 200, 25});
    btn_Clear->setText(QStringLiteral("Clear Display"));
    BitBtn_Close =
        MakeControl<QPushButton>(gbCommunications, QStringLiteral("BitBtn_Close"), {8, 212, 200, 25});
    BitBtn_Close->setText(QStringLiteral("Close"));
    // Push buttons in a dialog are auto default in Qt, so without this the Return key could press
    // one of them.
    for (QPushButton* button : {btn_Monitor, btn_Capture, btn_LoadCapture, btn_Clear, BitBtn_Close})
        button->setAutoDefault(false);
    SetButtonModalResult(BitBtn_Close, mrCancel);
    SetCancelButton(BitBtn_Close);
    connect(btn_Monitor, &QPushButton::clicked, this,
            [this] { GuardedCall([this] { ToggleMonitoring(); }); });
    connect(btn_Capture, &QPushButton::clicked, this, [this] { GuardedCall([this] { ToggleCapture(); }); });
    connect(btn_LoadCapture, &QPushButton::clicked, this, [this] { GuardedCall([this] { LoadCapture(); }); });
    connect(btn_Clear, &QPushButton::clicked, this, [this] { GuardedCall([this] { ClearDisplay(); }); });
    connect(cbSendRecFilter, &QComboBox::currentIndexChanged, this,
            [this](int index) { GuardedCall([this, index] { FilterChanged(index); }); });
}

void TForm_ViewUnitMonitorComms::BuildUnitInfo() {
    // Lies at exactly the same place as the radio packet group; ShowDetails shows one of them or
    // neither.
    gbUnitInfo = MakeControl<QGroupBox>(gbCommunications, QStringLiteral("gbUnitInfo"), {216, 18, 399, 220});
    gbUnitInfo->setTitle(QStringLiteral("Connection Information"));
    leModelName = MakeInfoEdit(gbUnitInfo, "leModelName", "Model", 8, 18);
    leDeviceName = MakeInfoEdit(gbUnitInfo, "leDeviceName", "Device Name", 204, 18);
    leLocation = MakeInfoEdit(gbUnitInfo, "leLocation", "Location", 8, 62);
    leDescription = MakeInfoEdit(gbUnitInfo, "leDescription", "Description", 204, 62);
    leowner = MakeInfoEdit(gbUnitInfo, "leowner", "Owner", 8, 106);
    leContact = MakeInfoEdit(gbUnitInfo, "leContact", "Contact", 204, 106);
}

void TForm_ViewUnitMonitorComms::BuildPacketInfo() {
    gbRadioPacketInfo =
        MakeControl<QGroupBox>(gbCommunications, QStringLiteral("gbRadioPacketInfo"), {216, 18, 399, 220});
    gbRadioPacketInfo->setTitle(QStringLiteral("Radio Packet Information"));
    leTimeStamp = MakeInfoEdit(gbRadioPacketInfo, "leTimeStamp", "Time Stamp", 8, 18);
    leSystemAddress = MakeInfoEdit(gbRadioPacketInfo, "leSystemAddress", "System Address", 204, 18);
    leFrequency = MakeInfoEdit(gbRadioPacketInfo, "leFrequency", "Frequency", 8, 62);
    leSignalStrength = MakeInfoEdit(gbRadioPacketInfo, "leSignalStrength", "Signal Strength", 204, 62);
    leSourceIP = MakeInfoEdit(gbRadioPacketInfo, "leSourceIP", "Source IP Address", 8, 106);
    leDestIP = MakeInfoEdit(gbRadioPacketInfo, "leDestIP", "Destination IP Address", 204, 106);
    leSourceMAC = MakeInfoEdit(gbRadioPacketInfo, "leSourceMAC", "Source MAC", 8, 150);
    leDestMAC = MakeInfoEdit(gbRadioPacketInfo, "leDestMAC", "Dest. MAC", 204, 150);
    // Hidden until a line with a decoded radio packet is selected.
    gbRadioPacketInfo->hide();
}

// Has to run after BuildDisplayGroup, since UpdateStatus at its end also sets the captions of the
// monitor and capture buttons.
void TForm_ViewUnitMonitorComms::BuildStatus() {
    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar"));
    status->setSizeGripEnabled(false);
    Panel_Monitoring = new QLabel(status);
    Panel_Monitoring->setObjectName(QStringLiteral("Panel_Monitoring"));
    // Wide enough for the longer of its two texts in the font it gets.
    const int longest = Panel_Monitoring->fontMetrics().horizontalAdvance(QStringLiteral("Monitoring OFF"));
    Panel_Monitoring->setFixedWidth(std::max(ScaleValue(85), longest + 2 * Panel_Monitoring->margin() + 6));
    Panel_Monitoring->setAutoFillBackground(true);
    Panel_Capture = new QLabel(status);
    Panel_Capture->setObjectName(QStringLiteral("Panel_Capture"));
    Panel_Capture->setFixedWidth(ScaleValue(kCapturePanelWidth));
    Panel_Capture->setAutoFillBackground(true);
    ProgressBar_Load = new QProgressBar(status);
    ProgressBar_Load->setObjectName(QStringLiteral("ProgressBar_Load"));
    ProgressBar_Load->setFixedWidth(ScaleValue(kLoadProgressWidth));
    ProgressBar_Load->setRange(0, kProgressSteps);
    ProgressBar_Load->hide();
    status->addWidget(Panel_Monitoring);
    status->addWidget(Panel_Capture);
    status->addWidget(ProgressBar_Load);
    status->setGeometry(0, 0, ScaleValue(DesignWidth), ScaleValue(22));
    SetAlign(status, TAlign::alBottom);
    UpdateStatus();
}

// Takes the unit's system address from a field view in the definition. Without a unit, with
// another kind of definition or without a fitting entry there is no view, and UnitSystemAddress
// then gives -1. An earlier view is dropped first, so a failed call does not leave the old one in
// use.
void TForm_ViewUnitMonitorComms::SetMonitorDefinition(TObject* definition) {
    FSystemAddressView.reset();
    const auto* form = dynamic_cast<const TXMLReferenceFormView*>(definition);
    if (!form || !FUnit)
        return;
    for (TXMLReferenceObject* item : form->Views()) {
        auto* view = dynamic_cast<TXMLReferenceFieldView*>(item);
        const TClassRef* viewClass = view ? view->FieldViewClass() : nullptr;
        // The entry needs both the right ID and an integer view class, because UnitSystemAddress
        // reads the value through TViewFieldInteger.
        if (!viewClass || view->ID() != QLatin1String("NetworkSystemAddress") ||
            !viewClass->InheritsFrom(TViewFieldInteger::ClassRef()))
            continue;
        FSystemAddressView =
            BuildViewObjectOfClass(viewClass, this, FUnit->FindField(view->StructRefID()), view);
        if (FSystemAddressView)
            FSystemAddressView->Refresh();
        // The first fitting entry decides, even if no view could be built from it.
        return;
    }
}

// Read afresh for each line decoded, so a changed field value takes effect with the next line. -1
// stands for no address known.
std::int32_t TForm_ViewUnitMonitorComms::UnitSystemAddress() const {
    const auto* view = dynamic_cast<const TViewFieldInteger*>(FSystemAddressView.get());
    return view && view->FieldInteger() ? std::int32_t(view->FieldInteger()->GetAsInteger()) : -1;
}

// ---- preparation, start and stop ----

void TForm_ViewUnitMonitorComms::PrepareMonitor() {
    gbUnitInfo->show();
    gbRadioPacketInfo->hide();
    FConnection = MakeConnection<Td8TelnetConnection>(FUnit);
    // Hooked up before the connect dialog runs. What arrives during it is dropped by
    // AppendReceived, because the form is still updating.
    FConnection->OnReceived = [this](QObject* sender, const QString& text) { AppendReceived(sender, text); };
    const int result = TForm_ViewUnitConnect::RunForUnit(this, FUnit, FConnection.get());
    // Kept as the form's own result, so the caller can tell whether the connect dialog was
    // accepted.
    setResult(result);
    // The dialog can end with OK without an open connection; that case alone is reported here, a
    // cancelled dialog is not.
    if (result == mrOk && !FConnection->IsConnected())
        TUiServices::Instance().ShowError(QStringLiteral("Failed to Connect"));
    if (FConnection->IsConnected())
        ShowUnitInfo();
    // From here on text is accepted and the form can be closed.
    SetUpdating(false);
    UpdateStatus();
}

void TForm_ViewUnitMonitorComms::ShowUnitInfo() {
    const TDeviceInfoRec& info = FConnection->Info;
    leModelName->setText(info.ModelName);
    leDeviceName->setText(info.DeviceName);
    leLocation->setText(info.Location);
    leDescription->setText(info.Description);
    leowner->setText(info.Owner);
    leContact->setText(info.Contact);
}

void TForm_ViewUnitMonitorComms::showEvent(QShowEvent* event) {
    TForm_View::showEvent(event);
    // Drops what the connection gathered before the window was shown, so it cannot be mistaken for
    // an answer to the monitor command.
    if (FConnection)
        FConnection->ClearReceived();
    FLines->Append(QStringLiteral("Initialising... Please Wait"));
    // The delay lets the window appear with the line above before the module is asked to start.
    Timer_Start->start(FStartDelayMs);
}

// Turns the module's monitor on and rebuilds the display around the result. Text received
// meanwhile is gathered instead of shown: after a refusal all of it is displayed, after a success
// just the traffic behind the module's answer.
void TForm_ViewUnitMonitorComms::StartMonitoring() {
    Timer_Start->stop();
    bool started = true;
    QString received;
    {
        FStarting = true;
        // Runs when the block is left, also by an exception, so the form cannot stay in its
        // starting state. The gathered pieces are joined into one text because an answer may be
        // spread over several of them.
        const auto held = qScopeGuard([&] {
            FStarting = false;
            received = std::exchange(FStartReceived, {}).join(QString());
        });
        // Without an open connection nothing is asked and nothing counts as refused; the window
        // then just shows "Ready.". The 3 stands for both directions, as in the filter's first
        // entry, and the 1 for on; hideEvent passes 0 for off.
        started = !FConnection || !FConnection->IsConnected() || FConnection->StartMonitor(3, 1);
    }
    if (!started) {
        // Must come before ShowMonitorRefusal, which clears FMonitoring; AppendReceived would drop
        // the text after that.
        AppendReceived(nullptr, received);
        ShowMonitorRefusal();
        return;
    }
    // Removes the "Initialising" line. The traffic to be shown below is safe in the local text
    // while display and connection are emptied.
    ClearDisplay();
    if (FConnection)
        FConnection->ClearReceived();
    FLines->Append(QStringLiteral("Ready."));
    // The empty last row is the open line that AppendReceived fills with the next text.
    FLines->Append(QString());
    // Traffic can arrive together with the answer, before the start call returns; without this
    // step those first lines would be lost.
    if (const QString traffic = TrafficAfterStart(received); !traffic.isEmpty())
        AppendReceived(nullptr, traffic);
}

void TForm_ViewUnitMonitorComms::hideEvent(QHideEvent* event) {
    // A window hidden before the delay has passed must not start the monitor afterwards.
    Timer_Start->stop();
    FLines->Append(QStringLiteral("Shutting Down... Please Wait"));
    // Guarded so that a failing stop command does not keep the base class from handling the event.
    if (FConnection && FConnection->IsConnected())
        GuardedCall([this] { FConnection->StartMonitor(3, 0); });
    TForm_View::hideEvent(event);
}

void TForm_ViewUnitMonitorComms::done(int result) {
    if (IsUpdating())
        return;
    // A load serves events, so the close button can be pressed in the middle of it. Closing at
    // once would clear the list under the running load. The result is stored instead, the load is
    // told to stop, and LoadCaptureFile calls done again when it has finished.
    if (FLoading) {
        FLoadCancelled = true;
        FCloseAfterLoad = result;
        return;
    }
    // Before the display is cleared, because ending the capture adds a line of its own.
    EndCapture();
    ClearDisplay();
    TForm_View::done(result);
}

void TForm_ViewUnitMonitorComms::FilterChanged(int index) {
    if (IsUpdating() || !FConnection)
        return;
    // Maps the filter entries to the module's direction numbers: index 0 to 3 for both, 1 to 1 for
    // sent, 2 to 2 for received. The clamp below turns the -1 of an empty selection into the first
    // entry.
    static constexpr std::array<int, 3> Directions{3, 1, 2};
    if (!FConnection->StartMonitor(Directions[std::size_t(std::clamp(index, 0, 2))], 1))
        ShowMonitorRefusal();
}

QStringList TForm_ViewUnitMonitorComms::FitToView(const QString& text) const {
    // The width of one character serves for all, as the list uses a fixed-pitch font. With 600
    // pixels and 8 per character, 600 / 8 - 1 gives 74 columns, one spare. A width of zero passes
    // 0 columns, which leaves the text unwrapped.
    const int character = lbTermWindow->fontMetrics().horizontalAdvance(QLatin1Char('M'));
    return WrapAtColumns(text, character > 0 ? lbTermWindow->viewport()->width() / character - 1 : 0);
}

void TForm_ViewUnitMonitorComms::ShowMonitorRefusal() {
    // The module's answers stay on screen: they tell why nothing will be monitored.
    FMonitoring = false;
    // Needs a connection, whose refusal text is shown; the callers come here after a failed
    // StartMonitor on it. The text is wrapped because the list draws each row on a single line.
    for (const QString& line :
         FitToView(QStringLiteral("Monitoring failed: ") + FConnection->MonitorRefusal()))
        AddLine(line);
    UpdateStatus();
}

// ---- received text ----

bool TForm_ViewUnitMonitorComms::FollowsLastLine() const {
    // True when nothing is selected or the last row is. Callers ask before they add lines, since
    // afterwards the selected row would no longer be the last and the list would stop following. A
    // user who selected an older line keeps that position.
    const QModelIndex current = lbTermWindow->currentIndex();
    return !current.isValid() || current.row() >= FLines->Count() - 1;
}

void TForm_ViewUnitMonitorComms::AppendReceived(QObject*, const QString& received) {
    // With monitoring off the text is dropped, not kept for later.
    if (!FMonitoring || IsUpdating())
        return;
    // While the monitor starts or a file loads, text is set aside in order of arrival. Shown at
    // once it would be cleared by the start, or end up between the lines of the file.
    if (FStarting) {
        FStartReceived.append(received);
        return;
    }
    if (FLoading) {
        FHeldReceived.append(received);
        return;
    }
    const bool follow = FollowsLastLine();
    const QString text = TrimChunk(received);
    // The rows change several times per chunk; the view repaints once at the end.
    lbTermWindow->setUpdatesEnabled(false);
    // Room is made before the new lines are added, so the list can exceed its limits by what one
    // chunk brings until the next one arrives.
    FLines->RemoveFirstToFit(MaxLines, MaxTextChars);
    // The code below writes into the last row, so that row must be an empty one.
    if (FLines->Count() == 0 || !FLines->Text(FLines->Count() - 1).isEmpty())
        FLines->Append(QString());
    TConsoleLine current;
    // The callback gets each finished line, stores it in the open row and completes it.
    // CompleteLine appends a new empty row, so the last row is the open one again for the next
    // line.
    AddConsoleText(current, text, MaxLineChars, [this](const TConsoleLine& line) {
        FLines->SetText(FLines->Count() - 1, WithCutMark(line.Text, line.LeftOut), line.LeftOut);
        CompleteLine(FLines->Count() - 1);
    });
    FLines->SetText(FLines->Count() - 1, WithCutMark(current.Text, current.LeftOut), current.LeftOut);
    // TrimChunk removed the closing line break, so the chunk's last line does not reach the
    // callback and is completed here. With "a\r\nb", "a" is completed by the callback and "b" by
    // this step.
    if (LastLineHasPrintable(text))
        CompleteLine(FLines->Count() - 1);
    // CompleteLine leaves an empty row behind; it goes so that the list ends with the last real
    // line.
    if (FLines->Count() > 0 && FLines->Text(FLines->Count() - 1).isEmpty())
        FLines->RemoveLast();
    lbTermWindow->setUpdatesEnabled(true);
    if (follow)
        SelectLast();
}

void TForm_ViewUnitMonitorComms::CompleteLine(int row) {
    // Copied before decoding replaces the row's text: the capture file gets the line as received,
    // so that it can be decoded again when loaded.
    const QString raw = FLines->Text(row);
    DecodeLine(row);
    if (FCapture)
        FCapture->write(CaptureFileLine(raw));
    // After decoding, because the colour is worked out from the decoded messages.
    ColourLine(row);
    FLines->Append(QString());
}

void TForm_ViewUnitMonitorComms::DecodeLine(int row) {
    // A cut line is shown as received.
    if (FLines->LeftOut(row) > 0)
        return;
    // The constructor, BindUnit and FormatLine all run before the row is touched, so a line that
    // cannot be decoded keeps its text and has no message. FormatLine has to be called before the
    // message is moved into the model.
    try {
        auto message = std::make_unique<TMonitorCommsObject>(this, FLines->Text(row));
        message->BindUnit(FUnit, UnitSystemAddress());
        FLines->SetText(row, message->FormatLine());
        FLines->SetMessage(row, std::move(message));
    } catch (const EDecodingError&) {
        // Shown as received.
    }
}

void TForm_ViewUnitMonitorComms::ColourLine(int row) {
    // The line is judged together with the messages shortly before it. Its own entry is the last
    // of the list, hence the index size - 1.
    const TMonitorMessages messages = FLines->MessagesBefore(row, PairingWindow);
    ColourMonitorLine(messages, messages.size() - 1, FColours, PairingWindow);
}

void TForm_ViewUnitMonitorComms::SelectLast() {
    if (FLines->Count() == 0)
        return;
    lbTermWindow->setCurrentIndex(FLines->index(FLines->Count() - 1));
    lbTermWindow->scrollToBottom();
    // Called directly because the selection signal stays silent when the same row is already
    // current, though its message may be new.
    ShowDetails();
}

// For the form's own notices, which are neither decoded nor written to the capture file. An empty
// last row without a message is used up first, so no blank line remains above the notice.
void TForm_ViewUnitMonitorComms::AddLine(const QString& text) {
    const bool follow = FollowsLastLine();
    if (FLines->Count() > 0 && FLines->Text(FLines->Count() - 1).isEmpty() &&
        !FLines->Message(FLines->Count() - 1))
        FLines->SetText(FLines->Count() - 1, text);
    else
        FLines->Append(text);
    if (follow)
        SelectLast();
}

// ---- details ----

void TForm_ViewUnitMonitorComms::ShowDetails() {
    const QModelIndex current = lbTermWindow->currentIndex();
    // Null covers three cases alike: no selection, a row beyond the end and a line that was not
    // decoded. Each shows the connection information.
    const TMonitorCommsObject* message =
        current.isValid() && current.row() < FLines->Count() ? FLines->Message(current.row()) : nullptr;
    if (!message) {
        gbRadioPacketInfo->hide();
        gbUnitInfo->show();
        return;
    }
    gbUnitInfo->hide();
    // A decoded line that is neither sent nor received has no packet fields to show, so both
    // groups stay hidden.
    if (message->Direction() == TMonitorCommsObject::DirOther) {
        gbRadioPacketInfo->hide();
        return;
    }
    const TFormatSettings& local = LocalFormatSettings();
    leTimeStamp->setText(FormatDateTime(local.LongTimeFormat, message->TimeStamp(), local));
    leSourceMAC->setText(message->SourceMAC());
    leDestMAC->setText(message->DestinationMAC());
    leSourceIP->setText(message->SourceIP());
    leDestIP->setText(message->DestinationIP());
    leFrequency->setText(message->Frequency());
    leSystemAddress->setText(QString::number(message->SystemAddress()));
    const bool tx = message->Direction() == TMonitorCommsObject::DirTx;
    leSignalStrength->setText(message->SignalStrength());
    // A sent packet has no received signal to show; the field goes together with its label, which
    // is found by the name MakeInfoEdit gave it.
    leSignalStrength->setVisible(!tx);
    gbRadioPacketInfo->findChild<QLabel*>(QStringLiteral("Label_SignalStrength"))->setVisible(!tx);
    const bool ack = message->IsAck();
    const TAppMonitorTexts& texts = AppStrings().Monitor;
    gbRadioPacketInfo->setTitle(tx ? (ack ? texts.TxAckRadioPacket : texts.TxRadioPacket)
                                   : (ack ? texts.RxAckRadioPacket : texts.RxRadioPacket));
    gbRadioPacketInfo->show();
}

// ---- buttons ----

void TForm_ViewUnitMonitorComms::ToggleMonitoring() {
    // Monitoring is only shown on once the module's monitor runs, over a connection that is open.
    if (!FMonitoring && FConnection && !FConnection->IsConnected() && !Reconnect())
        return;
    // Turning off just changes FMonitoring below and lets the module go on sending, with the text
    // dropped. When turned on again a start is therefore needed only if the connection reports no
    // running monitor.
    if (!FMonitoring && FConnection && FConnection->Monitoring() == 0 && !FConnection->StartMonitor(3, 1)) {
        ShowMonitorRefusal();
        return;
    }
    FMonitoring = !FMonitoring;
    AddLine(FMonitoring ? AppStrings().Monitor.MonitorStart : AppStrings().Monitor.MonitorStop);
    UpdateStatus();
    ShowDetails();
}

bool TForm_ViewUnitMonitorComms::Reconnect() {
    // Noted in the list before the question is put, so the loss stays on record even if the user
    // declines.
    AddLine(TForm_ViewUnitConnect::ConnectionLostText);
    const bool reconnected = TForm_ViewUnitConnect::OfferReconnect(this, FUnit, FConnection.get(),
                                                                   TForm_ViewUnitConnect::ConnectionLostText);
    if (reconnected)
        ShowUnitInfo();
    return reconnected;
}

void TForm_ViewUnitMonitorComms::ToggleCapture() {
    if (IsUpdating())
        return;
    // The same button ends a running capture, without asking for a file.
    if (IsCapturing()) {
        EndCapture();
        UpdateStatus();
        return;
    }
    TFileDialogRequest request;
    request.Title = QStringLiteral("Save Text File");
    request.Filter = kCaptureFilter;
    request.DefaultExt = QStringLiteral("txt");
    request.MustExist = false;
    request.ConfirmOverwrite = true;
    QString name;
    if (!TUiServices::Instance().SaveFileDialog(request, name) || name.isEmpty())
        return;
    auto file = std::make_unique<QFile>(name);
    // The capture counts as started once the file is open and all three bytes of its start are
    // written. Otherwise the file object is freed at the end of the method and FCapture stays
    // empty.
    if (file->open(QIODevice::WriteOnly | QIODevice::Truncate) && file->write(CaptureFileStart()) == 3) {
        FCapture = std::move(file);
        FCaptureName = name;
        AddLine(AppStrings().Monitor.LogToFileStart + QStringLiteral(" (") + name + QLatin1Char(')'));
    }
    UpdateStatus();
}

void TForm_ViewUnitMonitorComms::EndCapture() {
    // Makes a second call harmless; the destructor and done both call it whether or not a capture
    // runs.
    if (!FCapture)
        return;
    FCapture->close();
    FCapture.reset();
    // The name is copied because the member is cleared before the closing line is written. The
    // list may be missing when the form is destroyed without having been built, hence the test
    // below.
    const QString name = FCaptureName;
    FCaptureName.clear();
    if (FLines)
        AddLine(AppStrings().Monitor.LogToFileStop + QStringLiteral(" (") + name + QLatin1Char(')'));
}

void TForm_ViewUnitMonitorComms::LoadCapture() {
    if (IsUpdating() || FLoading)
        return;
    TFileDialogRequest request;
    request.Title = QStringLiteral("Capture to Text File");
    request.Filter = kCaptureFilter;
    request.DefaultExt = QStringLiteral("txt");
    QString name;
    if (!TUiServices::Instance().OpenFileDialog(request, name) || name.isEmpty())
        return;
    LoadCaptureFile(name);
}

// Brackets the load with its start and end lines and afterwards catches up on what events brought
// meanwhile. Text from the module is shown after the file's end line, and a close requested during
// the load comes last.
void TForm_ViewUnitMonitorComms::LoadCaptureFile(const QString& fileName) {
    if (IsUpdating() || FLoading)
        return;
    AddLine(AppStrings().Monitor.LoadFromFile + QStringLiteral(" (") + fileName + QLatin1Char(')'));
    {
        const TBusyCursor cursor;
        SetLoading(true);
        // Runs on each way out of the reading, including refusal, cancelling and exceptions.
        // Loading ends first, then the end line is written.
        const auto end = qScopeGuard([&] {
            SetLoading(false);
            AddLine(LoadEndLine(fileName));
        });
        ReadCaptureFile(fileName);
    }
    // Done after FLoading is off, since AppendReceived would otherwise set the same text aside
    // again. The list is emptied before the loop, so it holds nothing stale for the next load.
    for (const QString& held : std::exchange(FHeldReceived, {}))
        AppendReceived(nullptr, held);
    if (const std::optional<int> close = std::exchange(FCloseAfterLoad, std::nullopt))
        done(*close);
}

void TForm_ViewUnitMonitorComms::ReadCaptureFile(const QString& fileName) {
    TUiServices& ui = TUiServices::Instance();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        ui.ShowError(CaptureFileMessage(fileName, QStringLiteral("cannot be read. ") + ReadFailure(file)));
        return;
    }
    // Used for the progress alone; the reading itself goes on until no more bytes come.
    const qint64 size = file.size();
    QByteArray chunk = file.read(kCaptureChunkBytes);
    // Judged by the first chunk, before any line is shown, so a file of another encoding adds
    // nothing but the start and end lines.
    if (const QString refusal = CaptureEncodingRefusal(chunk); !refusal.isEmpty()) {
        ui.ShowError(CaptureFileMessage(fileName, refusal));
        return;
    }
    // Room for the load's own lines, which name the file twice.
    TCaptureTail tail(std::size_t(MaxLines - kLoadOwnLines),
                      MaxTextChars - 2 * fileName.size() - kLoadOwnChars);
    TCaptureLineSplitter splitter(MaxLineChars);
    QList<TCaptureLine> lines;
    qint64 done = 0;
    QElapsedTimer slice;
    slice.start();
    while (!chunk.isEmpty()) {
        // A zero byte anywhere is refused as in the first bytes: capture files never hold one.
        if (chunk.contains('\0')) {
            // Found in a later chunk, this still leaves the file's earlier lines unshown, because
            // they have so far gone only into the tail.
            ui.ShowError(CaptureFileMessage(fileName, kNoTextRefusal));
            return;
        }
        splitter.Feed(chunk, lines);
        tail.Add(lines);
        done += chunk.size();
        if (slice.elapsed() >= kLoadSliceMs) {
            // A file half read stands at 450, half of the 900 reading steps. The divisor is at
            // least 1, which avoids a division by zero for a file that reports no size.
            SetLoadProgress(done * kReadingSteps / std::max<qint64>(size, 1));
            if (!ServeEventsDuringLoad())
                return;
            // Restarted after the events, so the time they took is not charged to the next slice.
            slice.restart();
        }
        chunk = file.read(kCaptureChunkBytes);
    }
    // A read returns no bytes both at the end of the file and on an error; the error state tells
    // which it was.
    const bool readWhole = file.error() == QFileDevice::NoError;
    const QString failure = ReadFailure(file);
    // Hands over a last line that has no line break behind it.
    splitter.Finish(lines);
    tail.Add(lines);
    if (tail.Total() == 0 && readWhole) {
        ui.ShowWarning(CaptureFileMessage(fileName, QStringLiteral("is empty: it holds no lines.")));
        return;
    }
    // Both numbers come from the tail: with 50 lines read and 40 kept the notice names 10 and 40.
    if (tail.LeftOut() > 0)
        AddLine(
            QStringLiteral("%1 earlier lines of the file were left out: the display keeps its last %2 lines.")
                .arg(tail.LeftOut())
                .arg(tail.Lines().size()));
    // The length of the end line is added so that it still fits within the character limit after
    // the file's lines.
    ShowCaptureLines(tail.Lines(), tail.Chars() + LoadEndLine(fileName).size());
    // Reported last: the part that could be read is on screen by then.
    if (!readWhole)
        ui.ShowError(
            CaptureFileMessage(fileName, QStringLiteral("could not be read to its end. ") + failure));
}

void TForm_ViewUnitMonitorComms::ShowCaptureLines(const std::deque<TCaptureLine>& lines, qint64 chars) {
    // Room for the lines and "End" within the caps: the oldest lines of the list go first.
    FLines->RemoveFirstToFit(MaxLines - int(lines.size()) - 1, MaxTextChars - chars);
    const bool follow = FollowsLastLine();
    QElapsedTimer slice;
    slice.start();
    lbTermWindow->setUpdatesEnabled(false);
    // Painting is restored also when the method is left by an exception while updates are off.
    const auto update = qScopeGuard([this] { lbTermWindow->setUpdatesEnabled(true); });
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ShowLine(lines[i]);
        if (slice.elapsed() >= kLoadSliceMs) {
            SetLoadProgress(kReadingSteps +
                            qint64(i) * (kProgressSteps - kReadingSteps) / qint64(lines.size()));
            // Updates go on for the events so that the lines added so far are painted, and off
            // again for the next slice.
            lbTermWindow->setUpdatesEnabled(true);
            // A cancelled load keeps the lines already added and moves no selection.
            if (!ServeEventsDuringLoad())
                return;
            lbTermWindow->setUpdatesEnabled(false);
            slice.restart();
        }
    }
    lbTermWindow->setUpdatesEnabled(true);
    if (follow)
        SelectLast();
}

void TForm_ViewUnitMonitorComms::SetLoading(bool loading) {
    FLoading = loading;
    // Reset at both ends, so a cancel belongs to one load. The held text and the stored close
    // result are cleared at the start alone, because LoadCaptureFile still needs them after the
    // end.
    FLoadCancelled = false;
    if (loading) {
        FHeldReceived.clear();
        FCloseAfterLoad.reset();
    }
    // These would change the list or the capture in the middle of a load. The close button is left
    // out, as it is the way to cancel.
    for (QPushButton* button : {btn_Monitor, btn_Capture, btn_LoadCapture, btn_Clear})
        button->setEnabled(!loading);
    ProgressBar_Load->setValue(0);
    ProgressBar_Load->setVisible(loading);
    // The capture panel gives up the bar's width while the bar is visible: 500 becomes 350 plus
    // 150, so the status line keeps its length. UpdateStatus has to follow, since it shortens the
    // capture text to the panel's current width.
    Panel_Capture->setFixedWidth(
        ScaleValue(loading ? kCapturePanelWidth - kLoadProgressWidth : kCapturePanelWidth));
    UpdateStatus();
}

void TForm_ViewUnitMonitorComms::SetLoadProgress(qint64 step) {
    // Clamped because a file that grows while it is read can yield more steps than its first size
    // allows.
    ProgressBar_Load->setValue(int(std::clamp<qint64>(step, 0, kProgressSteps)));
}

bool TForm_ViewUnitMonitorComms::ServeEventsDuringLoad() {
    // Painting, user input and received data are handled here, so any of the form's handlers may
    // run before this returns. The loading flag keeps them from touching the list; a close request
    // shows up as FLoadCancelled.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return !FLoadCancelled;
}

void TForm_ViewUnitMonitorComms::ShowLine(const TCaptureLine& line) {
    // The counterpart of CompleteLine for a file's line: it is not written to a capture and leaves
    // no empty row behind. The cut mark is added here because the splitter delivers the count
    // apart from the bytes.
    FLines->Append(WithCutMark(QString::fromUtf8(line.Bytes), line.LeftOut), line.LeftOut);
    const int row = FLines->Count() - 1;
    DecodeLine(row);
    ColourLine(row);
}

void TForm_ViewUnitMonitorComms::ClearDisplay() {
    FLines->Clear();
    // Resetting the model drops the selection without a signal, so the details are switched back
    // to the connection information here.
    ShowDetails();
}

// Brings panels and button captions in line with the monitoring and capture state. Nothing calls
// it by itself, so each method that changes either state has to.
void TForm_ViewUnitMonitorComms::UpdateStatus() {
    const auto paint = [](QLabel* panel, const QString& text, const QColor& colour) {
        panel->setText(text);
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, colour);
        panel->setPalette(palette);
    };
    paint(Panel_Monitoring, FMonitoring ? QStringLiteral("Monitoring ON") : QStringLiteral("Monitoring OFF"),
          FMonitoring ? QColor(0, 255, 0) : QColor(255, 0, 0));
    if (IsCapturing())
        paint(Panel_Capture,
              Panel_Capture->fontMetrics().elidedText(QStringLiteral("Capturing to ") + FCaptureName,
                                                      Qt::ElideMiddle, Panel_Capture->width()),
              QColor(255, 255, 0));
    else
        paint(Panel_Capture, QStringLiteral("Capture OFF"), palette().color(QPalette::Window));
    // The captions name what the next click does, the panels what is the case now.
    btn_Capture->setText(IsCapturing() ? QStringLiteral("End Capture") : QStringLiteral("Capture to File"));
    btn_Monitor->setText(FMonitoring ? QStringLiteral("Turn Monitoring OFF")
                                     : QStringLiteral("Turn Monitoring ON"));
}

// The texts as displayed: decoded lines in their formatted form, cut ones with their mark.
QStringList TForm_ViewUnitMonitorComms::LineTexts() const {
    QStringList texts;
    for (int row = 0; row < FLines->Count(); ++row)
        texts.append(FLines->Text(row));
    return texts;
}
