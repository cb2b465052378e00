/*
 * Edits a fail safe block: its registers, the time out, and the values the registers take at
 * startup and on failure. Both value combos work in two modes chosen by the selected register: a
 * fixed OFF, ON or Invalid list for bits, and an editable text for other registers. Register,
 * count and value changes end in UpdateApplyButton, which checks the register and both values,
 * colours the labels and sets Apply. RunUpdating brackets the code's own changes to the combos, so
 * that ValueComboChange ignores them. BitBtn_OKClick checks everything once more before it stores.
 */
#include "FormViewUpdateFailure.h"

#include "foundation/ExceptionGuard.h"
#include "foundation/FixedFormats.h"
#include "foundation/gui/GuiUtilities.h"
#include "foundation/gui/SpinEdit.h"
#include "platform/SysUtils.h"
#include "platform/UiServices.h"
#include "project/ScalingFunctions.h"
#include "project/UpdateFailureObject.h"
#include "views/CanvasFunctionsIO.h"
#include "views/DialogControls.h"
#include "views/FieldFrameControls.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

T_DEFINE_FORM_VIEW_CLASS(TForm_ViewUpdateFailure, TForm_ViewRegisterBlockBase)

namespace {

// The first two positions equal the bit's value, so RoundedBit can serve directly as an item
// index. The Item constants below have to follow the order of both lists.
const QStringList BitChoices{QStringLiteral("OFF"), QStringLiteral("ON"), QStringLiteral("Invalid")};
const QStringList EntryChoices{QStringLiteral("Enter Value ..."), QStringLiteral("Invalid")};
constexpr int ItemOn = 1;
constexpr int ItemInvalidBit = 2;
constexpr int ItemEnterValue = 0;
constexpr int ItemInvalidEntry = 1;

QComboBox* MakeValueCombo(QWidget* parent, const QString& name, const QStringList& items,
                          const QRect& bounds) {
    auto* combo = MakeControl<QComboBox>(parent, name, bounds);
    combo->addItems(items);
    combo->setCurrentIndex(ItemInvalidBit);
    return combo;
}

// A stored value's combo state: the item (-1 none) and, without an item, the text.
void ShowChoice(QComboBox* combo, int item, const QString& text) {
    combo->setCurrentIndex(item);
    if (item < 0)
        combo->setEditText(text);
}

// Keeps the lowest bit of the rounded value, so the result is 0 or 1 and fits the OFF and ON
// items: 1.0 gives 1, 2.0 gives 0.
int RoundedBit(double value) {
    return int(Round(value) & 1);
}

} // namespace

TForm_ViewUpdateFailure::TForm_ViewUpdateFailure() {
    BuildControls();
}

