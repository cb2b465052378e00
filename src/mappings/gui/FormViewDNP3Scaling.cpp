/*
 * Edits the scaling of a DNP3 analogue point and lets "Apply" follow the validity of the input.
 * The base adds a register, a polling class and one message line to the scaling form. The input
 * form adds a dead band held twice: as register counts in a bound field and as an engineering
 * value in a plain edit, converted through Line(), which ComputeChartPoints sets. A changed limit
 * or count marks the engineering text stale and IdleUpdate recomputes it, while typing that text
 * drives the register count. Both routes end in CheckInput, which shows messages, draws the band
 * and sets the button.
 */
#include "FormViewDNP3Scaling.h"

#include "PlacedFieldFrame.h"
#include "ScalingChart.h"
#include "definitions/XMLReferenceFieldView.h"
#include "foundation/ExceptionGuard.h"
#include "foundation/FixedFormats.h"
#include "foundation/gui/GuiUtilities.h"
#include "foundation/gui/SpinEdit.h"
#include "platform/SysUtils.h"
#include "platform/UiServices.h"
#include "views/DialogControls.h"
#include "views/FieldFrameControls.h"
#include "views/FrameViewFieldComboBox.h"
#include "views/FrameViewFieldIOSelector.h"
#include "views/FrameViewFieldSpinEdit.h"
#include "views/FrameViewFieldString.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>

T_DEFINE_REFERENCE_CLASS(TXMLRefFormViewDNP3Scaling, TXMLRefFormViewScaling)
T_DEFINE_REFERENCE_CLASS(TXMLRefFormViewDNP3ScalingAIN, TXMLRefFormViewDNP3Scaling)
T_DEFINE_REFERENCE_CLASS(TXMLRefFormViewDNP3ScalingAOT, TXMLRefFormViewDNP3Scaling)
T_DEFINE_FORM_VIEW_CLASS(TForm_ViewDNP3AnalogueScaling, TForm_ViewScaling)
T_DEFINE_FORM_VIEW_CLASS(TForm_ViewDNP3AINScaling, TForm_ViewDNP3AnalogueScaling)
T_DEFINE_FORM_VIEW_CLASS(TForm_ViewDNP3AOTScaling, TForm_ViewDNP3AnalogueScaling)

namespace {

// Sizes are in unscaled design units; each use passes them through ScaleValue.
constexpr int kDnp3ScalingButtonWidth = 75;
constexpr int kDnp3ScalingButtonHeight = 25;
constexpr int kDnp3ScalingGap = 10;
// The least precision used for the engineering dead band, so that a short register count such as 5
// still shows a usable fraction.
constexpr int kDnp3ScalingMinDigits = 4;

const QString& Dnp3ScalingRangeError() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // good.
    static const QString text =
        QStringLiteral("Low register value must be smaller than high register value.");
    return text;
}

const QString& Dnp3ScalingEngineeringError() {
    static const QString text =
        QStringLiteral("Low engineering value must differ from high engineering value.");
    return text;
}

} // namespace

// ---- definitions ----

void TXMLRefFormViewDNP3Scaling::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    // The base runs first; the two fields below are then looked up in addition to its own.
    // BindDesignFrames binds frames under these same names, so a name changed here must change
    // there too.
    TXMLRefFormViewScaling::Create(document, node, xpath);
    FindFieldViews({QStringLiteral("RegAddr"), QStringLiteral("PolCls")});
}

void TXMLRefFormViewDNP3ScalingAIN::Create(TXmlDocument* document, const TXmlNode& node,
                                           const QString& xpath) {
    // Keeps what both parent levels find and adds the one field that inputs have and outputs lack.
    TXMLRefFormViewDNP3Scaling::Create(document, node, xpath);
    FindFieldViews({QStringLiteral("DeadBand")});
}

// ---- the DNP3 base ----

