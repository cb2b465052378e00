// The frame in which the user says how a module is reached: method, login and the method's inputs.
#pragma once

#include "comms/UsbNetworkAdapter.h"
#include "views/FrameView.h"

#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;
class QWidget;
class TIPRouteMonitor;
class TNetworkDevice;
class TUnitBase;
class TUnits;

// The connection methods: the Tag of each button and the index of its page; 5 when the choice failed.
enum : std::uint8_t {
    cmEthernet = 0,
    cmUsbExternal = 1,
    cmUsbBoot = 2,
    cmFile = 3,
    cmRadio = 4,
    cmUnknown = 5,
};

// The allowed-method bits.
enum : std::uint8_t {
    amEthernet = 1,
    amUsbExternal = 2,
    amUsbBoot = 4,
    amFile = 8,
    amRadio = 16,
    amDefault = amEthernet | amUsbExternal | amFile | amRadio,
};

// The names the connection history keeps, by method.
extern const std::array<QString, 6> ConnectionMethodNames;

// The last login typed into any connection frame during the run; the default login word at first. Never
// stored.
QString& LastUserName();
QString& LastPassword();

// Five connection methods with a page each, and the login. The dialog sets the unit, its units and kind,
// calls LoadFromObject, then offers methods; it reads Method, GetTargetAddress and the login on OK. The
// radio page, on its first showing, takes a route monitor of the program's PC network monitor and
// checks the route every 300 ms until a status is shown; every route notice starts the check again.
class TFrame_ViewUnitConnection : public TFrame_View {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewUnitConnection)
public:
    using TAllowedQuery = std::function<bool()>;
    using TChangeEvent = std::function<void(TFrame_ViewUnitConnection* sender)>;

    static constexpr int RouteCheckInterval = 300;
    static constexpr int DesignWidth = 530;
    static constexpr int DesignHeight = 236;

    // Build with TFrame_View::BuildForObject (the dialog, the unit) or TFrame_View::Build.
    TFrame_ViewUnitConnection();
    // Gives the route monitor back.
    ~TFrame_ViewUnitConnection() override;

    // ---- set by the dialog ----
    void SetUnit(TUnitBase* unit);
    TUnitBase* Unit() const { return FUnit; }
    TUnits* Units = nullptr;
    bool TransferDialog = false;
    bool FileForWrite = false;
    TAllowedQuery OnAnyAdapterAllowed;
    TChangeEvent OnInputChanged;

    // Fills the frame from the unit; raises without one.
    void LoadFromObject() override;
    void SetAllowedMethods(std::uint8_t bits);
    std::uint8_t AllowedMethods() const { return FAllowedMethods; }
    void SetInputsEnabled(bool on);
    // By name, letter case ignored; radio falls back to Ethernet while its button is disabled.
    void SelectMethodByName(const QString& name);
    void SetProgramMode(bool on) { FProgramMode = on; }
    bool ProgramMode() const { return FProgramMode; }
    void UseConnectInstruction();

    // ---- results ----
    std::uint8_t Method() const { return FMethod; }
    QString GetTargetAddress() const;
    QString UserName() const;
    QString Password() const;
    bool UsbConnected() const { return FUsbConnected; }
    const QString& UsbBootPath() const { return FUsbBootPath; }
    bool IsInputComplete() const;
    bool IsRadioReady() const;
    bool RadioPageReady() const { return FRadioPageReady; }
    // Raise "No radio connection configuration" without a route monitor.
    std::uint32_t GetGatewayAddress() const;
    QString GetGatewayUnitID() const;
    std::uint32_t GetRemoteRadioAddress() const;
    // The route changes a radio connection needs, through the route option dialog; false when the user
    // cancels or no route to the gateway is known.
    bool ConfigureRadioRoute();
    void CheckUsbConnection();
    TIPRouteMonitor* RouteMonitor() const { return FRouteMonitor; }
    TNetworkDevice* RadioDevice() const { return FRadioDevice; }

    // ---- handlers ----
    void RadioButtonClick(QRadioButton* button);
    void btnFindClick();
    void btnUsbRefreshClick();
    void BtnSelectUSBFileClick();
    void BtnSelectEthernetFileClick();
    void edEthernetFileNameChange();
    void tsRadioShow();
    void ComboBox_RadioIPChange();
    void ComboBox_RadioGatewayChange();
    void Edit_UserNameChange();
    void Edit_PasswordChange();
    void CheckBox_PasswordShowClick();
    void Timer_RoutesCheckTimer();
    void ShowRouteStatus();

    QGroupBox* gbSelect;
    QRadioButton* rbEthernet;
    QRadioButton* rbUSB_External;
    QRadioButton* rbUSB_Boot;
    QRadioButton* rbFile;
    QRadioButton* rbRadio;
    QLabel* Label_UserName;
    QLineEdit* Edit_UserName;
    QLabel* Label_Password;
    QLineEdit* Edit_Password;
    QCheckBox* CheckBox_PasswordShow;
    QGroupBox* gbOptions;
    QTabWidget* pcMethod;
    QWidget* tsEthernet;
    QLabel* lblEtherAddr;
    QComboBox* ComboEthernetAddr;
    QPushButton* btnFind;
    QWidget* tsUsbExternal;
    QLabel* Label1;
    QLineEdit* edUSB_Status;
    QPushButton* btnUsbRefresh;
    QWidget* tsUsbBoot;
    QLabel* Label2;
    QComboBox* ComboUSBPath;
    QPushButton* btnSelectUSB;
    QLineEdit* edUSBFileName;
    QWidget* tsFile;
    QLabel* Label3;
    QLineEdit* edEthernetFileName;
    QPushButton* btnSelectFile;
    QWidget* tsRadio;
    QLabel* Label_RadioIPAddress;
    QComboBox* ComboBox_RadioIP;
    QLabel* Label_RadioGateway;
    QComboBox* ComboBox_RadioGateway;
    QLabel* Label_GatewayUnitIPAddress;
    QLabel* Image_GateRoute;
    QLabel* Label_GatewayRoute;
    QLabel* Image_RadioRoute;
    QLabel* Label_RadioRoute;
    QLabel* Label_RouteRadioInstruction;
    QLabel* Image_Tick;
    QLabel* Image_TickOrange;
    QLabel* Image_Cross;
    QTimer* Timer_RoutesCheck;
    std::array<QRadioButton*, 5> MethodButtons{};

