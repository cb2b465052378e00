/*
 * Edits one IPv4 address or mask held by a field, with an optional check box that chooses between
 * an address and null. Binding resolves the definition and casts the dynamic field to the address
 * types, and a refresh then shows either the field's own address or that of the override source. A
 * change in the entry frame is validated and written at once, or only reported, depending on the
 * edit mode. Validation, writing and reading all consult the check box, so its state must be right
 * even while it is hidden.
 */
#include "FrameViewFieldIPAddress.h"

#include "FieldFrameControls.h"
#include "FrameIPAddress.h"
#include "ScreenScale.h"
#include "foundation/ExceptionGuard.h"
#include "foundation/IPAddressUtils.h"
#include "objectmodel/AddressFields.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

T_DEFINE_REFERENCE_CLASS(TXMLRefFrameViewFieldIPAddress, TXMLReferenceFieldView)
T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewFieldIPAddress, TFrame_ViewFieldDynamic)

namespace {

constexpr int kIpFieldEntryLeft = 126;
constexpr int kUseWidth = 41;
constexpr int kUseHeight = 17;

} // namespace

void TXMLRefFrameViewFieldIPAddress::Create(TXmlDocument* document, const TXmlNode& node,
                                            const QString& xpath) {
    TXMLReferenceFieldView::Create(document, node, xpath);
    FIPAddrMask = ReadBoolAttribute(FNode, QStringLiteral("IPAddrMask"), true, false);
    FUseCheckBox = ReadBoolAttribute(FNode, QStringLiteral("UseCheckBox"), true, false);
}

TXMLRefFrameViewFieldIPAddress* AsXMLRefFrameViewFieldIPAddress(TObject* object) {
    return dynamic_cast<TXMLRefFrameViewFieldIPAddress*>(object);
}

TFrame_ViewFieldIPAddress::TFrame_ViewFieldIPAddress()
    : CheckBox_NotNull(new QCheckBox(QStringLiteral("Use"), this)),
      Frame_IPAddress(MakeFrame<TFrame_IPAddress>(this, this)) {
    CheckBox_NotNull->setObjectName(QStringLiteral("CheckBox_NotNull"));
    CheckBox_NotNull->setGeometry(kIpFieldEntryLeft, 4, kUseWidth, kUseHeight);
    CheckBox_NotNull->setVisible(false);
    // A hidden box still steers WriteValue and GetValue, so it starts checked: a frame that never
    // shows it treats its address as in use.
    CheckBox_NotNull->setChecked(true);
    // Qt emits clicked for user actions but not for setChecked, so a refresh can set the box
    // without running the handler, and SetUseChecked has to call the handler itself.
    connect(CheckBox_NotNull, &QCheckBox::clicked, this, Guarded([this] { CheckBox_NotNullClick(); }));
    Frame_IPAddress->setObjectName(QStringLiteral("Frame_IPAddress"));
    Frame_IPAddress->move(kIpFieldEntryLeft, 0);
    resize(width(), std::max(height(), Frame_IPAddress->height()));
}

void TFrame_ViewFieldIPAddress::AfterConstruction() {
    Frame_IPAddress->SetOnChange([this](QObject*) { IPAddressChanged(); });
    SetEditorControl(Frame_IPAddress->Edit_Byte0);
    TFrame_ViewFieldDynamic::AfterConstruction();
    RefreshAllUpdating();
}

void TFrame_ViewFieldIPAddress::ResolveDefinition() {
    TFrame_ViewFieldDynamic::ResolveDefinition();
    // The cast gives null when the definition is a plain field view, so each use of FIPDefinition
    // has to check it first.
    FIPDefinition = AsXMLRefFrameViewFieldIPAddress(FieldViewDefinition());
}

void TFrame_ViewFieldIPAddress::BuildFromDefinition() {
    TFrame_ViewFieldDynamic::BuildFromDefinition();
    if (!FIPDefinition)
        return;
    if (FIPDefinition->IPAddrMask())
        Frame_IPAddress->SetAddressKind(akNetworkMask);
    CheckBox_NotNull->setVisible(FIPDefinition->UseCheckBox());
    // Showing or hiding the box moves the address entry, so the layout is redone after the
    // visibility is set.
    AdjustLayout();
}

void TFrame_ViewFieldIPAddress::ObjectAssigned() {
    TFrame_ViewFieldDynamic::ObjectAssigned();
    // Either cast may give null. Inside this class the mask field only helps to choose the address
    // kind, while FIPField is the one read and written.
    FMaskField = AsFieldIPAddressMask(FieldDynamic());
    FIPField = AsFieldIPAddress(FieldDynamic());
}

