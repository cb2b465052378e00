/*
 * Lets the user choose how a module is reached (Ethernet, USB, a file, or radio behind a gateway)
 * and turns the choice into a target address or path, a login and, for radio, a route on the PC.
 * The method number is at once the radio button's Tag, the page index and the index into the name,
 * button and permission tables, so their orders must agree. Changes to addresses, the file name or
 * the USB state end in DoInputChanged, after which the owner can ask IsInputComplete. The radio
 * page creates its route monitor when first shown, and a timer then polls it until it has a
 * result.
 */
#include "comms/gui/FrameViewUnitConnection.h"

#include "comms/IpHlpApiU.h"
#include "comms/PCNetworkTools.h"
#include "comms/gui/FormRouteOptions.h"
#include "comms/gui/FormScanNetworkInterface.h"
#include "foundation/ExceptionGuard.h"
#include "foundation/IPAddressUtils.h"
#include "foundation/IniUnit.h"
#include "foundation/gui/ControlDetails.h"
#include "platform/UiServices.h"
#include "project/ConnectionHistoryObject.h"
#include "project/IPAddressInformationObject.h"
#include "project/NetworkDeviceObject.h"
#include "project/UnitClassD8.h"
#include "project/UnitObject.h"
#include "project/UnitsObject.h"
#include "views/DialogControls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewUnitConnection, TFrame_View)

const std::array<QString, 6> ConnectionMethodNames{QStringLiteral("asEthernet"), QStringLiteral("asUSB_Ext"),
                                                   QStringLiteral("asUSB_boot"), QStringLiteral("asFile"),
                                                   QStringLiteral("asRadio"),    QStringLiteral("asUnknown")};

// Returned by reference to one static, so what is typed in one frame is the starting text of the
// next one created in the same run. It begins as DefaultDeviceLogin, evaluated at the first call.
QString& LastUserName() {
    static QString name = DefaultDeviceLogin();
    return name;
}

// Kept in the same way as the user name, in memory for the length of the run.
QString& LastPassword() {
    static QString password = DefaultDeviceLogin();
    return password;
}

namespace {

constexpr std::uint32_t UsbModuleLow = 0x01010102u;  // 1.1.1.2
constexpr std::uint32_t UsbModuleHigh = 0x010101FEu; // 1.1.1.254
const QString UsbPcAddress = QStringLiteral("1.1.1.2");
const QString UsbModuleAddress = QStringLiteral("1.1.1.1");
const QString InvalidAddress = QStringLiteral("Invalid IP Address");
const QColor Orange(255, 128, 0);
constexpr int ImageSize = 16;

// A tick or a cross in the colour.
QPixmap StatusPicture(const QColor& colour, bool tick) {
    QPixmap pixmap(ImageSize, ImageSize);
    // A new QPixmap has undefined contents, so it must be filled before anything is drawn on it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (tick) {
        painter.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
    } else {
        painter.drawLine(QPointF(4, 4), QPointF(12, 12));
        painter.drawLine(QPointF(12, 4), QPointF(4, 12));
    }
    return pixmap;
}

void SetTextColour(QWidget* control, const QColor& colour) {
    // Works on a copy of the control's palette and changes one role in it, so the other colours
    // stay as they were.
    QPalette palette = control->palette();
    palette.setColor(QPalette::WindowText, colour);
    control->setPalette(palette);
}

QColor WindowTextColour() {
    return QApplication::palette().color(QPalette::WindowText);
}

// Appends the address's dotted text unless it is 0 or listed already.
void AddAddressIfSet(QComboBox* list, std::uint32_t address) {
    const QString text = IPAddressToStr(address);
    if (address != 0 && list->findText(text, Qt::MatchExactly) < 0)
        list->addItem(text);
}

// Gives 0 when the unit, its interfaces or a device of that kind is absent. AddAddressIfSet skips
// 0, so the code that fills the lists can pass the result on without a check.
std::uint32_t InterfaceAddress(const TUnitBase* unit, std::uint8_t kind) {
    const TIPAddressInformation* interfaces = unit ? unit->Interfaces() : nullptr;
    const TNetworkDevice* device = interfaces ? interfaces->FindDeviceByKind(kind, 0) : nullptr;
    return device ? device->GetIPAddress() : 0;
}

// Null without a network monitor; PrepareUsbAdapter turns that into the result -1.
IPcNetBackend* MonitorBackend() {
    TPCNetworkMonitor* monitor = PCNetworkMonitor();
    return monitor ? &monitor->Backend() : nullptr;
}

QString AdapterFailureText(const TIPInterfaceRecord& adapter, int result) {
    QString text = QStringLiteral("Failed to set the device configuration for \r\n  '") +
                   adapter.Description + QStringLiteral("'\r\n");
    // A result below 1, such as the -1 for a missing backend, is not shown as an error code and
    // leaves just an empty line. A result of 5 adds "ErrorCode = 5".
    text += result < 1 ? QStringLiteral("\r\n") : QStringLiteral("ErrorCode = %1\r\n\r\n").arg(result);
    return text + QStringLiteral("Manually configuring this network device may resolve the issue.\r\n\r\n"
                                 "The required settings are:\r\n"
                                 "  IP Address  = '1.1.1.2'\r\n"
                                 "  Subnet Mask = '255.255.255.0'\r\n"
                                 "  Gateway Address = ''");
}

// The hourglass for as long as it lives.
class TBusyCursor {
public:
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. The destructor
    // gives it even when the scope is left by an exception.
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would restore twice for a single set and take away a cursor that somebody else had
    // put on the stack.
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

} // namespace

TFrame_ViewUnitConnection::TFrame_ViewUnitConnection() = default;

TFrame_ViewUnitConnection::~TFrame_ViewUnitConnection() {
    if (!FRouteMonitor)
        return;
    // The callback captures this frame, so it is removed before the release; a notice sent during
    // the release would otherwise reach a frame that is being destroyed.
    FRouteMonitor->SetOnChange({});
    try {
        TPCNetworkToolsView::Release(FRouteMonitor);
    } catch (...) {
        // A failing release must not leave the destructor.
    }
}

void TFrame_ViewUnitConnection::Create(QObject* owner) {
    TFrame_View::Create(owner);
    // Its dialog scales it.
    SetRescaleDisable(true);
    BuildControls();
}

