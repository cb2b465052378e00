/*
 * Drives a dialog that ties a register range to an engineering range, either through a predefined
 * scale type or through four values entered by hand. AfterCreate fills the type list,
 * LoadFromObject loads the bound field frames and lines them up, and showing the form selects the
 * type that matches. A reported field change then runs CheckInput, which parses the engineering
 * texts and has UpdateChart renew the spans that ScalingDefined tests. Choosing a type writes its
 * values into the editors and ends in the same check.
 */
#include "FormViewScaling.h"

#include "PlacedFieldFrame.h"
#include "ScalingChart.h"
#include "definitions/XMLReferenceFieldView.h"
#include "foundation/ExceptionGuard.h"
#include "foundation/FixedFormats.h"
#include "foundation/gui/GuiUtilities.h"
#include "foundation/gui/SpinEdit.h"
#include "objectmodel/BaseObject.h"
#include "views/DialogControls.h"
#include "views/FrameViewFieldSpinEdit.h"
#include "views/FrameViewFieldString.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QShowEvent>

#include <array>

T_DEFINE_REFERENCE_CLASS(TXMLRefFormViewScaling, TXMLReferenceFormCustomView)
T_DEFINE_FORM_VIEW_CLASS(TForm_ViewScaling, TForm_ViewCustom)

namespace {

constexpr int kScalingEngPrecision = 8;
// In the same design units as the 730 by 380 form: the right edge is 390 + 330 = 720, so a wider
// chart needs a wider form.
const QRect kScalingChartBounds(390, 8, 330, 330);

} // namespace

// ---- definition ----

void TXMLRefFormViewScaling::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceFormCustomView::Create(document, node, xpath);
    FindFieldViews({QStringLiteral("RegLow"), QStringLiteral("RegHigh"), QStringLiteral("EngLow"),
                    QStringLiteral("EngHigh")});
}

// Adds to FFound without clearing it, so a descendant can call this again with further IDs after
// the base Create.
void TXMLRefFormViewScaling::FindFieldViews(const QStringList& ids) {
    const QList<TXMLReferenceFieldView*> views = FieldViews();
    for (const QString& id : ids)
        FFound.insert(id, FindPlacedFieldView(*this, views, id));
}

// ---- form ----

TForm_ViewScaling::TForm_ViewScaling()
    : Label_ScalingSelection(
          MakeLabel(this, QStringLiteral("Label_ScalingSelection"), QStringLiteral("Scaling"), 12, 96)),
      ComboBox_ScaleType(
          MakeControl<QComboBox>(this, QStringLiteral("ComboBox_ScaleType"), {133, 92, 145, 21})),
      Frame_ViewFieldRegLow(PlaceFieldFrame<TFrame_ViewFieldSpinEdit>(
          this, this, QStringLiteral("Frame_ViewFieldRegLow"), QStringLiteral("Reg Low"), 8, 122)),
      Frame_ViewFieldRegHigh(PlaceFieldFrame<TFrame_ViewFieldSpinEdit>(
          this, this, QStringLiteral("Frame_ViewFieldRegHigh"), QStringLiteral("Reg High"), 8, 150)),
      Frame_ViewFieldEngLow(PlaceFieldFrame<TFrame_ViewFieldString>(
          this, this, QStringLiteral("Frame_ViewFieldEngLow"), QStringLiteral("Engineering Low"), 8, 178)),
      Frame_ViewFieldEngHigh(PlaceFieldFrame<TFrame_ViewFieldString>(
          this, this, QStringLiteral("Frame_ViewFieldEngHigh"), QStringLiteral("Engineering High"), 8, 206)),
      Label_Units(MakeLabel(this, QStringLiteral("Label_Units"), QString(), 300, 210)),
      Chart_Scale(MakeControl<TScalingChart>(this, QStringLiteral("Chart_Scale"), kScalingChartBounds)) {
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    resize(ScaleValue(730), ScaleValue(380));
    // The first item added makes Qt select index 0 and emit currentIndexChanged. The handler is
    // connected only at the end of the constructor, so it does not run on a half-built form.
    // AfterCreate replaces these items.
    ComboBox_ScaleType->addItems({QStringLiteral("Default"), QStringLiteral("8-bit"),
                                  QStringLiteral("12-bit"), QStringLiteral("16 Bit Signed"),
                                  QStringLiteral("16 Bit Unsigned"), QStringLiteral("Custom")});
    for (TFrame_ViewFieldString* frame : {Frame_ViewFieldEngLow, Frame_ViewFieldEngHigh})
        frame->Edit_FieldValue->resize(ScaleValue(100), frame->Edit_FieldValue->height());
    Chart_Scale->SetAxisTitles(QStringLiteral("Engineering Value"), QStringLiteral("Register Value"));
    // The order must follow FullRangeSeries = 0 and ScalingSeries = 1, because UpdateChart
    // addresses the series by those numbers.
    Chart_Scale->AddSeries(QStringLiteral("FullRange"), QColor(255, 0, 0), 1, Qt::DashLine);
    Chart_Scale->AddSeries(QStringLiteral("Scaling"), QColor(0, 128, 0), 3);
    connect(ComboBox_ScaleType, &QComboBox::currentIndexChanged, this,
            Guarded([this] { ComboBox_ScaleTypeChange(); }));
}