// ---- states ----

bool TFrame_ViewFieldIPAddress::IsMustBeNull() const {
    return !CheckBox_NotNull->isChecked() && !CheckBox_NotNull->isEnabled();
}

bool TFrame_ViewFieldIPAddress::IsMustBeSet() const {
    return CheckBox_NotNull->isChecked() && !CheckBox_NotNull->isEnabled();
}

void TFrame_ViewFieldIPAddress::SetStateMustBeNull() {
    // If the box was checked, this also empties the entry and reports the change; if it was
    // already unchecked, only the disabling below has an effect.
    SetUseChecked(false);
    CheckBox_NotNull->setEnabled(false);
}

void TFrame_ViewFieldIPAddress::SetStateMustBeSet() {
    SetUseChecked(true);
    CheckBox_NotNull->setEnabled(false);
}

void TFrame_ViewFieldIPAddress::SetUseChecked(bool checked) {
    // Without this return a repeated call would report a change that did not happen.
    if (CheckBox_NotNull->isChecked() == checked)
        return;
    CheckBox_NotNull->setChecked(checked);
    CheckBox_NotNullClick();
}

// ---- edits ----

void TFrame_ViewFieldIPAddress::IPAddressChanged() {
    // Changes reported during an update are ignored, so a refresh cannot write back to the field
    // it is showing.
    if (IsUpdating())
        return;
    if (GetEditMode() == emImmediateEdit) {
        // An address the checks refuse stays shown with its error and is not written.
        if (ValidateValue())
            WriteValue();
        else
            ShowStatusHint(true);
    } else if (GetEditMode() == emWorkingCopy) {
        ValueChanged();
    }
}

void TFrame_ViewFieldIPAddress::CheckBox_NotNullClick() {
    if (IsUpdating())
        return;
    // The entry is switched before ValueChanged, so anything that reads the frame from there finds
    // the box and the entry in agreement.
    Frame_IPAddress->SetEmpty(!CheckBox_NotNull->isChecked());
    ValueChanged();
}

bool TFrame_ViewFieldIPAddress::ValidateValue() {
    ErrorText.clear();
    WarningText.clear();
    Frame_IPAddress->Validate();
    const QList<QWidget*> hinted{this, Frame_IPAddress, Label_FieldName};
    // An entry error counts only while the box is checked, because WriteValue stores an empty
    // value for an unchecked box whatever the bytes hold.
    if (CheckBox_NotNull->isChecked() && Frame_IPAddress->HasError()) {
        SetTextColour(Label_FieldName, ErrorTextColour());
        ErrorText = Frame_IPAddress->ErrorText();
        for (QWidget* control : hinted)
            control->setToolTip(ErrorText);
        return false;
    }
    for (QWidget* control : hinted)
        control->setToolTip(QString());
    SetTextColour(Label_FieldName, WindowTextColour());
    return true;
}

bool TFrame_ViewFieldIPAddress::WriteValue() {
    if (!FIPField)
        return true;
    // A checked box without an address leaves the field as it was and still reports success.
    // Emptying the field takes an unchecked box.
    if (CheckBox_NotNull->isChecked() && !Frame_IPAddress->HasAddress())
        return true;
    if (CheckBox_NotNull->isChecked())
        FIPField->SetAsAddress(Frame_IPAddress->GetAddress());
    else
        FIPField->SetValueStr(QString());
    FIPField->CommitChange(this);
    return true;
}

Variant TFrame_ViewFieldIPAddress::GetValue() {
    // Null stands for two cases, an unchecked box and a checked box with no address. GetValueText
    // returns an empty string for the same two.
    if (!CheckBox_NotNull->isChecked() || !Frame_IPAddress->HasAddress())
        return Variant::Null();
    return Variant(IPAddressToStr(Frame_IPAddress->GetAddress()));
}

QString TFrame_ViewFieldIPAddress::GetValueText() {
    return CheckBox_NotNull->isChecked() && Frame_IPAddress->HasAddress()
               ? IPAddressToStr(Frame_IPAddress->GetAddress())
               : QString();
}

void TFrame_ViewFieldIPAddress::SetEditorEnabled(bool enabled) {
    // The Use box is left alone here, since its enabled state carries the must-be-null and
    // must-be-set states.
    Frame_IPAddress->setEnabled(enabled);
    const QColor& colour = enabled ? WindowTextColour() : GrayTextColour();
    SetTextColour(Label_FieldName, colour);
    SetTextColour(Label_Units, colour);
}

// ---- showing ----