void TFrame_ViewUnitConnection::CreateForObject(QObject* parent, TObject* object) {
    TFrame_View::CreateForObject(parent, object);
    // An object that is not a unit leaves FUnit unset here. The owner then has to call SetUnit
    // before LoadFromObject, which throws without a unit.
    if (auto* unit = AsUnitBase(object))
        SetUnit(unit);
}

void TFrame_ViewUnitConnection::BuildControls() {
    setObjectName(QStringLiteral("FrameViewUnitConnection"));
    resize(ScaleValue(DesignWidth), ScaleValue(DesignHeight));
    BuildMethodGroup();
    BuildLogin();
    BuildPages();
    // This fires toggled and so runs RadioButtonClick, which uses the pages and the login
    // controls. It must therefore stay after the three Build calls above.
    rbEthernet->setChecked(true);
    Timer_RoutesCheck = new QTimer(this);
    Timer_RoutesCheck->setObjectName(QStringLiteral("Timer_RoutesCheck"));
    Timer_RoutesCheck->setInterval(RouteCheckInterval);
    connect(Timer_RoutesCheck, &QTimer::timeout, this, Guarded([this] { Timer_RoutesCheckTimer(); }));
    // In the order of the method numbers: SelectMethodByName indexes this array by method, and
    // SetInputsEnabled walks it side by side with its table of permission bits.
    MethodButtons = {rbEthernet, rbUSB_External, rbUSB_Boot, rbFile, rbRadio};
    // setText fires textChanged. The flag keeps the two change handlers from taking this filling
    // of the edits for typed input and writing it back to the remembered login.
    FLoadingLogin = true;
    Edit_UserName->setText(LastUserName());
    Edit_Password->setText(LastPassword());
    FLoadingLogin = false;
    SetAnchors(gbOptions, akLeft | akTop | akRight | akBottom);
    SetAnchors(pcMethod, akLeft | akTop | akRight | akBottom);
    SetAnchors(edEthernetFileName, akLeft | akTop | akRight);
    SetAnchors(btnSelectFile, akTop | akRight);
    // Each parent that holds anchored controls is named once: the frame for gbOptions, gbOptions
    // for pcMethod, and tsFile for the file name and its button. An anchored control added to
    // another parent needs its own call.
    FollowAnchors(this);
    FollowAnchors(gbOptions);
    FollowAnchors(tsFile);
}

void TFrame_ViewUnitConnection::BuildMethodGroup() {
    gbSelect = MakeControl<QGroupBox>(this, QStringLiteral("gbSelect"), {8, 4, 200, 146});
    gbSelect->setTitle(QStringLiteral("Connection Method"));
    // The tag gives the row as well as the method: tag 0 sits at y 22 and tag 3 at 22 + 3 * 24 =
    // 94. It is stored as a property because RadioButtonClick gets only the button and reads the
    // method from it.
    const auto button = [this](const char* name, const QString& caption, int tag) {
        auto* radio =
            MakeControl<QRadioButton>(gbSelect, QString::fromLatin1(name), {12, 22 + tag * 24, 180, 20});
        radio->setText(caption);
        radio->setProperty("Tag", tag);
        // A change of method fires toggled twice, for the button going off and for the one coming
        // on. Only the second may act, or the old method could be set again. Using toggled instead
        // of clicked lets a setChecked from code take the same path as the mouse.
        connect(radio, &QRadioButton::toggled, this, Guarded([this, radio](bool on) {
                    if (on)
                        RadioButtonClick(radio);
                }));
        return radio;
    };
    rbEthernet = button("rbEthernet", QStringLiteral("Ethernet (Local)"), cmEthernet);
    rbUSB_External = button("rbUSB_External", QStringLiteral("USB Externally Powered"), cmUsbExternal);
    rbUSB_Boot = button("rbUSB_Boot", QStringLiteral("USB Boot (Config Only)"), cmUsbBoot);
    rbFile = button("rbFile", QStringLiteral("Configuration File (XML)"), cmFile);
    rbRadio = button("rbRadio", QStringLiteral("Ethernet (Over Radio)"), cmRadio);
}

void TFrame_ViewUnitConnection::BuildLogin() {
    Label_UserName = MakeLabel(this, QStringLiteral("Label_UserName"), QStringLiteral("User Name:"), 12, 162);
    Edit_UserName = MakeControl<QLineEdit>(this, QStringLiteral("Edit_UserName"), {88, 158, 120, 23});
    Label_Password = MakeLabel(this, QStringLiteral("Label_Password"), QStringLiteral("Password:"), 12, 190);
    Edit_Password = MakeControl<QLineEdit>(this, QStringLiteral("Edit_Password"), {88, 186, 120, 23});
    Edit_Password->setEchoMode(QLineEdit::Password);
    CheckBox_PasswordShow =
        MakeControl<QCheckBox>(this, QStringLiteral("CheckBox_PasswordShow"), {88, 212, 120, 20});
    CheckBox_PasswordShow->setText(QStringLiteral("Show"));
    // Connected before BuildControls fills in the remembered login, which is why that step needs
    // FLoadingLogin.
    connect(Edit_UserName, &QLineEdit::textChanged, this, Guarded([this] { Edit_UserNameChange(); }));
    connect(Edit_Password, &QLineEdit::textChanged, this, Guarded([this] { Edit_PasswordChange(); }));
    connect(CheckBox_PasswordShow, &QCheckBox::toggled, this,
            Guarded([this] { CheckBox_PasswordShowClick(); }));
}

QWidget* TFrame_ViewUnitConnection::AddPage(const char* name, const QString& caption) {
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    // The size the page takes in the method list, so that anchored controls follow its later changes.
    page->resize(pcMethod->size());
    pcMethod->addTab(page, caption);
    return page;
}

