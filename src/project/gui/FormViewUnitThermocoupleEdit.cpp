/*
 * Shows a thermocouple's type, polarity and error value and writes them back together when Apply
 * is clicked. ObjectAssigned finds the device, RefreshForm copies its values into the controls,
 * and BitBtn_OKClick passes the controls' values to SetAll. The combo boxes' item indexes are
 * themselves the stored codes, so the controls need no translation in either direction. Whether a
 * device was found is the one condition for Apply.
 */
#include "FormViewUnitThermocoupleEdit.h"

#include "foundation/ExceptionGuard.h"
#include "foundation/gui/SpinEdit.h"
#include "objectmodel/IntegerFields.h"
#include "platform/UiServices.h"
#include "project/ThermoCoupleObject.h"
#include "project/UnitClassD8.h"
#include "views/DialogControls.h"

#include <QComboBox>
#include <QPushButton>

T_DEFINE_FORM_VIEW_CLASS(TForm_ViewUnitThermocoupleEdit, TForm_ViewUnitBase)

namespace {

// Only the starting limit of the spin edit; RefreshForm replaces it with the limits of the
// device's own field.
constexpr int MaxErrorValue = 65535;

QComboBox* MakeList(QWidget* parent, const QString& name, const QStringList& items, const QRect& bounds) {
    auto* combo = MakeControl<QComboBox>(parent, name, bounds);
    combo->addItems(items);
    return combo;
}

} // namespace

TForm_ViewUnitThermocoupleEdit::TForm_ViewUnitThermocoupleEdit() {
    BuildControls();
}

void TForm_ViewUnitThermocoupleEdit::BuildControls() {
    setObjectName(QStringLiteral("Form_ViewUnitThermocoupleEdit"));
    setWindowTitle(QStringLiteral("Thermocouple Properties"));
    SetBorderStyle(TFormBorderStyle::bsDialog);
    MakeLabel(this, QStringLiteral("Label_Type"), QStringLiteral("Type"), 16, 20);
    MakeLabel(this, QStringLiteral("Label_Polarity"), QStringLiteral("Polarity"), 16, 52);
    MakeLabel(this, QStringLiteral("Label_ErrorValue"), QStringLiteral("Error Value"), 16, 84);
    // The order of the items is part of the stored data: GetType is used as the index and the
    // index goes back through SetAll, so 2 means "Type K". New types belong at the end.
    FComboBoxType = MakeList(this, QStringLiteral("ComboBox_Type"), {"None", "Type T", "Type K", "Type J"},
                             {104, 16, 145, 21});
    FComboBoxPolarity =
        MakeList(this, QStringLiteral("ComboBox_Polarity"), {"Normal", "Reverse"}, {104, 48, 145, 21});
    FSpinEditErrorValue =
        MakeControl<TSpinEdit>(this, QStringLiteral("SpinEdit_ErrorValue"), {104, 80, 145, 22});
    FSpinEditErrorValue->setRange(0, MaxErrorValue);
    FSpinEditErrorValue->SetMinValue(0);
    FSpinEditErrorValue->SetMaxValue(MaxErrorValue);
    FButtonOK = MakeControl<QPushButton>(this, QStringLiteral("BitBtn_OK"), {48, 120, 75, 25});
    FButtonOK->setText(QStringLiteral("Apply"));
    FButtonOK->setDefault(true);
    FButtonCancel = MakeControl<QPushButton>(this, QStringLiteral("BitBtn_Cancel"), {136, 120, 75, 25});
    FButtonCancel->setText(QStringLiteral("Cancel"));
    SetButtonModalResult(FButtonCancel, mrCancel);
    SetCancelButton(FButtonCancel);
    SetClientSize(ScaleValue(265), ScaleValue(161));
    // Connected after the lists are filled, since adding the first items to an empty combo box
    // changes its index and would run the handlers too early.
    connect(FComboBoxType, &QComboBox::currentIndexChanged, this, Guarded([this] { ComboBox_TypeChange(); }));
    connect(FComboBoxPolarity, &QComboBox::currentIndexChanged, this,
            Guarded([this] { ComboBox_PolarityChange(); }));
    connect(FButtonOK, &QPushButton::clicked, this, Guarded([this] { BitBtn_OKClick(); }));
    Loaded();
}

void TForm_ViewUnitThermocoupleEdit::CreateForObject(QObject* parent, TObject* object) {
    TForm_ViewUnitBase::CreateForObject(parent, object);
    LoadFromObject();
}

void TForm_ViewUnitThermocoupleEdit::CreateOwned(QObject* owner, TObject* object, TObject* container) {
    TForm_ViewUnitBase::CreateOwned(owner, object, container);
    LoadFromObject();
}

void TForm_ViewUnitThermocoupleEdit::ObjectAssigned() {
    TForm_ViewUnitBase::ObjectAssigned();
    FDevice = AsThermoCoupleDevice(Obj());
    // A dialog opened on the unit instead of the thermocouple gets the device from the unit. The
    // pointer stays null if the unit is no D8 or has no such device.
    if (!FDevice)
        if (const TUnitD8Base* unit = AsUnitD8Base(Unit()))
            FDevice = unit->ThermoCouple();
}

void TForm_ViewUnitThermocoupleEdit::LoadFromObject() {
    TForm_ViewUnitBase::LoadFromObject();
    RefreshForm();
}

void TForm_ViewUnitThermocoupleEdit::RefreshForm() {
    RunUpdating([this] {
        if (!FDevice) {
            FComboBoxType->setCurrentIndex(-1);
            FComboBoxPolarity->setCurrentIndex(-1);
            FSpinEditErrorValue->SetValue(0);
            // Leaves only the lambda; UpdateApplyButton below still runs and disables Apply.
            return;
        }
        const TFieldInteger* errorValue = FDevice->ErrorValueField();
        // The limits are set before the value, so that the stored error value meets its own
        // field's range and not the one left from construction or from another device.
        FSpinEditErrorValue->setRange(errorValue->Minimum(), errorValue->Maximum());
        FSpinEditErrorValue->SetMinValue(errorValue->Minimum());
        FSpinEditErrorValue->SetMaxValue(errorValue->Maximum());
        FComboBoxType->setCurrentIndex(FDevice->GetType());
        FComboBoxPolarity->setCurrentIndex(FDevice->GetPolarity());
        FSpinEditErrorValue->SetValue(FDevice->GetErrorValue());
    });
    UpdateApplyButton();
}

bool TForm_ViewUnitThermocoupleEdit::UpdateApplyButton() {
    const bool enabled = FDevice != nullptr;
    FButtonOK->setEnabled(enabled);
    return enabled;
}

void TForm_ViewUnitThermocoupleEdit::ComboBox_TypeChange() {
    UpdateApplyButton();
}

void TForm_ViewUnitThermocoupleEdit::ComboBox_PolarityChange() {
    UpdateApplyButton();
}

void TForm_ViewUnitThermocoupleEdit::BitBtn_OKClick() {
    // Also the null check for FDevice: UpdateApplyButton enables the button only while a device is
    // present.
    if (!FButtonOK->isEnabled())
        return;
    // The error value comes before the polarity here, unlike in the dialog's layout. All three are
    // integers, so the compiler would not notice a swap.
    FDevice->SetAll(this, FComboBoxType->currentIndex(), FSpinEditErrorValue->Value(),
                    FComboBoxPolarity->currentIndex());
    SetModalResult(mrOk);
}
