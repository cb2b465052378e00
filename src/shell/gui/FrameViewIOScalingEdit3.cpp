/*
 * Lets the user scale an analogue point by giving two engineering values and the two register
 * values that belong to them, and turns these into the offset and factor the point stores. A
 * change in a value field runs Evaluate, which reads and checks the fields, keeps the accepted
 * result in members, redraws the chart and reports the change. Choosing a standard scale type
 * skips that check and sets the same members through ApplyPreset. The point itself is written in
 * ApplyInput, and only while FValid is set. Code that fills the controls must do so inside
 * RunUpdating, otherwise the change handlers evaluate half-filled fields.
 */
#include "FrameViewIOScalingEdit3.h"

#include "foundation/ExceptionGuard.h"
#include "foundation/FixedFormats.h"
#include "foundation/gui/SpinEdit.h"
#include "platform/Exception.h"
#include "platform/SysUtils.h"
#include "project/IOAnalogueObject.h"
#include "views/DialogControls.h"
#include "views/FieldFrameControls.h"
#include "views/FrameViewFieldSpinEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewIOScalingEdit3, TFrame_View)

namespace {

constexpr int kScalingFrameWidth = 664;
constexpr int kScalingFrameHeight = 218;
constexpr int kScalingRegisterMax = 65535;
// Lower end of the register span used for the chart and the limit notes. It is below what the spin
// boxes take, because the scaling line may run into negative registers outside the entered pair.
constexpr int kScalingRegisterLowest = -32768;
constexpr double kScalingSmallestRange = 0.0001;
const QString kScalingUnitsGap = QStringLiteral("        ");

// ComboBox_ScaleTypeChange indexes StandardRangeTops with the choice minus sc8Bit, so the choices
// from sc8Bit to sc16BitUnsigned need one entry apiece. The count is checked here, the order of
// the entries is not.
static_assert(TFrame_ViewIOScalingEdit3::sc16BitUnsigned - TFrame_ViewIOScalingEdit3::sc8Bit + 1 ==
              int(StandardRangeTops.size()));

// The scale types of TIOAnalogue::GetScaleType that have an item of their own.
int ScalingChoiceOfType(int scaleType) {
    // The result doubles as the combo box index. A type without a case falls to scCustom, which
    // also unlocks the value fields in RefreshAll.
    switch (scaleType) {
    case 0:
        return TFrame_ViewIOScalingEdit3::scDefault;
    case 2:
        return TFrame_ViewIOScalingEdit3::sc8Bit;
    case 4:
        return TFrame_ViewIOScalingEdit3::sc12Bit;
    case 6:
        return TFrame_ViewIOScalingEdit3::sc16BitSigned;
    case 8:
        return TFrame_ViewIOScalingEdit3::sc16BitUnsigned;
    default:
        return TFrame_ViewIOScalingEdit3::scCustom;
    }
}

// General format with the user's decimal separator: significant digits and the exponent's least digits.
QString ScalingGeneralText(double value, int precision, int exponentDigits) {
    // The separator has to match LocalFormatSettings because EvaluateValues parses the same text
    // back with those settings. With a comma as separator, 2.5 is shown as "2,5".
    QString text = FloatToStrGeneral(value, precision, exponentDigits);
    return text.replace(QLatin1Char('.'), LocalFormatSettings().DecimalSeparator);
}

// Window text while enabled; a disabled control keeps the style's grey.
void ResetScalingTextColour(QWidget* control) {
    const QPalette standard = QApplication::palette(control);
    QPalette palette = control->palette();
    // Both text roles are set so that one helper serves labels and edit fields alike. The disabled
    // colour is taken from the application palette, which also removes a red left there by an
    // earlier error.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text}) {
        palette.setColor(QPalette::Active, role, WindowTextColour());
        palette.setColor(QPalette::Inactive, role, WindowTextColour());
        palette.setColor(QPalette::Disabled, role, standard.color(QPalette::Disabled, role));
    }
    control->setPalette(palette);
}

