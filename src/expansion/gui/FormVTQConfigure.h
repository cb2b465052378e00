// The expansion module configurator: connection, detection, configuration, check and calibration pages.
#pragma once

#include "FormVTQPulsedOut.h"
#include "RadioGrid.h"

#include "expansion/VTQ_Modbus.h"
#include "views/Form.h"

#include <QList>
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimeEdit;
class QTimer;
class QToolButton;
class TSpinEdit;

// TForm_VTQConfigure: "Serial Expansion Module Configuration". A page control with the Connect page and
// one set of pages per module type, of which only the connected module's set shows, beside the "Module
// Detected" panel. The connection, status panel, display format and writers are in VTQGeneral.cpp, the
// digital I/O and analogue input pages in VTQInputPages.cpp, the analogue output and calibration pages in
// VTQOutputPages.cpp.
class TForm_VTQConfigure : public TForm {
    Q_OBJECT
public:
    // The pages in their order.
    enum TPage {
        pgConnect,
        pgComms,
        pgPulseInputsSetup,
        pgPulsedOutputsSetup,
        pgDIOCheck,
        pgDIOResults,
        pgSEVoltageInput,
        pgDiffVoltageInput,
        pgSECurrentInput,
        pgDiffCurrentInput,
        pgAINCalibration,
        pgAINCheck,
        pgAINResults,
        pgVoltageOutput,
        pgCurrentOutput,
        pgAOTCalibration,
        pgAOTCheck,
        pgAOTResults,
        PageCount
    };
    // A page of a module's set and whether it is a factory page.
    struct TTabSheetSet {
        TPage Page;
        bool Factory;
    };
    enum TModuleSet { msDigital, msInput, msOutput };

    explicit TForm_VTQConfigure(QObject* owner);
    ~TForm_VTQConfigure() override;

    // The only way the window opens: False, showing nothing, unless unrestricted or the expected type is a
    // module type. Shows the window modally on the port.
    bool ShowConfigurator(bool unrestricted, std::uint16_t expectedType, int port);
    // The window that edits the pulse output targets.
    void SetPulsedOutForm(TForm_VTQPulsedOut* form) { FPulsedOut = form; }
    // The port chosen in the window's own list.
    int SelectedPort() const;

    // Whether the calibration and results pages can show; the settings' [VTQ] FactoryPages at creation.
    bool FactoryPagesEnabled = false;
    bool Unrestricted = true;
    std::uint16_t ExpectedModuleType = 0;
    bool HideZeroTo20mA = false;
    std::uint16_t ModuleType = 0xFFFF;
    bool DisplayHex = false;
    std::array<std::uint16_t, 8> HardwareCodeCache{};
    std::array<std::uint16_t, 8> ScaleCodeCache{};
    TVTQConnection Connection;

    // ---- connection and general logic ----
    void VTQConnect();
    bool IsConnectedModule(bool verbose);
    bool VTQSaveSettings(int commandRegister);
    bool WriteSwitchAndHardwareCodes(const TWordArray& switchWords, const TWordArray& hardwareWords);
    bool WriteScaleCodes(const TWordArray& codes);
    void ReadChannelSetup(std::uint16_t moduleType);
    bool ShowModuleDetails();
    void RefreshStatusPanel();
    void ClearStatusPanel();
    void SetModuleComms();
    void ReadUpdateTimes();
    void SaveUpdateTimes();
    void ClampUpdateTime(QTimeEdit* picker);
    void PollTimerTick();
    void SetDisplayFormat(bool hex);
    void ShowPageSet(TModuleSet set, bool visible);
    bool PollTimerActive() const;
    int PollTimerInterval() const;

    // ---- digital I/O and analogue input pages ----
    void SetUpDigitalPages();
    void SetUpInputPages();
    void ReadMaximumRates();
    void SaveMaximumRates();
    void RefreshDigitalCheck();
    void RefreshInputCheck();

