/*
 * Shows and edits a Boolean or integer field as one check box. Construction takes typed pointers
 * to the field and the definition, fits the box to its caption and ends with a refresh. RefreshAll
 * picks the source, the object's own field or, while the override flag is off, the table query's
 * selection field, and ShowFieldState turns it into a box state. In the other direction
 * CheckBoxClick reports an edit through ValueChanged, and WriteValue carries the box state into
 * the field.
 */
#include "FrameViewFieldCheckBox.h"

#include "FieldFrameControls.h"
#include "ScreenScale.h"
#include "foundation/BooleanUtils.h"
#include "foundation/ExceptionGuard.h"
#include "objectmodel/BooleanField.h"
#include "objectmodel/IntegerFields.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

T_DEFINE_CLASS(TCheckBoxControl, TObject)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceCheckBoxView, TXMLReferenceFieldView)
T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewFieldCheckBox, TFrame_ViewFieldDynamic)

namespace {

const QRect kCheckBoxBounds(3, 2, 72, 17);
const QPoint kUnitsPosition(112, 3);

} // namespace

void TXMLReferenceCheckBoxView::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceFieldView::Create(document, node, xpath);
    ReadIntegerAttribute(FNode, QStringLiteral("CheckedInt"), FCheckedInt);
    ReadIntegerAttribute(FNode, QStringLiteral("UncheckedInt"), FUncheckedInt);
}

TFrame_ViewFieldCheckBox::TFrame_ViewFieldCheckBox() : CheckBox(new TCheckBoxControl(this)) {
    CheckBox->setObjectName(QStringLiteral("CheckBox"));
    CheckBox->setText(QStringLiteral("CheckBox"));
    CheckBox->setGeometry(kCheckBoxBounds);
    // The box shows the caption itself, so the name panel is hidden, but its y still sets the row
    // of both boxes in SetOverrideVisible.
    Panel_FieldName->setVisible(false);
    Label_Units->move(kUnitsPosition);
    // Qt emits clicked for a press but not for setChecked or setCheckState, so showing a value
    // does not come back as an edit.
    connect(CheckBox, &QCheckBox::clicked, this, Guarded([this] { CheckBoxClick(); }));
}

void TFrame_ViewFieldCheckBox::CreateForDefinition(QObject* parent, TObject* container, TObject* object,
                                                   TXMLReferenceGUIViewBaseWithOverride* definition) {
    TFrame_ViewFieldDynamic::CreateForDefinition(parent, container, object, definition);
    SetEditorControl(CheckBox);
    RegisterViewedObject();
}

void TFrame_ViewFieldCheckBox::ObjectAssigned() {
    TFrame_ViewFieldDynamic::ObjectAssigned();
    FFieldBoolean = AsFieldBoolean(Obj());
    FFieldInteger = AsFieldInteger(Obj());
}

void TFrame_ViewFieldCheckBox::ResolveDefinition() {
    TFrame_ViewFieldDynamic::ResolveDefinition();
    // Null for a field view definition of another class; integer fields are then neither shown nor
    // written, while Boolean ones still are.
    FCheckDefinition = dynamic_cast<TXMLReferenceCheckBoxView*>(FieldViewDefinition());
}

void TFrame_ViewFieldCheckBox::BuildFromDefinition() {
    // Both design widths must be taken before setText replaces the design text, as their
    // difference is the room kept for the indicator and spacing.
    FDesignWidth = kCheckBoxBounds.width();
    FDesignTextWidth = CheckBox->fontMetrics().horizontalAdvance(CheckBox->text());
    TFrame_ViewFieldDynamic::BuildFromDefinition();
    if (!FieldViewDefinition())
        return;
    CheckBox->setText(FieldViewDefinition()->Caption());
    FitCheckBoxToCaption();
}

void TFrame_ViewFieldCheckBox::FitCheckBoxToCaption() {
    const int textWidth = CheckBox->fontMetrics().horizontalAdvance(CheckBox->text());
    // With a design text 50 pixels wide the extra room is 72 - 50 = 22, so a 90 pixel caption
    // gives a 112 pixel box.
    CheckBox->resize(textWidth + FDesignWidth - FDesignTextWidth, CheckBox->height());
}

void TFrame_ViewFieldCheckBox::AfterConstruction() {
    TFrame_ViewFieldDynamic::AfterConstruction();
    resize(Label_Units->x() + Label_Units->width(), CheckBox->y() + CheckBox->height());
    SetOverrideVisible(HasTableQuery());
    RefreshAllUpdating();
}

void TFrame_ViewFieldCheckBox::AdjustLayout() {
    Label_Units->move(CheckBox->x() + CheckBox->width() + ScaleValue(6), Label_Units->y());
    resize(Label_Units->x() + Label_Units->width() + ScaleValue(2), height());
}