QFrame* MakeScalingPanel(QWidget* parent, const QString& name, const QRect& bounds) {
    auto* panel = MakeControl<QFrame>(parent, name, bounds);
    panel->setFrameShape(QFrame::NoFrame);
    return panel;
}

} // namespace

TFrame_ViewIOScalingEdit3::TFrame_ViewIOScalingEdit3() {
    BuildControls();
}

void TFrame_ViewIOScalingEdit3::BuildControls() {
    resize(ScaleValue(kScalingFrameWidth), ScaleValue(kScalingFrameHeight));
    ComboBox_ScaleType = MakeControl<QComboBox>(this, QStringLiteral("ComboBox_ScaleType"), {8, 8, 145, 21});
    ComboBox_ScaleType->addItems({QStringLiteral("Default"), QStringLiteral("8-bit"),
                                  QStringLiteral("12-bit"), QStringLiteral("16 Bit Signed"),
                                  QStringLiteral("16 Bit Unsigned"), QStringLiteral("Custom")});
    Label_EngineeringValue = MakeLabel(this, QStringLiteral("Label_EngineeringValue"),
                                       QStringLiteral("Engineering Value"), 48, 44);
    Panel_AnalogueLowHigh = MakeScalingPanel(this, QStringLiteral("Panel_AnalogueLowHigh"), {8, 62, 224, 56});
    Label_AnalogueLow =
        MakeLabel(Panel_AnalogueLowHigh, QStringLiteral("Label_AnalogueLow"), QStringLiteral("Low"), 0, 4);
    Edit_AnalogueLow =
        MakeControl<QLineEdit>(Panel_AnalogueLowHigh, QStringLiteral("Edit_AnalogueLow"), {40, 0, 89, 21});
    Label_AnalogueLowUnits =
        MakeLabel(Panel_AnalogueLowHigh, QStringLiteral("Label_AnalogueLowUnits"), QString(), 136, 4);
    Label_AnalogueHigh =
        MakeLabel(Panel_AnalogueLowHigh, QStringLiteral("Label_AnalogueHigh"), QStringLiteral("High"), 0, 34);
    Edit_AnalogueHigh =
        MakeControl<QLineEdit>(Panel_AnalogueLowHigh, QStringLiteral("Edit_AnalogueHigh"), {40, 30, 89, 21});
    Label_AnalogueHighUnits =
        MakeLabel(Panel_AnalogueLowHigh, QStringLiteral("Label_AnalogueHighUnits"), QString(), 136, 34);
    Label_RegisterValue =
        MakeLabel(this, QStringLiteral("Label_RegisterValue"), QStringLiteral("Register Value"), 240, 44);
    Panel_RegisterLowHigh =
        MakeScalingPanel(this, QStringLiteral("Panel_RegisterLowHigh"), {240, 62, 136, 56});
    SpinEdit_RegisterLow =
        MakeControl<TSpinEdit>(Panel_RegisterLowHigh, QStringLiteral("SpinEdit_RegisterLow"), {0, 0, 65, 22});
    Label_RegisterLowUnits =
        MakeLabel(Panel_RegisterLowHigh, QStringLiteral("Label_RegisterLowUnits"), QString(), 72, 4);
    SpinEdit_RegisterHigh = MakeControl<TSpinEdit>(Panel_RegisterLowHigh,
                                                   QStringLiteral("SpinEdit_RegisterHigh"), {0, 30, 65, 22});
    Label_RegisterHighUnits =
        MakeLabel(Panel_RegisterLowHigh, QStringLiteral("Label_RegisterHighUnits"), QString(), 72, 34);
    // Both boxes hold unsigned 16-bit register values. The scale itself may still fall: a low
    // register above the high one is allowed.
    for (TSpinEdit* spin : {SpinEdit_RegisterLow, SpinEdit_RegisterHigh}) {
        spin->setRange(0, kScalingRegisterMax);
        spin->SetMinValue(0);
        spin->SetMaxValue(kScalingRegisterMax);
    }
    BuildChart();
    // The message line below the values, beside the chart.
    Panel_Bottom = MakeScalingPanel(this, QStringLiteral("Panel_Bottom"), {0, 126, 380, 88});
    Label_Message = MakeLabel(Panel_Bottom, QStringLiteral("Label_Message"), QString(), 8, 2);
    Label_Message->setWordWrap(true);

    // The signals are connected last. Adding the first combo box items already changes the current
    // index, and that must not reach a handler while the frame is being built.
    connect(Edit_AnalogueLow, &QLineEdit::textChanged, this, Guarded([this] { Edit_LowHighChange(); }));
    connect(Edit_AnalogueHigh, &QLineEdit::textChanged, this, Guarded([this] { Edit_LowHighChange(); }));
    connect(SpinEdit_RegisterLow, &QSpinBox::valueChanged, this,
            Guarded([this] { SpinEdit_RegisterLowChange(); }));
    connect(SpinEdit_RegisterHigh, &QSpinBox::valueChanged, this,
            Guarded([this] { SpinEdit_RegisterHighChange(); }));
    connect(ComboBox_ScaleType, &QComboBox::currentIndexChanged, this,
            Guarded([this] { ComboBox_ScaleTypeChange(); }));
}

