/*
 * Builds and runs the dialog that adds or edits one Modbus mapping, in a TCP and a per-port RTU
 * form. ObjectAssigned works out the kind, list and unit from the object and container, and
 * LoadFromObject fills the controls from them with change handlers muted by RunUpdating. After
 * that each user change ends in UpdateApply, which runs the register checks and switches the Apply
 * button. BitBtn_OKClick gathers the controls into one TModbusMappingValues and hands it to the
 * mapping or list that FKind selects. Direction and register type are coupled: the direction
 * decides which types are enabled, and the type decides the range of the slave register.
 */
#include "FormViewModbusTCPMapping.h"

#include "foundation/AppStrings.h"
#include "foundation/ExceptionGuard.h"
#include "foundation/Exceptions.h"
#include "foundation/gui/SpinEdit.h"
#include "mappings/ModbusTCPObject.h"
#include "objectmodel/FieldListDynamic.h"
#include "objectmodel/IntegerFields.h"
#include "platform/UiServices.h"
#include "project/UnitObject.h"
#include "views/CanvasFunctionsIO.h"
#include "views/DialogControls.h"
#include "views/FieldFrameControls.h"
#include "views/FrameIPAddress.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The well-known Modbus TCP port. A new mapping starts with it; for an edited TCP mapping
// LoadValues replaces it.
constexpr int ModbusDialogDefaultPort = 502;
// The room the Master group leaves for a refusal of two lines under the local register.
constexpr int kModbusMessageRoom = 14;
// The register group of each register type button, in button order.
constexpr std::array<int, 4> ModbusDialogButtonGroups = {0, 1, 4, 3};

TSpinEdit* ModbusDialogSpin(QWidget* parent, const QString& name, const QRect& bounds, int minimum,
                            int maximum, int value) {
    auto* spin = MakeControl<TSpinEdit>(parent, name, bounds);
    // The limits go in before the value, so the value is not measured against whatever range the
    // control had at first. Callers connect their handlers afterwards, so this initial value
    // triggers none of them.
    spin->SetMinValue(minimum);
    spin->SetMaxValue(maximum);
    spin->SetValue(value);
    return spin;
}

void ModbusDialogLimit(TSpinEdit* spin, const TFieldInteger* field) {
    // A mapping kind may lack a field, and then the control keeps the limits it was built with.
    if (!field)
        return;
    spin->SetMinValue(field->Minimum());
    spin->SetMaxValue(field->Maximum());
}

TFieldInteger* ModbusDialogField(TModbusTCPMappingBase& mapping, const char* name) {
    return AsFieldInteger(mapping.FieldList()->FieldByName(QString::fromLatin1(name)));
}

// The register group of a register number; -1 when it is no Modbus register.
int ModbusDialogGroupOf(int registerNumber) {
    // A throw is an ordinary answer here: ComboBox_DirectionChange turns the -1 into a fallback to
    // the first button.
    try {
        return ModbusAddressType(registerNumber);
    } catch (const Exception&) {
        return -1;
    }
}

} // namespace

const TClassRef& TForm_ViewModbusTCPMapping::ClassRef() {
    static const TClassRef ref(QStringLiteral("TForm_ViewModbusTCPMapping"), &TForm_View::ClassRef());
    // The static initialiser registers both factories once, on the first call. The first one
    // creates the dialog, the second reports what a closed dialog added.
    static const bool hasMakers = [] {
        ref.SetFactory<TFormViewInstanceMaker>(std::function<TFormViewInstanceMaker>(
            []() -> TForm_View* { return new TForm_ViewModbusTCPMapping; }));
        ref.SetFactory<TAddFormObjects>(std::function<TAddFormObjects>([](QObject* form) {
            const auto* dialog = qobject_cast<TForm_ViewModbusTCPMapping*>(form);
            // Only adding a TCP mapping sets AddedMapping, so after an edit, a cancel or a new RTU
            // mapping the result is an empty array.
            TModbusTCPMapping* added = dialog ? dialog->AddedMapping() : nullptr;
            return added ? TObjectArray{added} : TObjectArray();
        }));
        return true;
    }();
    (void)hasMakers;
    return ref;
}

TForm_ViewModbusTCPMapping::TForm_ViewModbusTCPMapping() {
    BuildControls();
}

TForm_ViewModbusTCPMapping::~TForm_ViewModbusTCPMapping() {
    // The header only forward-declares TControlEvents, so its unique_ptr has to be destroyed here,
    // where the type is complete. The event hook goes before the base destructor deletes the spin
    // edit it is attached to.
    FCountEvents.reset();
}

// ---- controls ----

