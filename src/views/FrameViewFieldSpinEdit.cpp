/*
 * Edits an integer or byte field with a spin box, limited to the field's range. LoadRangeToSpin
 * sets the limits and the default, and RefreshAll then puts the stored value or, with the override
 * switched off, the source's value over it. Each step of the spin box goes through SpinEditChange
 * to ValueChanged, while leaving the box calls FireChanged if the value differs from the one on
 * entry. Changes made under the updating flag are not reported as input.
 */
#include "FrameViewFieldSpinEdit.h"

#include "FieldFrameControls.h"
#include "ScreenScale.h"
#include "foundation/ExceptionGuard.h"
#include "foundation/gui/GuiUtilities.h"
#include "foundation/gui/SpinEdit.h"
#include "objectmodel/BooleanField.h"
#include "objectmodel/IntegerFields.h"

#include <QCheckBox>
#include <QLabel>

#include <algorithm>

T_DEFINE_REFERENCE_CLASS(TXMLReferenceFieldViewSpinEdit, TXMLReferenceFieldViewInt)
T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewFieldSpinEdit, TFrame_ViewFieldDynamicInt)

namespace {

const QRect kSpinBounds(125, 2, 80, 21);
constexpr int kSpinHeight = 21;

} // namespace

// Pads to four digits but does not cut longer values: 255 gives "00FF Hex" and 70000 gives "11170
// Hex". The unsigned cast shows negative numbers in two's complement, so -1 becomes "FFFFFFFF
// Hex".
QString HexUnitsText(std::int32_t value) {
    return QStringLiteral("%1").arg(std::uint32_t(value), 4, 16, QLatin1Char('0')).toUpper() +
           QStringLiteral(" Hex");
}

TFrame_ViewFieldSpinEdit::TFrame_ViewFieldSpinEdit()
    : SpinEdit(new TSpinEdit(this)), FSpinEvents(std::make_unique<TControlEvents>(SpinEdit)) {
    SpinEdit->setObjectName(QStringLiteral("SpinEdit"));
    SpinEdit->setGeometry(kSpinBounds);
    connect(SpinEdit, &QSpinBox::valueChanged, this, Guarded([this] { SpinEditChange(); }));
    // Remembers the value on entry, so that SpinEditExit can tell whether the visit changed it.
    FSpinEvents->OnEnter = [this] { FEnterValue = SpinEdit->Value(); };
    FSpinEvents->OnExit = [this] { SpinEditExit(); };
}

void TFrame_ViewFieldSpinEdit::CreateForDefinition(QObject* parent, TObject* container, TObject* object,
                                                   TXMLReferenceGUIViewBaseWithOverride* definition) {
    TFrame_ViewFieldDynamicInt::CreateForDefinition(parent, container, object, definition);
    SetEditorControl(SpinEdit);
}

void TFrame_ViewFieldSpinEdit::AfterConstruction() {
    TFrame_ViewFieldDynamicInt::AfterConstruction();
    FitToEditor(SpinEdit);
    // The frame must enclose the taller of the spin box and the caption panel.
    const int bottom =
        std::max(SpinEdit->y() + SpinEdit->height(), Panel_FieldName->y() + Panel_FieldName->height());
    resize(width() + ScaleValue(1), bottom + ScaleValue(2));
    // Loading the range leaves the default in the spin box, so the refresh with the field's value
    // has to come after it.
    LoadRangeToSpin();
    SetOverrideVisible(HasTableQuery());
    RefreshAllUpdating();
}

void TFrame_ViewFieldSpinEdit::BindDefinition(TXMLReferenceGUIViewBaseWithOverride* definition,
                                              TObject* object, QObject* ownerComponent, TObject* container,
                                              TViewEditMode editMode) {
    TFrame_ViewFieldDynamicInt::BindDefinition(definition, object, ownerComponent, container, editMode);
    SetEditorControl(SpinEdit);
    LoadRangeToSpin();
}

// The field's range is loaded first and then narrowed by the parameters. The limits go in before
// the default, because a spin box holds its value within its current limits and the old ones could
// alter it. The updating flag keeps these steps from being reported through ValueChanged.
void TFrame_ViewFieldSpinEdit::LoadRangeToSpin() {
    RunUpdating([this] {
        LoadRange();
        ApplyParamsRange();
        SpinEdit->SetMinValue(Minimum());
        SpinEdit->SetMaxValue(Maximum());
        SpinEdit->SetValue(DefaultValue());
    });
}

