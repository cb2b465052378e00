/*
 * Fills the table of a unit's sensitivity blocks. The frame rebuilds its rows from the viewed
 * list, and each row fetches its block from the viewed object whenever text or drawing is asked
 * for, so it keeps no copy of the values. Titles, cell texts and drawing all select by the same
 * column constants.
 */
#include "FrameViewSensitivityBlocks.h"

#include "platform/SysUtils.h"
#include "project/IOCommon.h"
#include "project/ScalingFunctions.h"
#include "project/SensitivityBlockObject.h"
#include "project/UnitObject.h"
#include "views/CanvasFunctionsIO.h"
#include "views/FrameDrawGrid.h"

T_DEFINE_LIST_ITEM_CLASS(TListViewSensitivity, TListViewItem)
T_DEFINE_LIST_ITEM_CLASS(TListViewSensitivityBlock, TListViewSensitivity)
T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewSensitivityBlocks, TFrame_ViewTableManager)

namespace {

enum : int { colNumber = 0, colFirstRegister = 1, colCount = 2, colSensitivity = 3, ColumnCount = 4 };

} // namespace

// ---- rows ----

void TListViewSensitivity::BuildFieldIDs() {
    TListViewItem::BuildFieldIDs();
    // The column number doubles as the field ID that the other methods switch on, so a new column
    // needs its constant, a higher ColumnCount and a case in both text methods.
    for (int column = 0; column < ColumnCount; ++column)
        AddFieldID(0, column, {});
}

QString TListViewSensitivity::GetColumnTitle(int fieldId, int) {
    switch (fieldId) {
    case colNumber:
        return QStringLiteral("#");
    case colFirstRegister:
        return QStringLiteral("First Register");
    case colCount:
        return QStringLiteral("Count");
    case colSensitivity:
        return QStringLiteral("Sensitivity");
    default:
        return {};
    }
}

void TListViewSensitivityBlock::InitItem() {
    // The class inherits its columns from the heading row, so the heading state has to be switched
    // off for a block's row.
    SetHeading(false);
}

TSensitivityBlock* TListViewSensitivityBlock::Block() const {
    return AsSensitivityBlock(ViewedObject());
}

TUnit* TListViewSensitivityBlock::Unit() const {
    return FindOwnerUnit(ViewedObject());
}

// Needs a non-null block. The first register alone decides the format for the whole block.
QString SensitivityCellText(TSensitivityBlock* block) {
    const double sensitivity = block->GetSensitivity();
    const QString plain = FloatToStrGeneral(sensitivity);
    TUnit* unit = FindOwnerUnit(block);
    // Without a unit the register's type cannot be looked up, so the number appears without units
    // or percentage.
    if (!unit)
        return plain;
    TIORegisterDescription description;
    InitIORegisterDescription(description);
    unit->GetRegisterDescription(block->GetFirstRegister(), description);
    // Float registers and values spanning two or more registers show the number with the units
    // appended directly. Any other register shows a percentage followed by the stored number, so a
    // stored 50 ends in "% (50)".
    if (IsFloatRegisterType(description.RegType) || description.RegsPerValue >= 2)
        return plain + description.Units;
    return SensitivityRegisterToPercentText(sensitivity) + "% (" + plain + ")";
}

QString TListViewSensitivityBlock::GetCellText(int, int fieldId) {
    TSensitivityBlock* block = Block();
    // A row without a block shows empty cells.
    if (!block)
        return {};
    switch (fieldId) {
    case colNumber:
        return ListPositionText();
    case colFirstRegister:
        return IORegisterCellText(block, block->GetFirstRegister(), false);
    case colCount:
        return QString::number(block->GetCount());
    case colSensitivity:
        return SensitivityCellText(block);
    default:
        return {};
    }
}

void TListViewSensitivityBlock::DrawTextCell(QWidget* grid, int gridRow, const TDisplayProperties& properties,
                                             TGridDrawState state, const QRect& rect, int column,
                                             int fieldId) {
    // The register cell has its own drawing routine, which needs a block; without one the base
    // class draws the cell like the others.
    if (fieldId == colFirstRegister && Block())
        DrawRowRegisterCell(*this, Block()->GetFirstRegister(), grid, properties, state, rect);
    else
        TListViewSensitivity::DrawTextCell(grid, gridRow, properties, state, rect, column, fieldId);
}

// ---- frame ----

TSensitivityBlocks* TFrame_ViewSensitivityBlocks::Blocks() const {
    return AsSensitivityBlocks(ViewedList());
}

void TFrame_ViewSensitivityBlocks::CreateForObject(QObject* parent, TObject* object) {
    TFrame_ViewTableManager::CreateForObject(parent, object);
    // The rows come from the viewed list, so they are built after the base class has received the
    // object.
    BuildRows();
}

void TFrame_ViewSensitivityBlocks::BuildRows() {
    RebuildListRows(FrameTable());
}

void TFrame_ViewSensitivityBlocks::ViewNotify(const TViewNotification& record) {
    // The null test matters while the frame has no list: a record without an object would
    // otherwise compare equal to the missing list and be passed on.
    if (record.Obj && record.Obj == ViewedList())
        TFrame_ViewTableManager::ViewNotify(record);
}