void TForm_ViewModbusTCPMapping::BuildControls() {
    setObjectName(QStringLiteral("Form_ViewModbusTCPMapping"));
    SetBorderStyle(TFormBorderStyle::bsDialog);
    setWindowTitle(QStringLiteral("Modbus TCP Mapping"));
    BuildMaster();
    BuildCommandType();
    BuildSlave();
    Label_ResponseTimeout = MakeLabel(this, QStringLiteral("Label_ResponseTimeout"),
                                      QStringLiteral("Response Timeout (ms)"), 16, 222 + kModbusMessageRoom);
    SpinEdit_ResponseTimeout = ModbusDialogSpin(this, QStringLiteral("SpinEdit_ResponseTimeout"),
                                                {166, 219 + kModbusMessageRoom, 73, 22}, 50, 65535, 1000);
    BitBtn_OK = MakeControl<QPushButton>(this, QStringLiteral("BitBtn_OK"), {614, 252, 75, 25});
    BitBtn_OK->setText(QStringLiteral("Apply"));
    BitBtn_OK->setDefault(true);
    BitBtn_Cancel = MakeControl<QPushButton>(this, QStringLiteral("BitBtn_Cancel"), {697, 252, 75, 25});
    BitBtn_Cancel->setText(QStringLiteral("Cancel"));
    SetButtonModalResult(BitBtn_Cancel, mrCancel);
    SetCancelButton(BitBtn_Cancel);
    // Unlike Cancel, Apply has no fixed modal result: BitBtn_OKClick sets mrOk itself once the
    // values are stored. Handlers are wrapped in Guarded because Qt does not support exceptions
    // that escape from a slot.
    connect(BitBtn_OK, &QPushButton::clicked, this, Guarded([this] { BitBtn_OKClick(); }));
    SetClientSize(ScaleValue(780), ScaleValue(285));
    Loaded();
}

// Creates a register selector that fills the space between its label's left edge and its "..."
// button. The label, the button and SpinEdit_IOCount, whose font it copies, must already exist.
TComboBox_IOSelector* TForm_ViewModbusTCPMapping::MakeSelector(const QString& name, QLabel* label,
                                                               QPushButton* button) {
    auto* selector = new TComboBox_IOSelector(GroupBox_Master);
    selector->setObjectName(name);
    selector->setFont(SpinEdit_IOCount->font());
    const int left = label->x();
    // At a scale of 1 the local selector starts at x 12 and is 215 - 5 - 12 = 198 wide. It is 23 -
    // 2 = 21 high and starts 2 below the button's top, so both end at the same bottom edge.
    selector->setGeometry(left, button->y() + ScaleValue(2), button->x() - ScaleValue(5) - left,
                          button->height() - 2);
    // One handler serves all three notifications. It stays quiet during RunUpdating, so filling
    // the lists does not run the checks on half-loaded controls; the code that loads them calls
    // UpdateApply itself afterwards.
    const auto changed = [this](QObject*) {
        if (!IsUpdating())
            UpdateApply();
    };
    selector->OnSelect = changed;
    selector->OnChange = changed;
    selector->OnRegisterCommitted = changed;
    return selector;
}