void TFrame_ViewUnitConnection::BuildPages() {
    gbOptions = MakeControl<QGroupBox>(this, QStringLiteral("gbOptions"), {216, 4, 306, 228});
    gbOptions->setTitle(QStringLiteral("Details"));
    pcMethod = MakeControl<QTabWidget>(gbOptions, QStringLiteral("pcMethod"), {6, 18, 294, 204});
    pcMethod->setDocumentMode(true);
    // The order of these calls fixes the tab indexes, and RadioButtonClick passes the method
    // number straight to setCurrentIndex. A page put in between would shift the methods after it
    // onto the wrong pages.
    tsEthernet = AddPage("tsEthernet", QStringLiteral("Ethernet"));
    tsUsbExternal = AddPage("tsUsbExternal", QStringLiteral("Usb External"));
    tsUsbBoot = AddPage("tsUsbBoot", QStringLiteral("Usb Boot"));
    tsFile = AddPage("tsFile", QStringLiteral("File"));
    tsRadio = AddPage("tsRadio", QStringLiteral("Radio"));
    BuildEthernetPage();
    BuildUsbPages();
    BuildFilePage();
    BuildRadioPage();
}

void TFrame_ViewUnitConnection::BuildEthernetPage() {
    lblEtherAddr =
        MakeLabel(tsEthernet, QStringLiteral("lblEtherAddr"), QStringLiteral("Ethernet IP Address"), 8, 8);
    ComboEthernetAddr =
        MakeControl<QComboBox>(tsEthernet, QStringLiteral("ComboEthernetAddr"), {8, 26, 180, 23});
    ComboEthernetAddr->setEditable(true);
    // Without NoInsert, pressing Enter in the edit would add the typed text to the list as a new
    // entry.
    ComboEthernetAddr->setInsertPolicy(QComboBox::NoInsert);
    btnFind = MakeControl<QPushButton>(tsEthernet, QStringLiteral("btnFind"), {196, 25, 80, 25});
    btnFind->setText(QStringLiteral("Find..."));
    connect(btnFind, &QPushButton::clicked, this, Guarded([this] { btnFindClick(); }));
    // editTextChanged covers typing, picking an entry and the text set by btnFindClick, so one
    // connection reports all three.
    connect(ComboEthernetAddr, &QComboBox::editTextChanged, this, Guarded([this] { DoInputChanged(); }));
}

void TFrame_ViewUnitConnection::BuildUsbPages() {
    Label1 = MakeLabel(tsUsbExternal, QStringLiteral("Label1"), QStringLiteral("USB Status:"), 8, 8);
    edUSB_Status = MakeControl<QLineEdit>(tsUsbExternal, QStringLiteral("edUSB_Status"), {8, 26, 180, 23});
    edUSB_Status->setReadOnly(true);
    edUSB_Status->setToolTip(QStringLiteral("USB Status"));
    btnUsbRefresh =
        MakeControl<QPushButton>(tsUsbExternal, QStringLiteral("btnUsbRefresh"), {196, 25, 80, 25});
    btnUsbRefresh->setText(QStringLiteral("Refresh"));
    connect(btnUsbRefresh, &QPushButton::clicked, this, Guarded([this] { btnUsbRefreshClick(); }));

    Label2 = MakeLabel(tsUsbBoot, QStringLiteral("Label2"), QStringLiteral("USB Boot Folder"), 8, 8);
    ComboUSBPath = MakeControl<QComboBox>(tsUsbBoot, QStringLiteral("ComboUSBPath"), {8, 26, 240, 23});
    btnSelectUSB = MakeControl<QPushButton>(tsUsbBoot, QStringLiteral("btnSelectUSB"), {252, 25, 25, 25});
    btnSelectUSB->setText(QStringLiteral("..."));
    // Display only. The path that GetTargetAddress returns for this method is FUsbBootPath, which
    // BtnSelectUSBFileClick sets together with this text.
    edUSBFileName = MakeControl<QLineEdit>(tsUsbBoot, QStringLiteral("edUSBFileName"), {8, 58, 268, 23});
    edUSBFileName->setReadOnly(true);
    edUSBFileName->setEnabled(false);
    connect(btnSelectUSB, &QPushButton::clicked, this, Guarded([this] { BtnSelectUSBFileClick(); }));
}

void TFrame_ViewUnitConnection::BuildFilePage() {
    Label3 = MakeLabel(tsFile, QStringLiteral("Label3"), QStringLiteral("Select File"), 8, 8);
    edEthernetFileName =
        MakeControl<QLineEdit>(tsFile, QStringLiteral("edEthernetFileName"), {8, 26, 240, 23});
    btnSelectFile = MakeControl<QPushButton>(tsFile, QStringLiteral("btnSelectFile"), {252, 25, 25, 25});
    btnSelectFile->setText(QStringLiteral("..."));
    connect(btnSelectFile, &QPushButton::clicked, this, Guarded([this] { BtnSelectEthernetFileClick(); }));
    connect(edEthernetFileName, &QLineEdit::textChanged, this,
            Guarded([this] { edEthernetFileNameChange(); }));
}