TForm_ViewScaling::~TForm_ViewScaling() = default;

// Refused for every child, as the constructor has already applied the screen scale.
bool TForm_ViewScaling::AllowChildRescale(QObject* /*child*/) {
    return false;
}

void TForm_ViewScaling::BuildFromDefinition() {
    // The dialog keeps the name of its class, whatever the definition's ID.
    const QString name = objectName();
    TForm_ViewCustom::BuildFromDefinition();
    setObjectName(name);
    // Without a definition FFieldFrames stays empty, and the loops that load, watch and read the
    // frames do nothing.
    if (EffectiveDefinition())
        CollectFieldFrames();
}

void TForm_ViewScaling::BindDesignFrames() {
    BindScalingFrame(Frame_ViewFieldEngLow, QStringLiteral("EngLow"));
    BindScalingFrame(Frame_ViewFieldEngHigh, QStringLiteral("EngHigh"));
    BindScalingFrame(Frame_ViewFieldRegLow, QStringLiteral("RegLow"));
    BindScalingFrame(Frame_ViewFieldRegHigh, QStringLiteral("RegHigh"));
}

void TForm_ViewScaling::BindScalingFrame(TFrame_ViewFieldDynamic* frame, const QString& id) {
    // The cast gives null both for no definition and for one of another class. The frame then
    // stays unbound, which LoadFromObject and GetFieldValues detect by its missing field view
    // definition.
    const auto* definition = dynamic_cast<const TXMLRefFormViewScaling*>(EffectiveDefinition());
    TXMLReferenceFieldView* fieldView = definition ? definition->FieldViewOf(id) : nullptr;
    if (!fieldView)
        return;
    const QString name = frame->objectName();
    BindFieldFrame(frame, fieldView, emWorkingCopy);
    frame->setObjectName(name);
}

// This order is also the order in which GetFieldValues returns the values.
void TForm_ViewScaling::CollectFieldFrames() {
    FFieldFrames = {Frame_ViewFieldRegLow, Frame_ViewFieldRegHigh, Frame_ViewFieldEngLow,
                    Frame_ViewFieldEngHigh};
}

void TForm_ViewScaling::AfterCreate() {
    TForm_ViewCustom::AfterCreate();
    for (TFrame_ViewFieldDynamic* frame : FFieldFrames)
        frame->SetOnChange([this](QObject* sender) { FieldChanged(sender); });
    FScaleTypes = StandardScalingRecords();
    // Adding the first item selects it. Unless updates are suppressed, ComboBox_ScaleTypeChange
    // would write the first record's values into the editors.
    RunUpdating([this] {
        ComboBox_ScaleType->clear();
        for (const TScalingRecord& record : FScaleTypes)
            ComboBox_ScaleType->addItem(record.Name);
        // Custom must stay last, since CustomIndex is the number of records: with five records
        // they take indexes 0 to 4 and Custom is 5.
        ComboBox_ScaleType->addItem(QStringLiteral("Custom"));
    });
}