TForm_ViewDNP3AnalogueScaling::TForm_ViewDNP3AnalogueScaling()
    : Label_Errors(MakeLabel(this, QStringLiteral("Label_Errors"), QString(), 12, 300)),
      BitBtn_OK(new QPushButton(QStringLiteral("Apply"), this)),
      BitBtn_Cancel(new QPushButton(QStringLiteral("Cancel"), this)),
      Frame_ViewFieldComboBox_PollingClass(PlaceFieldFrame<TFrame_ViewFieldComboBox>(
          this, this, QStringLiteral("Frame_ViewFieldComboBox_PollingClass"), QStringLiteral("Polling Class"),
          8, 60)),
      Frame_ViewFieldIOSelector(PlaceFieldFrame<TFrame_ViewFieldIOSelector>(
          this, this, QStringLiteral("Frame_ViewFieldIOSelector"), QStringLiteral("Register"), 8, 8)) {
    // The message line starts hidden and empty; ShowMessage reveals it when there is text.
    SetTextColour(Label_Errors, ErrorTextColour());
    Label_Errors->hide();
    // The register's own message would fall on the fields below it: the message line shows it instead.
    Frame_ViewFieldIOSelector->Panel_AddressDescription->hide();
    BitBtn_OK->setObjectName(QStringLiteral("BitBtn_OK"));
    BitBtn_OK->setAutoDefault(false);
    BitBtn_OK->setDefault(true);
    // Disabled until a CheckInput call has passed, so an unchecked form cannot be applied.
    BitBtn_OK->setEnabled(false);
    BitBtn_Cancel->setObjectName(QStringLiteral("BitBtn_Cancel"));
    BitBtn_Cancel->setAutoDefault(false);
    SetCancelButton(BitBtn_Cancel);
    // Cancel closes through its modal result alone, while "Apply" needs a click handler because it
    // must check and write first.
    SetButtonModalResult(BitBtn_Cancel, mrCancel);
    connect(BitBtn_OK, &QPushButton::clicked, this, Guarded([this] { BitBtn_OKClick(); }));
    PlaceButtons(ScaleValue(345));
}

TForm_ViewDNP3AnalogueScaling::~TForm_ViewDNP3AnalogueScaling() = default;

// Lays the buttons out from the right edge and then fits the form's height to them. Unscaled, with
// a width of 400 and a top of 345, Cancel starts at 400 - 10 - 75 = 315, "Apply" at 315 - 10 - 75
// = 230, and the client height becomes 345 + 25 + 10 = 380.
void TForm_ViewDNP3AnalogueScaling::PlaceButtons(int top) {
    const int gap = ScaleValue(kDnp3ScalingGap);
    BitBtn_Cancel->setGeometry(width() - gap - ScaleValue(kDnp3ScalingButtonWidth), top,
                               ScaleValue(kDnp3ScalingButtonWidth), ScaleValue(kDnp3ScalingButtonHeight));
    BitBtn_OK->setGeometry(BitBtn_Cancel->x() - gap - ScaleValue(kDnp3ScalingButtonWidth), top,
                           ScaleValue(kDnp3ScalingButtonWidth), ScaleValue(kDnp3ScalingButtonHeight));
    SetClientHeight(top + BitBtn_OK->height() + gap);
}

void TForm_ViewDNP3AnalogueScaling::ObjectAssigned() {
    // Runs before the base handler, so that the base already finds a single object to work on. An
    // object that is already set is kept.
    if (!Obj() && !Objs().isEmpty())
        SetObj(Objs().first());
    TForm_ViewScaling::ObjectAssigned();
}

void TForm_ViewDNP3AnalogueScaling::BindDesignFrames() {
    TForm_ViewScaling::BindDesignFrames();
    BindScalingFrame(Frame_ViewFieldComboBox_PollingClass, QStringLiteral("PolCls"));
    BindScalingFrame(Frame_ViewFieldIOSelector, QStringLiteral("RegAddr"));
}

void TForm_ViewDNP3AnalogueScaling::CollectFieldFrames() {
    TForm_ViewScaling::CollectFieldFrames();
    FFieldFrames.append(Frame_ViewFieldComboBox_PollingClass);
    FFieldFrames.append(Frame_ViewFieldIOSelector);
}

// Each validity test stands left of "&& valid", so it runs even after an earlier one has failed;
// with the operands swapped, a failure would skip the later tests.
bool TForm_ViewDNP3AnalogueScaling::CheckInput() {
    bool valid = TForm_ViewScaling::CheckInput();
    valid = Frame_ViewFieldComboBox_PollingClass->IsValid() && valid;
    // Tested before the message is chosen, because ErrorText and WarningText are read from the
    // same frame just below.
    const bool registerValid = Frame_ViewFieldIOSelector->IsValid();
    const QString rangeError = RegisterRangeError();
    // A warning is shown but does not block "Apply". A range error takes the warning's place, and
    // a refused register hides both.
    if (!registerValid)
        ShowMessage(Frame_ViewFieldIOSelector->ErrorText);
    else
        ShowMessage(rangeError.isEmpty() ? Frame_ViewFieldIOSelector->WarningText : rangeError);
    valid = registerValid && rangeError.isEmpty() && valid;
    BitBtn_OK->setEnabled(valid);
    return valid;
}