void TForm_ViewModbusTCPMapping::BuildMaster() {
    GroupBox_Master = MakeControl<QGroupBox>(this, QStringLiteral("GroupBox_Master"),
                                             {8, 8, 250, 200 + kModbusMessageRoom});
    GroupBox_Master->setTitle(QStringLiteral("Master"));
    Label_LocalRegister = MakeLabel(GroupBox_Master, QStringLiteral("Label_LocalRegister"),
                                    QStringLiteral("Local Register"), 12, 20);
    BitBtn_LocalRegister =
        MakeControl<QPushButton>(GroupBox_Master, QStringLiteral("BitBtn_LocalRegister"), {215, 36, 25, 23});
    BitBtn_LocalRegister->setText(QStringLiteral("..."));
    // The register's or the count's refusal takes two lines when it needs them.
    Label_LocalDescription = MakeControl<QLabel>(GroupBox_Master, QStringLiteral("Label_LocalDescription"),
                                                 {12, 62, 228, 17 + kModbusMessageRoom});
    Label_LocalDescription->setWordWrap(true);
    Label_LocalDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetTextColour(Label_LocalDescription, ErrorTextColour());
    // All that follows the message is shifted by the same room, so this label sits at 86 + 14 =
    // 100 and the group is 200 + 14 = 214 high. A new control below the message needs the same
    // offset.
    MakeLabel(GroupBox_Master, QStringLiteral("Label_IOCount"), QStringLiteral("I/O Count"), 12,
              86 + kModbusMessageRoom);
    SpinEdit_IOCount = ModbusDialogSpin(GroupBox_Master, QStringLiteral("SpinEdit_IOCount"),
                                        {12, 102 + kModbusMessageRoom, 73, 22}, 1, 125, 1);
    Label_FailRegister = MakeLabel(GroupBox_Master, QStringLiteral("Label_FailRegister"),
                                   QStringLiteral("Fail Register"), 12, 134 + kModbusMessageRoom);
    BitBtn_FailRegister = MakeControl<QPushButton>(GroupBox_Master, QStringLiteral("BitBtn_FailRegister"),
                                                   {215, 150 + kModbusMessageRoom, 25, 23});
    BitBtn_FailRegister->setText(QStringLiteral("..."));
    ComboBox_LocalRegister =
        MakeSelector(QStringLiteral("ComboBox_LocalRegister"), Label_LocalRegister, BitBtn_LocalRegister);
    // The selector is tied to the count because a local selection covers a block of registers; the
    // fail register is a single one and gets no count editor.
    ComboBox_LocalRegister->SetCountEditor(SpinEdit_IOCount);
    ComboBox_FailRegister =
        MakeSelector(QStringLiteral("ComboBox_FailRegister"), Label_FailRegister, BitBtn_FailRegister);
    // Qt's default tab order follows creation, and here the buttons are created before the
    // selectors. The chain restores the order seen on screen, from top to bottom.
    setTabOrder(ComboBox_LocalRegister, BitBtn_LocalRegister);
    setTabOrder(BitBtn_LocalRegister, SpinEdit_IOCount);
    setTabOrder(SpinEdit_IOCount, ComboBox_FailRegister);
    setTabOrder(ComboBox_FailRegister, BitBtn_FailRegister);
    connect(BitBtn_LocalRegister, &QPushButton::clicked, this,
            Guarded([this] { BitBtn_LocalRegisterClick(); }));
    connect(BitBtn_FailRegister, &QPushButton::clicked, this,
            Guarded([this] { BitBtn_FailRegisterClick(); }));
    connect(SpinEdit_IOCount, &QSpinBox::valueChanged, this, Guarded([this] { SpinEdit_IOCountChange(); }));
    FCountEvents = std::make_unique<TControlEvents>(SpinEdit_IOCount);
    FCountEvents->OnKeyDown = [this](QKeyEvent*) {
        // A key press arrives before the value change it causes, so SetCount and the checks in
        // SpinEdit_IOCountChange run with this flag set. That handler clears it at its end.
        ComboBox_LocalRegister->SetCountTyping(true);
        return false;
    };
    // Leaving the editor can bring a typed count back into range, so the checks run again and a
    // range message does not outlive its cause.
    FCountEvents->OnExit = [this] {
        if (!IsUpdating())
            UpdateApply();
    };
}

void TForm_ViewModbusTCPMapping::BuildCommandType() {
    GroupBox_CommandType =
        MakeControl<QGroupBox>(this, QStringLiteral("GroupBox_CommandType"), {266, 8, 160, 172});
    GroupBox_CommandType->setTitle(QStringLiteral("Command Type"));
    ComboBox_Direction =
        MakeControl<QComboBox>(GroupBox_CommandType, QStringLiteral("ComboBox_Direction"), {10, 22, 140, 22});
    ComboBox_Direction->addItems({AppStrings().Common.Read, AppStrings().Common.Write});
    // Qt selects the first item when items are added to an empty combo box. Resetting to -1 makes
    // the user choose a direction, and doing it before the connect keeps the handler from touching
    // controls that do not exist yet.
    ComboBox_Direction->setCurrentIndex(-1);
    connect(ComboBox_Direction, &QComboBox::currentIndexChanged, this,
            Guarded([this] { ComboBox_DirectionChange(); }));
    GroupBox_RegisterType = MakeControl<QGroupBox>(
        GroupBox_CommandType, QStringLiteral("GroupBox_RegisterType"), {10, 52, 140, 110});
    GroupBox_RegisterType->setTitle(QStringLiteral("Register Type"));
    const std::array<const char*, 4> names = {"DigitalOutputs", "DigitalInputs", "RegisterOutputs",
                                              "RegisterInputs"};
    const std::array<const char*, 4> captions = {"Digital Outputs", "Digital Inputs", "Register Outputs",
                                                 "Register Inputs"};
    for (int index = 0; index < int(RadioButtons.size()); ++index) {
        auto* button = MakeControl<QRadioButton>(GroupBox_RegisterType,
                                                 "RadioButton_" + QString::fromLatin1(names.at(index)),
                                                 {10, 20 + index * 21, 124, 17});
        button->setText(QString::fromLatin1(captions.at(index)));
        // Qt does not let the checked button of an auto-exclusive set be cleared, but
        // ApplyDirectionState must be able to leave no type chosen. RadioButtonClick and
        // CheckGroupButton therefore keep at most one button checked.
        button->setAutoExclusive(false);
        connect(button, &QRadioButton::clicked, this, Guarded([this, index] { RadioButtonClick(index); }));
        RadioButtons.at(index) = button;
    }
    Shape_DirectionLine =
        MakeControl<QFrame>(this, QStringLiteral("Shape_DirectionLine"), {266, 196, 160, 2});
    Shape_DirectionLine->setStyleSheet(QStringLiteral("border-top: 2px dashed black;"));
    Label_DirectionSign =
        MakeControl<QLabel>(this, QStringLiteral("Label_DirectionSign"), {336, 184, 20, 24});
    Label_DirectionSign->setAlignment(Qt::AlignCenter);
    QFont font = Label_DirectionSign->font();
    font.setBold(true);
    font.setPixelSize(ScaleValue(18));
    Label_DirectionSign->setFont(font);
    // The sign lies across the dashed line, and its filled background hides the part of the line
    // behind it. It is created after the line so that it is drawn on top.
    Label_DirectionSign->setAutoFillBackground(true);
}