void TFrame_ViewUnitConnection::BuildRadioPage() {
    Label_RadioIPAddress = MakeLabel(tsRadio, QStringLiteral("Label_RadioIPAddress"),
                                     QStringLiteral("Remote Module (Radio IP Address)"), 8, 4);
    ComboBox_RadioIP = MakeControl<QComboBox>(tsRadio, QStringLiteral("ComboBox_RadioIP"), {8, 20, 150, 23});
    ComboBox_RadioIP->setEditable(true);
    ComboBox_RadioIP->setInsertPolicy(QComboBox::NoInsert);
    Label_RadioGateway = MakeLabel(tsRadio, QStringLiteral("Label_RadioGateway"),
                                   QStringLiteral("Local Gateway Module (Ethernet IP Address)"), 8, 50);
    ComboBox_RadioGateway =
        MakeControl<QComboBox>(tsRadio, QStringLiteral("ComboBox_RadioGateway"), {8, 66, 150, 23});
    ComboBox_RadioGateway->setEditable(true);
    ComboBox_RadioGateway->setInsertPolicy(QComboBox::NoInsert);
    Label_GatewayUnitIPAddress =
        MakeControl<QLabel>(tsRadio, QStringLiteral("Label_GatewayUnitIPAddress"), {166, 70, 120, 16});
    Label_GatewayUnitIPAddress->hide();
    Image_GateRoute =
        MakeControl<QLabel>(tsRadio, QStringLiteral("Image_GateRoute"), {8, 100, ImageSize, ImageSize});
    Label_GatewayRoute =
        MakeControl<QLabel>(tsRadio, QStringLiteral("Label_GatewayRoute"), {28, 100, 260, 16});
    Image_RadioRoute =
        MakeControl<QLabel>(tsRadio, QStringLiteral("Image_RadioRoute"), {8, 122, ImageSize, ImageSize});
    Label_RadioRoute = MakeControl<QLabel>(tsRadio, QStringLiteral("Label_RadioRoute"), {28, 122, 260, 16});
    // Nothing is known about the route yet. ShowRouteLine shows a picture and its text together
    // once the monitor has a result.
    for (QWidget* control :
         {static_cast<QWidget*>(Image_GateRoute), static_cast<QWidget*>(Label_GatewayRoute),
          static_cast<QWidget*>(Image_RadioRoute), static_cast<QWidget*>(Label_RadioRoute)})
        control->hide();
    Label_RouteRadioInstruction =
        MakeControl<QLabel>(tsRadio, QStringLiteral("Label_RouteRadioInstruction"), {8, 146, 280, 32});
    Label_RouteRadioInstruction->setText(
        QStringLiteral("Press OK for options to automatically configure Routes"));
    Label_RouteRadioInstruction->setWordWrap(true);
    Label_RouteRadioInstruction->hide();
    // These labels stay hidden and merely hold the three pictures; ShowRouteLine copies a pixmap
    // from one of them to the status line it is filling.
    const auto picture = [this](const char* name, const QColor& colour, bool tick) {
        auto* image = MakeControl<QLabel>(tsRadio, QString::fromLatin1(name), {270, 4, ImageSize, ImageSize});
        image->setPixmap(StatusPicture(colour, tick));
        image->hide();
        return image;
    };
    Image_Tick = picture("Image_Tick", QColor(0, 150, 0), true);
    Image_TickOrange = picture("Image_TickOrange", Orange, true);
    Image_Cross = picture("Image_Cross", QColor(200, 0, 0), false);
    // The radio setup hangs on the page becoming visible and not on the button click, so it also
    // runs when the page is already current and the dialog appears later.
    tsRadio->installEventFilter(this);
    connect(ComboBox_RadioIP, &QComboBox::editTextChanged, this,
            Guarded([this] { ComboBox_RadioIPChange(); }));
    connect(ComboBox_RadioGateway, &QComboBox::editTextChanged, this,
            Guarded([this] { ComboBox_RadioGatewayChange(); }));
}

bool TFrame_ViewUnitConnection::eventFilter(QObject* watched, QEvent* event) {
    // The event is still passed on below, so the page handles its own Show as usual. The call is
    // guarded because Qt does not support exceptions that leave an event handler.
    if (watched == tsRadio && event->type() == QEvent::Show)
        GuardedCall([this] { tsRadioShow(); });
    return TFrame_View::eventFilter(watched, event);
}

// ---- set by the dialog ----

void TFrame_ViewUnitConnection::SetUnit(TUnitBase* unit) {
    FUnit = unit;
    TIPAddressInformation* interfaces = unit ? unit->Interfaces() : nullptr;
    // Looked up anew with each unit, so it does not keep pointing into the interfaces of the one
    // before. It is null for a unit without this interface, and its users test for that.
    FRadioDevice = interfaces ? interfaces->FindDeviceByID(QStringLiteral("IPRadio0")) : nullptr;
}

void TFrame_ViewUnitConnection::LoadFromObject() {
    const TBusyCursor busy;
    // Zero stands for "not set yet". An owner that wants other methods has to call
    // SetAllowedMethods with at least one bit before loading.
    if (FAllowedMethods == 0)
        SetAllowedMethods(amDefault);
    if (!FUnit)
        throw Exception(QStringLiteral("fUnit not defined in ") + ClassName());
    setWindowTitle(windowTitle() + QStringLiteral(" [%1]").arg(FUnit->GetUnitName()));
    // The pages are switched by the radio buttons; a visible tab bar would let the user change the
    // page without changing FMethod.
    pcMethod->tabBar()->hide();
    rbEthernet->setChecked(true);
    // BuildControls has already checked this button, so setChecked may send no signal. The direct
    // call makes sure that method, page and login controls agree.
    RadioButtonClick(rbEthernet);
    const TConnectionHistory* history = FUnit->ConnectionHistory();
    AddAddressIfSet(ComboEthernetAddr, InterfaceAddress(FUnit, NetworkDeviceRadio));
    if (history) {
        const std::uint32_t successful = history->GetEthernetIPAddressLastSuccessful();
        const std::uint32_t programmed = history->GetEthernetIPAddressLastProgrammed();
        AddAddressIfSet(ComboEthernetAddr, TransferDialog ? successful : programmed);
        AddAddressIfSet(ComboEthernetAddr, TransferDialog ? programmed : successful);
    }
    AddAddressIfSet(ComboEthernetAddr, InterfaceAddress(FUnit, NetworkDeviceEthernet));
    if (ComboEthernetAddr->count() > 0)
        ComboEthernetAddr->setCurrentIndex(ComboEthernetAddr->count() - 1);
    if (history) {
        edEthernetFileName->setText(history->GetFileSaveLoadLastSuccessful());
        FUsbBootPath = history->GetUSBMSDPathLastSuccessful();
    }
    if (!FUsbBootPath.isEmpty())
        ComboUSBPath->addItem(FUsbBootPath);
    if (ComboUSBPath->count() > 0)
        ComboUSBPath->setCurrentIndex(ComboUSBPath->count() - 1);
}

void TFrame_ViewUnitConnection::SetAllowedMethods(std::uint8_t bits) {
    // Remembered because SetInputsEnabled needs the bits again when it switches the inputs back
    // on. Ethernet, external USB and radio are greyed when not allowed, while USB boot and file
    // disappear. The current selection is not changed here.
    FAllowedMethods = bits;
    rbEthernet->setEnabled(bits & amEthernet);
    rbUSB_External->setEnabled(bits & amUsbExternal);
    rbRadio->setEnabled(bits & amRadio);
    rbUSB_Boot->setVisible(bits & amUsbBoot);
    rbFile->setVisible(bits & amFile);
}