void TForm_ViewUpdateFailure::BuildControls() {
    setObjectName(QStringLiteral("Form_ViewUpdateFailure"));
    setWindowTitle(QStringLiteral("Fail Safe Block"));
    MakeLabel(this, QStringLiteral("Label_Timeout"), QStringLiteral("Fail Time Out (Sec)"), 112, 78);
    FSpinEditTimeOut = MakeControl<TSpinEdit>(this, QStringLiteral("SpinEdit_TimeOut"), {112, 94, 97, 22});
    FSpinEditTimeOut->setRange(TUpdateFailure::MinTimeOut, TUpdateFailure::MaxTimeOut);
    FSpinEditTimeOut->SetMinValue(TUpdateFailure::MinTimeOut);
    FSpinEditTimeOut->SetMaxValue(TUpdateFailure::MaxTimeOut);
    FSpinEditTimeOut->SetValue(0);
    FGroupBox = MakeControl<QGroupBox>(this, QStringLiteral("GroupBox_RegisterState"), {16, 124, 281, 104});
    FGroupBox->setTitle(QStringLiteral("Register(s) State"));
    FLabelStartupValue =
        MakeLabel(FGroupBox, QStringLiteral("Label_StartupValue"), QStringLiteral("Startup Value"), 10, 24);
    FLabelFailValue =
        MakeLabel(FGroupBox, QStringLiteral("Label_FailValue"), QStringLiteral("Fail Value"), 10, 64);
    FComboStart =
        MakeValueCombo(FGroupBox, QStringLiteral("ComboBox_StartValue"), BitChoices, {96, 20, 110, 22});
    FComboFail = MakeValueCombo(FGroupBox, QStringLiteral("ComboBox_FailValue"),
                                {QStringLiteral("OFF"), QStringLiteral("ON"), QStringLiteral("Invalidate")},
                                {96, 60, 110, 22});
    FLabelStartupUnits =
        MakeControl<QLabel>(FGroupBox, QStringLiteral("Label_StartupUnits"), {212, 23, 64, 16});
    FLabelFailUnits = MakeControl<QLabel>(FGroupBox, QStringLiteral("Label_FailUnits"), {212, 63, 64, 16});
    FLabelStartupRaw =
        MakeControl<QLabel>(FGroupBox, QStringLiteral("Label_StatupValRaw"), {96, 43, 110, 15});
    FLabelFailRaw = MakeControl<QLabel>(FGroupBox, QStringLiteral("Label_FailValRaw"), {96, 83, 110, 15});
    // The base class placed the buttons for a shorter dialog; here they move below the group box.
    BitBtn_OK->move(ScaleValue(141), ScaleValue(240));
    BitBtn_Cancel->move(ScaleValue(222), ScaleValue(240));
    SetClientSize(ScaleValue(313), ScaleValue(281));
    for (QComboBox* combo : {FComboStart, FComboFail}) {
        const auto changed = Guarded([this, combo] { ValueComboChange(combo); });
        // Both signals are needed: the index changes when an item is picked, while typing in an
        // editable combo changes only its text.
        connect(combo, &QComboBox::currentIndexChanged, this, changed);
        connect(combo, &QComboBox::editTextChanged, this, changed);
    }
    connect(BitBtn_OK, &QPushButton::clicked, this, Guarded([this] { BitBtn_OKClick(); }));
    SetValueMode();
    Loaded();
}

void TForm_ViewUpdateFailure::CreateForObject(QObject* parent, TObject* object) {
    TForm_ViewRegisterBlockBase::CreateForObject(parent, object);
    LoadFromObject();
}

void TForm_ViewUpdateFailure::CreateOwned(QObject* owner, TObject* object, TObject* container) {
    TForm_ViewRegisterBlockBase::CreateOwned(owner, object, container);
    LoadFromObject();
}

void TForm_ViewUpdateFailure::ObjectAssigned() {
    FBlock = AsUpdateFailure(Obj());
    FList = FBlock ? FBlock->GetOwnerList() : nullptr;
    // A container that is a list takes precedence over the block's own list, and for a new block
    // it is the only way to the unit.
    if (TUpdateFailures* container = AsUpdateFailures(Container()))
        FList = container;
    SetUnit(FList ? AsUnit(FList->Parent()) : nullptr);
}

void TForm_ViewUpdateFailure::LoadFromObject() {
    ObjectAssigned();
    // The selector needs its registers before RefreshForm selects one and derives the value mode
    // from it.
    if (Unit())
        LoadSelector({tIOB_DigOut, tIOB_AnalogueOut}, Unit()->FailSafeRangeGetter());
    RefreshForm();
    UpdateApplyButton();
}