void TForm_ViewModbusTCPMapping::BuildSlave() {
    GroupBox_Slave = MakeControl<QGroupBox>(this, QStringLiteral("GroupBox_Slave"), {434, 8, 338, 236});
    GroupBox_Slave->setTitle(QStringLiteral("Slave"));
    MakeLabel(GroupBox_Slave, QStringLiteral("Label_DeviceID"), QStringLiteral("Device ID"), 12, 20);
    SpinEdit_DeviceID =
        ModbusDialogSpin(GroupBox_Slave, QStringLiteral("SpinEdit_DeviceID"), {12, 36, 73, 22}, 1, 255, 1);
    MakeLabel(GroupBox_Slave, QStringLiteral("Label_Register"), QStringLiteral("Register"), 100, 20);
    SpinEdit_Register = ModbusDialogSpin(GroupBox_Slave, QStringLiteral("SpinEdit_Register"),
                                         {100, 36, 73, 22}, 1, 65535, 10001);
    // The group's label under the Register spin edit, where its whole text fits the group.
    Label_RegisterDescription =
        MakeControl<QLabel>(GroupBox_Slave, QStringLiteral("Label_RegisterDescription"), {100, 62, 230, 16});
    Label_RegisterMessage =
        MakeControl<QLabel>(GroupBox_Slave, QStringLiteral("Label_RegisterMessage"), {12, 80, 318, 16});
    SetTextColour(Label_RegisterMessage, ErrorTextColour());
    Label_RegisterMessage->hide();
    connect(SpinEdit_Register, &QSpinBox::valueChanged, this, Guarded([this] {
                if (!IsUpdating())
                    UpdateApply();
            }));
    GroupBox_IPAddress =
        MakeControl<QGroupBox>(GroupBox_Slave, QStringLiteral("GroupBox_IPAddress"), {12, 100, 220, 116});
    GroupBox_IPAddress->setTitle(QStringLiteral("IP Address"));
    Frame_IPAddress = TFrame_Base::MakeFrame<TFrame_IPAddress>(this, GroupBox_IPAddress);
    Frame_IPAddress->setObjectName(QStringLiteral("Frame_IPAddress"));
    Frame_IPAddress->move(ScaleValue(8), ScaleValue(20));
    MakeLabel(GroupBox_IPAddress, QStringLiteral("Label_TCPPort"), QStringLiteral("TCP Port Number"), 8, 62);
    SpinEdit_TCPPort = ModbusDialogSpin(GroupBox_IPAddress, QStringLiteral("SpinEdit_TCPPort"),
                                        {8, 78, 73, 22}, 0, 65535, ModbusDialogDefaultPort);
}

void TForm_ViewModbusTCPMapping::showEvent(QShowEvent* event) {
    // Cancel is the control to fit to because it reaches furthest down and no control goes further
    // right: in design units it ends at 697 + 75 = 772 by 252 + 25 = 277.
    FitClientToControls(BitBtn_Cancel, BitBtn_Cancel, 4);
    TForm_View::showEvent(event);
}

// ---- the object ----

void TForm_ViewModbusTCPMapping::CreateForObject(QObject* parent, TObject* object) {
    // The base call comes first because LoadFromObject relies on the object and on the kind, list
    // and unit derived from it.
    TForm_View::CreateForObject(parent, object);
    LoadFromObject();
}

void TForm_ViewModbusTCPMapping::CreateOwned(QObject* owner, TObject* object, TObject* container) {
    TForm_View::CreateOwned(owner, object, container);
    LoadFromObject();
}

