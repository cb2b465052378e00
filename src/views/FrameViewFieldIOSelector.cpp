/*
 * Edits an integer field as an I/O register address, with a combo box of the unit's registers, a
 * button for picking one and an optional count. BuildFromDefinition creates the selector,
 * ObjectAssigned finds the unit, and LoadRegisterList needs both before it can fill the list.
 * Combo selections and button picks meet in SelectorChanged, which validates and then reports the
 * edit unless the frame is updating itself. The selector does not exist until the build, so the
 * methods that use it test for null.
 */
#include "FrameViewFieldIOSelector.h"

#include "CanvasFunctionsIO.h"
#include "DialogControls.h"
#include "FieldFrameControls.h"
#include "ScreenScale.h"
#include "foundation/ExceptionGuard.h"
#include "foundation/gui/GuiUtilities.h"
#include "foundation/gui/SpinEdit.h"
#include "objectmodel/IntegerFields.h"
#include "project/IOAddressingRestrictions.h"
#include "project/UnitObject.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

T_DEFINE_REFERENCE_CLASS(TXMLRefFieldViewIOSelector, TXMLReferenceFieldViewInt)
T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewFieldIOSelector, TFrame_ViewFieldDynamicInt)

namespace {

constexpr int IoSelectorMaxCount = 5000;

// Searches the object's parents for the unit; null when the object is no TObjectBasic or no unit
// lies above it.
TUnitBase* IoSelectorUnitOf(TObject* object) {
    const TObjectBasic* basic = AsObjectBasic(object);
    return basic ? AsUnitBase(basic->FindParentOfClass(TUnitBase::ClassRef())) : nullptr;
}

} // namespace

void TXMLRefFieldViewIOSelector::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceFieldViewInt::Create(document, node, xpath);
    FRestrictions =
        CreateDirectChild<TIOAddressRestrictionRangeList>(QStringLiteral("IOAddrRestrictionList"));
}

TFrame_ViewFieldIOSelector::TFrame_ViewFieldIOSelector() {
    // Label_FirstRegister takes the place of the inherited name label.
    Panel_FieldName->hide();
    Label_FirstRegister =
        MakeLabel(this, QStringLiteral("Label_FirstRegister"), QStringLiteral("First Register"), 8, 3);
    BitBtn_RegSelect = MakeControl<QPushButton>(this, QStringLiteral("BitBtn_RegSelect"), {186, 24, 23, 22});
    BitBtn_RegSelect->setText(QStringLiteral("..."));
    IOCount_Label = MakeLabel(this, QStringLiteral("IOCount_Label"), QStringLiteral("Count"), 7, 54);
    SpinEdit_Count = MakeControl<TSpinEdit>(this, QStringLiteral("SpinEdit_Count"), {8, 74, 113, 22});
    SpinEdit_Count->setRange(1, IoSelectorMaxCount);
    SpinEdit_Count->SetMinValue(1);
    SpinEdit_Count->SetMaxValue(IoSelectorMaxCount);
    // The starting value is set before the signal is connected, so it does not reach
    // SpinEdit_CountChange.
    SpinEdit_Count->SetValue(1);
    Panel_AddressDescription =
        MakeControl<QFrame>(this, QStringLiteral("Panel_AddressDescription"), {8, 102, 201, 60});
    Label_AddressDescription = MakeControl<QLabel>(
        Panel_AddressDescription, QStringLiteral("Label_AddressDescription"), {0, 0, 201, 60});
    Label_AddressDescription->setWordWrap(true);
    connect(BitBtn_RegSelect, &QPushButton::clicked, this, Guarded([this] { BitBtn_RegSelectClick(); }));
    connect(SpinEdit_Count, &QSpinBox::valueChanged, this, Guarded([this] { SpinEdit_CountChange(); }));
    FCountEvents = std::make_unique<TControlEvents>(SpinEdit_Count);
    FCountEvents->OnExit = [this] { ValidateValue(); };
    // A key press marks the count as being typed; SpinEdit_CountChange removes the mark once the
    // new count has been validated.
    FCountEvents->OnKeyPress = [this](QKeyEvent*) {
        if (FSelector)
            FSelector->SetCountTyping(true);
        return false;
    };
}

TComboBox_IOSelector* TFrame_ViewFieldIOSelector::Selector() const {
    return FSelector;
}

TFrame_ViewFieldIOSelector::~TFrame_ViewFieldIOSelector() {
    // The base keeps a pointer to the selector as its editor; it is cleared here, before the child
    // widgets are destroyed.
    SetEditorControl(nullptr);
}

void TFrame_ViewFieldIOSelector::AfterConstruction() {
    TFrame_ViewFieldDynamicInt::AfterConstruction();
    // The description panel is the lowest control, ending at 102 + 60 = 162 in unscaled
    // coordinates, and the selector has not been created yet.
    FitToEditor(Panel_AddressDescription);
}

// ---- building ----

