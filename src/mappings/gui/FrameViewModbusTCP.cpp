/*
 * Shows one Modbus object on nested tab pages and writes each accepted edit straight back to it.
 * The constructor builds the controls without an object; ObjectAssigned then finds the object, its
 * unit and the ports, and AfterConstruction embeds the port and client mapping frames, loads the
 * values and registers for notifications. From then on a notification reloads the fields, while a
 * click or a committed spin edit goes to a setter of the object. The edit handlers stop when
 * IsUpdating is set, so a reload is not written back as if the user had typed it.
 */
#include "FrameViewModbusTCP.h"

#include "FrameViewModbusTCPMappings.h"
#include "FrameViewSerial.h"
#include "foundation/ExceptionGuard.h"
#include "foundation/ViewRegisterObject.h"
#include "foundation/gui/SpinEdit.h"
#include "mappings/ModbusTCPObject.h"
#include "mappings/SerialObject.h"
#include "views/AlignControls.h"
#include "views/DialogControls.h"
#include "views/FieldFrameControls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QTabWidget>

T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewModbusTCP, TFrame_View)

namespace {

// Height before scaling; Rescale puts it through ScaleValue again for both spin edits.
constexpr int ModbusFrameSpinHeight = 21;
constexpr int ModbusFrameInnerBottomGap = 40;

QWidget* ModbusFramePage(QTabWidget* pages, const QString& name, const QString& caption) {
    auto* page = new QWidget;
    page->setObjectName(name);
    pages->addTab(page, caption);
    return page;
}

} // namespace

TFrame_ViewModbusTCP::TFrame_ViewModbusTCP() {
    BuildControls();
}

// The commit hooks go first and the updating flag next, so a focus change or click raised while
// the children are torn down finds no hook or stops at the IsUpdating test. The embedded frames
// are deleted here, while this object's members still exist, and not left to the base widget's
// destructor. A frame that is already gone leaves its QPointer null, and deleting null does
// nothing.
TFrame_ViewModbusTCP::~TFrame_ViewModbusTCP() {
    FScanRateEvents.reset();
    FDeviceIDEvents.reset();
    SetUpdating(true);
    delete FClientMappingsFrame.data();
    for (const QPointer<TFrame_ViewSerial>& frame : FPortFrames)
        delete frame.data();
}

void TFrame_ViewModbusTCP::BuildControls() {
    resize(ScaleValue(640), ScaleValue(520));
    auto* top = MakeControl<QFrame>(this, QStringLiteral("Panel_Top"), {0, 0, 640, 32});
    top->setFrameShape(QFrame::NoFrame);
    // Qt takes a single ampersand in a caption as a shortcut mark, so it is doubled here and in
    // the tab captions to show one.
    CheckBox_Client = MakeCheckBox(top, QStringLiteral("CheckBox_Client"),
                                   QStringLiteral("Modbus Master TCP Client && RTU Master"), {8, 8, 300, 17});
    connect(CheckBox_Client, &QCheckBox::clicked, this, Guarded([this] { CheckBox_ClientClick(); }));
    PageControl_Modbus =
        MakeControl<QTabWidget>(this, QStringLiteral("PageControl_Modbus"), {0, 32, 640, 488});
    TabSheet_Client = ModbusFramePage(PageControl_Modbus, QStringLiteral("TabSheet_Client"),
                                      QStringLiteral("Modbus TCP Client && RTU Master"));
    TabSheet_Server = ModbusFramePage(PageControl_Modbus, QStringLiteral("TabSheet_Server"),
                                      QStringLiteral("Modbus TCP Server && RTU Slave"));
    TabSheet_Scaling = ModbusFramePage(PageControl_Modbus, QStringLiteral("TabSheet_Scaling"),
                                       QStringLiteral("Modbus Scaling"));
    // The page is hidden, not removed, so it keeps its place among the tabs and its parent.
    PageControl_Modbus->setTabVisible(PageControl_Modbus->indexOf(TabSheet_Scaling), false);
    BuildClientPage();
    BuildServerPage();
    SetAlign(top, TAlign::alTop);
    SetAlign(PageControl_Modbus, TAlign::alClient);
    PageControl_Modbus->setCurrentIndex(0);
}

