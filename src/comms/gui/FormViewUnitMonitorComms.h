// "Monitor Communications": a module's radio traffic, one decoded and coloured line per packet.
#pragma once

#include "comms/EthernetCommsObject.h"
#include "comms/MonitorCommsObject.h"
#include "project/UnitMonitorWindow.h"
#include "views/FormView.h"

#include <QAbstractListModel>

#include <deque>
#include <memory>

class QComboBox;
class QFile;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QTimer;
class TUnitBase;
class TViewObjectBasic;

// The list's lines, each with the message it decoded into (none for other lines).
class TMonitorLinesModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    int Count() const { return int(FLines.size()); }
    const QString& Text(int row) const { return FLines[std::size_t(row)].Text; }
    TMonitorCommsObject* Message(int row) const { return FLines[std::size_t(row)].Message.get(); }
    void Append(const QString& text);
    void SetText(int row, const QString& text);
    void SetMessage(int row, std::unique_ptr<TMonitorCommsObject> message);
    // The first lines with their messages; nothing for a count below 1.
    void RemoveFirst(int count);
    void RemoveLast();
    void Clear();
    // The messages of the lines up to the row, the window before it included.
    TMonitorMessages MessagesBefore(int row, int window) const;

private:
    struct TLine {
        QString Text;
        std::unique_ptr<TMonitorCommsObject> Message;
    };
    std::deque<TLine> FLines;
};

// Connects through "Connect to Unit" (its result is the window's modal result), starts the module's
// monitor one second after showing and stops it on hiding. Captures raw lines to a file and loads them back.
class TForm_ViewUnitMonitorComms : public TForm_View, public IUnitMonitorWindow {
    Q_OBJECT
    T_DECLARE_CLASS(TForm_ViewUnitMonitorComms)
public:
    static constexpr int DesignWidth = 639;
    static constexpr int DesignHeight = 612;
    static constexpr int MaxLines = 30000;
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
    void LoadCapture();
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
    void AddLine(const QString& text);
    // Decodes, captures and colours the line at the row; a new empty line follows.
    void CompleteLine(int row);
    // The line at the row becomes its message's display line; a line that is no message stays as it is.
    void DecodeLine(int row);
    void ShowLine(const QString& raw);
    void ColourLine(int row);
    void SelectLast();
    bool FollowsLastLine() const;
    void EndCapture();
    void UpdateStatus();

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
};