void TFrame_ViewFieldIOSelector::CreateSelector() {
    // A repeated build keeps the existing selector with its register list and handlers.
    if (FSelector)
        return;
    FSelector = new TComboBox_IOSelector(this);
    FSelector->setObjectName(QStringLiteral("ComboBox_IOSelector"));
    FSelector->setEditable(true);
    FSelector->setFont(SpinEdit_Count->font());
    const int left = Label_FirstRegister->x();
    // The selector fills the space between the label's left edge and the button: unscaled, 186 - 8
    // - 5 = 173 pixels wide.
    FSelector->setGeometry(left, BitBtn_RegSelect->y() + ScaleValue(1),
                           BitBtn_RegSelect->x() - left - ScaleValue(5), BitBtn_RegSelect->height());
    setTabOrder(FSelector, BitBtn_RegSelect);
    FSelector->OnSelect = [this](QObject*) { GuardedCall([this] { SelectorChanged(); }); };
    FSelector->OnRegisterCommitted = [this](QObject*) { GuardedCall([this] { SelectorChanged(); }); };
    SetEditorControl(FSelector);
}

void TFrame_ViewFieldIOSelector::PrepareDescriptionPanel() {
    Panel_AddressDescription->setFrameShape(QFrame::NoFrame);
    Label_AddressDescription->clear();
    Label_AddressDescription->setGeometry(Panel_AddressDescription->rect());
}

// Without a count the selector is detached from the spin box and the description panel moves up
// into the gap, from 102 to 54 in unscaled coordinates.
void TFrame_ViewFieldIOSelector::ShowCount(bool shown) {
    if (FSelector)
        FSelector->SetCountEditor(shown ? SpinEdit_Count : nullptr);
    Panel_AddressDescription->move(Panel_AddressDescription->x(),
                                   shown ? FDescriptionTop : IOCount_Label->y());
    IOCount_Label->setVisible(shown);
    SpinEdit_Count->setVisible(shown);
}

void TFrame_ViewFieldIOSelector::BuildFromDefinition() {
    FDefinition = dynamic_cast<TXMLRefFieldViewIOSelector*>(FieldViewDefinition());
    // The panel's position has to be read before ShowCount moves it, since ShowCount uses it to
    // put the panel back.
    FDescriptionTop = Panel_AddressDescription->y();
    CreateSelector();
    PrepareDescriptionPanel();
    TFrame_ViewFieldDynamicInt::BuildFromDefinition();
    if (!FDefinition) {
        ShowCount(false);
        return;
    }
    ShowCount(!FDefinition->StructRefID2().isEmpty());
    // The global qualifier is needed: the base class has a private static SetLabelText that would
    // otherwise hide the free function.
    if (!FDefinition->Caption().isEmpty())
        ::SetLabelText(Label_FirstRegister, FDefinition->Caption());
}

// The unit is looked up again on each assignment, from the field if there is one and otherwise
// from the configuration object. It may stay null, in which case LoadRegisterList tries the
// container.
void TFrame_ViewFieldIOSelector::ObjectAssigned() {
    TFrame_ViewFieldDynamicInt::ObjectAssigned();
    if (FieldInteger())
        FUnit = IoSelectorUnitOf(FieldInteger());
    else if (FieldByte())
        FUnit = IoSelectorUnitOf(FieldByte());
    else
        FUnit = IoSelectorUnitOf(GetConfigObject());
}

void TFrame_ViewFieldIOSelector::LoadRegisterList() {
    // A new object has no field yet: the list it is made for belongs to the same unit.
    if (!FUnit)
        FUnit = IoSelectorUnitOf(Container());
    if (!FUnit || !FSelector)
        return;
    // Filling the list can raise selection events; inside RunUpdating, SelectorChanged does not
    // treat them as user edits.
    RunUpdating([this] {
        FSelector->SetRegisterList(RemoveSecondRegisterHalves(FUnit->GetRegisterDescriptions(
            {tIOB_DigOut, tIOB_AnalogueOut, tIOB_DigIn, tIOB_AnalogueIn}, false)));
        if (FDefinition && FDefinition->RestrictionList() &&
            FDefinition->RestrictionList()->RangeCount() > 0) {
            // The ranges only take effect on the list through the rebuild that follows.
            FSelector->SetRestrictionRanges(FDefinition->RestrictionList()->GetRanges());
            FSelector->RebuildRegisterList();
        }
        FSelector->show();
    });
}

// The base stores the container first because LoadRegisterList may need it to find the unit. The
// value is shown last, against the filled list, and under RunUpdating so that showing it does not
// count as an edit.
void TFrame_ViewFieldIOSelector::SetContainer(TObject* list, std::uint8_t mode) {
    TFrame_ViewFieldDynamicInt::SetContainer(list, mode);
    LoadRegisterList();
    RunUpdating([this] { RefreshAll(); });
}

void TFrame_ViewFieldIOSelector::LoadFromObject() {
    TFrame_ViewFieldDynamicInt::LoadFromObject();
    LoadRegisterList();
}