void TFrame_ViewModbusTCP::BuildClientPage() {
    auto* scanRate = MakeControl<QFrame>(TabSheet_Client, QStringLiteral("Panel_ScanRate"), {0, 0, 630, 38});
    scanRate->setFrameShape(QFrame::NoFrame);
    MakeLabel(scanRate, QStringLiteral("Label_ScanRate"), QStringLiteral("Scan Rate"), 8, 11);
    SpinEdit_ScanRate = MakeRangeSpinEdit(scanRate, QStringLiteral("SpinEdit_ScanRate"),
                                          {80, 8, 73, ModbusFrameSpinHeight}, 1, 65535);
    MakeLabel(scanRate, QStringLiteral("Label_ScanRateUnits"), QStringLiteral("ms"), 160, 11);
    // Committing on exit or Enter sends the finished number: typing 1500 does not pass 1, 15 and
    // 150 to the object on the way.
    FScanRateEvents = CommitOnExitOrEnter(SpinEdit_ScanRate, [this] { SpinEdit_ScanRateExit(); });
    PageControl_Client =
        MakeControl<QTabWidget>(TabSheet_Client, QStringLiteral("PageControl_Client"), {4, 38, 626, 410});
    SetAlign(scanRate, TAlign::alTop);
    SetAlign(PageControl_Client, TAlign::alClient);
    TabSheet_TCPClient = ModbusFramePage(PageControl_Client, QStringLiteral("TabSheet_TCPClient"),
                                         QStringLiteral("Modbus TCP Client"));
    TabSheet_RTUMaster = ModbusFramePage(PageControl_Client, QStringLiteral("TabSheet_RTUMaster"),
                                         QStringLiteral("RTU Master"));
    auto* rtuMappings =
        MakeControl<QGroupBox>(TabSheet_RTUMaster, QStringLiteral("GroupBox_RTUMappings"), {4, 4, 600, 360});
    rtuMappings->setTitle(QStringLiteral("RTU Mappings"));
    SetAlign(rtuMappings, TAlign::alClient);
    PageControl_Client->setTabVisible(PageControl_Client->indexOf(TabSheet_RTUMaster), false);
    TabSheet_RS232 = ModbusFramePage(PageControl_Client, QStringLiteral("TabSheet_RS232"),
                                     QStringLiteral("RS232 Modbus Parameters"));
    TabSheet_RS485 = ModbusFramePage(PageControl_Client, QStringLiteral("TabSheet_RS485"),
                                     QStringLiteral("RS485 Modbus Parameters"));
    GroupBox_ClientMappings = MakeControl<QGroupBox>(
        TabSheet_TCPClient, QStringLiteral("GroupBox_ClientMappings"), {4, 4, 600, 360});
    GroupBox_ClientMappings->setTitle(QStringLiteral("Client Mappings"));
    SetAlign(GroupBox_ClientMappings, TAlign::alClient);
    // A plain frame without scrolling of its own; AfterConstruction makes the client mapping frame
    // inside it.
    ScrollBox_ClientMappings = MakeControl<QFrame>(
        GroupBox_ClientMappings, QStringLiteral("ScrollBox_ClientMappings"), {8, 20, 584, 330});
    ScrollBox_ClientMappings->setFrameShape(QFrame::NoFrame);
    SetAlign(ScrollBox_ClientMappings, TAlign::alClient);
    PageControl_Client->setCurrentIndex(0);
}