// Derives the kind, list, Modbus object and unit from Obj() and Container(). An edited mapping
// without a usable container finds its list through its own parent. Pointers that cannot be
// resolved stay null, and the other methods test for that.
void TForm_ViewModbusTCPMapping::ObjectAssigned() {
    FMapping = dynamic_cast<TModbusTCPMappingBase*>(Obj());
    FList = AsModbusTCPMappings(Container());
    if (!FList && FMapping)
        FList = AsModbusTCPMappings(FMapping->Parent());
    // The mapping is tested before the container, so a mapping inside a list is edited rather than
    // added to. The RTU list is tested before FList because FList can hold an RTU list too, as the
    // cast back in BitBtn_OKClick shows; the other order would make it a TCP list.
    if (dynamic_cast<TModbusRTUMapping2*>(FMapping))
        FKind = mkEditRTU;
    else if (dynamic_cast<TModbusTCPMapping*>(FMapping))
        FKind = mkEditTCP;
    else if (AsModbusRTUMappings2(Container()))
        FKind = mkAddRTU;
    else if (FList)
        FKind = mkAddTCP;
    else
        FKind = mkNone;
    FModbus = FList ? AsModbusTCP(FList->Parent()) : nullptr;
    FUnit = FModbus ? AsUnit(FModbus->Parent()) : nullptr;
    // A list whose parent is not a TModbusTCP leaves FModbus null, and the unit is then looked up
    // from the list. Without any unit the register checks fail and Apply stays disabled.
    if (!FUnit)
        FUnit = FindOwnerUnit(FList);
}

void TForm_ViewModbusTCPMapping::LoadFromObject() {
    setWindowTitle(IsPerPort() ? QStringLiteral("Modbus RTU Mapping") : QStringLiteral("Modbus TCP Mapping"));
    GroupBox_IPAddress->setVisible(!IsPerPort());
    Label_ResponseTimeout->setVisible(!IsPerPort());
    SpinEdit_ResponseTimeout->setVisible(!IsPerPort());
    // Limits are loaded first, then the register lists, then the values, so that each value meets
    // the limits and choices of its own mapping. RunUpdating keeps the change handlers from acting
    // on intermediate states.
    RunUpdating([this] {
        if (FMapping)
            LoadLimits(*FMapping);
        else if (FList) {
            // With no mapping to read, a temporary item of the list supplies the field limits and
            // the initial server address. It is owned here and destroyed at the end of this block.
            // The other controls keep the values they were built with.
            const std::unique_ptr<TObjectBase> prototype = FList->CreateItem();
            if (auto* mapping = dynamic_cast<TModbusTCPMappingBase*>(prototype.get()))
                LoadLimits(*mapping);
            if (const auto* tcp = dynamic_cast<TModbusTCPMapping*>(prototype.get()))
                Frame_IPAddress->SetAddress(tcp->GetServerIP());
        }
        if (FUnit) {
            ComboBox_FailRegister->SetRegisterList(RemoveSecondRegisterHalves(FUnit->GetRegisterDescriptions(
                {tIOB_DigOut, tIOB_AnalogueOut, tIOB_DigIn, tIOB_AnalogueIn}, false)));
            ComboBox_FailRegister->SetRestrictionRanges(FUnit->GetModbusTCPFailRegisterRanges());
            ComboBox_FailRegister->RebuildRegisterList();
        }
        LoadLocalRegisters();
        if (FMapping)
            LoadValues(*FMapping);
    });
    // ComboBox_DirectionChange returned early while updating, so the buttons, the sign and the
    // register range are brought in line here, before the first check.
    ApplyDirectionState();
    UpdateApply();
}

void TForm_ViewModbusTCPMapping::LoadLimits(TModbusTCPMappingBase& mapping) {
    ModbusDialogLimit(SpinEdit_IOCount, ModbusDialogField(mapping, "Count"));
    ModbusDialogLimit(SpinEdit_ResponseTimeout, ModbusDialogField(mapping, "ResponseTimeout"));
    ModbusDialogLimit(SpinEdit_DeviceID, mapping.DeviceIDField());
    ModbusDialogLimit(SpinEdit_Register, mapping.RegRemoteField());
    ModbusDialogLimit(SpinEdit_TCPPort, ModbusDialogField(mapping, "ServerPort"));
}

