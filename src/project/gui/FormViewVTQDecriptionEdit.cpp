/*
 * Backs a modal dialog that adds an expansion module to a unit's list or changes an existing one.
 * ObjectAssigned derives the module, its list, the unit and the IOs from the assigned object,
 * RefreshForm fills the controls from them, and Validate decides whether Apply is enabled. Each
 * user change to the name, ID or type runs Validate again, which also leaves the trimmed name in
 * FName for BitBtn_OKClick to store. Values set by the code itself go in under RunUpdating, so the
 * change handlers ignore them.
 */
#include "FormViewVTQDecriptionEdit.h"

#include "foundation/ExceptionGuard.h"
#include "foundation/gui/GuiUtilities.h"
#include "foundation/gui/SpinEdit.h"
#include "platform/UiServices.h"
#include "project/IOsObject.h"
#include "project/UnitObject.h"
#include "project/UnitsObject.h"
#include "project/UserIOsInfo.h"
#include "project/VTQDeviceDescriptionObject.h"
#include "views/DialogControls.h"
#include "views/FieldFrameControls.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

T_DEFINE_FORM_VIEW_CLASS(TForm_ViewVTQDecriptionEdit, TForm_View)

namespace {

// A code's position plus one is the device type number: index 0 is type 1, index 2 is type 3.
// RefreshForm, Validate and BitBtn_OKClick convert by that rule, so reordering the codes would
// change the type that gets stored.
const QStringList VtqEditTypeCodes{QStringLiteral("VTQ11"), QStringLiteral("VTQ12"), QStringLiteral("VTQ13")};
constexpr int VtqEditClientMargin = 8;

} // namespace

TForm_ViewVTQDecriptionEdit::TForm_ViewVTQDecriptionEdit() {
    BuildControls();
}

void TForm_ViewVTQDecriptionEdit::BuildControls() {
    setObjectName(QStringLiteral("Form_ViewVTQDecriptionEdit"));
    setWindowTitle(QStringLiteral("Serial Expansion Unit"));
    SetBorderStyle(TFormBorderStyle::bsDialog);
    MakeLabel(this, QStringLiteral("Label_Name"), QStringLiteral("Name"), 16, 16);
    MakeLabel(this, QStringLiteral("Label_DeviceID"), QStringLiteral("Device ID"), 16, 48);
    MakeLabel(this, QStringLiteral("Label_DeviceType"), QStringLiteral("Device Type"), 16, 80);
    Edit_Name = MakeControl<QLineEdit>(this, QStringLiteral("Edit_Name"), {104, 12, 177, 21});
    SpinEdit_DeviceID = MakeControl<TSpinEdit>(this, QStringLiteral("SpinEdit_DeviceID"), {104, 44, 73, 22});
    SpinEdit_DeviceID->setRange(1, TVTQDeviceDescriptionList::MaxModules);
    SpinEdit_DeviceID->SetMinValue(1);
    SpinEdit_DeviceID->SetMaxValue(TVTQDeviceDescriptionList::MaxModules);
    SpinEdit_DeviceID->SetValue(1);
    ComboBox_VTQType = MakeControl<QComboBox>(this, QStringLiteral("ComboBox_VTQType"), {104, 76, 177, 21});
    Label_Message = MakeControl<QLabel>(this, QStringLiteral("Label_Message"), {16, 108, 265, 17});
    Label_Message->hide();
    BitBtn_OK = MakeControl<QPushButton>(this, QStringLiteral("BitBtn_OK"), {125, 134, 75, 25});
    BitBtn_OK->setText(QStringLiteral("Apply"));
    BitBtn_OK->setDefault(true);
    BitBtn_Cancel = MakeControl<QPushButton>(this, QStringLiteral("BitBtn_Cancel"), {206, 134, 75, 25});
    BitBtn_Cancel->setText(QStringLiteral("Cancel"));
    // Only Cancel closes the dialog by its button result. Apply has none, because BitBtn_OKClick
    // must validate and store before it sets mrOk.
    SetButtonModalResult(BitBtn_Cancel, mrCancel);
    SetCancelButton(BitBtn_Cancel);
    SetClientSize(ScaleValue(297), ScaleValue(167));
    // The types go in before the signals are connected: adding the first item moves the combo's
    // index from -1 to 0, which would otherwise reach a handler during construction.
    FillTypes();
    connect(Edit_Name, &QLineEdit::textChanged, this, Guarded([this] { Edit_NameChange(); }));
    connect(SpinEdit_DeviceID, &QSpinBox::valueChanged, this, Guarded([this] { SpinEdit_DeviceIDChange(); }));
    connect(ComboBox_VTQType, &QComboBox::currentIndexChanged, this,
            Guarded([this] { ComboBox_VTQTypeChange(); }));
    connect(BitBtn_OK, &QPushButton::clicked, this, Guarded([this] { BitBtn_OKClick(); }));
    Loaded();
}