void TFrame_ViewUnitConnection::SetInputsEnabled(bool on) {
    pcMethod->setEnabled(on);
    // Same order as MethodButtons. Switching on does not bring back a method that is not allowed:
    // with only amEthernet set, on = true enables just the first button.
    static constexpr std::array<std::uint8_t, 5> Bits{amEthernet, amUsbExternal, amUsbBoot, amFile, amRadio};
    for (std::size_t i = 0; i < MethodButtons.size(); ++i)
        MethodButtons[i]->setEnabled(on && (FAllowedMethods & Bits[i]));
    for (QWidget* control : {static_cast<QWidget*>(Label_UserName), static_cast<QWidget*>(Edit_UserName),
                             static_cast<QWidget*>(Label_Password), static_cast<QWidget*>(Edit_Password),
                             static_cast<QWidget*>(CheckBox_PasswordShow)})
        control->setEnabled(on);
}

void TFrame_ViewUnitConnection::SelectMethodByName(const QString& name) {
    int index = -1;
    for (std::size_t i = 0; i < ConnectionMethodNames.size(); ++i) {
        if (ConnectionMethodNames[i].compare(name, Qt::CaseInsensitive) == 0)
            index = int(i);
    }
    // An unrecognised name leaves the selection alone. cmUnknown has a name but no button, since
    // there are six names and five buttons, so it must be turned away before the array is indexed.
    if (index < 0 || index == cmUnknown)
        return;
    QRadioButton* button = MethodButtons[std::size_t(index)];
    // A remembered radio connection falls back to Ethernet where the radio button is disabled.
    if (index == cmRadio && !rbRadio->isEnabled())
        button = rbEthernet;
    // The signal from setChecked runs RadioButtonClick, which sets the page and the method.
    if (!button->isChecked())
        button->setChecked(true);
}

void TFrame_ViewUnitConnection::UseConnectInstruction() {
    Label_RouteRadioInstruction->setText(
        QStringLiteral("Press Connect for options to automatically configure Routes"));
}

// ---- results ----

QString TFrame_ViewUnitConnection::GetTargetAddress() const {
    // The kind of text depends on the method: an address for Ethernet, external USB and radio, a
    // path for USB boot and file. External USB needs no entry because the module's end of the link
    // is fixed at 1.1.1.1. The radio case throws until the radio page has created the route
    // monitor.
    switch (FMethod) {
    case cmEthernet:
        return ComboEthernetAddr->currentText();
    case cmUsbExternal:
        return UsbModuleAddress;
    case cmUsbBoot:
        return FUsbBootPath;
    case cmFile:
        return edEthernetFileName->text();
    case cmRadio:
        return IPAddressToStr(GetRemoteRadioAddress());
    default:
        return {};
    }
}

QString TFrame_ViewUnitConnection::UserName() const {
    return Edit_UserName->text();
}

QString TFrame_ViewUnitConnection::Password() const {
    return Edit_Password->text();
}

bool TFrame_ViewUnitConnection::IsInputComplete() const {
    // Only conditions known to this frame are tested: the USB check, a file name that is more than
    // blanks, and the radio flags. Ethernet and USB boot fall under the default, where their text
    // is not examined.
    switch (FMethod) {
    case cmUsbExternal:
        return FUsbConnected;
    case cmFile:
        return !edEthernetFileName->text().trimmed().isEmpty();
    case cmRadio:
        return IsRadioReady();
    default:
        return true;
    }
}

bool TFrame_ViewUnitConnection::IsRadioReady() const {
    // The monitor exists only after the radio page has been shown; before that the answer is false
    // and not an exception. GatewayChanged and RadioAddressChanged keep the two flags.
    return FRouteMonitor && FRouteMonitor->GatewayValid && FRouteMonitor->DestinationValid;
}

TIPRouteMonitor& TFrame_ViewUnitConnection::RequireRouteMonitor() const {
    // A missing monitor becomes an exception, so the radio getters do not pass off an address of 0
    // as a real one. IsRadioReady is the test that does not throw.
    if (!FRouteMonitor)
        throw Exception(QStringLiteral("No radio connection configuration"));
    return *FRouteMonitor;
}

std::uint32_t TFrame_ViewUnitConnection::GetGatewayAddress() const {
    return RequireRouteMonitor().Gateway();
}

QString TFrame_ViewUnitConnection::GetGatewayUnitID() const {
    return RequireRouteMonitor().GatewayUnitID;
}

std::uint32_t TFrame_ViewUnitConnection::GetRemoteRadioAddress() const {
    return RequireRouteMonitor().Destination();
}

bool TFrame_ViewUnitConnection::ConfigureRadioRoute() {
    // True tells the caller to go on, false to stop. False comes from a gateway that cannot be
    // reached by a known route, which is reported here, and from Cancel in the dialog, which needs
    // no message.
    TIPRouteMonitor& monitor = RequireRouteMonitor();
    TMibIpForwardRowArray toDelete;
    bool addNeeded = false;
    TMibIpForwardRow existing;
    bool existingShown = false;
    TMibIpForwardRow newRoute;
    if (!monitor.GetRouteChanges(toDelete, addNeeded, existing, existingShown, newRoute)) {
        TUiServices::Instance().ShowError(
            QStringLiteral("Unable to determine a route to the gateway module"));
        return false;
    }
    // Nothing to add and nothing to delete means the PC's routes already fit, so the user is not
    // asked.
    if (!addNeeded && toDelete.empty())
        return true;
    TForm_RouteOption dialog(this);
    if (addNeeded)
        dialog.ShowRouteToAdd(newRoute);
    else
        dialog.HideRouteToAdd();
    if (existingShown)
        dialog.ShowExistingRoute(existing);
    else
        dialog.HideExistingRoute();
    dialog.ShowRoutesToDelete(toDelete);
    switch (dialog.exec()) {
    case mrOk:
        // Deletion goes first, so that the new route is not entered beside the ones that have to
        // go. The routes are the same ones the dialog has just shown.
        monitor.DeleteRoutes(toDelete);
        if (addNeeded)
            monitor.AddRoute(newRoute);
        return true;
    case mrCancel:
        return false;
    // A dialog result other than OK and Cancel goes on with the routes left as they are.
    default:
        return true;
    }
}

// ---- method and login ----