protected:
    void Create(QObject* owner) override;
    // Also sets the unit when the object is one.
    void CreateForObject(QObject* parent, TObject* object) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void BuildMethodGroup();
    void BuildLogin();
    void BuildPages();
    void BuildEthernetPage();
    void BuildUsbPages();
    void BuildFilePage();
    void BuildRadioPage();
    QWidget* AddPage(const char* name, const QString& caption);
    void DoInputChanged();
    void UpdateLoginControls();
    void FillGatewayList();
    void ChooseGatewayEntry();
    // The unit of the gateway entry; none for a plain address or no entry.
    TUnitBase* GatewayUnit(int index) const;
    static void SetLabelState(QLabel* label, bool valid);
    void GatewayChanged();
    void RadioAddressChanged();
    void StartRouteCheck();
    void RouteMonitorChanged();
    void ShowRouteLine(QLabel* image, QLabel* label, const QLabel* source, const QString& text,
                       const QColor& colour);
    // The file dialog over the name; false when cancelled.
    bool SelectFileName(QString& fileName) const;
    // Takes exactly one adapter, or none, of those found; shows the box for several.
    bool TakeSingleAdapter(TIPInterfaceRecordArray& found);
    void PrepareUsbAdapter(const TIPInterfaceRecord& adapter);
    TIPRouteMonitor& RequireRouteMonitor() const;

    TUnitBase* FUnit = nullptr;
    TNetworkDevice* FRadioDevice = nullptr;
    std::uint8_t FAllowedMethods = 0;
    std::uint8_t FMethod = cmEthernet;
    bool FRadioPageReady = false;
    bool FProgramMode = false;
    bool FUsbConnected = false;
    bool FLoadingLogin = false;
    QString FUsbBootPath;
    TIPRouteMonitor* FRouteMonitor = nullptr;
};
