// "Monitor Communications": a module's radio traffic, one decoded and coloured line per packet.
#pragma once

#include "comms/EthernetCommsObject.h"
#include "comms/MonitorCommsObject.h"
#include "project/UnitMonitorWindow.h"
#include "views/FormView.h"

#include <QAbstractListModel>

#include <deque>
#include <memory>
#include <optional>

class QComboBox;
class QFile;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QPushButton;
class QTimer;
class TUnitBase;
class TViewObjectBasic;

// The list's lines, each with the message it decoded into (none for other lines) and the count of characters
// cut from it (its text then ends with the cut mark). It counts the characters of their text as received: a
// message's raw line, the text of other lines.
class TMonitorLinesModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    int Count() const { return int(FLines.size()); }
    const QString& Text(int row) const { return FLines[std::size_t(row)].Text; }
    TMonitorCommsObject* Message(int row) const { return FLines[std::size_t(row)].Message.get(); }
    qint64 LeftOut(int row) const { return FLines[std::size_t(row)].LeftOut; }
    qint64 TextChars() const { return FTextChars; }
    void Append(const QString& text, qint64 leftOut = 0);
    void SetText(int row, const QString& text, qint64 leftOut = 0);
    void SetMessage(int row, std::unique_ptr<TMonitorCommsObject> message);
    // The first lines with their messages; nothing for a count below 1.
    void RemoveFirst(int count);
    // The fewest first lines, so that at most the count of lines and of characters remain.
    void RemoveFirstToFit(int maxLines, qint64 maxChars);
    void RemoveLast();
    void Clear();
    // The messages of the lines up to the row, the window before it included.
    TMonitorMessages MessagesBefore(int row, int window) const;

private:
    struct TLine {
        QString Text;
        std::unique_ptr<TMonitorCommsObject> Message;
        qint64 LeftOut = 0;
    };
    static qint64 Chars(const TLine& line);

    std::deque<TLine> FLines;
    qint64 FTextChars = 0;
};

// Connects through "Connect to Unit" (its result is the window's modal result), starts the module's
// monitor one second after showing and stops it on hiding. Captures raw lines to a file and loads them back:
// a capture file is read in chunks while the window goes on working, and only its last lines are shown,
// within the same caps as the live traffic. A line keeps at most MaxLineChars characters, the list at most
// MaxLines lines and MaxTextChars characters of received text: the oldest lines go first.
class TForm_ViewUnitMonitorComms : public TForm_View, public IUnitMonitorWindow {
    Q_OBJECT
    T_DECLARE_CLASS(TForm_ViewUnitMonitorComms)
public:
    static constexpr int DesignWidth = 639;
    static constexpr int DesignHeight = 612;
    static constexpr int MaxLines = 30000;
    static constexpr qsizetype MaxLineChars = MonitorLineMaxChars;
    static constexpr qint64 MaxTextChars = 4 * 1024 * 1024;
    static constexpr int PairingWindow = 100;
    static constexpr int StartDelayMs = 1000;

    TForm_ViewUnitMonitorComms();
    ~TForm_ViewUnitMonitorComms() override;

    // ---- the window faces ----
    void SetMonitorDefinition(TObject* definition) override;
    void PrepareMonitor() override;
    int ModalResult() const override { return TForm_View::ModalResult(); }
    int ShowModal() override { return TForm_View::ShowModal(); }
    // Refused while updating; ends the capture and frees the lines.
    void done(int result) override;

    // The connection's received text.
    void AppendReceived(QObject* sender, const QString& text);
    void ToggleMonitoring();
    void ToggleCapture();
    // Asks for a capture file and loads it.
    void LoadCapture();
    // Shows the file's last lines (within the caps with the load's own lines) and says how many earlier ones
    // were left out; a file that is empty, unreadable or no UTF-8 text (a zero byte anywhere) gets a message
    // instead. Returns when
    // the file is shown; the window's events are served meanwhile. Closing the window stops the load.
    void LoadCaptureFile(const QString& fileName);
    bool IsLoading() const { return FLoading; }
    void ClearDisplay();
    // Shows the details of the selected line.
    void ShowDetails();
    void SetStartDelay(int milliseconds) { FStartDelayMs = milliseconds; }
    // The unit's system address as the "NetworkSystemAddress" field view gives it; -1 without one.
    std::int32_t UnitSystemAddress() const;