void TForm_ViewVTQDecriptionEdit::CreateForObject(QObject* parent, TObject* object) {
    TForm_View::CreateForObject(parent, object);
    LoadFromObject();
}

void TForm_ViewVTQDecriptionEdit::CreateOwned(QObject* owner, TObject* object, TObject* container) {
    TForm_View::CreateOwned(owner, object, container);
    LoadFromObject();
}

// Reloads at each show event, so the free ID offered for a new module comes from the list as it
// stands now. FillTypes has to come first, since clearing the combo loses the index that
// LoadFromObject sets.
void TForm_ViewVTQDecriptionEdit::showEvent(QShowEvent* event) {
    FillTypes();
    LoadFromObject();
    FitClientToControls(BitBtn_Cancel, BitBtn_Cancel, VtqEditClientMargin);
    TForm_View::showEvent(event);
}

void TForm_ViewVTQDecriptionEdit::FillTypes() {
    RunUpdating([this] {
        ComboBox_VTQType->clear();
        for (const QString& code : VtqEditTypeCodes)
            ComboBox_VTQType->addItem(ExpansionTypeDisplayName(code));
    });
}

void TForm_ViewVTQDecriptionEdit::ObjectAssigned() {
    // A null FDescription is what marks the dialog as adding. The list then comes from the
    // container, while an existing module finds it as its parent.
    FDescription = AsVTQDeviceDescription(Obj());
    FList = FDescription ? AsVTQDeviceDescriptionList(FDescription->Parent())
                         : AsVTQDeviceDescriptionList(Container());
    // The search for the unit starts at the module or, when adding, at the list. If no unit is
    // found, FIOs stays null and Validate skips the check against named registers.
    TObjectBasic* owner = FDescription ? static_cast<TObjectBasic*>(FDescription) : FList;
    FUnit = owner ? AsUnitBase(owner->FindParentOfClass(TUnitBase::ClassRef())) : nullptr;
    FIOs = FUnit ? FUnit->IOs() : nullptr;
}

// The order matters: RefreshForm reads the pointers set by ObjectAssigned, and as its changes are
// muted, Validate must be called explicitly to bring the message and Apply up to date.
void TForm_ViewVTQDecriptionEdit::LoadFromObject() {
    ObjectAssigned();
    RefreshForm();
    Validate();
}

void TForm_ViewVTQDecriptionEdit::RefreshForm() {
    RunUpdating([this] {
        if (FDescription) {
            const std::int32_t deviceID = FDescription->GetDeviceID();
            Edit_Name->setText(FDescription->GetName());
            SpinEdit_DeviceID->SetValue(deviceID);
            // A stored type of 0 gives index -1, no selection, which Validate answers with the
            // request to choose a type.
            ComboBox_VTQType->setCurrentIndex(FDescription->GetDeviceType() - 1);
            // Only a module whose stored ID lies outside 1 to MaxModules may have its ID and type
            // changed here.
            const bool fixed = deviceID >= 1 && deviceID <= TVTQDeviceDescriptionList::MaxModules;
            SpinEdit_DeviceID->setEnabled(!fixed);
            ComboBox_VTQType->setEnabled(!fixed);
            return;
        }
        // One number serves both proposals, so a free ID of 3 gives the default prefix followed by
        // 3. That name can still collide with a renamed module, which Validate then reports.
        // Without a list the name stays empty and Apply disabled.
        const std::int32_t deviceID = FList ? FList->FreeDeviceID() : 1;
        Edit_Name->setText(FList ? TVTQDeviceDescriptionList::DefaultNamePrefix() + QString::number(deviceID)
                                 : QString());
        SpinEdit_DeviceID->SetValue(deviceID);
        ComboBox_VTQType->setCurrentIndex(0);
    });
}