void TForm_ViewModbusTCPMapping::LoadValues(TModbusTCPMappingBase& mapping) {
    const int function = mapping.GetFunctionCode();
    ComboBox_Direction->setCurrentIndex(function / 4);
    CheckGroupButton(ModbusFunctionAddressType(function));
    // Setting the direction above did not reload the list, since its handler is muted. This call
    // offers the registers of the mapping's direction before one of them is selected.
    LoadLocalRegisters();
    ComboBox_FailRegister->SetRegister(mapping.GetRegCommFail());
    ComboBox_LocalRegister->SetRegister(mapping.GetRegLocal());
    SpinEdit_IOCount->SetValue(mapping.GetCount());
    ComboBox_LocalRegister->SetCount(mapping.GetCount());
    if (!IsPerPort())
        SpinEdit_ResponseTimeout->SetValue(mapping.GetResponseTimeout());
    SpinEdit_DeviceID->SetValue(mapping.GetDeviceID());
    SpinEdit_Register->SetValue(mapping.GetRegRemote());
    if (const auto* tcp = dynamic_cast<TModbusTCPMapping*>(&mapping)) {
        SpinEdit_TCPPort->SetValue(tcp->GetServerPort());
        Frame_IPAddress->SetAddress(tcp->GetServerIP());
    }
}

void TForm_ViewModbusTCPMapping::LoadLocalRegisters() {
    if (!FUnit)
        return;
    // With no direction chosen Direction() is -1, which counts as not reading, so the wider write
    // list is shown until the user picks Read. A read offers only output kinds, a write inputs as
    // well.
    const bool read = Direction() == 0;
    const TIOTypeBroadArray kinds =
        read ? TIOTypeBroadArray{tIOB_DigOut, tIOB_AnalogueOut}
             : TIOTypeBroadArray{tIOB_DigIn, tIOB_AnalogueIn, tIOB_DigOut, tIOB_AnalogueOut};
    const TRangeGetter ranges = read ? FUnit->ModbusTCPReadRangeGetter() : FUnit->ModbusTCPWriteRangeGetter();
    // Replacing the list and ranges may disturb the selection, so the register is remembered and
    // put back. It is put back even if the new direction does not offer it; CheckLocalRegister
    // then judges it.
    const std::int32_t kept = ComboBox_LocalRegister->GetRegister();
    // This also runs inside the RunUpdating of LoadFromObject, so updates must be able to nest.
    RunUpdating([&] {
        ComboBox_LocalRegister->SetRegisterList(
            RemoveSecondRegisterHalves(FUnit->GetRegisterDescriptions(kinds, false)));
        ComboBox_LocalRegister->SetRestrictionRanges(ranges ? ranges() : TIOAddressRestrictionRangeArray());
        ComboBox_LocalRegister->SetRegister(kept);
    });
}

// ---- state ----

int TForm_ViewModbusTCPMapping::Direction() const {
    return ComboBox_Direction->currentIndex();
}

int TForm_ViewModbusTCPMapping::CheckedGroup() const {
    for (int index = 0; index < int(RadioButtons.size()); ++index)
        if (RadioButtons.at(index)->isChecked())
            return ModbusDialogButtonGroups.at(index);
    return -1;
}

void TForm_ViewModbusTCPMapping::CheckGroupButton(int group) {
    // Group 4, for example, checks index 2, Register Outputs. A group without a button, such as 2
    // or -1, clears all four.
    for (int index = 0; index < int(RadioButtons.size()); ++index)
        RadioButtons.at(index)->setChecked(ModbusDialogButtonGroups.at(index) == group);
}

void TForm_ViewModbusTCPMapping::ApplyDirectionState() {
    const int direction = Direction();
    for (int index = 0; index < int(RadioButtons.size()); ++index) {
        const int group = ModbusDialogButtonGroups.at(index);
        // Modbus inputs are read-only, so Write leaves only groups 0 and 4, the two kinds of
        // outputs. With no direction all four buttons are disabled and thereby unchecked.
        const bool enabled = direction == 0 || (direction == 1 && (group == 0 || group == 4));
        QRadioButton* button = RadioButtons.at(index);
        button->setEnabled(enabled);
        if (!enabled && button->isChecked())
            button->setChecked(false);
    }
    // The master group stands left of the slave group, so "<" shows data coming from the slave and
    // ">" data going to it. Without a direction the text is hidden.
    Label_DirectionSign->setText(direction == 0 ? QStringLiteral("<") : QStringLiteral(">"));
    Label_DirectionSign->setVisible(direction >= 0);
    Shape_DirectionLine->setVisible(direction >= 0);
    const int group = CheckedGroup();
    SpinEdit_Register->setEnabled(group >= 0);
    // With no type chosen the spin edit is disabled but keeps its number and last limits.
    // ComboBox_DirectionChange can still derive a group from that number.
    if (group < 0) {
        Label_RegisterDescription->clear();
        return;
    }
    const TIntRange range = MakeModbusRange(group);
    SpinEdit_Register->SetMinValue(range.Min);
    SpinEdit_Register->SetMaxValue(range.Max);
    Label_RegisterDescription->setText(GetModbusAddressGroupLabels().value(ModbusAddressTypeIndex(group)));
}

