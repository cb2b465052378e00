/*
 * Builds the dialog base for choosing a block of registers: a selector for the first register, a
 * count and a line for messages. The selector holds the register list, the allowed ranges and the
 * count, and does the validation; this form keeps it in step with the count editor. User changes
 * end in RegisterChanged or CountChanged, while changes made inside RunUpdating stay silent. FUnit
 * has to be set before LoadSelector, since without it nothing is loaded and no selection is valid.
 */
#include "FormViewRegisterBlockBase.h"

#include "foundation/ExceptionGuard.h"
#include "foundation/gui/GuiUtilities.h"
#include "foundation/gui/SpinEdit.h"
#include "platform/UiServices.h"
#include "views/CanvasFunctionsIO.h"
#include "views/DialogControls.h"
#include "views/FieldFrameControls.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

T_DEFINE_CLASS(TForm_ViewRegisterBlockBase, TForm_View)

namespace {

constexpr int MaxCount = 5000;

} // namespace

const QColor& RegisterNoteColour() {
    return NoteTextColour();
}

TForm_ViewRegisterBlockBase::TForm_ViewRegisterBlockBase() {
    // The selector takes its font, position and count editor from the controls, so these must be
    // built first.
    BuildControls();
    SetUpSelector();
}

TForm_ViewRegisterBlockBase::~TForm_ViewRegisterBlockBase() = default;

void TForm_ViewRegisterBlockBase::BuildControls() {
    SetBorderStyle(TFormBorderStyle::bsDialog);
    Label_FirstRegister =
        MakeLabel(this, QStringLiteral("Label_FirstRegister"), QStringLiteral("First Register"), 16, 12);
    BitBtn_RegSelect = MakeControl<QPushButton>(this, QStringLiteral("BitBtn_RegSelect"), {272, 28, 25, 23});
    BitBtn_RegSelect->setText(QStringLiteral("..."));
    Panel_AddressDescription =
        MakeControl<QFrame>(this, QStringLiteral("Panel_AddressDescription"), {16, 54, 281, 17});
    Panel_AddressDescription->setFrameShape(QFrame::Panel);
    Label_AddressDescription = MakeControl<QLabel>(
        Panel_AddressDescription, QStringLiteral("Label_AddressDescription"), {0, 0, 281, 17});
    SetTextColour(Label_AddressDescription, ErrorTextColour());
    Label_Count = MakeLabel(this, QStringLiteral("Label_Count"), QStringLiteral("Count"), 16, 78);
    SpinEdit_Count = MakeControl<TSpinEdit>(this, QStringLiteral("SpinEdit_Count"), {16, 94, 73, 22});
    SpinEdit_Count->setRange(1, MaxCount);
    SpinEdit_Count->SetMinValue(1);
    SpinEdit_Count->SetMaxValue(MaxCount);
    SpinEdit_Count->SetValue(1);
    BitBtn_OK = MakeControl<QPushButton>(this, QStringLiteral("BitBtn_OK"), {141, 146, 75, 25});
    BitBtn_OK->setText(QStringLiteral("Apply"));
    BitBtn_OK->setDefault(true);
    BitBtn_Cancel = MakeControl<QPushButton>(this, QStringLiteral("BitBtn_Cancel"), {222, 146, 75, 25});
    BitBtn_Cancel->setText(QStringLiteral("Cancel"));
    SetButtonModalResult(BitBtn_Cancel, mrCancel);
    SetCancelButton(BitBtn_Cancel);
    connect(BitBtn_RegSelect, &QPushButton::clicked, this, Guarded([this] { BitBtn_RegSelectClick(); }));
    connect(SpinEdit_Count, &QSpinBox::valueChanged, this, Guarded([this] { SpinEdit_CountChange(); }));
    FCountEvents = std::make_unique<TControlEvents>(SpinEdit_Count);
    FCountEvents->OnExit = [this] { SpinEdit_CountExit(); };
    // A key marks the count as being typed; SpinEdit_CountChange takes the mark away again. The
    // null test is needed because the selector is created after this handler is set.
    FCountEvents->OnKeyPress = [this](QKeyEvent*) {
        if (FSelector)
            FSelector->SetCountTyping(true);
        return false;
    };
}