// Equal limits are refused as well as reversed ones: low 100 with high 100 fails, low 0 with high
// 4000 passes. The engineering values may run downwards, since a span other than zero is enough.
QString TForm_ViewDNP3AnalogueScaling::RegisterRangeError() const {
    const std::int32_t low = GetSpinEditClampedValue(Frame_ViewFieldRegLow->SpinEdit);
    const std::int32_t high = GetSpinEditClampedValue(Frame_ViewFieldRegHigh->SpinEdit);
    // Equal engineering values give the scaling no slope.
    if (low >= high)
        return Dnp3ScalingRangeError();
    // The span is looked at once the engineering texts parse; until then this method reports
    // nothing about them.
    return EngineeringParsed() && EngSpan() == 0.0F ? Dnp3ScalingEngineeringError() : QString();
}

void TForm_ViewDNP3AnalogueScaling::ShowMessage(const QString& text) {
    SetLabelText(Label_Errors, text);
    Label_Errors->setVisible(!text.isEmpty());
}

void TForm_ViewDNP3AnalogueScaling::BitBtn_OKClick() {
    // Checks again at the click rather than relying on the button's state. If ApplyValues returns
    // false the dialog stays open.
    if (CheckInput() && ApplyValues())
        SetModalResult(mrOk);
}

// ---- analogue inputs ----

TForm_ViewDNP3AINScaling::TForm_ViewDNP3AINScaling()
    : Frame_ViewFieldDeadBand(
          PlaceFieldFrame<TFrame_ViewFieldSpinEdit>(this, this, QStringLiteral("Frame_ViewFieldDeadBand"),
                                                    QStringLiteral("Deadband (Register value)"), 8, 240)),
      Label_DeadbandEng(MakeLabel(this, QStringLiteral("Label_DeadbandEng"),
                                  QStringLiteral("Deadband (Engineering Value)"), 12, 272)),
      Edit_DeadbandEng(MakeControl<QLineEdit>(this, QStringLiteral("Edit_DeadbandEng"), {180, 268, 100, 21})),
      FDeadbandEvents(std::make_unique<TControlEvents>(Edit_DeadbandEng)) {
    Label_Errors->move(Label_Errors->x(), ScaleValue(304));
    // The order of these calls must match the enum that starts at DeadbandTopSeries = 2:
    // DrawDeadband addresses the lines by that index, behind the two series numbered 0 and 1.
    Chart_Scale->AddSeries(QStringLiteral("DeadbandTop"), QColor(0, 0, 255));
    Chart_Scale->AddSeries(QStringLiteral("DeadbandBottom"), QColor(0, 0, 255));
    Chart_Scale->AddSeries(QStringLiteral("DeadbandLeft"), QColor(0, 0, 255));
    Chart_Scale->AddSeries(QStringLiteral("DeadbandRight"), QColor(0, 0, 255));
    for (int series = DeadbandTopSeries; series <= DeadbandRightSeries; ++series)
        Chart_Scale->SetSeriesActive(series, false);
    connect(Edit_DeadbandEng, &QLineEdit::textChanged, this, Guarded([this] { Edit_DeadbandEngChange(); }));
    // Leaving the edit, or pressing Enter in it, replaces the typed text with the value the
    // rounded register count really stands for.
    FDeadbandEvents->OnExit = [this] { UpdateDeadbandEngText(); };
    FDeadbandEvents->OnKeyUp = [this](QKeyEvent* event) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            UpdateDeadbandEngText();
    };
    // Stale text is recomputed here, outside the change handlers, so several changes in a row cost
    // one update.
    SetOnIdleMessage([this](QObject*) { IdleUpdate(); });
}

// Defined here because the header merely forward-declares TControlEvents, and the unique_ptr needs
// the complete type to delete it.
TForm_ViewDNP3AINScaling::~TForm_ViewDNP3AINScaling() = default;