// ---- values ----

void TFrame_ViewFieldIOSelector::RefreshAll() {
    LoadEditorValue();
}

void TFrame_ViewFieldIOSelector::LoadEditorValue() {
    if (!FSelector)
        return;
    // Without a byte or integer field the selector keeps its current register, so a refresh does
    // not wipe the choice made for a new object.
    if (const std::optional<std::int32_t> value = ByteOrIntegerValue(FieldDynamic()))
        FSelector->SetRegister(*value);
}

std::int32_t TFrame_ViewFieldIOSelector::GetIntValue() {
    return FSelector ? FSelector->GetRegister() : 0;
}

Variant TFrame_ViewFieldIOSelector::GetValue() {
    if (!FSelector)
        return TFrame_ViewFieldDynamicInt::GetValue();
    return Variant(FSelector->GetRegister());
}

QString TFrame_ViewFieldIOSelector::GetValueText() {
    return FSelector ? QString::number(FSelector->GetRegister()) : QString();
}

// Only the first register is written; the count is not stored here.
bool TFrame_ViewFieldIOSelector::WriteValue() {
    return FSelector ? WriteIntValue(FSelector->GetRegister()) : false;
}

// ---- checks ----

void TFrame_ViewFieldIOSelector::SetFirstRegisterColour(const QColor& colour) {
    SetTextColour(Label_FirstRegister, colour);
}

void TFrame_ViewFieldIOSelector::ShowDescriptionHints(const QString& text) {
    Label_AddressDescription->setText(text);
    // The selector's entry is null before the build, hence the test in the loop.
    for (QWidget* control :
         {static_cast<QWidget*>(Panel_AddressDescription), static_cast<QWidget*>(Label_FirstRegister),
          static_cast<QWidget*>(FSelector.data()), static_cast<QWidget*>(this)})
        if (control)
            control->setToolTip(text);
}

// Replaces the inherited check, so FMinimum and FMaximum are not consulted; the selector's own
// Validate decides which addresses are allowed. The tests run from an unset register through the
// selector's check to uniqueness, and the first failure supplies the message.
bool TFrame_ViewFieldIOSelector::ValidateValue() {
    ErrorText.clear();
    WarningText.clear();
    Label_Units->clear();
    ShowDescriptionHints({});
    if (!FSelector) {
        Label_AddressDescription->hide();
        SetFirstRegisterColour(ErrorTextColour());
        return false;
    }
    const auto refuse = [this](const QString& text) {
        ErrorText = text;
        Label_AddressDescription->setText(text);
        Label_AddressDescription->show();
        SetFirstRegisterColour(ErrorTextColour());
        return false;
    };
    if (FSelector->IsUnset())
        return refuse(QStringLiteral("Choose a register"));
    if (!FSelector->Validate())
        return refuse(FSelector->Message());
    const TXMLReferenceFieldViewParams* params = GetFieldParams();
    TObjectListBase* list = ContainerList();
    if (params && (params->Unique() || params->UniqueWarn()) && list &&
        IsValueTaken(list, FSelector->GetRegister())) {
        ErrorText = QStringLiteral("Value must be unique");
        bool result = false;
        // Unique wins here when both flags are set, while the inherited check lets UniqueWarn win.
        // A warning also fills ErrorText, so acceptance has to be read from the return value and
        // not from an empty ErrorText.
        if (params->Unique()) {
            SetFirstRegisterColour(ErrorTextColour());
        } else {
            SetFirstRegisterColour(WarningTextColour());
            ErrorText = QStringLiteral("WARNING: Value must be unique");
            WarningText = ErrorText;
            result = true;
        }
        ShowDescriptionHints(ErrorText);
        return result;
    }
    Label_AddressDescription->hide();
    SetFirstRegisterColour(NoteTextColour());
    return true;
}

// ---- events ----

void TFrame_ViewFieldIOSelector::SelectorChanged() {
    ValidateValue();
    if (!IsUpdating())
        ValueChanged();
}

void TFrame_ViewFieldIOSelector::BitBtn_RegSelectClick() {
    if (!FUnit || !FSelector)
        return;
    // The dialog starts from the current register and changes this copy. Any result other than 1
    // leaves the selector untouched.
    std::int32_t selected = FSelector->GetRegister();
    if (FUnit->SelectIORegisterInRanges(this, FSelector->GetCount(), FSelector->RestrictionRanges(), selected,
                                        FSelector->GetRegister()) != 1)
        return;
    FSelector->SetRegister(selected);
    SelectorChanged();
}

void TFrame_ViewFieldIOSelector::SpinEdit_CountChange() {
    if (!FSelector)
        return;
    // The count is passed on before validation so that the check covers the new span of registers.
    // The typing mark is cleared last and is therefore still set while ValidateValue runs.
    FSelector->SetCount(SpinEdit_Count->Value());
    ValidateValue();
    FSelector->SetCountTyping(false);
}