void TForm_ViewRegisterBlockBase::SetUpSelector() {
    FSelector = new TComboBox_IOSelector(this);
    FSelector->setObjectName(QStringLiteral("ComboBox_IOSelector"));
    FSelector->setFont(SpinEdit_Count->font());
    FSelector->SetCountEditor(SpinEdit_Count);
    const int left = Label_FirstRegister->x();
    // Fills the space left of the button: at a scale of 1 it starts at 16, 30 and is 272 - 5 - 16
    // = 251 wide and 23 - 2 = 21 high.
    FSelector->setGeometry(left, BitBtn_RegSelect->y() + ScaleValue(2),
                           BitBtn_RegSelect->x() - ScaleValue(5) - left, BitBtn_RegSelect->height() - 2);
    setTabOrder(FSelector, BitBtn_RegSelect);
    // One handler serves all three events; the test keeps loading the list or setting a register
    // in code from looking like a user's choice.
    const auto changed = [this](QObject*) {
        if (!IsUpdating())
            RegisterChanged();
    };
    FSelector->OnSelect = changed;
    FSelector->OnChange = changed;
    FSelector->OnRegisterCommitted = changed;
}

void TForm_ViewRegisterBlockBase::showEvent(QShowEvent* event) {
    // The frame goes before the label is fitted, so the label takes the panel's full area.
    Panel_AddressDescription->setFrameShape(QFrame::NoFrame);
    Label_AddressDescription->setGeometry(Panel_AddressDescription->rect());
    FitClientToControls(BitBtn_Cancel, BitBtn_Cancel, 16);
    TForm_View::showEvent(event);
}

void TForm_ViewRegisterBlockBase::LoadSelector(const TIOTypeBroadArray& kinds, TRangeGetter ranges) {
    if (!FUnit)
        return;
    RunUpdating([&] {
        // The list and the ranges are both set before the rebuild, which therefore works on the
        // new values. Without a range getter the ranges are empty.
        FSelector->SetRegisterList(RemoveSecondRegisterHalves(FUnit->GetRegisterDescriptions(kinds, false)));
        FSelector->SetRestrictionRanges(ranges ? ranges() : TIOAddressRestrictionRangeArray());
        FSelector->RebuildRegisterList();
        FSelector->show();
    });
}

void TForm_ViewRegisterBlockBase::SetStartRegister(std::int32_t registerNumber) {
    // Silent by design of RunUpdating: a caller that needs the follow-up work calls
    // RegisterChanged itself, as BitBtn_RegSelectClick does.
    RunUpdating([&] { FSelector->SetRegister(registerNumber); });
}

int TForm_ViewRegisterBlockBase::Count() const {
    return GetSpinEditClampedValue(SpinEdit_Count);
}

void TForm_ViewRegisterBlockBase::SetCount(int count) {
    // With the range set in BuildControls, 0 becomes 1 and 6000 becomes 5000.
    SpinEdit_Count->SetValue(std::clamp(count, SpinEdit_Count->MinValue(), SpinEdit_Count->MaxValue()));
    // Passed on directly, because setting the value the editor already has raises no change
    // signal.
    FSelector->SetCount(SpinEdit_Count->Value());
}

void TForm_ViewRegisterBlockBase::ShowDescription(const QString& text) {
    Label_AddressDescription->setText(text);
    Label_AddressDescription->setVisible(!text.isEmpty());
}

bool TForm_ViewRegisterBlockBase::CheckRegisterSelection() {
    bool valid = false;
    // The order matters: an unset selector gets its own prompt instead of a validation message,
    // and Message is read only after Validate has failed. Without a unit the text is cleared, yet
    // the label still turns to the error colour.
    if (!FUnit || !FSelector)
        ShowDescription({});
    else if (FSelector->IsUnset())
        ShowDescription(QStringLiteral("Choose a register"));
    else if (FSelector->Validate()) {
        ShowDescription({});
        valid = true;
    } else
        ShowDescription(FSelector->Message());
    SetTextColour(Label_FirstRegister, valid ? RegisterNoteColour() : ErrorTextColour());
    return valid;
}

void TForm_ViewRegisterBlockBase::BitBtn_RegSelectClick() {
    if (!FUnit)
        return;
    std::int32_t chosen = -1;
    // The count and the ranges go along, and the current register is handed over too. Leaving the
    // dialog without OK keeps the present selection.
    if (FUnit->SelectIORegisterInRanges(this, Count(), FSelector->RestrictionRanges(), chosen,
                                        FSelector->GetRegister()) != mrOk)
        return;
    SetStartRegister(chosen);
    RegisterChanged();
}

void TForm_ViewRegisterBlockBase::SpinEdit_CountChange() {
    if (IsUpdating())
        return;
    // The selector gets the new count before CountChanged, so a check made there uses it. The
    // typing mark is cleared last and is still set during CountChanged when a key caused the
    // change.
    FSelector->SetCount(SpinEdit_Count->Value());
    CountChanged();
    FSelector->SetCountTyping(false);
}

void TForm_ViewRegisterBlockBase::SpinEdit_CountExit() {
    // Runs on leaving the editor even if the value did not change, so overrides must cope with
    // repeated calls.
    CountChanged();
}