void TForm_ViewScaling::LoadFromObject() {
    TForm_ViewCustom::LoadFromObject();
    TWinControlArray captioned;
    for (TFrame_ViewFieldDynamic* frame : FFieldFrames) {
        if (!frame->FieldViewDefinition())
            continue;
        frame->LoadFromObject();
        frame->RefreshAllUpdating();
        // A new point starts from the definition's values.
        frame->SetContainer(List(), BuildMode());
        captioned.append(frame);
    }
    AlignFieldFrameLabels(captioned);
    const int labelWidth = RequiredLabelWidth();
    for (TFrame_ViewFieldDynamic* frame : FFieldFrames) {
        QFrame* panel = frame->Panel_FieldName;
        // Widens a caption panel that ends short of the required column. With a required width of
        // 120, a panel at x 10 and 90 wide ends at 100 and grows to 110.
        if (panel->x() + panel->width() < labelWidth)
            panel->resize(labelWidth - panel->x(), panel->height());
        frame->AdjustLayout();
    }
    // Comes last because it reads the spin edit's position, which AdjustLayout may have moved.
    LayOutEditorColumn();
}

// Adds the frame's x to the editor's x to get a form coordinate: a frame at 8 with its spin edit
// at 125 gives 133.
void TForm_ViewScaling::LayOutEditorColumn() {
    PlaceEditorColumn(Frame_ViewFieldRegLow->x() + Frame_ViewFieldRegLow->SpinEdit->x());
}

void TForm_ViewScaling::PlaceEditorColumn(int left) {
    ComboBox_ScaleType->move(left, ComboBox_ScaleType->y());
    for (TFrame_ViewFieldString* frame : {Frame_ViewFieldEngLow, Frame_ViewFieldEngHigh}) {
        QLineEdit* edit = frame->Edit_FieldValue;
        // The edit is placed relative to its frame, so the frame's own x is taken off again. The
        // frame is then resized to keep the moved edit from being cut off.
        edit->move(left - frame->x(), edit->y());
        frame->resize(edit->x() + edit->width() + ScaleValue(2), frame->height());
    }
}

void TForm_ViewScaling::showEvent(QShowEvent* event) {
    TForm_ViewCustom::showEvent(event);
    GuardedCall([this] { FormShow(); });
}

void TForm_ViewScaling::FormShow() {
    LayOutEditorColumn();
    RunUpdating([this] { RefreshForm(); });
    // RefreshForm only selects the type; the spans, the chart and the validity come from this
    // check.
    CheckInput();
}

void TForm_ViewScaling::RefreshForm() {
    ParseEngineeringValues();
    const std::int32_t regLow = GetSpinEditClampedValue(Frame_ViewFieldRegLow->SpinEdit);
    const std::int32_t regHigh = GetSpinEditClampedValue(Frame_ViewFieldRegHigh->SpinEdit);
    int index = FindScalingRecord(FScaleTypes, regLow, regHigh, FEngLow, FEngHigh);
    // When a text does not parse, its value is still the earlier one and could match a record by
    // chance, so the type falls back to Custom.
    if (index < 0 || !EngineeringParsed())
        index = CustomIndex();
    // Suppressed so that selecting the type does not write the record's values back over the
    // editors.
    RunUpdating([this, index] { ComboBox_ScaleType->setCurrentIndex(index); });
    SetRangeFieldsEnabled(index == CustomIndex());
}

void TForm_ViewScaling::ParseEngineeringValues() {
    FEngLowParsed = ParseEngineeringValue(Frame_ViewFieldEngLow->Edit_FieldValue->text(), FEngLow);
    FEngHighParsed = ParseEngineeringValue(Frame_ViewFieldEngHigh->Edit_FieldValue->text(), FEngHigh);
}

// Asks all four frames before combining the answers, so an early failure does not keep a later
// frame from being checked.
bool TForm_ViewScaling::CheckInput() {
    const bool regLowValid = Frame_ViewFieldRegLow->IsValid();
    const bool regHighValid = Frame_ViewFieldRegHigh->IsValid();
    const bool engLowValid = Frame_ViewFieldEngLow->IsValid();
    FEngLowParsed =
        engLowValid && ParseEngineeringValue(Frame_ViewFieldEngLow->Edit_FieldValue->text(), FEngLow);
    const bool engHighValid = Frame_ViewFieldEngHigh->IsValid();
    FEngHighParsed =
        engHighValid && ParseEngineeringValue(Frame_ViewFieldEngHigh->Edit_FieldValue->text(), FEngHigh);
    UpdateChart();
    // ScalingDefined must come after UpdateChart, which sets the spans. If a text failed to parse,
    // UpdateChart returns early with old spans, but the parsed flags end this expression before
    // they are read.
    return regLowValid && regHighValid && FEngLowParsed && FEngHighParsed && ScalingDefined();
}

