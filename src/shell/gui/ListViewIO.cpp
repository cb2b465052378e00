/*
 * Fills the rows of the I/O tables with column kinds, headings and cell texts. Each kind's
 * BuildFieldIDs lists the columns of its lines by kind number, and the same number later selects
 * the heading in IOColumnHeading and the text in IOCellText. A cell's text passes from GetCellText
 * through IOCellText, which answers the columns common to the point classes, to
 * ListViewIOKindText, which goes by the point's class. Data rows inherit the columns of their
 * heading class and differ only in clearing the heading flag.
 */
#include "ListViewIO.h"

#include "FrameViewIOsBase.h"
#include "foundation/AppStrings.h"
#include "foundation/BooleanUtils.h"
#include "foundation/FixedFormats.h"
#include "foundation/IniUnit.h"
#include "platform/SysUtils.h"
#include "project/IOAnalogueObject.h"
#include "project/IOObject.h"

T_DEFINE_CLASS(TListViewIO, TListViewItem)
T_DEFINE_LIST_ITEM_CLASS(TListViewDigitalInput, TListViewIO)
T_DEFINE_LIST_ITEM_CLASS(TListViewDigitalInputData, TListViewDigitalInput)
T_DEFINE_LIST_ITEM_CLASS(TListViewDigitalOutput, TListViewIO)
T_DEFINE_LIST_ITEM_CLASS(TListViewDigitalOutputData, TListViewDigitalOutput)
T_DEFINE_LIST_ITEM_CLASS(TListViewPulsedOutput, TListViewIO)
T_DEFINE_LIST_ITEM_CLASS(TListViewPulsedOutputData, TListViewPulsedOutput)
T_DEFINE_LIST_ITEM_CLASS(TListViewAnalogueInput, TListViewIO)
T_DEFINE_LIST_ITEM_CLASS(TListViewAnalogueInputData, TListViewAnalogueInput)
T_DEFINE_LIST_ITEM_CLASS(TListViewAnalogueOutput, TListViewIO)
T_DEFINE_LIST_ITEM_CLASS(TListViewAnalogueOutputData, TListViewAnalogueOutput)