void TFrame_ViewIOScalingEdit3::BuildChart() {
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setMargins(QMargins(2, 2, 2, 2));
    Series1 = new QLineSeries(chart);
    Series1->setObjectName(QStringLiteral("Series1"));
    Series1->setName(QStringLiteral("FullRange"));
    Scaling = new QLineSeries(chart);
    Scaling->setObjectName(QStringLiteral("Scaling"));
    Scaling->setName(QStringLiteral("Scaling"));
    QPen scalingPen(Qt::red);
    scalingPen.setWidth(2);
    Scaling->setPen(scalingPen);
    chart->addSeries(Series1);
    chart->addSeries(Scaling);
    auto* bottomAxis = new QValueAxis(chart);
    bottomAxis->setTitleText(QStringLiteral("Engineering Value"));
    auto* leftAxis = new QValueAxis(chart);
    leftAxis->setTitleText(QStringLiteral("Register Value"));
    leftAxis->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(bottomAxis, Qt::AlignBottom);
    chart->addAxis(leftAxis, Qt::AlignLeft);
    // A series can be attached to an axis only after both have been added to the chart, so this
    // loop has to follow the addSeries and addAxis calls.
    for (QLineSeries* series : {Series1, Scaling}) {
        series->attachAxis(bottomAxis);
        series->attachAxis(leftAxis);
    }
    // Made with its chart: a view made without one makes a default chart that setChart would abandon.
    Chart_Scale = new QChartView(chart, this);
    Chart_Scale->setObjectName(QStringLiteral("Chart_Scale"));
    Chart_Scale->setGeometry(ScaleValue(384), ScaleValue(4), ScaleValue(276), ScaleValue(210));
    Chart_Scale->setRenderHint(QPainter::Antialiasing);
    // Stays hidden until a preset or a valid evaluation gives it points to draw.
    Chart_Scale->hide();
}

void TFrame_ViewIOScalingEdit3::CreateForObject(QObject* parent, TObject* object) {
    TFrame_View::CreateForObject(parent, object);
    // The value fields start locked. RefreshAll unlocks them when the point's scale type turns out
    // to be custom.
    EnableValueControls(false);
    Load();
}

void TFrame_ViewIOScalingEdit3::CreateForObjects(QObject* parent, const TObjectArray& objects,
                                                 TObject* object) {
    TFrame_View::CreateForObjects(parent, objects, object);
    EnableValueControls(false);
    Load();
}

void TFrame_ViewIOScalingEdit3::ObjectAssigned() {
    TFrame_View::ObjectAssigned();
    // FPoint is null when the object is not an analogue point, and the methods that use the point
    // test for that first. FIsInput sets the direction of the arrow and decides whether
    // EvaluateValues adds register notes.
    FPoint = AsIOAnalogue(Obj());
    FIsInput = FPoint && FPoint->IsInput();
}

