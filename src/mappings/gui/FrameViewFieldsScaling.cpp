/*
 * Edits a linear scaling inside another field view: two engineering texts and two register spin
 * edits feed a chart with two lines. The definition class looks up the nested field views by ID,
 * and the frame goes through it whenever it loads a control or has to tell which value is wanted.
 * RefreshAll fills the controls from the fields and then redraws the chart. In the other direction
 * a changed control redraws the chart and reports a nested change, and NestedValue turns the
 * controls back into values. The input variant adds a dead band, the output variant replaces the
 * axis titles and the line calculation.
 */
#include "FrameViewFieldsScaling.h"

#include "PlacedFieldFrame.h"
#include "ScalingChart.h"
#include "foundation/ExceptionGuard.h"
#include "foundation/FixedFormats.h"
#include "foundation/gui/GuiUtilities.h"
#include "foundation/gui/SpinEdit.h"
#include "objectmodel/FieldDynamic.h"
#include "objectmodel/IntegerFields.h"
#include "views/DialogControls.h"
#include "views/FieldFrameControls.h"
#include "views/FrameViewFieldSpinEdit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <array>
#include <cstdint>

T_DEFINE_REFERENCE_CLASS(TXMLRefFrameViewFieldsScaling, TXMLReferenceFieldsView)
T_DEFINE_REFERENCE_CLASS(TXMLRefFrameViewFieldsScalingInput, TXMLRefFrameViewFieldsScaling)
T_DEFINE_REFERENCE_CLASS(TXMLRefFrameViewFieldsScalingOutput, TXMLRefFrameViewFieldsScaling)
T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewFieldsScaling, TFrame_ViewFields)
T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewFieldsScalingInput, TFrame_ViewFieldsScaling)
T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewFieldsScalingOutput, TFrame_ViewFieldsScaling)

namespace {

constexpr int kFieldsScalingEditLeft = 125;
constexpr int kFieldsScalingRowHeight = 26;

// A caption and its spin edit with the hexadecimal label beside it, on the design row.
TSpinEdit* FieldsScalingSpinRow(QWidget* frame, const QString& name, int row, QLabel*& caption,
                                const QString& text, QLabel*& hex) {
    // Rows are 26 apart from a top margin of 4: row 3 starts at 4 + 3 * 26 = 82, with its caption
    // 4 lower at 86 to line up with the text in the edit.
    const int top = 4 + row * kFieldsScalingRowHeight;
    caption = MakeLabel(frame, "Label_" + name, text, 4, top + 4);
    auto* spinEdit = MakeControl<TSpinEdit>(frame, "SpinEdit_" + name, {kFieldsScalingEditLeft, top, 80, 21});
    // A wide starting range; ShowIntField replaces it with the limits of the field once an integer
    // field is found.
    spinEdit->setRange(-1000000000, 1000000000);
    // The edit ends at 125 + 80 = 205, so the hexadecimal label at 125 + 86 = 211 leaves a gap of
    // 6.
    hex = MakeLabel(frame, "Label_" + name + "Hex", QString(), kFieldsScalingEditLeft + 86, top + 4);
    return spinEdit;
}

QLineEdit* FieldsScalingEditRow(QWidget* frame, const QString& name, int row, QLabel*& caption,
                                const QString& text) {
    const int top = 4 + row * kFieldsScalingRowHeight;
    caption = MakeLabel(frame, "Label_" + name, text, 4, top + 4);
    return MakeControl<QLineEdit>(frame, "Edit_" + name, {kFieldsScalingEditLeft, top, 90, 21});
}

} // namespace

// ---- definition ----

void TXMLRefFrameViewFieldsScaling::Create(TXmlDocument* document, const TXmlNode& node,
                                           const QString& xpath) {
    TXMLReferenceFieldsView::Create(document, node, xpath);
    // "DeadBand" is not among these IDs, so NestedFor finds it through its fallback and not
    // through this map.
    for (const QString& id : {QStringLiteral("RegAddr"), QStringLiteral("PolCls"), QStringLiteral("RegLow"),
                              QStringLiteral("RegHigh"), QStringLiteral("EngLow"), QStringLiteral("EngHigh")})
        FFound.insert(id, FindPlacedFieldView(*this, FieldViews(), id));
}