void TFrame_ViewFieldSpinEdit::AdjustLayout() {
    SpinEdit->move(Panel_FieldName->x() + Panel_FieldName->width() + ScaleValue(6), SpinEdit->y());
    Label_Units->move(SpinEdit->x() + SpinEdit->width() + ScaleValue(6), Label_Units->y());
    resize(Label_Units->x() + Label_Units->width() + ScaleValue(2), height());
}

void TFrame_ViewFieldSpinEdit::Rescale(TControlDetails* details) {
    if (!CanRescale())
        return;
    TFrame_ViewFieldDynamicInt::Rescale(details);
    // Computed from the design height and not from the current one, so repeated rescaling does not
    // add up.
    SpinEdit->resize(SpinEdit->width(), ScaleValue(kSpinHeight));
}

// ---- display ----

void TFrame_ViewFieldSpinEdit::RefreshAll() {
    TFieldBoolean* flag = OverrideFlagField();
    // The own value is shown when no override is offered, when there is no flag field, or when the
    // flag is set. Otherwise the box is disabled and shows the source's value.
    if (!HasTableQuery() || !flag || flag->GetAsBoolean()) {
        CheckBox_Override->setChecked(true);
        SetEditorEnabled(true);
        if (const std::optional<std::int32_t> value = ByteOrIntegerValue(FieldDynamic()))
            SpinEdit->SetValue(*value);
    } else {
        CheckBox_Override->setChecked(false);
        SetEditorEnabled(false);
        ExecuteTableQuery();
        const std::optional<std::int32_t> source = ByteOrIntegerValue(GetSelectionField());
        // The source's value is shown if the own field has a value too; if either is missing, the
        // spin box keeps its number.
        if (source && ByteOrIntegerValue(FieldDynamic()))
            SpinEdit->SetValue(*source);
    }
    // Needed even though SpinEditChange does the same, because the spin box sends no change signal
    // when the new value equals the old one.
    ShowHexUnits();
}

void TFrame_ViewFieldSpinEdit::ShowHexUnits() {
    const auto* definition = dynamic_cast<const TXMLReferenceFieldViewSpinEdit*>(FieldViewDefinition());
    if (!definition || !definition->ShowHex())
        return;
    Label_Units->setText(HexUnitsText(SpinEdit->Value()));
    Label_Units->adjustSize();
}

void TFrame_ViewFieldSpinEdit::ShowValidity(bool invalid) {
    // A warning is coloured like an error although the value counts as valid; the hint still gets
    // the real state.
    const QColor& colour = invalid || !WarningText.isEmpty() ? ErrorTextColour() : WindowTextColour();
    SetTextColour(Label_FieldName, colour);
    SetTextColour(SpinEdit, colour);
    ShowStatusHint(invalid);
}

void TFrame_ViewFieldSpinEdit::SetEditorEnabled(bool enabled) {
    SpinEdit->setEnabled(enabled);
    const QColor& colour = enabled ? WindowTextColour() : GrayTextColour();
    // ShowValidity colours the caption as well, so the later of the two calls decides its colour.
    SetTextColour(Label_FieldName, colour);
    SetTextColour(Label_Units, colour);
}

// ---- values ----

void TFrame_ViewFieldSpinEdit::SetIntValue(std::int32_t value) {
    SpinEdit->SetValue(value);
}

std::int32_t TFrame_ViewFieldSpinEdit::GetIntValue() {
    return SpinEdit->Value();
}

Variant TFrame_ViewFieldSpinEdit::GetValue() {
    return Variant(SpinEdit->Value());
}

QString TFrame_ViewFieldSpinEdit::GetValueText() {
    return QString::number(SpinEdit->Value());
}

bool TFrame_ViewFieldSpinEdit::WriteValue() {
    return WriteIntValue(GetSpinEditClampedValue(SpinEdit));
}

// ---- events ----

void TFrame_ViewFieldSpinEdit::SpinEditChange() {
    // The hexadecimal text follows changes made by the program too, so it stands before the
    // updating check.
    ShowHexUnits();
    if (!IsUpdating())
        ValueChanged();
}

void TFrame_ViewFieldSpinEdit::SpinEditExit() {
    // Going from 5 to 7 and back to 5 reports nothing here, though ValueChanged has run for the
    // steps between.
    if (SpinEdit->Value() != FEnterValue)
        FireChanged();
}