void TFrame_ViewIOScalingEdit3::LoadFromObject() {
    Load();
}

// Refreshes the labels around the values but not the values themselves, which come from
// RefreshAll. ObjectAssigned is run again so that the units and the arrow come from the current
// object; without a point the unit texts are cleared.
void TFrame_ViewIOScalingEdit3::Load() {
    RefreshHexLabels();
    ObjectAssigned();
    QString units;
    if (FPoint)
        units =
            FPoint->Units() + kScalingUnitsGap + (FIsInput ? QStringLiteral("==>") : QStringLiteral("<=="));
    SetLabelText(Label_AnalogueLowUnits, units);
    SetLabelText(Label_AnalogueHighUnits, units);
}

void TFrame_ViewIOScalingEdit3::RefreshHexLabels() {
    SetLabelText(Label_RegisterLowUnits, HexUnitsText(SpinEdit_RegisterLow->Value()));
    SetLabelText(Label_RegisterHighUnits, HexUnitsText(SpinEdit_RegisterHigh->Value()));
}

void TFrame_ViewIOScalingEdit3::EnableValueControls(bool enabled) {
    // Disabling a panel disables its children too, so the edits and spin boxes need no entry of
    // their own.
    for (QWidget* control : std::initializer_list<QWidget*>{Label_EngineeringValue, Label_RegisterValue,
                                                            Panel_AnalogueLowHigh, Panel_RegisterLowHigh})
        control->setEnabled(enabled);
}

// Copies the point's stored scaling into the controls. Setting them fires their change signals, so
// RefreshAllUpdating wraps this in RunUpdating to hold back evaluation until the whole set is in
// place.
void TFrame_ViewIOScalingEdit3::RefreshAll() {
    if (!FPoint)
        return;
    ShowEngineeringValues(FPoint->GetEngLow(), FPoint->GetEngHigh());
    SpinEdit_RegisterLow->SetValue(FPoint->GetRegLow());
    SpinEdit_RegisterHigh->SetValue(FPoint->GetRegHigh());
    RefreshHexLabels();
    const int choice = ScalingChoiceOfType(FPoint->GetScaleType());
    ComboBox_ScaleType->setCurrentIndex(choice);
    EnableValueControls(choice == scCustom);
    SetRefreshed();
}

void TFrame_ViewIOScalingEdit3::RefreshAllUpdating() {
    RunUpdating([this] { RefreshAll(); });
    // One evaluation after the update is enough to bring the offset, factor, message and chart in
    // line with the loaded fields. It has to come after RefreshAll, since it reads the controls
    // and not the point.
    if (FPoint)
        Evaluate();
}

void TFrame_ViewIOScalingEdit3::ShowEngineeringValues(double low, double high) {
    // Six significant digits are shown, so 1234.5678 appears as 1234.57. An evaluation works from
    // that text, while ApplyPreset keeps the unrounded numbers in its members.
    Edit_AnalogueLow->setText(ScalingGeneralText(low, 6, 0));
    Edit_AnalogueHigh->setText(ScalingGeneralText(high, 6, 0));
}

bool TFrame_ViewIOScalingEdit3::ValidateInput(bool) {
    // Input is not refused at this stage. Invalid values are marked by FValid, which CheckWrite
    // and ApplyInput test.
    return true;
}

bool TFrame_ViewIOScalingEdit3::CheckWrite(QString& message) const {
    message.clear();
    // The message stays empty here: for invalid input the reason already stands in Label_Message.
    if (!FPoint || !FValid)
        return false;
    // The offset was checked with the input; the factor must fit the point's field too.
    const TDoubleRange limits = FPoint->GetSpanLimits();
    // Both limits are themselves allowed. A factor that is not a number fails the comparisons and
    // is refused as well.
    if (double(FSpan) >= limits.Min && double(FSpan) <= limits.Max)
        return true;
    message = "The scaling factor " + ScalingGeneralText(FSpan, 7, 0) + " is outside the valid range (" +
              ScalingGeneralText(limits.Min, 15, 0) + " .. " + ScalingGeneralText(limits.Max, 15, 0) + ")";
    return false;
}