void TFrame_ViewUnitConnection::RadioButtonClick(QRadioButton* button) {
    FMethod = std::uint8_t(button->property("Tag").toInt());
    // A number without a page becomes cmUnknown: with the five pages, 0 to 4 pass and 5 does not.
    // FMethod is settled before DoInputChanged, because the owner's handler may ask for
    // IsInputComplete or the target address at once.
    if (FMethod < pcMethod->count())
        pcMethod->setCurrentIndex(FMethod);
    else
        FMethod = cmUnknown;
    DoInputChanged();
    UpdateLoginControls();
}

void TFrame_ViewUnitConnection::UpdateLoginControls() {
    // USB boot and file work on a path and need no login. The fields are only hidden, so their
    // texts are still there when the user returns to another method.
    const bool login = FMethod == cmEthernet || FMethod == cmUsbExternal || FMethod == cmRadio;
    for (QWidget* control : {static_cast<QWidget*>(Label_UserName), static_cast<QWidget*>(Edit_UserName),
                             static_cast<QWidget*>(Label_Password), static_cast<QWidget*>(Edit_Password),
                             static_cast<QWidget*>(CheckBox_PasswordShow)})
        control->setVisible(login);
}

void TFrame_ViewUnitConnection::DoInputChanged() {
    if (OnInputChanged)
        OnInputChanged(this);
}

// Stored at each change and not on OK, so the next frame starts with this text even if the dialog
// is cancelled.
void TFrame_ViewUnitConnection::Edit_UserNameChange() {
    if (!FLoadingLogin)
        LastUserName() = Edit_UserName->text();
}

void TFrame_ViewUnitConnection::Edit_PasswordChange() {
    if (!FLoadingLogin)
        LastPassword() = Edit_Password->text();
}

void TFrame_ViewUnitConnection::CheckBox_PasswordShowClick() {
    Edit_Password->setEchoMode(CheckBox_PasswordShow->isChecked() ? QLineEdit::Normal : QLineEdit::Password);
}

// ---- files ----

bool TFrame_ViewUnitConnection::SelectFileName(QString& fileName) const {
    TFileDialogRequest request;
    request.Title = QStringLiteral("Select Config Filename");
    request.Filter = QStringLiteral("Config Files (*.xml)|*.xml|All Files (*.*)|*.*");
    request.DefaultExt = QStringLiteral(".xml");
    request.FileName = fileName;
    request.InitialDir = fileName;
    // FileForWrite decides twice: whether a name that does not exist yet is accepted, and whether
    // the save or the open dialog runs. fileName supplies the starting name and receives the
    // choice; callers use it only when the result is true.
    request.MustExist = !FileForWrite;
    TUiServices& ui = TUiServices::Instance();
    return FileForWrite ? ui.SaveFileDialog(request, fileName) : ui.OpenFileDialog(request, fileName);
}

void TFrame_ViewUnitConnection::BtnSelectEthernetFileClick() {
    QString fileName = edEthernetFileName->text();
    // The dialog works on a copy, so cancelling leaves the edit as it was. Otherwise setText fires
    // edEthernetFileNameChange, which tells the owner.
    if (SelectFileName(fileName))
        edEthernetFileName->setText(fileName);
}

void TFrame_ViewUnitConnection::BtnSelectUSBFileClick() {
    QString fileName = FUsbBootPath;
    if (!SelectFileName(fileName))
        return;
    FUsbBootPath = fileName;
    edUSBFileName->setText(fileName);
}

void TFrame_ViewUnitConnection::edEthernetFileNameChange() {
    DoInputChanged();
}

void TFrame_ViewUnitConnection::btnFindClick() {
    TForm_ScanNetworkInterface dialog(this);
    // Setting the text of an editable box adds no list entry; it changes the edit, and
    // editTextChanged then informs the owner.
    if (dialog.ShowModal() == mrOk)
        ComboEthernetAddr->setCurrentText(dialog.SelectedAddress());
}

// ---- USB ----

void TFrame_ViewUnitConnection::btnUsbRefreshClick() {
    {
        // The inner block ends the hourglass before DoInputChanged, so the owner's handler does
        // not run under it.
        const TBusyCursor busy;
        CheckUsbConnection();
    }
    DoInputChanged();
}

bool TFrame_ViewUnitConnection::TakeSingleAdapter(TIPInterfaceRecordArray& found) {
    // Counted before the filter on the unit's own product, so two similar adapters are refused
    // even when only one of them belongs to this kind of unit. The array is the result of the
    // wider search in CheckUsbConnection.
    if (found.size() > 1) {
        edUSB_Status->setText(QStringLiteral("Disabled (Multiple Devices Detected)"));
        const bool any = OnAnyAdapterAllowed && OnAnyAdapterAllowed();
        const QString similar =
            any ? QStringLiteral("(%1 or similar) ").arg(FUnit ? FUnit->DeviceInfoProductName() : QString())
                : QString();
        TUiServices::Instance().ShowInformation(
            QStringLiteral("More than one of these devices ") + similar +
            QStringLiteral(
                "has been detected on the USB Bus.\r\n\r\n"
                "USB Connectivity is not available when more than one of these devices is connected."));
        return false;
    }
    // The search used product ID entry 1; this narrows the single hit with entry 0, unless the
    // owner accepts any adapter. A hit of another product leaves the array empty, which the next
    // test reports as "Not Connected". The caller's array is changed, so found.front() may be read
    // only after a true result.
    if (found.size() == 1 && !(OnAnyAdapterAllowed && OnAnyAdapterAllowed()) && FUnit)
        found = FilterAdapters(found, FUnit->UsbVendorID(), FUnit->UsbProductIDs()[0]);
    if (found.size() != 1) {
        edUSB_Status->setText(QStringLiteral("Not Connected"));
        return false;
    }
    return true;
}

void TFrame_ViewUnitConnection::CheckUsbConnection() {
    // Cleared first, so that each way out before the end of PrepareUsbAdapter leaves the method
    // incomplete. Without a unit the array is empty and the status becomes "Not Connected".
    FUsbConnected = false;
    TIPInterfaceRecordArray found =
        FUnit ? FindUsbNetworkAdapters(FUnit->UsbVendorID(), FUnit->UsbProductIDs()[1])
              : TIPInterfaceRecordArray();
    if (TakeSingleAdapter(found))
        PrepareUsbAdapter(found.front());
}

