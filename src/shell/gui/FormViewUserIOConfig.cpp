/*
 * Lets a user name one register of a unit and keeps Apply in step with what is entered.
 * ObjectAssigned works out the unit, the I/O list and the names table from the object the form was
 * opened on, and the later steps work through those pointers. A refresh or a new address reloads
 * both names and then validates; a typed name just validates. CheckAddress has to run before
 * CheckName, because it sets the flag that CheckName tests before it uses the I/O list.
 */
#include "FormViewUserIOConfig.h"

#include "foundation/ExceptionGuard.h"
#include "foundation/gui/SpinEdit.h"
#include "platform/SysUtils.h"
#include "platform/UiServices.h"
#include "project/IOsObject.h"
#include "project/UnitObject.h"
#include "project/UserIOsInfo.h"
#include "views/DialogControls.h"
#include "views/FieldFrameControls.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

T_DEFINE_FORM_VIEW_CLASS(TForm_ViewUserIOConfig, TForm_View)

namespace {

constexpr int kUserIOMaxAddress = 65535;

} // namespace

TForm_ViewUserIOConfig::TForm_ViewUserIOConfig() {
    BuildControls();
}

void TForm_ViewUserIOConfig::BuildControls() {
    setObjectName(QStringLiteral("Form_ViewUserIOConfig"));
    setWindowTitle(QStringLiteral("Edit IO Register configuration"));
    SetBorderStyle(TFormBorderStyle::bsDialog);
    Label_RegisterAddress =
        MakeLabel(this, QStringLiteral("Label_RegisterAddress"), QStringLiteral("Register Address"), 16, 20);
    SpinEdit_Addr = MakeControl<TSpinEdit>(this, QStringLiteral("SpinEdit_Addr"), {136, 16, 97, 22});
    // The lower bound is 1, so address 0 cannot be entered.
    SpinEdit_Addr->setRange(1, kUserIOMaxAddress);
    SpinEdit_Addr->SetMinValue(1);
    SpinEdit_Addr->SetMaxValue(kUserIOMaxAddress);
    SpinEdit_Addr->SetValue(1);
    BitBtn_SelectIORegister =
        MakeControl<QPushButton>(this, QStringLiteral("BitBtn_SelectIORegister"), {240, 16, 25, 22});
    BitBtn_SelectIORegister->setText(QStringLiteral("..."));
    Label_RegAddressError = MakeLabel(this, QStringLiteral("Label_RegAddressError"), QString(), 136, 42);
    Label_RegAddressError->hide();
    Label_DefaultName =
        MakeLabel(this, QStringLiteral("Label_DefaultName"), QStringLiteral("Default Name"), 16, 68);
    Edit_DefaultName = MakeControl<QLineEdit>(this, QStringLiteral("Edit_DefaultName"), {136, 64, 217, 21});
    Edit_DefaultName->setReadOnly(true);
    SetReadOnlyColour(Edit_DefaultName, true);
    Label_NewName = MakeLabel(this, QStringLiteral("Label_NewName"), QStringLiteral("New Name"), 16, 100);
    Edit_NewName = MakeControl<QLineEdit>(this, QStringLiteral("Edit_NewName"), {136, 96, 217, 21});
    // QLineEdit holds typed and pasted text to this length, which is why CheckName has no length
    // test.
    Edit_NewName->setMaxLength(MaxNameLength);
    Label_NameHintOrError = MakeLabel(this, QStringLiteral("Label_NameHintOrError"), QString(), 16, 126);
    Label_NameHintOrError->hide();
    BitBtn_OK = MakeControl<QPushButton>(this, QStringLiteral("BitBtn_OK"), {184, 168, 75, 25});
    BitBtn_OK->setText(QStringLiteral("Apply"));
    BitBtn_OK->setDefault(true);
    BitBtn_Cancel = MakeControl<QPushButton>(this, QStringLiteral("BitBtn_Cancel"), {272, 168, 75, 25});
    BitBtn_Cancel->setText(QStringLiteral("Cancel"));
    SetButtonModalResult(BitBtn_Cancel, mrCancel);
    SetCancelButton(BitBtn_Cancel);
    SetClientSize(ScaleValue(369), ScaleValue(205));
    // The signals are connected last, so setting the first address above runs no handler while the
    // object pointers are still null.
    connect(SpinEdit_Addr, &QSpinBox::valueChanged, this, Guarded([this] { SpinEdit_AddrChange(); }));
    connect(Edit_NewName, &QLineEdit::textChanged, this, Guarded([this] { Edit_NewNameChange(); }));
    connect(BitBtn_SelectIORegister, &QPushButton::clicked, this,
            Guarded([this] { BitBtn_SelectIORegisterClick(); }));
    // Apply has no modal result of its own, unlike Cancel: the click handler has to store the name
    // before the form may close.
    connect(BitBtn_OK, &QPushButton::clicked, this, Guarded([this] { BitBtn_OKClick(); }));
    Loaded();
}

void TForm_ViewUserIOConfig::CreateForObject(QObject* parent, TObject* object) {
    TForm_View::CreateForObject(parent, object);
    LoadFromObject();
    RefreshFormUpdating();
}