bool TForm_ViewModbusTCPMapping::CheckFailRegister() {
    // A register below 1 means that none is chosen, which is allowed, and BitBtn_OKClick stores it
    // as 0. Without a unit the check fails, whatever the selection.
    const bool passed =
        FUnit && (ComboBox_FailRegister->GetRegister() < 1 || ComboBox_FailRegister->Validate());
    SetTextColour(Label_FailRegister, passed ? NoteTextColour() : ErrorTextColour());
    return passed;
}

bool TForm_ViewModbusTCPMapping::CheckLocalRegister() {
    const bool passed = FUnit && ComboBox_LocalRegister->Validate();
    // The count typed, before leaving the spin edit brings it into its range, is named first: the
    // register's block follows from it.
    const QString countMessage = OutOfRangeMessage(SpinEdit_IOCount, QStringLiteral("IO Count"));
    // A missing unit fails the check without any text. The label colour below follows the register
    // alone, so a wrong count shows its message and blocks Apply while the label keeps its normal
    // colour.
    const QString message = !countMessage.isEmpty() ? countMessage
                            : FUnit && !passed      ? ComboBox_LocalRegister->Message()
                                                    : QString();
    Label_LocalDescription->setText(message);
    Label_LocalDescription->setVisible(!message.isEmpty());
    SetTextColour(Label_LocalRegister, passed ? NoteTextColour() : ErrorTextColour());
    return passed && countMessage.isEmpty();
}

bool TForm_ViewModbusTCPMapping::CheckSlaveRegister() {
    // A disabled spin edit passes, as its limits may belong to an earlier type. UpdateApply still
    // refuses this state because no group is checked.
    const QString message = SpinEdit_Register->isEnabled()
                                ? OutOfRangeMessage(SpinEdit_Register, QStringLiteral("Register"))
                                : QString();
    Label_RegisterMessage->setText(message);
    Label_RegisterMessage->setVisible(!message.isEmpty());
    return message.isEmpty();
}

QString TForm_ViewModbusTCPMapping::OutOfRangeMessage(const TSpinEdit* spin, const QString& name) {
    // Value() can lie outside the limits while the user is typing. Both limits are allowed: with 1
    // to 125, a count of 125 gives an empty string and 200 gives the message.
    const int value = spin->Value();
    if (value >= spin->MinValue() && value <= spin->MaxValue())
        return {};
    return name + " must be within the range " + QString::number(spin->MinValue()) + " to " +
           QString::number(spin->MaxValue());
}

bool TForm_ViewModbusTCPMapping::UpdateApply() {
    // Each check also updates its own colours or messages, so all three run before the results are
    // combined. Placed directly in the && expression, a failing one would leave the later labels
    // out of date.
    const bool fail = CheckFailRegister();
    const bool local = CheckLocalRegister();
    const bool slave = CheckSlaveRegister();
    const bool enabled = Direction() >= 0 && CheckedGroup() >= 0 && fail && local && slave;
    BitBtn_OK->setEnabled(enabled);
    return enabled;
}

// ---- events ----

void TForm_ViewModbusTCPMapping::ComboBox_DirectionChange() {
    if (IsUpdating())
        return;
    // ApplyDirectionState may uncheck a type that the new direction does not allow, so only after
    // it can the code tell whether a type has to be found from the register number.
    LoadLocalRegisters();
    ApplyDirectionState();
    if (CheckedGroup() < 0) {
        const int group = ModbusDialogGroupOf(SpinEdit_Register->Value());
        // A number that is no Modbus register falls back to button 0, Digital Outputs, which both
        // directions allow. Group 2 has no button, so nothing is chosen for it.
        const int button = group < 0 ? 0 : group == 2 ? -1 : ModbusAddressTypeIndex(group);
        // The address type index and the button order differ in the last two places: index 2 leads
        // to button 3, Register Inputs, and index 3 to button 2, Register Outputs.
        const std::array<int, 4> buttonOfRow = {0, 1, 3, 2};
        // If the matching button is disabled for this direction, none is checked and Apply stays
        // disabled until the user picks a type.
        if (button >= 0 && RadioButtons.at(buttonOfRow.at(button))->isEnabled())
            RadioButtons.at(buttonOfRow.at(button))->setChecked(true);
        // Runs a second time because the range, description and enabled state of the slave
        // register depend on the button just checked.
        ApplyDirectionState();
    }
    UpdateApply();
}