void TFrame_ViewModbusTCP::BuildServerPage() {
    CheckBox_Server = MakeCheckBox(TabSheet_Server, QStringLiteral("CheckBox_Server"),
                                   QStringLiteral("Modbus TCP Server Enabled"), {8, 12, 200, 17});
    connect(CheckBox_Server, &QCheckBox::clicked, this, Guarded([this] { CheckBox_ServerClick(); }));
    MakeLabel(TabSheet_Server, QStringLiteral("Label_DeviceID"), QStringLiteral("Device ID"), 8, 43);
    SpinEdit_DeviceID = MakeRangeSpinEdit(TabSheet_Server, QStringLiteral("SpinEdit_DeviceID"),
                                          {80, 40, 73, ModbusFrameSpinHeight}, 1, 255);
    MakeLabel(TabSheet_Server, QStringLiteral("Label_DeviceIDNote"),
              QStringLiteral("This Device ID parameter is shared by Modbus TCP and RTU configurations "), 8,
              72);
    FDeviceIDEvents = CommitOnExitOrEnter(SpinEdit_DeviceID, [this] { SpinEdit_DeviceIDExit(); });
}

// Everything here hangs on the cast: when it gives null, the list and unit are null too. FPorts is
// indexed by port number and holds null where the unit lacks that port.
void TFrame_ViewModbusTCP::ObjectAssigned() {
    FModbus = AsModbusTCP(Obj());
    FUnitRTUMappings = FModbus ? FModbus->RTUMappings() : nullptr;
    FUnit = FModbus ? FModbus->Parent() : nullptr;
    FPorts = UnitSerialPorts(FUnit);
}

// The range test also covers the time before EmbedPortFrames has run, when the list is still empty
// and even port 0 gives null.
TFrame_ViewSerial* TFrame_ViewModbusTCP::PortFrame(int port) const {
    return port >= 0 && port < FPortFrames.size() ? FPortFrames.at(port).data() : nullptr;
}

// The embedded frames are made before the values are loaded, and registration comes last, so a
// notification meets a frame that is complete.
void TFrame_ViewModbusTCP::AfterConstruction() {
    TFrame_View::AfterConstruction();
    EmbedPortFrames();
    if (TModbusTCPMappings* list = FModbus ? FModbus->ClientMappings() : nullptr) {
        FClientMappingsFrame =
            qobject_cast<TFrame_ViewModbusTCPMappings*>(list->CreateMappingsFrame(ScrollBox_ClientMappings));
        if (FClientMappingsFrame)
            SetAlign(FClientMappingsFrame, TAlign::alClient);
    }
    LoadFromObject();
    RegisterViewedObject();
}

// The position in pages, FPorts and FPortFrames is the same port number. For a unit with just an
// RS485 port, index 0 finds null, so the RS232 tab is hidden and its entry stays null, while index
// 1 gets a frame and a visible tab.
void TFrame_ViewModbusTCP::EmbedPortFrames() {
    const QList<QWidget*> pages{TabSheet_RS232, TabSheet_RS485};
    FPortFrames = {nullptr, nullptr};
    for (int index = 0; index < pages.size(); ++index) {
        TSerial* port = FPorts.value(index);
        auto* frame =
            port ? qobject_cast<TFrame_ViewSerial*>(port->CreateFrameView(pages.at(index))) : nullptr;
        PageControl_Client->setTabVisible(PageControl_Client->indexOf(pages.at(index)), frame != nullptr);
        if (!frame)
            continue;
        SetAlign(frame, TAlign::alClient);
        FPortFrames[index] = frame;
    }
}

void TFrame_ViewModbusTCP::LoadFromObject() {
    if (FModbus)
        RefreshAllUpdating();
}