// The order matters: the register decides the mode, and SetValueMode may empty both combos, so the
// stored values are shown last. A new block starts with register 0, count 1 and time out 0 and
// keeps the values SetValueMode left.
void TForm_ViewUpdateFailure::RefreshForm() {
    RunUpdating([this] {
        SetStartRegister(FBlock ? FBlock->GetAddress() : 0);
        SetCount(FBlock ? FBlock->GetCount() : 1);
        FSpinEditTimeOut->SetValue(FBlock ? FBlock->GetTimeOut() : 0);
        SetValueMode();
        if (!FBlock)
            return;
        if (InBitRange()) {
            // The two flags have opposite senses. A startup value counts when
            // GetInitialiseAtStartup is true, a fail value when GetInvalidate is false; otherwise
            // the item is Invalid.
            FComboStart->setCurrentIndex(
                FBlock->GetInitialiseAtStartup() ? RoundedBit(FBlock->GetStateStartup()) : ItemInvalidBit);
            FComboFail->setCurrentIndex(FBlock->GetInvalidate() ? ItemInvalidBit
                                                                : RoundedBit(FBlock->GetStateFail()));
            return;
        }
        // Outside the bit range a stored value is no list item, so it is shown as text with index
        // -1. Only the absence of a value selects an item.
        if (FBlock->GetInitialiseAtStartup())
            ShowChoice(FComboStart, -1, FormatValue(FBlock->GetStateStartup()));
        else
            ShowChoice(FComboStart, ItemInvalidEntry, {});
        if (FBlock->GetInvalidate())
            ShowChoice(FComboFail, ItemInvalidEntry, {});
        else
            ShowChoice(FComboFail, -1, FormatValue(FBlock->GetStateFail()));
    });
}

void TForm_ViewUpdateFailure::RegisterChanged() {
    SetValueMode();
    UpdateApplyButton();
}

void TForm_ViewUpdateFailure::CountChanged() {
    UpdateApplyButton();
}

bool TForm_ViewUpdateFailure::InBitRange() const {
    return Selector()->StartsInBitRange(true);
}

void TForm_ViewUpdateFailure::SetValueMode() {
    const bool bits = InBitRange();
    // Both combos are filled together, so the first one's item count speaks for both. A move
    // between bit registers keeps the picks; a change to a value register refills the lists and
    // drops the typed text, whose scale may differ.
    if (bits ? FComboStart->count() == BitChoices.size() : FComboStart->count() < EntryChoices.size())
        return;
    RunUpdating([&] {
        for (QComboBox* combo : {FComboStart, FComboFail}) {
            combo->clear();
            combo->setEditable(!bits);
            combo->addItems(bits ? BitChoices : EntryChoices);
            // Filling an empty combo box selects its first item, so the index is set afterwards:
            // OFF for bits, nothing for a value still to be typed.
            combo->setCurrentIndex(bits ? 0 : -1);
            if (!bits) {
                // Without this, Enter would add the typed text to the list, and the item count and
                // indexes used here would no longer hold.
                combo->setInsertPolicy(QComboBox::NoInsert);
                combo->setEditText({});
            }
        }
        FComboStart->setToolTip(bits ? QString() : QStringLiteral("Enter startup value"));
        FComboFail->setToolTip(bits ? QString() : QStringLiteral("Enter fail safe value"));
    });
}

void TForm_ViewUpdateFailure::ValueComboChange(QComboBox* combo) {
    if (IsUpdating())
        return;
    // Picking "Enter Value ..." empties the field for typing. The text is compared too, because an
    // editable combo keeps its index while the user types, and the typed value must not be wiped.
    if (!InBitRange() && combo->currentIndex() == ItemEnterValue &&
        combo->currentText() == EntryChoices.first())
        RunUpdating([combo] {
            combo->setCurrentIndex(-1);
            combo->setEditText({});
        });
    UpdateApplyButton();
}

// Chooses one of three scales: the plain number for floating-point and multi-register values,
// engineering units when the register's limits differ, else percent. ParseValue has to take the
// same branches to read the text back.
QString TForm_ViewUpdateFailure::FormatValue(double value) const {
    const TIORegisterDescription description = Selector()->GetRegisterDescription(0);
    if (IsFloatRegisterType(description.RegType) || description.RegsPerValue >= 2)
        return FloatToStrGeneral(value);
    if (description.EngLow != description.EngHigh)
        return LevelRegisterToEngineeringText(value, description.EngLow, description.EngHigh);
    return LevelRegisterToPercentText(value);
}

