/*
 * Lets the user pick an analogue register, a count and a sensitivity, and stores them as a new or
 * a changed sensitivity block. ObjectAssigned finds the block, its list and the unit;
 * LoadFromObject then fills the selector and the fields. Edits of the register, the count and the
 * text all pass through CheckRegister, which sets the state of Apply. The selected register
 * decides how the text is read, so it has to be in place before a sensitivity is formatted or
 * parsed.
 */
#include "FormViewSensitivityBlock.h"

#include "foundation/ExceptionGuard.h"
#include "foundation/Exceptions.h"
#include "foundation/FixedFormats.h"
#include "platform/SysUtils.h"
#include "platform/UiServices.h"
#include "project/ScalingFunctions.h"
#include "project/SensitivityBlockObject.h"
#include "views/CanvasFunctionsIO.h"
#include "views/DialogControls.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

T_DEFINE_FORM_VIEW_CLASS(TForm_ViewSensitivityBlock, TForm_ViewRegisterBlockBase)

TForm_ViewSensitivityBlock::TForm_ViewSensitivityBlock() {
    BuildControls();
}

void TForm_ViewSensitivityBlock::BuildControls() {
    setObjectName(QStringLiteral("Form_ViewSensitivityBlock"));
    setWindowTitle(QStringLiteral("Create New Sensitivity Block"));
    MakeLabel(this, QStringLiteral("Label_SensitivityCaption"), QStringLiteral("Sensitivity"), 112, 78);
    FEditSensitivity = MakeControl<QLineEdit>(this, QStringLiteral("Edit_Sensitivity"), {112, 94, 97, 22});
    FEditSensitivity->setText(QStringLiteral("0"));
    FLabelUnits = MakeControl<QLabel>(this, QStringLiteral("Label_Units"), {215, 97, 82, 16});
    FLabelSensitivity = MakeControl<QLabel>(this, QStringLiteral("Label_Sensitivity"), {112, 120, 185, 16});
    FCheckBoxRawValue = MakeControl<QCheckBox>(this, QStringLiteral("CheckBox_RawValue"), {16, 120, 90, 17});
    FCheckBoxRawValue->setText(QStringLiteral("Display Raw Value"));
    FCheckBoxRawValue->hide();
    SetClientSize(ScaleValue(313), ScaleValue(187));
    // Connected after the start text is set: the handler uses the two labels, which do not exist
    // yet when "0" goes into the edit.
    connect(FEditSensitivity, &QLineEdit::textChanged, this, Guarded([this] { Edit_SensitivityChange(); }));
    connect(BitBtn_OK, &QPushButton::clicked, this, Guarded([this] { BitBtn_OKClick(); }));
    FLabelUnits->clear();
    FLabelSensitivity->clear();
    Loaded();
}

// LoadFromObject works from the block and the unit, so it has to follow the base call that takes
// the object.
void TForm_ViewSensitivityBlock::CreateForObject(QObject* parent, TObject* object) {
    TForm_ViewRegisterBlockBase::CreateForObject(parent, object);
    LoadFromObject();
}

void TForm_ViewSensitivityBlock::CreateOwned(QObject* owner, TObject* object, TObject* container) {
    TForm_ViewRegisterBlockBase::CreateOwned(owner, object, container);
    LoadFromObject();
}

void TForm_ViewSensitivityBlock::ObjectAssigned() {
    FBlock = AsSensitivityBlock(Obj());
    FList = AsSensitivityBlocks(Container());
    // A block opened without its list as the container still leads to its unit through the list
    // that owns it. With neither, the unit is null and LoadFromObject skips the selector.
    if (!FList && FBlock)
        FList = FBlock->GetOwnerList();
    SetUnit(FList ? AsUnit(FList->Parent()) : nullptr);
}

void TForm_ViewSensitivityBlock::LoadFromObject() {
    if (Unit())
        LoadSelector({tIOB_AnalogueIn, tIOB_AnalogueOut}, Unit()->SensitivityRangeGetter());
    RunUpdating([this] {
        if (FBlock) {
            setWindowTitle(QStringLiteral("Edit Sensitivity Block"));
            // The register goes first because FormatSensitivity below chooses between percent and
            // plain units by the selected register.
            SetStartRegister(FBlock->GetFirstRegister());
            SetCount(FBlock->GetCount());
            CheckRegister();
            FEditSensitivity->setText(FormatSensitivity(FBlock->GetSensitivity()));
        } else {
            setWindowTitle(QStringLiteral("Create New Sensitivity Block"));
            SetStartRegister(0);
            SetCount(0);
            CheckRegister();
            FEditSensitivity->setText(QStringLiteral("0"));
        }
    });
    // QLineEdit emits no textChanged when the new text equals the old one, so the raw step is
    // brought up to date by this explicit call.
    Edit_SensitivityChange();
    CheckRegister();
}