// ---- the frames ----

TFrame_ViewFieldsScaling::TFrame_ViewFieldsScaling()
    : Edit_EngLow(FieldsScalingEditRow(this, QStringLiteral("EngLow"), 0, Label_EngLow,
                                       QStringLiteral("Engineering Low"))),
      Edit_EngHigh(FieldsScalingEditRow(this, QStringLiteral("EngHigh"), 1, Label_EngHigh,
                                        QStringLiteral("Engineering High"))),
      SpinEdit_RegLow(FieldsScalingSpinRow(this, QStringLiteral("RegLow"), 2, Label_RegLow,
                                           QStringLiteral("Register Low"), Label_RegLowHex)),
      SpinEdit_RegHigh(FieldsScalingSpinRow(this, QStringLiteral("RegHigh"), 3, Label_RegHigh,
                                            QStringLiteral("Register High"), Label_RegHighHex)),
      ComboBox_ScaleType(
          MakeControl<QComboBox>(this, QStringLiteral("ComboBox_ScaleType"),
                                 {kFieldsScalingEditLeft, 4 + 4 * kFieldsScalingRowHeight, 145, 21})),
      Chart_Scale(MakeControl<TScalingChart>(this, QStringLiteral("Chart_Scale"), {290, 4, 270, 210})) {
    // The row helpers have set the label pointers by now, through their reference parameters. The
    // hexadecimal labels are declared after their spin edits, so a default initialiser on them in
    // the class would run later and overwrite those pointers.
    resize(ScaleValue(565), ScaleValue(218));
    Panel_FieldName->hide();
    Label_Units->hide();
    CheckBox_Override->hide();
    ComboBox_ScaleType->addItems({QStringLiteral("Default"), QStringLiteral("8-bit"),
                                  QStringLiteral("12-bit"), QStringLiteral("16 Bit Signed"),
                                  QStringLiteral("16 Bit Unsigned"), QStringLiteral("Custom")});
    Chart_Scale->SetAxisTitles(QStringLiteral("Engineering Value"), QStringLiteral("Register Value"));
    // The order of these two calls matters: UpdateChart addresses the full range as series 0 and
    // the scaling as series 1.
    Chart_Scale->AddSeries(QStringLiteral("FullRange"), QColor(255, 0, 0), 1, Qt::DashLine);
    Chart_Scale->AddSeries(QStringLiteral("Scaling"), QColor(0, 128, 0), 3);
    connect(SpinEdit_RegLow, &QSpinBox::valueChanged, this,
            Guarded([this] { SpinEditChanged(SpinEdit_RegLow, Label_RegLowHex); }));
    connect(SpinEdit_RegHigh, &QSpinBox::valueChanged, this,
            Guarded([this] { SpinEditChanged(SpinEdit_RegHigh, Label_RegHighHex); }));
    // textEdited fires for typing but not for setText, so loading the texts in RefreshAll does not
    // come through here. The spin edits' valueChanged has no such distinction.
    for (QLineEdit* edit : {Edit_EngLow, Edit_EngHigh})
        connect(edit, &QLineEdit::textEdited, this, Guarded([this] {
                    UpdateChart();
                    NestedValueChanged();
                }));
}

TFrame_ViewFieldsScaling::~TFrame_ViewFieldsScaling() = default;

// Without an integer field the edit is disabled and keeps the range and value it had.
void TFrame_ViewFieldsScaling::ShowIntField(TSpinEdit* spinEdit, TFieldDynamic* field) {
    TFieldInteger* integer = AsFieldInteger(field);
    spinEdit->setEnabled(integer != nullptr);
    if (!integer)
        return;
    // The limits go in before the value, so that the value is set against this field's range and
    // not the one left from before.
    spinEdit->SetMinValue(integer->Minimum());
    spinEdit->SetMaxValue(integer->Maximum());
    spinEdit->SetValue(integer->GetAsInteger());
}