double TForm_ViewUpdateFailure::ParseValue(const QString& text) const {
    // The shown values group their thousands; the parse takes them back.
    const QString number = QString(text).remove(FixedFormatSettings().ThousandSeparator).trimmed();
    const TIORegisterDescription description = Selector()->GetRegisterDescription(0);
    if (IsFloatRegisterType(description.RegType) || description.RegsPerValue >= 2)
        return FixedStrToFloat(number);
    if (description.EngLow != description.EngHigh)
        return EngineeringToLevelRegister(FixedStrToExtended(number), description.EngLow,
                                          description.EngHigh);
    return PercentToLevelRegister(FixedStrToExtended(number));
}

bool TForm_ViewUpdateFailure::ParseAndCheck(QComboBox* combo, QLabel* label, double& value) {
    SetTextColour(combo, WindowTextColour());
    bool valid = false;
    try {
        value = ParseValue(combo->currentText());
        // Both bounds are exclusive, and a NaN fails the comparison as well. A text that cannot be
        // parsed raises, which gives the value 0 and an invalid result.
        valid = value > TUpdateFailure::MinState && value < TUpdateFailure::MaxState;
    } catch (const Exception&) {
        value = 0;
    }
    SetTextColour(label, valid ? RegisterNoteColour() : ErrorTextColour());
    return valid;
}

// Turns one combo into the value and flag to be stored. Flag means "initialise" for startup but
// "invalidate" for failure: on a bit register, ON gives value 1 with flag true for startup and
// false for failure, while Invalid gives value 0 with false and true. Also colours the value's
// label.
TForm_ViewUpdateFailure::TValueCheck TForm_ViewUpdateFailure::ValidateValue(bool startup) {
    QComboBox* combo = startup ? FComboStart : FComboFail;
    QLabel* label = startup ? FLabelStartupValue : FLabelFailValue;
    TValueCheck check;
    if (InBitRange()) {
        const int item = combo->currentIndex();
        check.Value = item == ItemOn ? 1 : 0;
        check.Flag = startup ? item < ItemInvalidBit : item == ItemInvalidBit;
        check.Valid = item >= 0;
        SetTextColour(label, check.Valid ? RegisterNoteColour() : ErrorTextColour());
        return check;
    }
    int matched = -1;
    {
        // Selecting the matching item would emit the combo's signals, which lead through
        // ValueComboChange and UpdateApplyButton back into this method.
        const QSignalBlocker blocker(combo);
        matched = SelectComboItemByText(combo);
    }
    SetTextColour(label, RegisterNoteColour());
    if (matched == ItemInvalidEntry) {
        check.Valid = true;
        check.Flag = !startup;
        return check;
    }
    // A typed value means initialising at startup and not invalidating on failure. The prompt text
    // "Enter Value ..." also arrives here and is rejected as no number.
    check.Flag = startup;
    check.Valid = ParseAndCheck(combo, label, check.Value);
    if (check.Valid)
        check.Reason = OutOfScaleReason(
            startup ? QStringLiteral("Startup Value") : QStringLiteral("Fail Value"), check.Value);
    // The number parsed but lies off the register's scale. ParseAndCheck has already given the
    // label its valid colour, so that is taken back.
    if (!check.Reason.isEmpty()) {
        check.Valid = false;
        SetTextColour(label, ErrorTextColour());
    }
    return check;
}