bool TFrame_ViewIOScalingEdit3::ApplyInput() {
    // After a refused evaluation the members still hold the last accepted scaling, so writing
    // without this test would store numbers that differ from the fields. The range of the factor
    // is not tested here but in CheckWrite.
    if (!FPoint || !FValid)
        return false;
    FPoint->SetZero(FZero);
    FPoint->SetSpan(FSpan);
    FPoint->SetRegLow(SpinEdit_RegisterLow->Value());
    FPoint->SetRegHigh(SpinEdit_RegisterHigh->Value());
    FPoint->SetEngLow(FEngLow);
    FPoint->SetEngHigh(FEngHigh);
    return true;
}

// ---- changes ----

void TFrame_ViewIOScalingEdit3::Edit_LowHighChange() {
    if (!IsUpdating())
        Evaluate();
}

void TFrame_ViewIOScalingEdit3::SpinEdit_RegisterLowChange() {
    // The hex text follows the spin box even during an update; just the evaluation is held back.
    RefreshHexLabels();
    if (!IsUpdating())
        Evaluate();
}

void TFrame_ViewIOScalingEdit3::SpinEdit_RegisterHighChange() {
    RefreshHexLabels();
    if (!IsUpdating())
        Evaluate();
}

void TFrame_ViewIOScalingEdit3::ComboBox_ScaleTypeChange() {
    // RefreshAll also moves the combo box. Without the updating test, loading a point would
    // replace its stored values with a preset.
    if (IsUpdating() || !FPoint)
        return;
    const int choice = ComboBox_ScaleType->currentIndex();
    // Custom merely unlocks the fields. The current values stay as a starting point, and nothing
    // is evaluated until one of them is edited.
    if (choice == scCustom) {
        EnableValueControls(true);
        return;
    }
    EnableValueControls(false);
    if (choice == scDefault) {
        // This case runs the other way round from the standard ranges: offset and factor are given
        // by the point's defaults, and the engineering values are worked out from the two
        // registers.
        const std::int32_t zero = FPoint->GetZeroLimits().Default;
        const auto span = float(FPoint->GetSpanLimits().Default);
        ApplyPreset(zero, span, FPoint->RegToEngWith(zero, FPoint->DefaultLowRegister(), span),
                    FPoint->RegToEngWith(zero, AnalogueHighRegister, span), FPoint->DefaultLowRegister(),
                    AnalogueHighRegister);
        return;
    }
    // sc8Bit takes entry 0 and sc16BitUnsigned the last one. The point's default engineering range
    // is then laid over registers 0 to that top, and offset and factor follow from it.
    const std::int32_t top = StandardRangeTops.at(std::size_t(choice - sc8Bit));
    const double engLow = FPoint->GetDefaultEngLow();
    const double engHigh = FPoint->GetDefaultEngHigh();
    std::int32_t zero = 0;
    float span = 0;
    FPoint->ScalingFromRegisterRange(0, top, engLow, engHigh, zero, span);
    ApplyPreset(zero, span, engLow, engHigh, 0, top);
}

void TFrame_ViewIOScalingEdit3::ApplyPreset(std::int32_t zero, float span, double engLow, double engHigh,
                                            std::int32_t regLow, std::int32_t regHigh) {
    // These members are set before the chart is drawn because UpdateChart reads them, as it does
    // FInverted below.
    FZero = zero;
    FSpan = span;
    FEngLow = engLow;
    FEngHigh = engHigh;
    // Without RunUpdating, the first field set would start an evaluation of new and old values
    // mixed, and its result would overwrite the members just assigned.
    RunUpdating([&] {
        ShowEngineeringValues(engLow, engHigh);
        ResetColours();
        Label_Message->hide();
        SpinEdit_RegisterLow->SetValue(regLow);
        SpinEdit_RegisterHigh->SetValue(regHigh);
    });
    RefreshHexLabels();
    FValid = true;
    FInverted = regLow > regHigh;
    UpdateChart(regLow, regHigh);
    Chart_Scale->show();
    Changed();
}