// Asks the map of the definition first. A definition of another class, an ID outside the map and
// an ID recorded as null all go on to NestedDefinition.
TXMLReferenceFieldView* TFrame_ViewFieldsScaling::NestedFor(const QString& id) const {
    const auto* definition = dynamic_cast<const TXMLRefFrameViewFieldsScaling*>(FieldViewDefinition());
    TXMLReferenceFieldView* found = definition ? definition->FieldViewOf(id) : nullptr;
    return found ? found : NestedDefinition(id);
}

// UpdateChart calls this virtually. The input variant keeps this version, and the output variant
// overrides it.
TScalingLine TFrame_ViewFieldsScaling::ComputeLine(std::int32_t regLow, std::int32_t regHigh, float engLow,
                                                   float engHigh) const {
    return InputScalingLine(regLow, regHigh, engLow, engHigh);
}

// A virtual call made here reaches the variant's own RefreshAll, so the dead band is loaded too;
// from the base constructor it would stop at the base version.
void TFrame_ViewFieldsScaling::AfterConstruction() {
    TFrame_ViewFields::AfterConstruction();
    RefreshAll();
}

void TFrame_ViewFieldsScaling::RefreshAll() {
    // Setting a spin edit can fire its valueChanged handler in the middle of the load, so the
    // whole load is wrapped in RunUpdating.
    RunUpdating([this] {
        ShowIntField(SpinEdit_RegLow, NestedField(NestedFor(QStringLiteral("RegLow"))));
        ShowIntField(SpinEdit_RegHigh, NestedField(NestedFor(QStringLiteral("RegHigh"))));
        const std::array<std::pair<QLineEdit*, const char*>, 2> edits{
            {{Edit_EngLow, "EngLow"}, {Edit_EngHigh, "EngHigh"}}};
        for (const auto& [edit, id] : edits) {
            TFieldDynamic* field = NestedField(NestedFor(QString::fromLatin1(id)));
            edit->setEnabled(field != nullptr);
            edit->setText(field ? field->GetValueUsrStr() : QString());
        }
        // Written directly, because valueChanged stays silent when the loaded value equals the
        // present one: a register of 0 in a new spin edit would leave its label empty.
        Label_RegLowHex->setText(HexUnitsText(SpinEdit_RegLow->Value()));
        Label_RegHighHex->setText(HexUnitsText(SpinEdit_RegHigh->Value()));
        Label_RegLowHex->adjustSize();
        Label_RegHighHex->adjustSize();
    });
    // Drawn once at the end, when the four values belong together.
    UpdateChart();
}

// Recognises the wanted field by comparing pointers with what NestedFor gives. Registers come back
// as clamped integers and engineering values as doubles; an engineering text that does not parse
// ends at the Null below.
Variant TFrame_ViewFieldsScaling::NestedValue(const TXMLReferenceFieldView* nested) {
    float value = 0.0F;
    if (nested == NestedFor(QStringLiteral("RegLow")))
        return Variant(GetSpinEditClampedValue(SpinEdit_RegLow));
    if (nested == NestedFor(QStringLiteral("RegHigh")))
        return Variant(GetSpinEditClampedValue(SpinEdit_RegHigh));
    if (nested == NestedFor(QStringLiteral("EngLow")) && ParseEngineeringValue(Edit_EngLow->text(), value))
        return Variant(double(value));
    if (nested == NestedFor(QStringLiteral("EngHigh")) && ParseEngineeringValue(Edit_EngHigh->text(), value))
        return Variant(double(value));
    return Variant::Null();
}

bool TFrame_ViewFieldsScaling::IsValid() {
    float value = 0.0F;
    // Checks the spin edits' own values, not the clamped ones that NestedValue hands out. The
    // parsed number is dropped, as the success of the parse is what counts.
    const bool valid = IsSpinEditValueInRange(SpinEdit_RegLow) && IsSpinEditValueInRange(SpinEdit_RegHigh) &&
                       ParseEngineeringValue(Edit_EngLow->text(), value) &&
                       ParseEngineeringValue(Edit_EngHigh->text(), value);
    ShowValidity(!valid);
    return valid;
}