// setChecked emits toggled but not clicked, and the handlers listen to clicked, so filling the
// boxes does not run them. The client page must therefore be shown or hidden here by hand.
void TFrame_ViewModbusTCP::RefreshAll() {
    if (!FModbus)
        return;
    CheckBox_Server->setChecked(FModbus->GetServerEnabled());
    SpinEdit_DeviceID->SetValue(FModbus->GetServerDeviceID());
    CheckBox_Client->setChecked(FModbus->GetClientEnabled());
    SpinEdit_ScanRate->SetValue(FModbus->GetScanRate());
    ShowClientPage(CheckBox_Client->isChecked());
}

void TFrame_ViewModbusTCP::ShowClientPage(bool shown) {
    PageControl_Modbus->setTabVisible(PageControl_Modbus->indexOf(TabSheet_Client), shown);
}

// The record is not examined: a change in whichever watched object reloads all four fields.
void TFrame_ViewModbusTCP::ViewNotify(const TViewNotification&) {
    RefreshAllUpdating();
}

void TFrame_ViewModbusTCP::RegisterViewedObject() {
    TFrame_View::RegisterViewedObject();
    RegistrationManager().Watch(FUnitRTUMappings);
    for (TSerial* port : FPorts)
        RegistrationManager().Watch(port);
}

// The page is switched here directly and does not wait for a notification. The setter gets null as
// its first argument, where the other handlers pass this frame.
void TFrame_ViewModbusTCP::CheckBox_ClientClick() {
    if (IsUpdating() || !FModbus)
        return;
    const bool checked = CheckBox_Client->isChecked();
    FModbus->SetClientEnabled(nullptr, checked);
    ShowClientPage(checked);
    // Comes after ShowClientPage so that the chosen tab is a visible one: checking leads to the
    // client page, unchecking to the server page.
    PageControl_Modbus->setCurrentWidget(checked ? TabSheet_Client : TabSheet_Server);
}

void TFrame_ViewModbusTCP::CheckBox_ServerClick() {
    if (!IsUpdating() && FModbus)
        FModbus->SetServerEnabled(this, CheckBox_Server->isChecked());
}

void TFrame_ViewModbusTCP::SpinEdit_ScanRateExit() {
    if (!IsUpdating() && FModbus)
        FModbus->SetScanRate(this, SpinEdit_ScanRate->Value());
}

// The range is tested before the cast because a byte would wrap: 300 would be stored as 44. A
// value outside 1 to 255 is not sent.
void TFrame_ViewModbusTCP::SpinEdit_DeviceIDExit() {
    const int value = SpinEdit_DeviceID->Value();
    if (!IsUpdating() && FModbus && value >= 1 && value <= 255)
        FModbus->SetServerDeviceID(this, std::uint8_t(value));
}

// Commits a number still being typed, for callers that cannot wait for the focus to leave. At most
// one spin edit is active, so the second is tried just when the first did not fire. The result is
// true in either case, so the caller is not held back.
bool TFrame_ViewModbusTCP::CommitPendingEdit() {
    if (!FireActiveSpinEditExit(SpinEdit_ScanRate))
        FireActiveSpinEditExit(SpinEdit_DeviceID);
    return true;
}

void TFrame_ViewModbusTCP::Rescale(TControlDetails* details) {
    if (!CanRescale())
        return;
    TFrame_View::Rescale(details);
    // Keeps a gap below the inner tabs. At scale 1, with a page 450 high and the tabs starting at
    // 38, the limit is 450 - 38 - 40 = 372, so tabs 410 high shrink to 372. A page too small to
    // leave room gives a limit of 0 or less and the height is left alone.
    const int limit =
        TabSheet_Client->height() - PageControl_Client->y() - ScaleValue(ModbusFrameInnerBottomGap);
    if (limit > 0 && PageControl_Client->height() > limit)
        PageControl_Client->resize(PageControl_Client->width(), limit);
    // Runs after the base rescale, so this height is the one that stays; the width is kept.
    for (TSpinEdit* spin : {SpinEdit_ScanRate, SpinEdit_DeviceID})
        spin->resize(spin->width(), ScaleValue(ModbusFrameSpinHeight));
}