namespace {

// A float in the general format with the PC's decimal separator.
QString ListViewIOFloatText(double value) {
    return FloatToStrPrecision(15, value);
}

// A single keeps about seven significant digits; more would show its binary noise.
QString ListViewIOSingleText(float value) {
    return SingleToStrPrecision(7, value);
}

// "%2.2f %2.2s => %s" with the PC's decimal separator.
QString ListViewIORangeEndText(double value, const QString& units, const QString& label) {
    // The number is formatted on its own, so that swapping the point for the PC's separator cannot
    // touch a point in the units or the label. The units are cut to two characters: 4.5, "mA" and
    // "Empty" give "4.50 mA => Empty", or "4,50 mA => Empty" where the separator is a comma.
    QString number = Format(QStringLiteral("%2.2f"), {value});
    number.replace(QLatin1Char('.'), LocalFormatSettings().DecimalSeparator);
    return Format(QStringLiteral("%s %2.2s => %s"), {number, units, label});
}

// Zero and negative times both read as "Disabled"; only a positive time shows its number.
QString ListViewIOFailSafeTimeText(std::int32_t seconds) {
    return seconds > 0 ? QString::number(seconds) : QStringLiteral("Disabled");
}

// The last step for analogue inputs and outputs alike: their own functions pass on the kinds they
// do not handle, and a kind unknown here too gives an empty text.
QString ListViewIOAnalogueText(TIOAnalogue& point, int kind) {
    switch (kind) {
    case iocOffset:
        return QString::number(point.GetZero()) + QStringLiteral(" Count");
    case iocMultiplier:
        return ListViewIOSingleText(point.GetSpan()) + QLatin1Char(' ') + point.ScalingUnits();
    case iocLowValue:
        // The low end converts a register that the point itself supplies, while the high end below
        // converts one constant used for all analogue points.
        return ListViewIORangeEndText(point.RegToEng(point.DefaultLowRegister()), point.Units(),
                                      point.GetLowLabel());
    case iocHighValue:
        return ListViewIORangeEndText(point.RegToEng(AnalogueHighRegister), point.Units(),
                                      point.GetHighLabel());
    case iocEngLow:
        return FloatToStrPrecision(6, point.GetEngLow()) + QLatin1Char(' ') + point.Units();
    case iocRegLow:
        return IORegisterText(point.GetRegLow());
    case iocEngHigh:
        return FloatToStrPrecision(6, point.GetEngHigh()) + QLatin1Char(' ') + point.Units();
    case iocRegHigh:
        return IORegisterText(point.GetRegHigh());
    default:
        return {};
    }
}

// Handles the kinds that only inputs have and leaves the rest to ListViewIOAnalogueText. A new
// input kind needs its case here, or its cells stay empty.
QString ListViewIOInputText(TIOAin& point, int kind) {
    switch (kind) {
    case iocFilterTime:
        return ListViewIOFloatText(point.GetFilterTime());
    case iocLowerSetpoint:
        return ListViewIOFloatText(point.GetSetPointLow());
    case iocUpperSetpoint:
        return ListViewIOFloatText(point.GetSetPointHigh());
    case iocSetpointInvert:
        return BoolToOnOff(point.GetSetPointInvert());
    case iocSetpointWindow:
        return BoolToOnOff(point.GetSetpointWindow());
    default:
        return ListViewIOAnalogueText(point, kind);
    }
}

QString ListViewIOOutputText(TIOAot& point, int kind) {
    switch (kind) {
    case iocFailSafeTime:
        return ListViewIOFailSafeTimeText(point.GetFailSafeTime());
    case iocFailSafeValue:
        return ListViewIOFloatText(point.GetFailSafeValue());
    default:
        return ListViewIOAnalogueText(point, kind);
    }
}

QString ListViewIOKindText(TIO& point, int kind) {
    // The first cast that succeeds decides the class. A digital or pulsed point asked for a kind
    // it lacks, such as a debounce time on an output, tries no further class and ends at the empty
    // text below.
    if (TIODot* output = AsIODot(&point)) {
        if (kind == iocFailSafeTime)
            return ListViewIOFailSafeTimeText(output->GetFailSafeTime());
        if (kind == iocFailSafeState)
            return BoolToOnOff(output->GetFailSafeState());
    } else if (TIODin* input = AsIODin(&point)) {
        if (kind == iocDebounceTime)
            return ListViewIOFloatText(input->GetDebounceTime());
    } else if (TIOPot* pulsed = AsIOPot(&point)) {
        if (kind == iocUpdateTime)
            return QString::number(pulsed->GetUpdateTime());
    } else if (TIOAin* input = AsIOAin(&point)) {
        return ListViewIOInputText(*input, kind);
    } else if (TIOAot* output = AsIOAot(&point)) {
        return ListViewIOOutputText(*output, kind);
    }
    return {};
}

} // namespace

QString IOColumnHeading(int kind) {
    const TAppIOColumns& c = AppStrings().IOColumns;
    // Indexed by TIOColumnKind, so the order must follow the enumeration: Low stands at 4 for
    // iocLowValue and Low2 at 6 for iocEngLow. A new kind needs its entry here as well; a missing
    // one would leave a null pointer at the end that the range check below does not catch.
    const QString* headings[iocKindCount] = {&c.Number,        &c.Name,    &c.Offset,        &c.Multiplier,
                                             &c.Low,           &c.High,    &c.Low2,          &c.RegLow,
                                             &c.High2,         &c.RegHigh, &c.FailSafeTime,  &c.FailSafeValue,
                                             &c.FailSafeState, &c.Filter,  &c.LowerSetpoint, &c.UpperSetpoint,
                                             &c.Invert,        &c.Window,  &c.DebounceTime,  &c.UpdateTime,
                                             &c.Address};
    return kind >= 0 && kind < iocKindCount ? *headings[kind] : QString();
}

QString IORegisterText(std::int32_t value) {
    return Format(QStringLiteral("%5d (%.4x Hex)"), {value, value});
}