    // ---- analogue output pages and calibration ----
    void SetUpOutputPages();
    void RefreshOutputCheck();
    void RefreshInputCalibration();
    void RefreshOutputCalibration();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // The page control keeps its left, top and right margins, the status panel its top and right ones.
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The "ON"/"OFF" rows, input labels and pulse texts of a check page.
    struct TCheckPage {
        TPage Page = pgDIOCheck;
        QList<QRadioButton*> On;
        QList<QRadioButton*> Off;
        QList<QLabel*> Inputs;
        QList<QLabel*> PulseInCounts;
        QList<QLabel*> PulseInRates;
        QList<QLabel*> Scaled;
        QList<QLineEdit*> Outputs;
        QLineEdit* CopyEdit = nullptr;
        QList<QLabel*> PulseOutCounts;
        QList<QLabel*> PulseOutTargets;
        QCheckBox* Edit = nullptr;
        QPushButton* Send = nullptr;
        QPushButton* EditTargets = nullptr;
    };
    // A configuration page of an analogue module.
    struct TConfigPage {
        TPage Page = pgSEVoltageInput;
        bool Voltage = true;
        bool Differential = false;
        bool Output = false;
        TWordArray SwitchWords;
        std::uint16_t Hardware = 0;
        QCheckBox* DipSet = nullptr;
        QPushButton* SaveConfig = nullptr;
        QGroupBox* Scale = nullptr;
        TRadioGrid* Grid = nullptr;
        TRadioGrid* SourceSink = nullptr;
        QPushButton* SaveScales = nullptr;
        QPushButton* ReadScales = nullptr;
    };
    // A calibration page.
    struct TCalibrationPage {
        TPage Page = pgAINCalibration;
        bool Output = false;
        QList<QLabel*> LiveRaw;
        QList<QLineEdit*> RawLow;
        QList<QLineEdit*> ReadingLow;
        QList<QLineEdit*> RawHigh;
        QList<QLineEdit*> ReadingHigh;
        QList<QLineEdit*> Span;
        QList<QLineEdit*> Offset;
        QPushButton* Convert = nullptr;
        QLineEdit* All = nullptr;
        QRadioButton* Low = nullptr;
        QRadioButton* High = nullptr;
    };

    // ---- creation ----
    void BuildControls();
    void BuildStatusPanel();
    void BuildConnectPage();
    void BuildCommsPage();
    void BuildPulseInputsSetupPage();
    void BuildPulsedOutputsSetupPage();
    void BuildCheckPage(TCheckPage& page, const QString& prefix, int outputs);
    void BuildConfigPage(TConfigPage& page, const QString& prefix);
    void BuildCalibrationPage(TCalibrationPage& page, const QString& prefix);
    void BuildResultsPage(TPage page, const QString& prefix, bool analogue);
    void BuildPageSets();
    void SizeWindow();
    QWidget* AddPage(TPage page, const QString& name, const QString& caption, int tag);
    QPushButton* AddButton(QWidget* parent, const QString& name, const QString& caption, const QRect& bounds,
                           const std::function<void()>& onClick);
    void ConnectClicked();
    // VTQConnect's steps.
    void ConnectSteps();
    void FormatClicked(bool hex);
    void RefreshPorts();
    // The port and slave address of the last run, read once; the port only when none is given.
    void RestoreConnectionSettings(int& port);
    void StoreConnectionSettings() const;
    void PageChanged(int index);
    // What showing a page, or changing the display format on it, redisplays.
    void RedisplayPage(TPage page, bool shown);
    void EditTargetsClicked(const TCheckPage& page);

    // ---- general helpers ----
    // Runs the procedure with the hourglass cursor.
    static void Busy(const std::function<void()>& procedure);
    QString Text(std::int64_t value, int digits = 4) const;
    // Boxes show only while the window does: closing it ends the operation without them.
    void ShowInformation(const QString& text) const;
    void ShowError(const QString& text);
    bool ReadInputs(int first, int count, TWordArray& words);
    // What could not be read, with the reason of the last failed operation.
    QString ReadFailure(const QString& what) const;
    // One error box for the failed reads.
    void ShowReadFailures(const QStringList& failures);
    // Collects the error boxes of the procedure and shows them once, each text once.
    void WithOneErrorBox(const std::function<void()>& procedure);
    // Marks the controls as not read from the module and empties the edits among them; a value put in one
    // later removes its mark (ClearUnread).
    static void MarkUnread(const QList<QWidget*>& controls);
    static void ClearUnread(QWidget* control);
    // Marks the control as not read and keeps its value.
    static void KeepUnread(QWidget* control);
    // What a value that could not be read shows.
    static QString NotReadText();
    static bool AnyUnread(const QList<QWidget*>& controls);
    template <class T> static QList<QWidget*> Controls(const QList<T*>& controls) {
        return {controls.begin(), controls.end()};
    }
    // A failed write with the reason.
    QString WriteFailure(const QString& text) const;
    // A failed save command: the values reached the module, but it did not store them.
    QString SaveFailure(const QString& text, int commandRegister) const;
    // Stops polling and says that the module does not answer, with the Reconnect button; false hides both.
    void ShowModuleLost(bool lost);
    void SetModuleInfo(const QString& text);
    void ShowPulseOutputCounts(const QList<QLabel*>& texts);
    void ShowPulseOutputTargets(const QList<QLabel*>& texts);
    void RedisplayTargets(const QList<QLabel*>& texts);
    void RefreshChecks(TCheckPage& page, int bits);
    void SendDigitalOutputs(const TCheckPage& page);
    void EditClicked(const TCheckPage& page);
    TPage ActivePage() const;
    void SelectNextVisiblePage();