// ---- evaluation ----

void TFrame_ViewIOScalingEdit3::ResetColours() {
    // Covers the controls that a refusal can turn red, so a field corrected since the last
    // evaluation loses its error colour.
    for (QWidget* control : std::initializer_list<QWidget*>{Edit_AnalogueLow, Edit_AnalogueHigh,
                                                            SpinEdit_RegisterLow, SpinEdit_RegisterHigh,
                                                            Label_AnalogueLowUnits, Label_AnalogueHighUnits,
                                                            Label_RegisterLowUnits, Label_RegisterHighUnits})
        ResetScalingTextColour(control);
}

void TFrame_ViewIOScalingEdit3::ShowMessage(const QStringList& lines, bool error) {
    SetTextColour(Label_Message, error ? ErrorTextColour() : NoteTextColour());
    Label_Message->setText(lines.join(QStringLiteral("\r\n")));
    // The label keeps the same margin left and right: with a panel 380 wide and the label at 8, it
    // becomes 364 wide. Longer lines wrap within that.
    Label_Message->resize(Panel_Bottom->width() - Label_Message->x() * 2, Panel_Bottom->height() - 2);
    Label_Message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TFrame_ViewIOScalingEdit3::Evaluate() {
    if (!FPoint)
        return;
    // ApplyPreset hides the message line, so it has to be shown again here.
    Label_Message->show();
    ResetColours();
    // Assumed valid at first; a refusal in EvaluateValues or an exception clears it.
    FValid = true;
    bool error = true;
    QStringList lines;
    // A failure in the conversion arithmetic ends up as a message in the frame and marks the input
    // invalid, instead of leaving the change handler.
    try {
        lines = EvaluateValues(error);
    } catch (const std::exception&) {
        FValid = false;
        error = true;
        lines = QStringList{QStringLiteral("Invalid value entered.")};
    }
    ShowMessage(lines, error);
    Chart_Scale->setVisible(FValid);
    // Reported for refused input too, so a listener also learns that the values have become
    // invalid.
    Changed();
}

// Works in stages: parse, compare the entered pairs, compute, check the result. Errors within a
// stage are gathered, but a stage with errors ends the method, since the next one needs sound
// numbers. The returned lines are errors while error is true, and harmless notes once it is false.
QStringList TFrame_ViewIOScalingEdit3::EvaluateValues(bool& error) {
    error = true;
    QStringList errors;
    // Marks the input invalid, adds the text and reddens the given controls. The list is empty
    // where the fault lies in a combination and not in one field.
    const auto refuse = [&](const QString& text, std::initializer_list<QWidget*> red) {
        FValid = false;
        errors << text;
        for (QWidget* control : red)
            SetTextColour(control, ErrorTextColour());
    };
    double low = 0;
    double high = 0;
    if (!TryStrToFloat(Trim(Edit_AnalogueLow->text()), low, LocalFormatSettings())) {
        refuse(QStringLiteral("Invalid engineering low value"), {Edit_AnalogueLow, Label_AnalogueLowUnits});
        low = 0;
    }
    if (!TryStrToFloat(Trim(Edit_AnalogueHigh->text()), high, LocalFormatSettings())) {
        refuse(QStringLiteral("Invalid engineering high value"),
               {Edit_AnalogueHigh, Label_AnalogueHighUnits});
        high = 0;
    }
    if (!errors.isEmpty())
        return errors;
    // Written as a negation so that equal values and values that are not numbers are refused along
    // with reversed ones.
    if (!(low < high))
        refuse(QStringLiteral("Engineering low value must be small than engineering high value."), {});

    const std::int32_t regLow = SpinEdit_RegisterLow->Value();
    const std::int32_t regHigh = SpinEdit_RegisterHigh->Value();
    // Equal registers leave no register range to scale over. A falling pair such as 4000 and 800
    // passes and is treated as inverted.
    if (regLow == regHigh)
        refuse(QStringLiteral("Register low and high values must not be the same."),
               {SpinEdit_RegisterLow, SpinEdit_RegisterHigh});
    if (regLow < 0)
        refuse(QStringLiteral("Register low value is less than zero."), {SpinEdit_RegisterLow});
    else if (regLow > kScalingRegisterMax)
        refuse(QStringLiteral("Register low value is to high."), {SpinEdit_RegisterLow});
    if (regHigh < 0)
        refuse(QStringLiteral("Register high value is less than zero."), {SpinEdit_RegisterHigh});
    else if (regHigh > kScalingRegisterMax)
        refuse(QStringLiteral("Register high value is to high."), {SpinEdit_RegisterHigh});
    if (!errors.isEmpty())
        return errors;

    std::int32_t zero = 0;
    float span = 0;
    try {
        FPoint->ScalingFromRegisterRange(regLow, regHigh, low, high, zero, span);
    } catch (const EInvalidOp&) {
        // The call may raise this error after it has already stored an infinite factor. That case
        // gets its own message below; otherwise the exception goes on to Evaluate.
        if (!std::isinf(span))
            throw;
    }
    if (std::isinf(span)) {
        refuse(QStringLiteral("Low and high values are to close"), {});
        return errors;
    }

    FInverted = regLow > regHigh;
    const double defaultLow = FPoint->GetDefaultEngLow();
    const double engTop = FPoint->GetEngMax();
    // Registers reached at the ends of the point's own engineering range, not at the entered
    // values. On an inverted scale the low end has the larger register: 1000 and 0 are swapped to
    // 0 and 1000, so the checks below can rely on bottom and top.
    double bottomRegister = FPoint->EngToRegWith(zero, defaultLow, span);
    double topRegister = FPoint->EngToRegWith(zero, engTop, span);
    if (FInverted)
        std::swap(bottomRegister, topRegister);
    const double engAtLowest = FPoint->RegToEngWith(zero, kScalingRegisterLowest, span);
    const double engAtHighest = FPoint->RegToEngWith(zero, kScalingRegisterMax, span);

    const TIntRange zeroLimits = FPoint->GetZeroLimits();
    if (zero < zeroLimits.Min)
        refuse("Required offset adjustment " + IntToStr(zero) + " is below the minimum value of " +
                   IntToStr(zeroLimits.Min),
               {});
    else if (zero > zeroLimits.Max)
        refuse("Required offset adjustment " + IntToStr(zero) + " is above the maximum value of " +
                   IntToStr(zeroLimits.Max),
               {});

    // At most one of these two messages appears, as both describe a scaling that is too steep. The
    // second demands that the registers over the full engineering range fit a signed 32-bit
    // number.
    if (high - low < kScalingSmallestRange)
        refuse(QStringLiteral("Increase the engineering range.\r\n  (Scaling is to high)"), {});
    else if (bottomRegister < -2147483648.0 || topRegister > 2147483647.0)
        refuse(QStringLiteral("Try increasing the engineering range or decreaing the register range.\r\n  "
                              "(Scaling is to high)"),
               {});
    if (!errors.isEmpty())
        return errors;

    // Stored only after the last check, so a refusal leaves the previous scaling untouched.
    // UpdateChart must follow, because it draws from these members.
    FEngLow = low;
    FEngHigh = high;
    FZero = zero;
    FSpan = span;
    UpdateChart(regLow, regHigh);

    error = false;
    QStringList notes;
    const QString& units = FPoint->Units();
    if (defaultLow > low)
        notes << "Note: Engineering low value is lower than " + ScalingGeneralText(defaultLow, 15, 0) +
                     units + ".";
    if (engTop < high)
        notes << "Note: Engineering high value is higher than " + ScalingGeneralText(engTop, 15, 0) + units +
                     ".";
    // Register notes are given for inputs alone. A bottom register of -40000 brings both the limit
    // note and the negative note, -100 just the second.
    if (FIsInput) {
        if (bottomRegister < kScalingRegisterLowest)
            notes << "Note: Register value limited to " + IntToStr(kScalingRegisterLowest) + " at " +
                         ScalingGeneralText(engAtLowest, 4, 4) + units + ".";
        if (bottomRegister < 0)
            notes << "Note: Register value will go negative below " +
                         ScalingGeneralText(FPoint->RegToEngWith(zero, 0, span), 4, 4) + units + ".";
        if (topRegister > kScalingRegisterMax)
            notes << "Note: Register value limited to " + IntToStr(kScalingRegisterMax) + " at " +
                         ScalingGeneralText(engAtHighest, 4, 4) + units + ".";
    }
    return notes;
}

void TFrame_ViewIOScalingEdit3::UpdateChart(std::int32_t regLow, std::int32_t regHigh) {
    const double defaultLow = FPoint->GetDefaultEngLow();
    const double engTop = FPoint->GetEngMax();
    const double engAtLowest = FPoint->RegToEngWith(FZero, kScalingRegisterLowest, FSpan);
    const double engAtHighest = FPoint->RegToEngWith(FZero, kScalingRegisterMax, FSpan);
    const auto onLine = [this](double eng) { return QPointF(eng, FPoint->EngToRegWith(FZero, eng, FSpan)); };
    const QPointF lowest(engAtLowest, kScalingRegisterLowest);
    const QPointF highest(engAtHighest, kScalingRegisterMax);
    // The full-range line ends where the engineering range or the register range runs out first.
    // If the engineering low is 0 and register -32768 lies at -50, it starts at 0; if that
    // register lies at 3, it starts at 3. On an inverted scale the lowest register belongs to the
    // engineering top, so the two limits change places.
    if (!FInverted)
        SetSeries(Series1, defaultLow > engAtLowest ? onLine(defaultLow) : lowest,
                  engTop < engAtHighest ? onLine(engTop) : highest);
    else
        SetSeries(Series1, engTop < engAtLowest ? onLine(engTop) : lowest,
                  defaultLow > engAtHighest ? onLine(defaultLow) : highest);
    SetSeries(Scaling, QPointF(FEngLow, regLow), QPointF(FEngHigh, regHigh));

    // Both series have just been given two points, so the list is not empty and the iterators
    // below can be read.
    const QList<QPointF> all = SeriesPoints(0) + SeriesPoints(1);
    const auto [minX, maxX] = std::minmax_element(
        all.begin(), all.end(), [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
    const auto [minY, maxY] = std::minmax_element(
        all.begin(), all.end(), [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
    const QList<QAbstractAxis*> horizontal = Chart_Scale->chart()->axes(Qt::Horizontal);
    const QList<QAbstractAxis*> vertical = Chart_Scale->chart()->axes(Qt::Vertical);
    // The axis is left as it was when the points have no extent in this direction. Otherwise it is
    // fitted to both lines, then adjusted to round tick values.
    if (auto* axis = horizontal.isEmpty() ? nullptr : qobject_cast<QValueAxis*>(horizontal.first());
        axis && minX->x() < maxX->x()) {
        axis->setRange(minX->x(), maxX->x());
        axis->applyNiceNumbers();
    }
    if (auto* axis = vertical.isEmpty() ? nullptr : qobject_cast<QValueAxis*>(vertical.first());
        axis && minY->y() < maxY->y()) {
        axis->setRange(minY->y(), maxY->y());
        axis->applyNiceNumbers();
    }
}

void TFrame_ViewIOScalingEdit3::SetSeries(QLineSeries* series, const QPointF& first, const QPointF& second) {
    // Replaces the points in one step, so the chart does not show a line with one old and one new
    // end.
    series->replace(QList<QPointF>{first, second});
}

QList<QPointF> TFrame_ViewIOScalingEdit3::SeriesPoints(int series) const {
    // 0 is the full-range line; other numbers give the entered scaling.
    const QLineSeries* line = series == 0 ? Series1 : Scaling;
    return line->points();
}

void TFrame_ViewIOScalingEdit3::Changed() {
    if (FOnChange)
        FOnChange();
}