QString TForm_ViewUpdateFailure::OutOfScaleReason(const QString& valueName, double value) const {
    const TIORegisterDescription description = Selector()->GetRegisterDescription(0);
    if (IsFloatRegisterType(description.RegType) || description.RegsPerValue >= 2)
        return {};
    // The level coding's full scale runs from 16384 (low) to 49152 (high).
    constexpr double kScaleLow = 16384;
    constexpr double kScaleHigh = 49152;
    if (value >= kScaleLow && value <= kScaleHigh)
        return {};
    // The limits may be given in falling order, hence min and max. With 4 to 20 in mA, 32768 has
    // already passed above, while 50000 exceeds 49152 and gives a message naming 4, 20 and mA.
    const bool engineering = description.EngLow != description.EngHigh;
    const double low = engineering ? std::min(description.EngLow, description.EngHigh) : 0;
    const double high = engineering ? std::max(description.EngLow, description.EngHigh) : 100;
    const QString units = engineering ? description.Units : QStringLiteral("%");
    return valueName + " must lie between " + FloatToStrGeneral(low) + " and " + FloatToStrGeneral(high) +
           (units.isEmpty() ? QString() : " " + units);
}

// Relies on CheckRegister having cleared the raw labels, because skipped combos leave theirs
// untouched. Raw values appear only for single-register values that are neither bits nor
// floating-point, where the text is scaled.
void TForm_ViewUpdateFailure::ShowValueUnits() {
    const TIORegisterDescription description = Selector()->GetRegisterDescription(0);
    QString units;
    if (IsFloatRegisterType(description.RegType))
        units = description.Units;
    else if (!IsBitRegisterType(description.RegType) && description.RegsPerValue <= 1) {
        units = description.EngLow != description.EngHigh ? description.Units : QStringLiteral("%");
        for (const auto& [combo, raw] :
             {std::pair{FComboStart, FLabelStartupRaw}, std::pair{FComboFail, FLabelFailRaw}}) {
            // A text equal to a list item, such as "Invalid", is a choice and not a number, so it
            // has no raw value.
            if (combo->findText(combo->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
                continue;
            try {
                raw->setText(FloatToStrGeneral(ParseValue(combo->currentText())));
            } catch (const Exception&) {
                raw->clear();
            }
        }
    }
    FLabelStartupUnits->setText(units);
    FLabelFailUnits->setText(units);
}

bool TForm_ViewUpdateFailure::CheckRegister() {
    for (QLabel* label : {FLabelStartupUnits, FLabelFailUnits, FLabelStartupRaw, FLabelFailRaw})
        label->clear();
    const bool valid = CheckRegisterSelection();
    if (valid)
        ShowValueUnits();
    return valid;
}

bool TForm_ViewUpdateFailure::UpdateApplyButton() {
    const bool registerValid = CheckRegister();
    // Both values are checked before the results are combined, so that each label gets its colour
    // even if the register or the other value fails.
    const TValueCheck startup = ValidateValue(true);
    const TValueCheck fail = ValidateValue(false);
    const bool enabled = registerValid && startup.Valid && fail.Valid;
    // With a failed register the description already holds the selector's message, which must
    // stay. Otherwise the startup reason goes before the fail reason, and an empty text hides the
    // line.
    if (registerValid)
        ShowDescription(!startup.Reason.isEmpty() ? startup.Reason : fail.Reason);
    BitBtn_OK->setEnabled(enabled);
    return enabled;
}

void TForm_ViewUpdateFailure::ComboBox_StartValueChange() {
    ValueComboChange(FComboStart);
}

void TForm_ViewUpdateFailure::ComboBox_FailValueChange() {
    ValueComboChange(FComboFail);
}

void TForm_ViewUpdateFailure::BitBtn_OKClick() {
    // Checks again instead of relying on the button's state, so the values read below belong to a
    // selection that has just passed.
    if (!UpdateApplyButton())
        return;
    const TValueCheck startup = ValidateValue(true);
    const TValueCheck fail = ValidateValue(false);
    const std::int32_t timeOut = GetSpinEditClampedValue(FSpinEditTimeOut);
    if (FBlock)
        FBlock->SetValuesAndSave(this, Selector()->GetRegister(), Count(), timeOut, fail.Value, startup.Value,
                                 fail.Flag, startup.Flag);
    else if (FList)
        FList->AddFailure(this, Selector()->GetRegister(), Count(), timeOut, fail.Value, startup.Value,
                          fail.Flag, startup.Flag);
    else
        return;
    SetModalResult(mrOk);
}