void TForm_ViewDNP3AINScaling::BindDesignFrames() {
    TForm_ViewDNP3AnalogueScaling::BindDesignFrames();
    BindScalingFrame(Frame_ViewFieldDeadBand, QStringLiteral("DeadBand"));
}

void TForm_ViewDNP3AINScaling::CollectFieldFrames() {
    TForm_ViewDNP3AnalogueScaling::CollectFieldFrames();
    FFieldFrames.append(Frame_ViewFieldDeadBand);
}

void TForm_ViewDNP3AINScaling::PlaceEditorColumn(int left) {
    TForm_ViewDNP3AnalogueScaling::PlaceEditorColumn(left);
    // The edit is not a field frame, so it is moved by hand to stay in line with the editor
    // column; its height on the form is kept.
    Edit_DeadbandEng->move(left, Edit_DeadbandEng->y());
}

int TForm_ViewDNP3AINScaling::RequiredLabelWidth() const {
    // The label's right edge measured from the left of the field frame, plus a small gap.
    // Unscaled, a label at 12 that is 150 wide, beside a frame at 8, needs 12 + 150 - 8 + 6 = 160.
    return Label_DeadbandEng->x() + Label_DeadbandEng->width() - Frame_ViewFieldDeadBand->x() + ScaleValue(6);
}

void TForm_ViewDNP3AINScaling::FormShow() {
    TForm_ViewDNP3AnalogueScaling::FormShow();
    // The text is derived first because this sets the two flags that CheckInput then reads.
    UpdateDeadbandEngText();
    CheckInput();
}

void TForm_ViewDNP3AINScaling::ComputeChartPoints() {
    SetLine(InputScalingLine(RegLow(), RegHigh(), EngLow(), EngHigh()));
}

bool TForm_ViewDNP3AINScaling::CheckInput() {
    // The base has already set the button from its own tests; the result with the dead band
    // included overrides it below.
    bool valid = TForm_ViewDNP3AnalogueScaling::CheckInput();
    valid = Frame_ViewFieldDeadBand->IsValid() && valid;
    // CheckDeadband comes first in the expression because it also recolours and redraws, which
    // must happen even when the input is already invalid.
    valid = CheckDeadband() && valid;
    BitBtn_OK->setEnabled(valid);
    return valid;
}

void TForm_ViewDNP3AINScaling::FieldChanged(QObject* sender) {
    // While the engineering edit has the focus, a change of the register count comes from
    // Edit_DeadbandEngChange. Marking it stale would overwrite the text under the user's cursor.
    const bool deadBandTyped = sender == Frame_ViewFieldDeadBand && !Edit_DeadbandEng->hasFocus();
    if (deadBandTyped || sender == Frame_ViewFieldRegLow || sender == Frame_ViewFieldRegHigh ||
        sender == Frame_ViewFieldEngLow || sender == Frame_ViewFieldEngHigh)
        FDeadbandStale = true;
    CheckInput();
}

void TForm_ViewDNP3AINScaling::ApplyScaleType(int index) {
    // The base applies the choice first, so the text below is computed from the line that results.
    // A negative index means no choice and changes nothing here.
    TForm_ViewDNP3AnalogueScaling::ApplyScaleType(index);
    if (index < 0)
        return;
    UpdateDeadbandEngText();
    CheckInput();
}

// Slope serves as register counts per engineering unit: with a slope of 40, a dead band of 80
// counts gives 80 / 40 = 2. Without a usable line the text is emptied and FNoScaling is set, which
// blocks "Apply" without reporting the dead band itself as wrong.
void TForm_ViewDNP3AINScaling::UpdateDeadbandEngText() {
    const std::int32_t registerBand = Frame_ViewFieldDeadBand->SpinEdit->Value();
    QString text;
    if (EngSpan() != 0.0F && RegSpan() != 0 && Line().Slope != 0.0F) {
        FDeadbandError = false;
        FNoScaling = false;
        // Divided as double and then narrowed; a very small slope can overflow the float, which
        // the isfinite test turns into an error. The precision is the count's own digits but at
        // least four: 80 uses 4, 12345 uses 5.
        FEngDeadband = float(std::abs(double(registerBand) / double(Line().Slope)));
        if (std::isfinite(FEngDeadband))
            text = SingleToStrPrecision(std::max(IntDigitCount(registerBand), kDnp3ScalingMinDigits),
                                        FEngDeadband);
        else
            FDeadbandError = true;
    } else {
        FNoScaling = true;
        FDeadbandError = false;
    }
    // RunUpdating makes Edit_DeadbandEngChange ignore this setText; otherwise the rounded text
    // could be converted back and alter the register count.
    RunUpdating([this, &text] { Edit_DeadbandEng->setText(text); });
    FDeadbandStale = false;
}