// The typed text stays, but its meaning follows the register: "10" is 10 % on a 16-bit register
// and 10 units on a floating-point one.
void TForm_ViewSensitivityBlock::RegisterChanged() {
    CheckRegister();
    Edit_SensitivityChange();
}

bool TForm_ViewSensitivityBlock::CheckRegister() {
    FCheckBoxRawValue->hide();
    FLabelUnits->clear();
    bool valid = CheckRegisterSelection();
    if (valid) {
        // The units have to be shown before the sensitivity is checked, because the range message
        // ends with this label's text.
        ShowUnits();
        const QString problem = SensitivityProblem();
        ShowDescription(problem);
        valid = problem.isEmpty();
    }
    BitBtn_OK->setEnabled(valid);
    return valid;
}

QString TForm_ViewSensitivityBlock::SensitivityProblem() const {
    double sensitivity = 0;
    try {
        sensitivity = ParseSensitivity(FEditSensitivity->text());
    } catch (const Exception&) {
        return ESensBVal::Create().Message();
    }
    if (std::isfinite(sensitivity) && sensitivity >= TSensitivityBlock::MinSensitivity &&
        sensitivity <= TSensitivityBlock::MaxSensitivity)
        return {};
    return "Sensitivity must lie between " + FormatSensitivity(TSensitivityBlock::MinSensitivity) + " and " +
           FormatSensitivity(TSensitivityBlock::MaxSensitivity) + " " + FLabelUnits->text();
}

bool TForm_ViewSensitivityBlock::SelectedHasOwnUnits() const {
    const TIORegisterDescription description = Selector()->GetRegisterDescription(0);
    return IsFloatRegisterType(description.RegType) || description.RegsPerValue >= 2;
}

void TForm_ViewSensitivityBlock::ShowUnits() {
    FLabelUnits->setText(SelectedHasOwnUnits() ? Selector()->GetRegisterDescription(0).Units
                                               : QStringLiteral("%"));
}

QString TForm_ViewSensitivityBlock::FormatSensitivity(double sensitivity) const {
    return SelectedHasOwnUnits() ? FloatToStrGeneral(sensitivity)
                                 : SensitivityRegisterToPercentText(sensitivity);
}

// Has to choose by the same test as FormatSensitivity, or a text shown in one scale would be read
// back in the other.
double TForm_ViewSensitivityBlock::ParseSensitivity(const QString& text) const {
    return SelectedHasOwnUnits() ? FixedStrToFloat(text.trimmed())
                                 : double(PercentTextToSensitivityRegister(text.trimmed()));
}

double TForm_ViewSensitivityBlock::ReadSensitivity() const {
    double sensitivity = 0;
    try {
        sensitivity = ParseSensitivity(FEditSensitivity->text());
    } catch (const Exception&) {
        throw ESensBVal::Create();
    }
    // Applies the limits of SensitivityProblem, both ends included, but raises, so that
    // BitBtn_OKClick stops before anything is stored.
    if (!std::isfinite(sensitivity) || sensitivity < TSensitivityBlock::MinSensitivity ||
        sensitivity > TSensitivityBlock::MaxSensitivity)
        throw ESensBVal::Create();
    return sensitivity;
}

void TForm_ViewSensitivityBlock::Edit_SensitivityChange() {
    CheckRegister();
    // CheckRegister has just set this label. It is empty after a failed register check, so no raw
    // step is shown then either.
    if (FLabelUnits->text() != QStringLiteral("%")) {
        FLabelSensitivity->clear();
        return;
    }
    try {
        const std::int32_t raw = PercentTextToSensitivityRegister(FEditSensitivity->text().trimmed());
        FLabelSensitivity->setText("Sensitivity: " + QString::number(raw));
    } catch (const Exception&) {
        FLabelSensitivity->clear();
    }
}

void TForm_ViewSensitivityBlock::BitBtn_OKClick() {
    if (!BitBtn_OK->isEnabled())
        return;
    const double sensitivity = ReadSensitivity();
    // An existing block is changed in place; only without one does the list get a new block. If
    // storing raises, the modal result below is not set.
    if (FBlock)
        FBlock->SetBlock(this, Selector()->GetRegister(), Count(), sensitivity);
    else if (FList)
        FList->AddBlockAndSave(this, Selector()->GetRegister(), Count(), sensitivity);
    else
        return;
    SetModalResult(mrOk);
}