    Td8TelnetConnection* Connection() const { return FConnection.get(); }
    TMonitorLinesModel& Lines() const { return *FLines; }
    bool IsMonitoring() const { return FMonitoring; }
    bool IsCapturing() const { return !FCaptureName.isEmpty(); }
    QStringList LineTexts() const;

    QGroupBox* gbTerminal = nullptr;
    QListView* lbTermWindow = nullptr;
    QGroupBox* gbCommunications = nullptr;
    QGroupBox* gbDisplay = nullptr;
    QPushButton* btn_Monitor = nullptr;
    QComboBox* cbSendRecFilter = nullptr;
    QGroupBox* gbUnitInfo = nullptr;
    QLineEdit* leModelName = nullptr;
    QLineEdit* leDeviceName = nullptr;
    QLineEdit* leLocation = nullptr;
    QLineEdit* leDescription = nullptr;
    QLineEdit* leowner = nullptr;
    QLineEdit* leContact = nullptr;
    QGroupBox* gbRadioPacketInfo = nullptr;
    QLineEdit* leTimeStamp = nullptr;
    QLineEdit* leSystemAddress = nullptr;
    QLineEdit* leFrequency = nullptr;
    QLineEdit* leSignalStrength = nullptr;
    QLineEdit* leSourceIP = nullptr;
    QLineEdit* leDestIP = nullptr;
    QLineEdit* leSourceMAC = nullptr;
    QLineEdit* leDestMAC = nullptr;
    QPushButton* btn_Capture = nullptr;
    QPushButton* btn_LoadCapture = nullptr;
    QPushButton* btn_Clear = nullptr;
    QPushButton* BitBtn_Close = nullptr;
    QLabel* Panel_Monitoring = nullptr;
    QLabel* Panel_Capture = nullptr;
    // Beside the capture panel while a capture file loads.
    QProgressBar* ProgressBar_Load = nullptr;
    QTimer* Timer_Start = nullptr;

protected:
    void CreateForObject(QObject* parent, TObject* object) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void BuildControls();
    void BuildDisplayGroup();
    void BuildUnitInfo();
    void BuildPacketInfo();
    void BuildStatus();
    void StartMonitoring();
    void FilterChanged(int index);
    // The module refused its monitor: shown off, with the reason as a line.
    void ShowMonitorRefusal();
    // The text as lines that fit the terminal's width.
    QStringList FitToView(const QString& text) const;
    void AddLine(const QString& text);
    // Decodes, captures and colours the line at the row; a new empty line follows.
    void CompleteLine(int row);
    // The line at the row becomes its message's display line; a line that is no message stays as it is.
    void DecodeLine(int row);
    void ShowLine(const TCaptureLine& line);
    // Reads the file's lines in chunks and shows its last ones, or the message why it cannot.
    void ReadCaptureFile(const QString& fileName);
    void ShowCaptureLines(const std::deque<TCaptureLine>& lines, qint64 chars);
    // The controls that add lines rest while a capture file loads; the progress shows.
    void SetLoading(bool loading);
    // Of ProgressBar_Load's 1000 steps.
    void SetLoadProgress(qint64 step);
    // Serves the window's events between two steps of a load; false when the load is to stop.
    bool ServeEventsDuringLoad();
    void ColourLine(int row);
    void SelectLast();
    bool FollowsLastLine() const;
    void EndCapture();
    void UpdateStatus();
    // The connection group from the connection's identity.
    void ShowUnitInfo();
    // A lost connection told as a line, a reconnection offered; true when the connection is open again.
    bool Reconnect();

    TUnitBase* FUnit = nullptr;
    TConnectionPtr<Td8TelnetConnection> FConnection;
    std::unique_ptr<TMonitorLinesModel> FLines;
    std::unique_ptr<QFile> FCapture;
    QString FCaptureName;
    bool FMonitoring = true;
    TMonitorColours FColours;
    // The "NetworkSystemAddress" field view of the definition.
    std::unique_ptr<TViewObjectBasic> FSystemAddressView;
    int FStartDelayMs = StartDelayMs;
    bool FLoading = false;
    bool FLoadCancelled = false;
    // The result of a close asked for during a load, carried out when the load has stopped.
    std::optional<int> FCloseAfterLoad;
    // Traffic received during a load, shown after it.
    QStringList FHeldReceived;
    // Text received while the monitor starts: the start's answers, then maybe the first traffic.
    bool FStarting = false;
    QStringList FStartReceived;
};