void TForm_ViewDNP3AINScaling::Edit_DeadbandEngChange() {
    // Reacts to the user's typing alone: text set by code arrives without the focus or inside
    // RunUpdating.
    if (!Edit_DeadbandEng->hasFocus() || IsUpdating())
        return;
    FDeadbandError = false;
    FNoScaling = false;
    float parsed = 0.0F;
    if (!ParseEngineeringValue(Edit_DeadbandEng->text(), parsed)) {
        FDeadbandError = true;
    } else {
        // The sign is dropped, so -2 is taken as a band of 2.
        FEngDeadband = std::abs(parsed);
        if (EngSpan() == 0.0F || RegSpan() == 0) {
            FNoScaling = true;
        } else {
            const double wanted = std::abs(double(Line().Slope) * double(FEngDeadband));
            TSpinEdit* spin = Frame_ViewFieldDeadBand->SpinEdit;
            // Compared as double before rounding, so a huge value does not reach the narrowing to
            // 32 bits.
            if (wanted > double(spin->maximum())) {
                FDeadbandError = true;
            } else {
                const std::int64_t rounded = Round(wanted);
                spin->SetValue(std::int32_t(rounded));
                // The count is read back because the spin box may not have taken the number as
                // given. With a slope of 40, typing 2.51 asks for 100.4 and stores 100.
                FDeadbandError = spin->Value() != rounded || !IsSpinEditValueInRange(spin);
            }
        }
    }
    // Passing the edit as sender leaves the stale flag alone but still runs CheckInput.
    FieldChanged(Edit_DeadbandEng);
}

bool TForm_ViewDNP3AINScaling::CheckDeadband() {
    // FNoScaling makes the check fail without the error colour, since the cause lies in the limits
    // and not in the dead band.
    const QColor& colour = FDeadbandError ? ErrorTextColour() : WindowTextColour();
    SetTextColour(Label_DeadbandEng, colour);
    SetTextColour(Edit_DeadbandEng, colour);
    DrawDeadband();
    return !FDeadbandError && !FNoScaling;
}

void TForm_ViewDNP3AINScaling::DrawDeadband() {
    // All four lines are hidden first, so that the early return leaves no old band on the chart.
    for (int series = DeadbandTopSeries; series <= DeadbandRightSeries; ++series)
        Chart_Scale->SetSeriesActive(series, false);
    if (FDeadbandError || FNoScaling || !EngineeringParsed() || EngSpan() == 0.0F || Line().Slope == 0.0F)
        return;
    const TDeadbandLines lines = DeadbandLines(
        RegLow(), RegHigh(), Frame_ViewFieldDeadBand->SpinEdit->Value(), Line().Slope, Line().Offset);
    for (int i = 0; i < int(lines.size()); ++i) {
        Chart_Scale->SetSeriesPoints(DeadbandTopSeries + i, lines.at(i)[0], lines.at(i)[1]);
        Chart_Scale->SetSeriesActive(DeadbandTopSeries + i, true);
    }
}

void TForm_ViewDNP3AINScaling::IdleUpdate() {
    if (!FDeadbandStale)
        return;
    // Clears the stale flag as well, so the next idle call returns at once unless something has
    // changed.
    UpdateDeadbandEngText();
    CheckInput();
}

// ---- analogue outputs ----

TForm_ViewDNP3AOTScaling::TForm_ViewDNP3AOTScaling() {
    Chart_Scale->SetAxisTitles(QStringLiteral("Register Value"), QStringLiteral("Engineering Value"));
    // Outputs have no dead band rows, so the message line sits higher than the 304 used for
    // inputs.
    Label_Errors->move(Label_Errors->x(), ScaleValue(244));
    PlaceButtons(ScaleValue(345));
}

void TForm_ViewDNP3AOTScaling::ComputeChartPoints() {
    // Differs from the input form in the line function alone; the limits are passed in the same
    // order.
    SetLine(OutputScalingLine(RegLow(), RegHigh(), EngLow(), EngHigh()));
}