void TFrame_ViewUnitConnection::PrepareUsbAdapter(const TIPInterfaceRecord& adapter) {
    IPcNetBackend* backend = MonitorBackend();
    const auto interfaceIndex = std::uint32_t(adapter.InterfaceIndex);
    const bool inRange =
        backend && AdapterHasAddressInRange(*backend, interfaceIndex, UsbModuleLow, UsbModuleHigh);
    // 0 means ready, whether nothing had to be done or the address was set. -1 stands for a
    // missing backend, and other values come from SetAdapterAddress.
    const int result = inRange   ? 0
                       : backend ? SetAdapterAddress(*backend, adapter.AdapterIndex, UsbPcAddress)
                                 : -1;
    if (result != 0) {
        TUiServices::Instance().ShowError(AdapterFailureText(adapter, result));
        return;
    }
    FUsbConnected = true;
    edUSB_Status->setText(QStringLiteral("Connected"));
}

// ---- radio ----

void TFrame_ViewUnitConnection::tsRadioShow() {
    // The setup is done once per frame. Later shows only start the check again, so addresses the
    // user has entered are not replaced by the remembered ones.
    if (!FRadioPageReady) {
        if (TPCNetworkMonitor* monitor = PCNetworkMonitor()) {
            // Created before the gateway list is filled, because ChooseGatewayEntry asks it for
            // existing routes. The destructor releases it.
            FRouteMonitor = monitor->CreateRouteMonitor();
            FRouteMonitor->SetOnChange([this](TObject*) { RouteMonitorChanged(); });
        }
        FillGatewayList();
        AddAddressIfSet(ComboBox_RadioIP, FRadioDevice ? FRadioDevice->GetIPAddress() : 0);
        if (const TConnectionHistory* history = FUnit ? FUnit->ConnectionHistory() : nullptr)
            AddAddressIfSet(ComboBox_RadioIP, history->GetRadioIPAddrLastProg());
        if (ComboBox_RadioIP->count() > 0)
            ComboBox_RadioIP->setCurrentIndex(0);
        // Called directly because the gateway list is filled with its signals blocked, and an
        // empty radio list sends none. The monitor has to receive both values and both flags
        // before the first check.
        GatewayChanged();
        RadioAddressChanged();
        FRadioPageReady = true;
    }
    StartRouteCheck();
}

void TFrame_ViewUnitConnection::FillGatewayList() {
    // The first item added to an empty combo box becomes current and sends editTextChanged, so
    // GatewayChanged would otherwise run on a half-filled list. tsRadioShow makes up for the
    // blocked signals afterwards.
    const QSignalBlocker block(ComboBox_RadioGateway);
    if (Units) {
        for (int i = 0; i < Units->Count(); ++i) {
            TUnitBase* unit = Units->GetUnit(i);
            if (unit && unit->GetGatewayMode())
                ComboBox_RadioGateway->addItem(unit->GetUnitName(),
                                               QVariant::fromValue(static_cast<void*>(unit)));
        }
    }
    const TConnectionHistory* history = FUnit ? FUnit->ConnectionHistory() : nullptr;
    if (history)
        AddAddressIfSet(ComboBox_RadioGateway, history->GetRadioIPGateLastProg());
    ChooseGatewayEntry();
}

TUnitBase* TFrame_ViewUnitConnection::GatewayUnit(int index) const {
    // Entries made from a unit carry its pointer as item data; a plain address entry has none and
    // gives null. The pointer was stored as a TUnitBase*, and the cast back from void* is right
    // only for that same type. The list does not own the units, so they must outlive it.
    return index >= 0 ? static_cast<TUnitBase*>(ComboBox_RadioGateway->itemData(index).value<void*>())
                      : nullptr;
}

void TFrame_ViewUnitConnection::ChooseGatewayEntry() {
    if (ComboBox_RadioGateway->count() == 0)
        return;
    int chosen = -1;
    // First choice is a gateway through which the PC already routes to the unit's radio network,
    // with the gateway's Ethernet address as the next hop. chosen < 0 in the condition ends the
    // loop at the first hit.
    for (int i = 0; i < ComboBox_RadioGateway->count() && chosen < 0; ++i) {
        TUnitBase* unit = GatewayUnit(i);
        if (FRouteMonitor && FRadioDevice && AsUnitD8M(unit) &&
            FRouteMonitor->RouteExists(FRadioDevice->GetIPAddress(), FRadioDevice->GetIPNetworkMask(),
                                       InterfaceAddress(unit, NetworkDeviceEthernet)))
            chosen = i;
    }
    const TConnectionHistory* history = FUnit ? FUnit->ConnectionHistory() : nullptr;
    const QString rememberedID = !history         ? QString()
                                 : TransferDialog ? history->GetRadioGatewayIDLastProg()
                                                  : history->GetRadioGatewayIDLastConnected();
    // Runs only if no route decided. The remembered ID is the gateway last programmed for a
    // transfer and the one last connected otherwise. It is compared with the unit's caption, not
    // with the name shown in the list, and an empty ID is skipped because it would match a unit
    // without a caption.
    for (int i = 0; i < ComboBox_RadioGateway->count() && chosen < 0 && !rememberedID.isEmpty(); ++i) {
        if (const TUnitBase* unit = GatewayUnit(i); unit && unit->GetCaption() == rememberedID)
            chosen = i;
    }
    // Index 0 exists, as an empty list has returned above. If the third entry's caption matches,
    // the index is 2; with no match at all it is 0.
    ComboBox_RadioGateway->setCurrentIndex(chosen < 0 ? 0 : chosen);
}

void TFrame_ViewUnitConnection::ComboBox_RadioGatewayChange() {
    GatewayChanged();
}

void TFrame_ViewUnitConnection::ComboBox_RadioIPChange() {
    RadioAddressChanged();
}

void TFrame_ViewUnitConnection::SetLabelState(QLabel* label, bool valid) {
    // The valid case also undoes an earlier red text and tooltip, so callers can simply pass the
    // current state each time.
    SetTextColour(label, valid ? WindowTextColour() : QColor(Qt::red));
    label->setToolTip(valid ? QString() : InvalidAddress);
}