// The error colour marks conflicts and forbidden input, the note colour input that is merely
// incomplete.
void TForm_ViewVTQDecriptionEdit::ShowMessage(const QString& text, bool error) {
    Label_Message->setText(text);
    SetTextColour(Label_Message, error ? ErrorTextColour() : NoteTextColour());
    Label_Message->adjustSize();
    Label_Message->show();
}

// Needs a list, which Validate checks beforehand. Skipping FDescription lets an edited module keep
// its own name; when adding it is null and no module is skipped.
bool TForm_ViewVTQDecriptionEdit::IsNameTaken(const QString& name) const {
    for (int i = 0; i < FList->Count(); ++i) {
        const TVTQDeviceDescription* other = FList->DescriptionAt(i);
        if (other && other != FDescription && other->GetName().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool TForm_ViewVTQDecriptionEdit::IsDeviceIDTaken(std::int32_t deviceID) const {
    return !FList->IsDeviceIDFree(deviceID, FDescription);
}

// Apply is switched off first and on again only after the last rule, so every early return leaves
// it disabled.
bool TForm_ViewVTQDecriptionEdit::Validate() {
    Label_Message->hide();
    BitBtn_OK->setEnabled(false);
    FName = Edit_Name->text().trimmed();
    const int type = ComboBox_VTQType->currentIndex() + 1;
    if (FName.isEmpty()) {
        ShowMessage(QStringLiteral("Please enter a name"), false);
        return false;
    }
    // Runs only with a type chosen, as the prefix check depends on it; a missing type is caught
    // further down.
    TUserIOsInfo* userNames = FIOs ? FIOs->UserNames() : nullptr;
    if (userNames && type >= 1 && !userNames->CheckModuleNamePrefix(FName, type)) {
        ShowMessage("VTQ name '" + FName + ".' can not be used because of an existing named IO Register.",
                    true);
        return false;
    }
    if (FName.contains(QLatin1Char('.'))) {
        ShowMessage(QStringLiteral("Name may not contain '.'"), true);
        return false;
    }
    if (type < 1) {
        ShowMessage(QStringLiteral("Please choose a device type"), false);
        return false;
    }
    // Leaves Apply disabled without a message. The two checks below dereference FList, so this
    // must stay ahead of them.
    if (!FList)
        return false;
    if (IsNameTaken(FName)) {
        ShowMessage(QStringLiteral("This name is already in use"), true);
        return false;
    }
    if (IsDeviceIDTaken(SpinEdit_DeviceID->Value())) {
        ShowMessage(QStringLiteral("This DeviceID is already in use"), true);
        return false;
    }
    BitBtn_OK->setEnabled(true);
    return true;
}

void TForm_ViewVTQDecriptionEdit::Edit_NameChange() {
    // RefreshForm sets the name before the ID and type; validating at that moment would judge a
    // half-filled form.
    if (!IsUpdating())
        Validate();
}

void TForm_ViewVTQDecriptionEdit::SpinEdit_DeviceIDChange() {
    if (!IsUpdating())
        Validate();
}

void TForm_ViewVTQDecriptionEdit::ComboBox_VTQTypeChange() {
    if (!IsUpdating())
        Validate();
}

void TForm_ViewVTQDecriptionEdit::BitBtn_OKClick() {
    // Checks again at the click, as the list may have changed since the last input. On failure the
    // dialog stays open with the reason shown; on success FList is known to be set for
    // AddDescription.
    if (!Validate())
        return;
    const std::int32_t deviceID = SpinEdit_DeviceID->Value();
    const std::int32_t type = ComboBox_VTQType->currentIndex() + 1;
    if (FDescription)
        FDescription->SetValues(FName, deviceID, type, this);
    else
        FList->AddDescription(FName, deviceID, type, this);
    // Comes last, so an exception while storing does not close the dialog as accepted.
    SetModalResult(mrOk);
}
