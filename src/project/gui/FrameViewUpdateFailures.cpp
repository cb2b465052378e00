/*
 * Shows a list of fail-safe blocks as a table whose cell texts are read from the blocks on
 * request. Creating the frame ends in LoadFromObject, which registers the viewed list and then
 * rebuilds the rows. A row finds its block through its viewed object, and the field ID it
 * registered for a column selects the title, the text and the way the cell is drawn. Analogue
 * values go through UpdateFailureValueText, which needs the register's description from the owning
 * unit; bit blocks read ON or OFF.
 */
#include "FrameViewUpdateFailures.h"

#include "platform/SysUtils.h"
#include "project/ScalingFunctions.h"
#include "project/UpdateFailureObject.h"
#include "views/CanvasFunctionsIO.h"

T_DEFINE_LIST_ITEM_CLASS(TListViewUpdateFailure, TListViewItem)
T_DEFINE_LIST_ITEM_CLASS(TListViewUpdateFailureData, TListViewUpdateFailure)
T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewUpdateFailures, TFrame_ViewTableManager)

namespace {

// These numbers serve as field IDs and as the argument of the public UpdateFailureColumnTitle, so
// the gap between 3 and 8 must stay: renumbering would change what callers outside get.
enum : int {
    ufColNumber = 0,
    ufColFirstRegister = 1,
    ufColCount = 2,
    ufColUpdateTime = 3,
    ufColStartupValue = 8,
    ufColFailValue = 9
};
// The order here is the order in which BuildFieldIDs adds the fields. A column added here also
// needs a case in UpdateFailureColumnTitle and in GetCellText, or it stays blank.
constexpr int ShownColumns[] = {ufColNumber,     ufColFirstRegister, ufColCount,
                                ufColUpdateTime, ufColStartupValue,  ufColFailValue};

QString OnOff(double value) {
    return value != 0 ? QStringLiteral("ON") : QStringLiteral("OFF");
}

} // namespace

QString UpdateFailureColumnTitle(int column) {
    switch (column) {
    case ufColNumber:
        return QStringLiteral("#");
    case ufColFirstRegister:
        return QStringLiteral("First Register");
    case ufColCount:
        return QStringLiteral("Count");
    case ufColUpdateTime:
        // The dialog's word for the same value.
        return QStringLiteral("Fail Time Out (Sec)");
    case ufColStartupValue:
        return QStringLiteral("Startup Value");
    case ufColFailValue:
        return QStringLiteral("Fail Value");
    default:
        return {};
    }
}

QString UpdateFailureValueText(double value, const TIORegisterDescription& description) {
    const QString raw = FloatToStrGeneral(value);
    // Tested before the engineering range, so a floating-point or two-register value is never
    // scaled, even if its description has a range.
    if (IsFloatRegisterType(description.RegType) || description.RegsPerValue >= 2)
        return raw + description.Units;
    // Equal ends mean that no range is set; a description with 0 and 0 falls through to the
    // percentage.
    if (description.EngLow != description.EngHigh)
        return LevelRegisterToEngineeringText(value, description.EngLow, description.EngHigh) +
               description.Units + "  (" + raw + ")";
    return LevelRegisterToPercentText(value) + "%  (" + raw + ")";
}

// ---- rows ----

void TListViewUpdateFailure::BuildFieldIDs() {
    TListViewItem::BuildFieldIDs();
    for (const int column : ShownColumns)
        AddFieldID(0, column, {});
}

QString TListViewUpdateFailure::GetColumnTitle(int fieldId, int) {
    return UpdateFailureColumnTitle(fieldId);
}

void TListViewUpdateFailureData::InitItem() {
    SetHeading(false);
}

TUpdateFailure* TListViewUpdateFailureData::Block() const {
    return AsUpdateFailure(ViewedObject());
}

QString TListViewUpdateFailureData::GetCellText(int, int fieldId) {
    TUpdateFailure* block = Block();
    // A row without a block gives empty cells; the code below relies on this check, including the
    // lambda that captures the pointer.
    if (!block)
        return {};
    const auto valueText = [block](double value) {
        return UpdateFailureValueText(value, GetOwnerUnitRegisterDescription(block, block->GetAddress()));
    };
    switch (fieldId) {
    case ufColNumber:
        return ListPositionText();
    case ufColFirstRegister:
        return IORegisterCellText(block, block->GetAddress(), false);
    case ufColCount:
        return QString::number(block->GetCount());
    case ufColUpdateTime:
        return QString::number(block->GetTimeOut());
    case ufColStartupValue:
        // The two flags have opposite senses: a startup value is shown when its flag is set, a
        // fail value when its flag is clear.
        if (!block->GetInitialiseAtStartup())
            return QStringLiteral("Invalid");
        return block->IsBitBlock() ? OnOff(block->GetStateStartup()) : valueText(block->GetStateStartup());
    case ufColFailValue:
        if (block->GetInvalidate())
            return QStringLiteral("Invalid");
        return block->IsBitBlock() ? OnOff(block->GetStateFail()) : valueText(block->GetStateFail());
    default:
        return {};
    }
}

void TListViewUpdateFailureData::DrawTextCell(QWidget* grid, int gridRow,
                                              const TDisplayProperties& properties, TGridDrawState state,
                                              const QRect& rect, int column, int fieldId) {
    // The register cell is drawn from the address directly, so the block is checked first; a row
    // without one takes the ordinary text path.
    if (fieldId == ufColFirstRegister && Block())
        DrawRowRegisterCell(*this, Block()->GetAddress(), grid, properties, state, rect);
    else
        TListViewUpdateFailure::DrawTextCell(grid, gridRow, properties, state, rect, column, fieldId);
}

// ---- frame ----

TUpdateFailures* TFrame_ViewUpdateFailures::Blocks() const {
    return AsUpdateFailures(ViewedList());
}

void TFrame_ViewUpdateFailures::CreateForObject(QObject* parent, TObject* object) {
    TFrame_ViewTableManager::CreateForObject(parent, object);
    LoadFromObject();
}

void TFrame_ViewUpdateFailures::LoadFromObject() {
    RegisterViewedObject();
    BuildRows();
}

void TFrame_ViewUpdateFailures::BuildRows() {
    RebuildListRows(FrameTable());
}