void TFrame_ViewUnitConnection::GatewayChanged() {
    SetLabelState(Label_RadioGateway, true);
    Label_GatewayUnitIPAddress->hide();
    if (FRouteMonitor) {
        // Cleared before the text is read and set again only on success, so IsRadioReady cannot
        // report a gateway from an earlier text.
        FRouteMonitor->GatewayValid = false;
        const QString text = ComboBox_RadioGateway->currentText();
        int index = ComboBox_RadioGateway->currentIndex();
        if (index < 0 || ComboBox_RadioGateway->itemText(index) != text)
            index = ComboBox_RadioGateway->findText(text, Qt::MatchExactly);
        std::uint32_t address = 0;
        if (TUnitBase* unit = GatewayUnit(index)) {
            address = InterfaceAddress(unit, NetworkDeviceEthernet);
            FRouteMonitor->SetGateway(address);
            FRouteMonitor->GatewayUnitID = unit->GetCaption();
            FRouteMonitor->GatewayValid = true;
            Label_GatewayUnitIPAddress->setText(IPAddressToStr(address));
            Label_GatewayUnitIPAddress->show();
        } else if (TryParseIPAddress(text, address) == 0) {
            FRouteMonitor->SetGateway(address);
            // A bare address names no unit. Without this the ID of the gateway chosen before would
            // stay with the new address.
            FRouteMonitor->GatewayUnitID.clear();
            FRouteMonitor->GatewayValid = true;
        } else {
            SetLabelState(Label_RadioGateway, false);
        }
    }
    // Reported in the invalid case as well, so that the owner can withdraw its button as soon as
    // the text stops being usable.
    DoInputChanged();
}

void TFrame_ViewUnitConnection::RadioAddressChanged() {
    if (FRouteMonitor) {
        // As with the gateway, valid only after a successful parse. Unreadable text leaves the old
        // destination in the monitor, and this flag is what marks it as unusable.
        FRouteMonitor->DestinationValid = false;
        // Without a radio interface the route is kept to the one host.
        FRouteMonitor->SetDestinationMask(FRadioDevice ? FRadioDevice->GetIPNetworkMask() : 0xFFFFFFFFu);
        std::uint32_t address = 0;
        // TryParseIPAddress returns 0 for success, not for failure.
        const bool valid = TryParseIPAddress(ComboBox_RadioIP->currentText(), address) == 0;
        if (valid) {
            FRouteMonitor->SetDestination(address);
            FRouteMonitor->DestinationValid = true;
        }
        SetLabelState(Label_RadioIPAddress, valid);
    }
    DoInputChanged();
}

void TFrame_ViewUnitConnection::StartRouteCheck() {
    // An active timer is left running: QTimer::start would begin the interval anew, and a quick
    // run of notices could put the check off again and again. A hidden page starts nothing;
    // tsRadioShow does so when it returns.
    if (tsRadio->isVisible() && !Timer_RoutesCheck->isActive())
        Timer_RoutesCheck->start();
}

void TFrame_ViewUnitConnection::RouteMonitorChanged() {
    // A notice only starts the timer, so several changes within one interval, such as the
    // keystrokes of an address, lead to a single check.
    StartRouteCheck();
}

void TFrame_ViewUnitConnection::Timer_RoutesCheckTimer() {
    // Off while checking: a failing read shows one box, and the next route notice starts it again.
    Timer_RoutesCheck->stop();
    // A result that is still valid is not read again and is just shown. If the check leaves it
    // invalid, ShowRouteStatus starts the timer for another try.
    if (FRouteMonitor && !FRouteMonitor->Valid())
        FRouteMonitor->CheckRoute();
    ShowRouteStatus();
}

void TFrame_ViewUnitConnection::ShowRouteLine(QLabel* image, QLabel* label, const QLabel* source,
                                              const QString& text, const QColor& colour) {
    // The picture and text are set before the labels are shown, so a line does not appear with its
    // former contents.
    image->setPixmap(source->pixmap());
    label->setText(text);
    SetTextColour(label, colour);
    image->show();
    label->show();
}

void TFrame_ViewUnitConnection::ShowRouteStatus() {
    // Hidden first; only the branches below where configuring a route may help bring it back.
    Label_RouteRadioInstruction->hide();
    if (!FRouteMonitor)
        return;
    if (!FRouteMonitor->Valid()) {
        // Without a result the lines from the last check stay on screen, and another check is
        // scheduled.
        StartRouteCheck();
        return;
    }
    const TIPRouteMonitor& monitor = *FRouteMonitor;
    // The gateway and the radio route are judged separately, so a cross on the first line can
    // stand above a tick on the second.
    if (monitor.GatewayError())
        ShowRouteLine(Image_GateRoute, Label_GatewayRoute, Image_Cross, monitor.GatewayStatusText(), Qt::red);
    else
        ShowRouteLine(Image_GateRoute, Label_GatewayRoute, Image_Tick,
                      QStringLiteral("Connection via : ") + IPAddressToStr(monitor.GatewayNextHop()) +
                          QStringLiteral(" on ") + monitor.GatewayInterfaceText(),
                      WindowTextColour());
    // An error outranks a warning: red cross, then orange tick for an alternate route, then the
    // plain tick for a route through the selected gateway.
    if (monitor.DestinationError()) {
        ShowRouteLine(Image_RadioRoute, Label_RadioRoute, Image_Cross, monitor.DestinationStatusText(),
                      Qt::red);
        Label_RouteRadioInstruction->show();
    } else if (monitor.AlternateRouteWarning()) {
        ShowRouteLine(Image_RadioRoute, Label_RadioRoute, Image_TickOrange,
                      monitor.AlternateRouteText() + QStringLiteral(" on ") +
                          monitor.DestinationInterfaceText(),
                      Orange);
        // With an alternate route the offer to configure routes depends on a route to the gateway
        // having been found, while the error case above shows it regardless.
        Label_RouteRadioInstruction->setVisible(monitor.GatewayRouteFound());
    } else {
        ShowRouteLine(Image_RadioRoute, Label_RadioRoute, Image_Tick,
                      QStringLiteral("Route via selected gateway."), WindowTextColour());
    }
    // A result is on screen, so polling ends here. The next notice from the monitor, or showing
    // the page again, starts it.
    Timer_RoutesCheck->stop();
}