// An entry leads to its names table and from there to the I/O list; an I/O list supplies its user
// names; a names table leads back to its owner. Links that are absent leave their field null, and
// a null I/O list makes CheckAddress fail, which keeps Apply disabled.
void TForm_ViewUserIOConfig::ObjectAssigned() {
    TForm_View::ObjectAssigned();
    FEntry = AsUserIOInfo(Obj());
    if (FEntry) {
        FUnit = FindOwnerUnit(FEntry);
        FNames = FEntry->Owner();
        FIOs = FNames ? FNames->Owner() : nullptr;
    } else {
        FIOs = AsIOs(Obj());
        FNames = FIOs ? FIOs->UserNames() : AsUserIOsInfo(Obj());
        if (!FIOs && FNames)
            FIOs = FNames->Owner();
    }
    // Reached without an entry, or when the entry led to no unit: the search then starts at the
    // names table, or at the I/O list if there is no table.
    if (!FUnit)
        FUnit = FindOwnerUnit(FNames ? static_cast<TObject*>(FNames) : FIOs);
}

void TForm_ViewUserIOConfig::LoadFromObject() {
    TForm_View::LoadFromObject();
    // An existing entry belongs to its register, so the address field, its picker and its label
    // are disabled together.
    const bool addressFree = !IsExistingEntry();
    SpinEdit_Addr->setEnabled(addressFree);
    BitBtn_SelectIORegister->setEnabled(addressFree);
    Label_RegisterAddress->setEnabled(addressFree);
}

void TForm_ViewUserIOConfig::RefreshForm() {
    // The address has to be in place before LoadNames, which reads the register number from the
    // field.
    if (FEntry)
        SpinEdit_Addr->SetValue(FEntry->GetAddress());
    LoadNames();
    Validate();
}

void TForm_ViewUserIOConfig::LoadNames() {
    if (!FIOs)
        return;
    const std::int32_t registerNumber = SpinEdit_Addr->Value();
    // The updating state keeps setText from running Validate with one name still old. Both callers
    // validate once afterwards.
    RunUpdating([&] {
        Edit_NewName->setText(FIOs->GetRegisterName(registerNumber));
        Edit_DefaultName->setText(FIOs->GetDefaultRegisterName(registerNumber));
    });
}

bool TForm_ViewUserIOConfig::CheckAddress() {
    // The description is reset before each query, so a register the unit leaves undescribed does
    // not inherit the type of the address checked before it.
    InitIORegisterDescription(FDescription);
    if (FUnit)
        FUnit->GetRegisterDescription(SpinEdit_Addr->Value(), FDescription);
    FAddressValid = FIOs && FDescription.RegType != IORegTypeNotDefined;
    if (FAddressValid) {
        Label_RegAddressError->hide();
        return true;
    }
    SetTextColour(Label_RegAddressError, ErrorTextColour());
    SetLabelText(Label_RegAddressError, QStringLiteral("Invalid address selection!"));
    Label_RegAddressError->show();
    return false;
}

bool TForm_ViewUserIOConfig::CheckName() {
    Label_NameHintOrError->hide();
    // A valid address implies a non-null FIOs, so this test also guards the calls below. The name
    // message is already hidden, leaving the address error as the one shown.
    if (!FAddressValid)
        return false;
    // The checks use the trimmed text, so a name made of blanks counts as empty.
    const QString name = Edit_NewName->text().trimmed();
    const std::int32_t registerNumber = SpinEdit_Addr->Value();
    if (!FIOs->IsNameUnique(name, nullptr, registerNumber)) {
        SetTextColour(Label_NameHintOrError, ErrorTextColour());
        SetLabelText(Label_NameHintOrError,
                     QStringLiteral("Name is not Unique! \r\nIt is being used or it is a default name for "
                                    "another register."));
        Label_NameHintOrError->show();
        return false;
    }
    // This is a hint, not an error: the result stays true and Apply stays enabled, so a user can
    // clear a name.
    if (name.isEmpty() || name == FIOs->GetDefaultRegisterName(registerNumber).trimmed()) {
        SetTextColour(Label_NameHintOrError, NoteTextColour());
        SetLabelText(Label_NameHintOrError, QStringLiteral("Name will be set to default/cleared"));
        Label_NameHintOrError->show();
    }
    return true;
}

bool TForm_ViewUserIOConfig::Validate() {
    const bool address = CheckAddress();
    // CheckName stands first on purpose: it runs even when the address failed and so hides a
    // message left from the previous address. With the operands swapped, && would skip it.
    const bool valid = CheckName() && address;
    BitBtn_OK->setEnabled(valid);
    return valid;
}

void TForm_ViewUserIOConfig::SpinEdit_AddrChange() {
    // When RefreshForm sets the address it loads the names and validates itself, so the work is
    // not done twice.
    if (IsUpdating())
        return;
    LoadNames();
    Validate();
}

void TForm_ViewUserIOConfig::Edit_NewNameChange() {
    if (!IsUpdating())
        Validate();
}

void TForm_ViewUserIOConfig::BitBtn_SelectIORegisterClick() {
    if (!FUnit)
        return;
    const TRangeGetter ranges = FUnit->LocalRangeGetter();
    std::int32_t chosen = -1;
    // The unit may have no range getter; an empty range list is passed then. The current address
    // is handed over with it, and anything but mrOk leaves the form as it was.
    if (FUnit->SelectIORegisterInRanges(this, 1, ranges ? ranges() : TIOAddressRestrictionRangeArray(),
                                        chosen, SpinEdit_Addr->Value()) != mrOk)
        return;
    SpinEdit_Addr->SetValue(chosen);
    // QSpinBox reports only a changed value, so choosing the register already shown would
    // otherwise run no check.
    Validate();
}

void TForm_ViewUserIOConfig::BitBtn_OKClick() {
    // The handler is public and can be called without a click, so the button state is tested here
    // as well.
    if (!BitBtn_OK->isEnabled() || !FIOs)
        return;
    FIOs->SetRegisterName(SpinEdit_Addr->Value(), Edit_NewName->text());
    SetModalResult(mrOk);
}