void TFrame_ViewFieldsScaling::SetEditorEnabled(bool enabled) {
    // The list type is spelled out because the pointers are of different classes and the compiler
    // could not deduce a common one.
    for (QWidget* editor : std::initializer_list<QWidget*>{Edit_EngLow, Edit_EngHigh, SpinEdit_RegLow,
                                                           SpinEdit_RegHigh, ComboBox_ScaleType})
        editor->setEnabled(enabled);
}

void TFrame_ViewFieldsScaling::SpinEditChanged(const TSpinEdit* spinEdit, QLabel* hexLabel) {
    hexLabel->setText(HexUnitsText(spinEdit->Value()));
    // The new text may be longer than the last one and would be cut off at the old width.
    hexLabel->adjustSize();
    UpdateChart();
    NestedValueChanged();
}

void TFrame_ViewFieldsScaling::UpdateChart() {
    float engLow = 0.0F;
    float engHigh = 0.0F;
    const bool visible = ParseEngineeringValue(Edit_EngLow->text(), engLow) &&
                         ParseEngineeringValue(Edit_EngHigh->text(), engHigh);
    // Hidden rather than left standing, so that no line of earlier values stays beside a text that
    // does not parse.
    Chart_Scale->setVisible(visible);
    if (!visible)
        return;
    // The clamped registers are the values NestedValue returns, so the chart shows what would be
    // handed on.
    const TScalingLine line = ComputeLine(GetSpinEditClampedValue(SpinEdit_RegLow),
                                          GetSpinEditClampedValue(SpinEdit_RegHigh), engLow, engHigh);
    Chart_Scale->SetSeriesPoints(0, line.FullRange[0], line.FullRange[1]);
    Chart_Scale->SetSeriesPoints(1, line.Scaling[0], line.Scaling[1]);
}

// Row 5 puts the dead band at 4 + 5 * 26 = 134, below the scale type box, which runs from 108 to
// 129.
TFrame_ViewFieldsScalingInput::TFrame_ViewFieldsScalingInput()
    : SpinEdit_DeadBand(FieldsScalingSpinRow(this, QStringLiteral("DeadBand"), 5, Label_DeadBand,
                                             QStringLiteral("Dead Band"), Label_DeadBandHex)) {
    // The chart is left alone, since the dead band is no argument of ComputeLine.
    connect(SpinEdit_DeadBand, &QSpinBox::valueChanged, this, Guarded([this] { NestedValueChanged(); }));
}

void TFrame_ViewFieldsScalingInput::RefreshAll() {
    RunUpdating(
        [this] { ShowIntField(SpinEdit_DeadBand, NestedField(NestedFor(QStringLiteral("DeadBand")))); });
    TFrame_ViewFieldsScaling::RefreshAll();
}

Variant TFrame_ViewFieldsScalingInput::NestedValue(const TXMLReferenceFieldView* nested) {
    // The null test keeps a null argument from matching a definition without a dead band, for
    // which NestedFor gives null as well.
    if (nested && nested == NestedFor(QStringLiteral("DeadBand")))
        return Variant(GetSpinEditClampedValue(SpinEdit_DeadBand));
    return TFrame_ViewFieldsScaling::NestedValue(nested);
}

TFrame_ViewFieldsScalingOutput::TFrame_ViewFieldsScalingOutput() {
    // The base constructor has set the input titles before this body runs; the second call
    // replaces them.
    Chart_Scale->SetAxisTitles(QStringLiteral("Register Value"), QStringLiteral("Engineering Value"));
}

TScalingLine TFrame_ViewFieldsScalingOutput::ComputeLine(std::int32_t regLow, std::int32_t regHigh,
                                                         float engLow, float engHigh) const {
    return OutputScalingLine(regLow, regHigh, engLow, engHigh);
}