void TForm_ViewScaling::FieldChanged(QObject* /*sender*/) {
    CheckInput();
}

void TForm_ViewScaling::UpdateChart() {
    const bool visible = EngineeringParsed();
    Chart_Scale->setVisible(visible);
    if (!visible)
        return;
    FRegLow = GetSpinEditClampedValue(Frame_ViewFieldRegLow->SpinEdit);
    FRegHigh = GetSpinEditClampedValue(Frame_ViewFieldRegHigh->SpinEdit);
    FEngSpan = FEngHigh - FEngLow;
    FRegSpan = FRegHigh - FRegLow;
    // Does nothing at base. A descendant computes the line from the spans just set and stores it
    // with SetLine, so this has to stand between the spans and the series.
    ComputeChartPoints();
    Chart_Scale->SetSeriesPoints(FullRangeSeries, FLine.FullRange[0], FLine.FullRange[1]);
    Chart_Scale->SetSeriesPoints(ScalingSeries, FLine.Scaling[0], FLine.Scaling[1]);
}

void TForm_ViewScaling::ComboBox_ScaleTypeChange() {
    if (IsUpdating())
        return;
    ApplyScaleType(ComboBox_ScaleType->currentIndex());
}

// A negative index means no selection and changes nothing. The Custom index leaves the values as
// they are and only unlocks the fields.
void TForm_ViewScaling::ApplyScaleType(int index) {
    if (index < 0)
        return;
    if (index < FScaleTypes.size()) {
        const TScalingRecord& record = FScaleTypes.at(index);
        Frame_ViewFieldRegLow->SpinEdit->SetValue(record.RegLow);
        Frame_ViewFieldRegHigh->SpinEdit->SetValue(record.RegHigh);
        Frame_ViewFieldEngLow->Edit_FieldValue->setText(
            SingleToStrPrecision(kScalingEngPrecision, record.EngLow));
        Frame_ViewFieldEngHigh->Edit_FieldValue->setText(
            SingleToStrPrecision(kScalingEngPrecision, record.EngHigh));
    }
    SetRangeFieldsEnabled(index == CustomIndex());
    // Checks once all four editors hold the new record, whatever they reported while being set one
    // by one.
    CheckInput();
}

void TForm_ViewScaling::SetRangeFieldsEnabled(bool enabled) {
    // Names the four range frames instead of using FFieldFrames, so frames added by a descendant
    // keep their own state.
    const std::array<TFrame_ViewFieldDynamic*, 4> frames{Frame_ViewFieldRegLow, Frame_ViewFieldRegHigh,
                                                         Frame_ViewFieldEngLow, Frame_ViewFieldEngHigh};
    for (TFrame_ViewFieldDynamic* frame : frames) {
        frame->setEnabled(enabled);
        frame->SetEditorEnabled(enabled);
        frame->Label_FieldName->setEnabled(enabled);
        frame->Label_Units->setEnabled(enabled);
    }
    Frame_ViewFieldEngLow->Edit_FieldValue->setEnabled(enabled);
    Frame_ViewFieldEngHigh->Edit_FieldValue->setEnabled(enabled);
    Label_Units->setEnabled(enabled);
}

void TForm_ViewScaling::GetFieldValues(TFieldValueArray& values) {
    values.clear();
    for (TFrame_ViewFieldDynamic* frame : FFieldFrames) {
        if (!frame->FieldViewDefinition())
            continue;
        TFieldValueArray frameValues = frame->GetFieldValues();
        // Replaces the frame's value with the number from the last parse; if that failed, the
        // frame's own value stays. Widening a float shows its rounding: 0.1 becomes about
        // 0.10000000149.
        if (frame == Frame_ViewFieldEngLow && FEngLowParsed && !frameValues.isEmpty())
            frameValues.first().Value = Variant(double(FEngLow));
        if (frame == Frame_ViewFieldEngHigh && FEngHighParsed && !frameValues.isEmpty())
            frameValues.first().Value = Variant(double(FEngHigh));
        values.append(frameValues);
    }
}