void TFrame_ViewFieldIPAddress::RefreshAll() {
    Frame_IPAddress->SetLocked(IsReadOnly());
    const TXMLReferenceGUIViewBaseOverride* override =
        FieldViewDefinition() ? FieldViewDefinition()->ViewOverride() : nullptr;
    if ((override && override->DisplayField()) || IsOverrideActive())
        ShowSourceAddress();
    else
        ShowOwnAddress();
}

void TFrame_ViewFieldIPAddress::ShowSourceAddress() {
    CheckBox_Override->setChecked(false);
    SetEditorEnabled(false);
    // The query runs before the selection field is read. A source that is missing, of another type
    // or null leaves the entry cleared.
    ExecuteTableQuery();
    if (TFieldIPAddress* source = AsFieldIPAddress(GetSelectionField()); source && !source->IsNull())
        Frame_IPAddress->SetAddress(source->GetAsAddress());
    else
        Frame_IPAddress->ClearAddress();
}

void TFrame_ViewFieldIPAddress::SetContainer(TObject* list, std::uint8_t mode) {
    TFrame_ViewFieldDynamic::SetContainer(list, mode);
    // Only a new object takes the default. No default at all leaves the entry as the base set it
    // up, while one that cannot be parsed clears it.
    const std::optional<QString> preset = mode == bmNewObject ? DefinitionDefault() : std::nullopt;
    if (!preset)
        return;
    std::uint32_t address = 0;
    // Zero is the parser's success code, so any other result means there is no usable address.
    const bool hasAddress = TryParseIPAddress(*preset, address) == 0;
    if (hasAddress) {
        Frame_IPAddress->SetAddressKind(FIPDefinition && FIPDefinition->IPAddrMask() ? akNetworkMask
                                                                                     : akHostAddress);
        Frame_IPAddress->SetAddress(address);
    } else {
        Frame_IPAddress->ClearAddress();
    }
    // Only a Use box the definition shows and the frame leaves free follows the default.
    if (!FIPDefinition || !FIPDefinition->UseCheckBox() || !CheckBox_NotNull->isEnabled())
        return;
    // setChecked does not run the click handler, so the entry is emptied or reopened by hand, and
    // no change is reported for a default.
    CheckBox_NotNull->setChecked(hasAddress);
    Frame_IPAddress->SetEmpty(!hasAddress);
}

void TFrame_ViewFieldIPAddress::ShowOwnAddress() {
    CheckBox_Override->setChecked(true);
    if (!FIPField)
        return;
    // Without an IP definition there is no UseCheckBox setting to follow, so the field's own
    // nullability decides whether the box is offered.
    if (!FIPDefinition)
        CheckBox_NotNull->setVisible(FIPField->IsNullable());
    const bool isNull = FIPField->IsNull();
    CheckBox_NotNull->setChecked(!isNull);
    if (!isNull) {
        // A mask field is shown as a mask even when the definition does not ask for it. The kind
        // is set before the address, as in SetContainer.
        const bool mask = FMaskField || (FIPDefinition && FIPDefinition->IPAddrMask());
        Frame_IPAddress->SetAddressKind(mask ? akNetworkMask : akHostAddress);
        Frame_IPAddress->SetAddress(FIPField->GetAsAddress());
    } else {
        Frame_IPAddress->ClearAddress();
    }
    Frame_IPAddress->SetEmpty(!CheckBox_NotNull->isChecked());
}

void TFrame_ViewFieldIPAddress::AdjustLayout() {
    Frame_IPAddress->LayoutPanel();
    const int nameRight = Panel_FieldName->x() + Panel_FieldName->width();
    // isHidden tells whether the box itself was hidden, whereas isVisible would also be false
    // while the parent is not yet shown. With a name panel ending at 120 and unscaled distances, a
    // shown box of width 41 goes to 126 and the entry to 126 + 41 + 2 = 169; with a hidden box the
    // entry goes to 126.
    if (!CheckBox_NotNull->isHidden()) {
        CheckBox_NotNull->move(nameRight + ScaleValue(6), CheckBox_NotNull->y());
        Frame_IPAddress->move(CheckBox_NotNull->x() + CheckBox_NotNull->width() + ScaleValue(2),
                              Frame_IPAddress->y());
    } else {
        Frame_IPAddress->move(nameRight + ScaleValue(6), Frame_IPAddress->y());
    }
    Label_Units->move(Frame_IPAddress->x() + Frame_IPAddress->width() + ScaleValue(6), Label_Units->y());
    resize(Label_Units->x() + Label_Units->width() + ScaleValue(2), height());
}

TFrame_ViewFieldIPAddress* AsFrameViewFieldIPAddress(QObject* object) {
    return qobject_cast<TFrame_ViewFieldIPAddress*>(object);
}
