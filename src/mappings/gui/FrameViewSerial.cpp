/*
 * Edits one serial port, with the operating mode deciding what appears below the four combo boxes.
 * Settings frames for the master and expansion modes and a mapping grid are made once in
 * AfterConstruction, and ApplyModeState then shows or hides them as the mode changes. User choices
 * pass through ComboChanged to the port's notifying setters, while the Device ID goes to the
 * Modbus object that the port belongs to. Changes come back through ViewNotify, which refreshes
 * just the affected control where the record's kind allows it, with the updating flag set so that
 * nothing is written back.
 */
#include "FrameViewSerial.h"

#include "FrameViewModbusTCPMappings.h"
#include "FrameViewSerialModbus.h"
#include "foundation/ExceptionGuard.h"
#include "foundation/ViewRegisterObject.h"
#include "foundation/gui/SpinEdit.h"
#include "mappings/SerialObject.h"
#include "views/AlignControls.h"
#include "views/DialogControls.h"
#include "views/FieldFrameControls.h"

#include <QComboBox>
#include <QTabBar>
#include <QTabWidget>

T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewSerial, TFrame_View)
T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewRS232, TFrame_ViewSerial)
T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewRS485, TFrame_ViewSerial)

namespace {

// Compared with the record's kind in ViewNotify beside the general vn kinds, so these numbers must
// equal the ones the port sends.
enum : int {
    SerialFrameNotifyBaudRate = 1201,
    SerialFrameNotifyMode = 1203,
    SerialFrameNotifyFormat = 1204,
    SerialFrameNotifyFlow = 1205
};

// The position of a caption is the mode number: RefreshAll sets the index from the port and
// ComboChanged sends it back unchanged, so picking "Expansion I/O" sends 2. Reordering the
// captions would change the meaning of the stored modes.
const QStringList& SerialFrameModeCaptions() {
    static const QStringList captions{QStringLiteral("None"), QStringLiteral("Modbus RTU Master"),
                                      QStringLiteral("Expansion I/O"), QStringLiteral("Modbus RTU Slave")};
    return captions;
}

// The name is a suffix for two object names: "BaudRate" gives "Label_BaudRate" and
// "ComboBox_BaudRate".
QComboBox* SerialFrameCombo(QWidget* parent, const QString& name, const QString& caption, int left,
                            int width) {
    MakeLabel(parent, "Label_" + name, caption, left, 8);
    auto* combo = MakeControl<QComboBox>(parent, "ComboBox_" + name, {left, 24, width, 22});
    return combo;
}

// A value without an entry blanks the combo box: with four modes, 4 or -1 both select -1.
// ComboChanged ignores negative indexes, so the blank is not sent to the port.
void SerialFrameSetIndex(QComboBox* combo, int index) {
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

} // namespace

TFrame_ViewSerial::TFrame_ViewSerial() {
    BuildControls();
}

// The hook on the Device ID goes before the controls do, and the updating flag silences the combo
// boxes, whose change signal also fires without the user. The three embedded frames are then
// deleted while the members they may call back into still exist.
TFrame_ViewSerial::~TFrame_ViewSerial() {
    FDeviceIDEvents.reset();
    SetUpdating(true);
    delete FMappingsFrame.data();
    delete FRTUMasterFrame.data();
    delete FExpansionIOFrame.data();
}

void TFrame_ViewSerial::BuildControls() {
    resize(ScaleValue(560), ScaleValue(420));
    Panel_Top = MakeControl<QFrame>(this, QStringLiteral("Panel_Top"), {0, 0, 560, 56});
    ComboBox_OperatingMode = SerialFrameCombo(Panel_Top, QStringLiteral("OperatingMode"),
                                              QStringLiteral("Operating Mode"), 8, 150);
    ComboBox_OperatingMode->addItems(SerialFrameModeCaptions());
    ComboBox_BaudRate =
        SerialFrameCombo(Panel_Top, QStringLiteral("BaudRate"), QStringLiteral("Baud Rate"), 166, 90);
    ComboBox_BaudRate->addItems(SerialBaudRateNames());
    ComboBox_DataFormat =
        SerialFrameCombo(Panel_Top, QStringLiteral("DataFormat"), QStringLiteral("Data Format"), 264, 80);
    ComboBox_DataFormat->addItems(SerialDataFormatNames());
    ComboBox_FlowControl =
        SerialFrameCombo(Panel_Top, QStringLiteral("FlowControl"), QStringLiteral("Flow Control"), 352, 100);
    // Connected after the fixed lists are filled, because adding items to an empty combo box
    // selects the first and emits this signal. The flow control list is still empty here and is
    // filled later under RunUpdating.
    for (QComboBox* combo :
         {ComboBox_OperatingMode, ComboBox_BaudRate, ComboBox_DataFormat, ComboBox_FlowControl})
        connect(combo, &QComboBox::currentIndexChanged, this,
                Guarded([this, combo] { ComboChanged(combo); }));

    PageControl_Serial =
        MakeControl<QTabWidget>(this, QStringLiteral("PageControl_Serial"), {0, 56, 560, 364});
    TabSheet_Serial = new QWidget;
    TabSheet_Serial->setObjectName(QStringLiteral("TabSheet_Serial"));
    PageControl_Serial->addTab(TabSheet_Serial, QStringLiteral("Serial"));
    auto* mappingsPage = new QWidget;
    mappingsPage->setObjectName(QStringLiteral("TabSheet_Mappings"));
    PageControl_Serial->addTab(mappingsPage, QStringLiteral("Mappings"));
    // With this page and the tab bar both hidden, the control looks like a plain panel; the
    // mapping grid itself is placed on the Serial page.
    PageControl_Serial->setTabVisible(1, false);
    PageControl_Serial->tabBar()->hide();
    PageControl_Serial->setDocumentMode(true);

    Panel_Protocol = MakeControl<QFrame>(TabSheet_Serial, QStringLiteral("Panel_Protocol"), {0, 0, 560, 150});
    Panel_Slave = MakeControl<QFrame>(TabSheet_Serial, QStringLiteral("Panel_Slave"), {0, 150, 560, 200});
    MakeLabel(Panel_Slave, QStringLiteral("Label_DeviceID"), QStringLiteral("Device ID"), 8, 8);
    SpinEdit_DeviceID =
        MakeRangeSpinEdit(Panel_Slave, QStringLiteral("SpinEdit_DeviceID"), {8, 24, 73, 22}, 1, 255);
    MakeLabel(Panel_Slave, QStringLiteral("Label_DeviceIDNote"),
              QStringLiteral("This Device ID parameter is shared by Modbus TCP and RTU configurations "), 90,
              27);
    FDeviceIDEvents = CommitOnExitOrEnter(SpinEdit_DeviceID, [this] { CommitDeviceID(); });

    Panel_Top->setFrameShape(QFrame::NoFrame);
    Panel_Protocol->setFrameShape(QFrame::NoFrame);
    Panel_Slave->setFrameShape(QFrame::NoFrame);
    SetAlign(Panel_Top, TAlign::alTop);
    SetAlign(PageControl_Serial, TAlign::alClient);
    SetAlign(Panel_Protocol, TAlign::alTop);
    // The mapping grid takes the same client area, which works because master and slave modes
    // never show both at once.
    SetAlign(Panel_Slave, TAlign::alClient);
    PageControl_Serial->setCurrentIndex(0);
}

// The flow control texts come from the port, so they must wait until the base call has set FPort.
// RunUpdating keeps the automatic selection of the first text from being written to the port.
void TFrame_ViewSerial::CreateForObject(QObject* parent, TObject* object) {
    TFrame_View::CreateForObject(parent, object);
    if (FPort) {
        const TStringArray& flow = FPort->GetFlowControlTexts();
        RunUpdating([&] { ComboBox_FlowControl->addItems(flow); });
    }
}

void TFrame_ViewSerial::ObjectAssigned() {
    FPort = AsSerial(Obj());
    FModbus = FPort ? AsModbusTCP(FPort->ModbusTCP()) : nullptr;
    FUnitRTUMappings = FModbus ? FModbus->RTUMappings() : nullptr;
    FUnit = FPort ? FPort->OwnerUnit() : nullptr;
}

void TFrame_ViewSerial::AfterConstruction() {
    TFrame_View::AfterConstruction();
    if (!FPort)
        return;
    // Both settings frames sit at the top left of the same panel, since a mode shows at most one
    // of them. A frame that changes its height calls back so that the panel follows.
    const auto settingsFrame = [this](TSerialModbus* settings) {
        auto* frame =
            settings
                ? qobject_cast<TFrame_ViewSerialModbusTCPBase*>(settings->CreateSettingsFrame(Panel_Protocol))
                : nullptr;
        if (frame) {
            frame->move(0, 0);
            frame->OnHeightChanged = [this] { FitProtocolPanel(); };
        }
        return frame;
    };
    FRTUMasterFrame = settingsFrame(FPort->RTUMasterSettings());
    FExpansionIOFrame = settingsFrame(FPort->ExpansionIOSettings());
    if (TModbusRTUMappings2* list = FPort->RTUMappings()) {
        FMappingsFrame =
            qobject_cast<TFrame_ViewModbusTCPMappings*>(list->CreateMappingsFrame(TabSheet_Serial));
        if (FMappingsFrame)
            SetAlign(FMappingsFrame, TAlign::alClient);
    }
    // Loading applies the mode to the frames made above, so it has to come after them.
    LoadFromObject();
    RegisterViewedObject();
}

void TFrame_ViewSerial::LoadFromObject() {
    if (FPort)
        RefreshAllUpdating();
}

// ApplyModeState reads the mode from its combo box, not from the port, so that box must be set
// before the call.
void TFrame_ViewSerial::RefreshAll() {
    if (!FPort)
        return;
    SerialFrameSetIndex(ComboBox_OperatingMode, FPort->GetOperatingMode());
    SerialFrameSetIndex(ComboBox_BaudRate, FPort->GetBaudRate());
    SerialFrameSetIndex(ComboBox_DataFormat, FPort->GetDataFormat());
    SerialFrameSetIndex(ComboBox_FlowControl, FPort->GetFlowControl());
    ApplyModeState();
    RefreshDeviceID();
}

// Wrapped in RunUpdating here because ViewNotify also calls it directly, outside a full refresh.
void TFrame_ViewSerial::RefreshDeviceID() {
    if (FModbus)
        RunUpdating([this] { SpinEdit_DeviceID->SetValue(FModbus->GetServerDeviceID()); });
}

// Takes the lowest bottom edge among the frames not hidden: a master frame 120 high at the top
// with the expansion frame hidden gives 120, and none showing gives 0. isHidden is used because
// isVisible would also be false for a frame whose parent is not on screen yet, which would
// collapse the panel during construction.
void TFrame_ViewSerial::FitProtocolPanel() {
    int height = 0;
    for (QWidget* frame :
         {static_cast<QWidget*>(FRTUMasterFrame.data()), static_cast<QWidget*>(FExpansionIOFrame.data())})
        if (frame && !frame->isHidden())
            height = std::max(height, frame->y() + frame->height());
    Panel_Protocol->resize(Panel_Protocol->width(), height);
}

// Master mode shows its settings and the mapping grid, expansion mode its settings alone, slave
// mode the Device ID panel. With no mode chosen the three line settings are disabled and the
// protocol panel is hidden.
void TFrame_ViewSerial::ApplyModeState() {
    const int mode = ComboBox_OperatingMode->currentIndex();
    for (QComboBox* combo : {ComboBox_BaudRate, ComboBox_DataFormat, ComboBox_FlowControl})
        combo->setEnabled(mode > TSerial::ModeNone);
    Panel_Protocol->setVisible(mode > TSerial::ModeNone);
    if (FRTUMasterFrame)
        FRTUMasterFrame->setVisible(mode == TSerial::ModeRTUMaster);
    if (FExpansionIOFrame)
        FExpansionIOFrame->setVisible(mode == TSerial::ModeExpansionIO);
    if (FMappingsFrame)
        FMappingsFrame->setVisible(mode == TSerial::ModeRTUMaster);
    Panel_Slave->setVisible(mode == TSerial::ModeRTUSlave);
    // Must come last, since the height depends on which frames were just hidden.
    FitProtocolPanel();
}

// Reached by changes from code as well as from the user, hence the updating test; a blanked combo
// box has no value to send.
void TFrame_ViewSerial::ComboChanged(QComboBox* combo) {
    if (IsUpdating() || !FPort || combo->currentIndex() < 0)
        return;
    const int index = combo->currentIndex();
    if (combo == ComboBox_BaudRate)
        FPort->SetBaudRateNotify(this, index);
    else if (combo == ComboBox_DataFormat)
        FPort->SetDataFormatNotify(this, index);
    else if (combo == ComboBox_FlowControl)
        FPort->SetFlowControlNotify(this, index);
    else {
        // The layout is switched before the port is told, so notifications raised by the setter
        // find it already matching the new mode.
        ApplyModeState();
        FPort->SetOperatingModeNotify(nullptr, index);
    }
}

void TFrame_ViewSerial::CommitDeviceID() {
    if (IsUpdating() || !FModbus)
        return;
    const int value = SpinEdit_DeviceID->Value();
    // Keeps the cast to a byte from wrapping: 256 would become 0.
    if (value >= 1 && value <= 255)
        FModbus->SetServerDeviceID(this, std::uint8_t(value));
}

// Sends a Device ID still being typed; the combo boxes have nothing pending, as they commit on
// each change.
bool TFrame_ViewSerial::CommitPendingEdit() {
    FireActiveSpinEditExit(SpinEdit_DeviceID);
    return true;
}

void TFrame_ViewSerial::ViewNotify(const TViewNotification& record) {
    if (!FPort)
        return;
    // Records from the port itself end in this branch. Those for a single setting touch one combo
    // box, so the others are not reset.
    if (record.Obj == FPort) {
        switch (record.Kind) {
        case vnValueChanged:
            RefreshAllUpdating();
            break;
        case SerialFrameNotifyBaudRate:
            RunUpdating([this] { SerialFrameSetIndex(ComboBox_BaudRate, FPort->GetBaudRate()); });
            break;
        // The mode also decides the layout, so both are brought up to date in one updating pass.
        case SerialFrameNotifyMode:
            RunUpdating([this] {
                SerialFrameSetIndex(ComboBox_OperatingMode, FPort->GetOperatingMode());
                ApplyModeState();
            });
            break;
        case SerialFrameNotifyFormat:
            RunUpdating([this] { SerialFrameSetIndex(ComboBox_DataFormat, FPort->GetDataFormat()); });
            break;
        case SerialFrameNotifyFlow:
            RunUpdating([this] { SerialFrameSetIndex(ComboBox_FlowControl, FPort->GetFlowControl()); });
            break;
        case vnListItemChanged:
            ApplyModeState();
            break;
        default:
            break;
        }
        return;
    }
    const int mode = ComboBox_OperatingMode->currentIndex();
    // A settings object matters just while its own mode is selected, as its frame is hidden
    // otherwise. A record from the Modbus object can mean a new Device ID, which another frame may
    // have set.
    if ((record.Obj == FPort->RTUMasterSettings() && mode == TSerial::ModeRTUMaster) ||
        (record.Obj == FPort->ExpansionIOSettings() && mode == TSerial::ModeExpansionIO))
        ApplyModeState();
    else if (record.Obj == FModbus)
        RefreshDeviceID();
}

void TFrame_ViewSerial::RegisterViewedObject() {
    TFrame_View::RegisterViewedObject();
    RegistrationManager().Watch(FModbus);
    RegistrationManager().Watch(FUnitRTUMappings);
    for (TSerial* port : UnitSerialPorts(FUnit))
        RegistrationManager().Watch(port);
    // Both settings objects are watched whatever the mode is now, so switching modes needs no new
    // registration.
    if (FPort) {
        RegistrationManager().Watch(FPort->RTUMasterSettings());
        RegistrationManager().Watch(FPort->ExpansionIOSettings());
    }
}