    // ---- configuration pages ----
    void SetGridFromCodes(TRadioGrid* grid, const TWordArray& codes, bool pairs);
    void SetSourceSinkFromCodes(TRadioGrid* grid, const TWordArray& codes);
    void SetScaleGroupEnabled(TConfigPage& page, bool enabled);
    void DipSetClicked(TConfigPage& page);
    void SaveConfigurationClicked(TConfigPage& page);
    void ReadScalesClicked(TConfigPage& page);
    void SaveScalesClicked(TConfigPage& page);
    // Marks every row of the page's grid as not read, or none. Choosing a range in a row removes its mark.
    static void MarkScalesUnread(const TConfigPage& page, bool unread);
    // False, with an error box naming them, while rows are neither read from the module nor chosen.
    bool ScalesChosenOrRead(const TConfigPage& page);
    void SaveOutputScales(TConfigPage& page);
    QList<TConfigPage*> InputConfigPages();
    QList<TConfigPage*> OutputConfigPages();

    // ---- calibration ----
    TCalibrationPage& CalibrationOf(bool output) { return output ? FAOTCalibration : FAINCalibration; }
    void CalculateCalibration(TCalibrationPage& page);
    // "Read from module": the failures in an error box.
    void ReadCalibration(TCalibrationPage& page);
    // Reads spans and offsets; a part that fails is emptied and marked. The failures.
    QStringList ReadCalibrationFrom(TCalibrationPage& page);
    void SaveCalibration(TCalibrationPage& page);
    // The module still has the page's type; otherwise an error box says why nothing is saved.
    bool CalibrationModuleConnected(const TCalibrationPage& page);
    // Marks the live raw values as not read, the reason in their tips.
    void MarkLiveUnread(TCalibrationPage& page, const QString& reason);
    // The "<" buttons: the live raw value into the grid, refused when it was not read.
    void CopyLiveRaw(TCalibrationPage& page, int row, bool high);
    void DefaultCalibration(TCalibrationPage& page);
    void ClearCalibrationGrid(TCalibrationPage& page);
    void ConvertInputCalibration();
    void RedisplayCalibration(TCalibrationPage& page);
    void UpdateConvertButton();
    void ShowOutputCheckPage();
    void RedisplayOutputCheck();
    void CopyOutputs();

    QPointer<TForm_VTQPulsedOut> FPulsedOut;
    QMenuBar* MainMenu = nullptr;
    QAction* MenuItem_Dec = nullptr;
    QAction* MenuItem_Hex = nullptr;
    QToolButton* SpeedButton_Dec = nullptr;
    QToolButton* SpeedButton_Hex = nullptr;
    QLabel* Label_ModbusInfo = nullptr;
    QLabel* Label_ModuleTypeInfo = nullptr;
    // Shown while an operation waits for the module.
    QLabel* Label_Waiting = nullptr;
    QTabWidget* PageControl = nullptr;
    std::array<QWidget*, PageCount> FPages{};
    std::array<QList<TTabSheetSet>, 3> FPageSets;
    QTimer* PollTimer = nullptr;
    int FPageRightMargin = 0;
    int FPanelRightMargin = 0;

    // Status panel.
    QGroupBox* GroupBox_ModuleDetected = nullptr;
    QLabel* Label_ModelName = nullptr;
    QLabel* Label_ModuleType = nullptr;
    QLabel* Label_Hardware = nullptr;
    QList<QLabel*> FChannelLabels;
    QLabel* Label_Firmware = nullptr;
    QLabel* Label_PCBRevision = nullptr;
    QLabel* Label_PCBSerial = nullptr;
    QPushButton* Button_UpdateStatusPanel = nullptr;
    QLabel* Label_ModuleLost = nullptr;
    QPushButton* Button_Reconnect = nullptr;

    // Connect and Comms pages.
    QComboBox* ComboBox_BaudRate = nullptr;
    QComboBox* ComboBox_Parity = nullptr;
    QComboBox* ComboBox_StopBits = nullptr;
    QComboBox* ComboBox_Port = nullptr;
    TSpinEdit* SpinEdit_SlaveAddress = nullptr;
    QComboBox* ComboBox_CommsBaudRate = nullptr;
    QComboBox* ComboBox_CommsParity = nullptr;
    QComboBox* ComboBox_CommsStopBits = nullptr;
    QTimeEdit* TimeEdit_ModbusTimeout = nullptr;
    QList<QTimeEdit*> FUpdateTimes;

    // Pulse Inputs Setup.
    QList<QLineEdit*> FMaxRates;
    QList<QCheckBox*> FDiv10;
    QPushButton* Button_ReadMaxRates = nullptr;
    QPushButton* Button_SaveMaxRates = nullptr;

    TCheckPage FDIOCheck;
    TCheckPage FAINCheck;
    TCheckPage FAOTCheck;
    TConfigPage FSEVoltage;
    TConfigPage FDiffVoltage;
    TConfigPage FSECurrent;
    TConfigPage FDiffCurrent;
    TConfigPage FVoltageOutput;
    TConfigPage FCurrentOutput;
    TCalibrationPage FAINCalibration;
    TCalibrationPage FAOTCalibration;
    QTableWidget* StringGrid_AINResults = nullptr;
    bool FConnectionRestored = false;
    // The error texts WithOneErrorBox collects.
    std::optional<QStringList> FCollectedErrors;
};