QString IOCellText(TIO& point, int kind, int position) {
    switch (kind) {
    case iocNumber:
        // Positions count from 0, so the row at position 0 shows "1".
        return QString::number(position + 1);
    case iocName:
        return point.GetName();
    case iocAddress:
        return QString::number(point.GetRegister());
    default:
        return ListViewIOKindText(point, kind);
    }
}

// ---- TListViewIO ----

TIO* TListViewIO::Point() const {
    // Looked up from the viewed object at each call instead of being stored. The result can be
    // null, which the callers here test before using it.
    return AsIO(ViewedObject());
}

void TListViewIO::AddLine(int line, std::initializer_list<int> kinds) {
    for (const int kind : kinds)
        AddFieldID(line, kind, {});
}

QString TListViewIO::GetColumnTitle(int fieldId, int) {
    return IOColumnHeading(fieldId);
}

QString TListViewIO::GetCellText(int, int fieldId) {
    TIO* point = Point();
    // A heading row stays blank even when it views a point. The row's index becomes the position
    // from which the number column is counted.
    return point && !IsHeading() ? IOCellText(*point, fieldId, Index()) : QString();
}

int TListViewIO::ShowEditForm(QObject* owner, const TObjectArray&) {
    TIO* point = Point();
    return point ? point->EditModal(owner) : 0;
}

// ---- the kinds ----

void TListViewDigitalInput::BuildFieldIDs() {
    TListViewIO::BuildFieldIDs();
    AddLine(0, {iocNumber, iocName, iocDebounceTime, iocAddress});
}

void TListViewDigitalOutput::BuildFieldIDs() {
    TListViewIO::BuildFieldIDs();
    AddLine(0, {iocNumber, iocName, iocFailSafeTime, iocFailSafeState, iocAddress});
}

void TListViewPulsedOutput::BuildFieldIDs() {
    TListViewIO::BuildFieldIDs();
    AddLine(0, {iocNumber, iocName, iocUpdateTime, iocAddress});
}

void TListViewAnalogueInput::BuildFieldIDs() {
    TListViewIO::BuildFieldIDs();
    for (int line = 0; line < 3; ++line)
        AddLine(line, {iocNumber, iocName, iocFilterTime, iocLowerSetpoint, iocUpperSetpoint,
                       iocSetpointInvert, iocSetpointWindow, iocAddress});
    AddLine(0, {iocLowValue, iocHighValue});
    AddLine(1, {iocOffset, iocMultiplier});
    AddLine(2, {iocEngLow, iocRegLow, iocEngHigh, iocRegHigh});
}

bool TListViewAnalogueOutput::ShowsScaling() const {
    // The cast gives null when the owner is another kind of object or absent, and only then do the
    // settings decide. Without settings the scaling stays hidden.
    if (const auto* frame = qobject_cast<const TFrame_ViewAnalogueOutputs*>(Owner()))
        return frame->ShowsScaling();
    TTessoraINI* settings = TessoraINI();
    return settings && settings->GetDisplayAOTScaling();
}

void TListViewAnalogueOutput::BuildFieldIDs() {
    TListViewIO::BuildFieldIDs();
    for (int line = 0; line < 3; ++line)
        AddLine(line, {iocNumber, iocName, iocFailSafeTime, iocFailSafeValue, iocAddress});
    if (!ShowsScaling())
        return;
    AddLine(0, {iocLowValue, iocHighValue});
    AddLine(1, {iocOffset, iocMultiplier});
    AddLine(2, {iocRegLow, iocEngLow, iocRegHigh, iocEngHigh});
}

// GetCellText answers nothing for a heading, so a data row shows its point only once this flag is
// cleared.
void TListViewDigitalInputData::InitItem() {
    SetHeading(false);
}

void TListViewDigitalOutputData::InitItem() {
    SetHeading(false);
}

void TListViewPulsedOutputData::InitItem() {
    SetHeading(false);
}

void TListViewAnalogueInputData::InitItem() {
    SetHeading(false);
}

// The columns still come from the inherited BuildFieldIDs, so heading and data rows agree on the
// scaling columns as long as both have the same owner.
void TListViewAnalogueOutputData::InitItem() {
    SetHeading(false);
}