void TForm_ViewModbusTCPMapping::RadioButtonClick(int index) {
    if (IsUpdating())
        return;
    // A click on the button already checked would switch it off, as the buttons are not
    // auto-exclusive. This loop checks it again and clears the others.
    for (int other = 0; other < int(RadioButtons.size()); ++other)
        RadioButtons.at(other)->setChecked(other == index);
    ApplyDirectionState();
    // A number that fits the new group is kept; any other moves to the group's lowest register.
    // This needs the limits that ApplyDirectionState has just set.
    const int value = SpinEdit_Register->Value();
    if (value < SpinEdit_Register->MinValue() || value > SpinEdit_Register->MaxValue())
        SpinEdit_Register->SetValue(SpinEdit_Register->MinValue());
    UpdateApply();
}

void TForm_ViewModbusTCPMapping::SpinEdit_IOCountChange() {
    if (IsUpdating())
        return;
    // The selector must know the new count before the check, since the block it validates depends
    // on it. The typing flag is cleared last, so that both steps still see it.
    ComboBox_LocalRegister->SetCount(SpinEdit_IOCount->Value());
    UpdateApply();
    ComboBox_LocalRegister->SetCountTyping(false);
}

void TForm_ViewModbusTCPMapping::SelectRegister(TComboBox_IOSelector* selector, int count) {
    if (!FUnit)
        return;
    std::int32_t chosen = -1;
    // Any result other than mrOk leaves the selection as it was. The dialog gets the selector's
    // own ranges, so both work with the same restrictions.
    if (FUnit->SelectIORegisterInRanges(this, count, selector->RestrictionRanges(), chosen,
                                        selector->GetRegister()) != mrOk)
        return;
    // Muting the selector's handler here leaves a single check, made by the call below.
    RunUpdating([&] { selector->SetRegister(chosen); });
    UpdateApply();
}

void TForm_ViewModbusTCPMapping::BitBtn_LocalRegisterClick() {
    SelectRegister(ComboBox_LocalRegister, SpinEdit_IOCount->Value());
}

void TForm_ViewModbusTCPMapping::BitBtn_FailRegisterClick() {
    SelectRegister(ComboBox_FailRegister, 1);
}

void TForm_ViewModbusTCPMapping::BitBtn_OKClick() {
    if (!UpdateApply())
        return;
    const int count = SpinEdit_IOCount->Value();
    if (count < SpinEdit_IOCount->MinValue() || count > SpinEdit_IOCount->MaxValue()) {
        TUiServices::Instance().ShowError("IO Count must be within the range " +
                                          QString::number(SpinEdit_IOCount->MinValue()) + " to " +
                                          QString::number(SpinEdit_IOCount->MaxValue()));
        return;
    }
    // The last slave register is register + count - 1. With a maximum of 65535, register 65530 and
    // count 10 end at 65539 and are refused, while count 6 ends exactly at 65535 and passes. The
    // 64-bit sum cannot overflow.
    if (std::int64_t(SpinEdit_Register->MaxValue()) < std::int64_t(count) + SpinEdit_Register->Value() - 1) {
        TUiServices::Instance().ShowError(QStringLiteral(
            "Slave register range is not valid!\r\n\r\nAdjust slave register address or IOCount."));
        return;
    }
    // Finishes an address part still being typed, so that GetAddress below returns what the user
    // sees.
    Frame_IPAddress->CommitPendingEdit();
    TModbusMappingValues values;
    values.RegLocal = ComboBox_LocalRegister->GetRegister();
    // An empty selection may be reported as a negative number; it is stored as 0, meaning no fail
    // register.
    values.RegCommFail = std::max(ComboBox_FailRegister->GetRegister(), 0);
    values.ResponseTimeout = SpinEdit_ResponseTimeout->Value();
    values.ServerPort = SpinEdit_TCPPort->Value();
    values.ServerIP = Frame_IPAddress->GetAddress();
    values.DeviceID = SpinEdit_DeviceID->Value();
    values.RegRemote = SpinEdit_Register->Value();
    values.Group = CheckedGroup();
    values.IsRead = Direction() == 0;
    values.Count = count;
    // An exception from any of these calls skips SetModalResult, so the dialog stays open with the
    // user's input. The edit kinds imply a non-null FMapping, as ObjectAssigned sets them only
    // after a successful cast.
    switch (FKind) {
    case mkEditRTU:
    case mkEditTCP:
        FMapping->SetValuesChecked(this, values);
        break;
    case mkAddRTU:
        AsModbusRTUMappings2(FList)->AddRTUMapping(this, values);
        break;
    case mkAddTCP:
        // Kept for AddedMapping, through which the factory in ClassRef reports the new object.
        FAdded = FList->AddMapping(this, values);
        break;
    case mkNone:
        // Without a mapping or list there is nowhere to store the values, so the dialog stays
        // open.
        return;
    }
    SetModalResult(mrOk);
}