void TFrame_ViewFieldCheckBox::SetOverrideVisible(bool visible) {
    CheckBox_Override->setVisible(visible);
    CheckBox_Override->move(0, Panel_FieldName->y());
    // Unscaled, an override box 17 pixels wide puts the check box at 17 + 4 = 21. AdjustLayout has
    // to follow, because it places the units label from the box's right edge.
    CheckBox->move(visible ? CheckBox_Override->width() + ScaleValue(4) : 0, Panel_FieldName->y());
    AdjustLayout();
}

void TFrame_ViewFieldCheckBox::SetEditorEnabled(bool enabled) {
    CheckBox->setEnabled(enabled);
    SetTextColour(Label_Units, enabled ? WindowTextColour() : GrayTextColour());
}

// ---- display ----

bool TFrame_ViewFieldCheckBox::IsGrayed() const {
    return CheckBox->checkState() == Qt::PartiallyChecked;
}

void TFrame_ViewFieldCheckBox::ShowIntegerState(std::int32_t value) {
    if (!FCheckDefinition)
        return;
    // With the default values 1 and 0, a field holding 5 is grayed.
    const bool grayed = value != FCheckDefinition->CheckedInt() && value != FCheckDefinition->UncheckedInt();
    CheckBox->setTristate(grayed);
    CheckBox->setCheckState(grayed                                    ? Qt::PartiallyChecked
                            : value == FCheckDefinition->CheckedInt() ? Qt::Checked
                                                                      : Qt::Unchecked);
}

void TFrame_ViewFieldCheckBox::ShowFieldState(TFieldDynamic* field) {
    if (TFieldBoolean* boolean = AsFieldBoolean(field)) {
        CheckBox->setTristate(false);
        CheckBox->setChecked(boolean->GetAsBoolean());
    } else if (TFieldInteger* integer = AsFieldInteger(field)) {
        ShowIntegerState(integer->GetAsInteger());
    }
}

void TFrame_ViewFieldCheckBox::RefreshAll() {
    TFieldBoolean* flag = OverrideFlagField();
    // Without a table query or a flag field the own field counts as overriding, so it is shown and
    // stays editable.
    if (!HasTableQuery() || !flag || flag->GetAsBoolean()) {
        CheckBox_Override->setChecked(true);
        SetEditorEnabled(true);
        ShowFieldState(FieldDynamic());
        return;
    }
    CheckBox_Override->setChecked(false);
    SetEditorEnabled(false);
    ExecuteTableQuery();
    ShowFieldState(GetSelectionField());
}

// ---- values ----

void TFrame_ViewFieldCheckBox::CheckBoxClick() {
    // A click moves a grayed box to checked; from there on it takes two states only.
    CheckBox->setTristate(false);
    if (IsUpdating())
        return;
    // Qt has already toggled the box by now, so the refresh puts the read-only field's value back.
    if (FFieldBoolean && FFieldBoolean->ReadOnly()) {
        RefreshAllUpdating();
        return;
    }
    if (FieldViewDefinition())
        ValueChanged();
}

bool TFrame_ViewFieldCheckBox::WriteValue() {
    if (FFieldBoolean) {
        FFieldBoolean->SetAsBoolean(CheckBox->isChecked());
        FFieldBoolean->CommitChange(this);
    } else if (FFieldInteger && FCheckDefinition && !IsGrayed()) {
        // Qt's isChecked is also true for a grayed box; without the IsGrayed test a stored 5 would
        // be overwritten with CheckedInt.
        FFieldInteger->SetAsInteger(CheckBox->isChecked() ? FCheckDefinition->CheckedInt()
                                                          : FCheckDefinition->UncheckedInt());
        FFieldInteger->CommitChange(this);
    }
    FireChanged();
    return true;
}

void TFrame_ViewFieldCheckBox::SetContainer(TObject* list, std::uint8_t mode) {
    TFrame_ViewFieldDynamic::SetContainer(list, mode);
    const std::optional<QString> preset = mode == bmNewObject ? DefinitionDefault() : std::nullopt;
    if (!preset || preset->isEmpty())
        return;
    bool isNumber = false;
    const std::int32_t value = preset->toInt(&isNumber);
    // A numeric default is compared with the two integer values, so 2 shows grayed against 1 and
    // 0. Other text, or a default without a check-box definition, is read as a Boolean.
    if (FCheckDefinition && isNumber) {
        ShowIntegerState(value);
        return;
    }
    CheckBox->setTristate(false);
    CheckBox->setChecked(StrToBoolean(*preset));
}

Variant TFrame_ViewFieldCheckBox::GetValue() {
    return Variant(CheckBox->isChecked());
}
