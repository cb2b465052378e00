/*
 * Lays out a list of register blocks as grid rows and lets cells be edited in place. The base
 * class owns the geometry: CellOf turns a grid position into block, cell kind and index, and
 * painting, editing and committing all start from it. The unit class adds the register ranges,
 * which decide how a value is written, how many registers it takes and whether it may be changed.
 * Address and count edits change the block here, in CellEdited. A value edit leaves the block
 * alone: the editor calls EditorCommitted, which passes a notification on to the grid.
 */
#include "comms/gui/GridViewUnitIOBlocks.h"

#include "foundation/FixedFormats.h"
#include "project/UnitClassD8.h"
#include "views/GridsOverride.h"

#include <QKeyEvent>

#include <algorithm>
#include <cmath>
#include <limits>

T_DEFINE_LIST_ITEM_CLASS(TGridViewUnitIOBlocks, TGridViewItem)
T_DEFINE_LIST_ITEM_CLASS(TGridViewUnitZ8UZ, TGridViewUnitIOBlocks)
T_DEFINE_CLASS(TSpinEditTempZ8UZDiagnostics, TObject)
T_DEFINE_CLASS(TEditTempZ8UZDebug, TObject)

namespace {

// The Count editor's bound for an address outside the ranges, and the cap on the bound inside one.
constexpr int kIOBlockMaxCount = 200;
constexpr int kIOBlockMaxAddress = 65535;
// A DFloat value and a value without range: 2 decimals at 4 digits.
constexpr int kIOFloatPrecision = 4;
constexpr int kIOFloatDigits = 2;

bool IsWideType(TDataType type) {
    return type == DT_DWord || type == DT_DFloat;
}

// Registers a value takes in a range of the type.
int RegistersPerValue(TDataType type) {
    // Addresses count registers, so the next value of a wide range lies two addresses on.
    return IsWideType(type) ? 2 : 1;
}

QString ShortestText(double value) {
    return FloatToStrPrecision(15, value);
}

// False also for an index past the values held so far: a block may have a Count before it has any
// values.
bool IsValid(const TIOBlockRecord& block, int index) {
    return index >= 0 && index < block.Values.size() && block.Values[index].State == 0;
}

bool IsIOBlockEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Sends the editor's value to its row item once: the editor goes out of live first.
template <class E> void CommitEditor(E& editor) {
    if (!editor.GetLive())
        return;
    // Must come before the commit: if handling the commit takes the focus away, focusOutEvent
    // calls in here again, and the live check then stops a second send. The editor does not go
    // live again when the commit fails.
    editor.SetLive(false);
    // CommitEditor runs inside Qt event handlers, and Qt does not support exceptions passing
    // through its event loop.
    try {
        if (auto* item = dynamic_cast<TGridViewUnitZ8UZ*>(editor.GetRowItem()))
            item->EditorCommitted(&editor);
    } catch (...) {
        // A failing commit sends nothing.
    }
}

} // namespace

// ---- TGridViewUnitIOBlocks ----

void TGridViewUnitIOBlocks::CreateForObject(QObject* owner, TObject* description, TObject* object) {
    TGridViewItem::CreateForObject(owner, description, object);
    // ValuesPerRow is derived from this column count, 3 + 8 = 11, so changing it changes how every
    // block wraps.
    SetColumnCount(FFixedColumns + ValueColumnCount);
    SetFixedRowCount(1);
}

void TGridViewUnitIOBlocks::InsertBlock(const TIOBlockRecord& block, int index) {
    if (index < 0 || index > FBlocks.size())
        FBlocks.append(block);
    else
        FBlocks.insert(index, block);
}

// Sends no row count notification, although the number of rows may change.
void TGridViewUnitIOBlocks::SetBlocks(const TIOBlockRecords& blocks) {
    FBlocks = blocks;
}

int TGridViewUnitIOBlocks::ValuesPerRow() const {
    // GetColumnCount is not const, hence the cast. The lower bound of 1 keeps RowsOfBlock from
    // dividing by zero.
    return std::max(1, const_cast<TGridViewUnitIOBlocks*>(this)->GetColumnCount() - FFixedColumns);
}

int TGridViewUnitIOBlocks::RowsOfBlock(int block) const {
    if (block < 0 || block >= FBlocks.size())
        return 0;
    const int perRow = ValuesPerRow();
    // Rounds up: with 8 values to a row, a Count of 20 gives 27 / 8 = 3 rows. A Count of 0 gives 7
    // / 8 = 0, raised to 1, so an empty Custom block keeps a row in which its address and count
    // can be edited.
    return std::max(1, (FBlocks[block].Count + perRow - 1) / perRow);
}

int TGridViewUnitIOBlocks::FirstRowOfBlock(int block) const {
    if (block < 0 || block >= FBlocks.size())
        return -1;
    int row = FixedRowCount();
    for (int b = 0; b < block; ++b)
        row += RowsOfBlock(b);
    return row;
}

// Has to add up the same RowsOfBlock values that CellOf walks through. The built-in list, with no
// Count above 8, gives 1 header + 12 + 1 Custom = 14 rows.
int TGridViewUnitIOBlocks::GetRowCount() const {
    int rows = FixedRowCount();
    for (int b = 0; b < FBlocks.size(); ++b)
        rows += RowsOfBlock(b);
    return rows;
}

int TGridViewUnitIOBlocks::GetLineColumnCount(int) {
    return GetColumnCount();
}

bool TGridViewUnitIOBlocks::HasRecordRow(int gridRow) const {
    return gridRow >= FixedRowCount() && gridRow < GetRowCount();
}

// Walks the blocks, taking each one's rows off the offset until the offset falls inside a block.
// The output arguments may be written even when the result is false, so they count only after a
// true result.
bool TGridViewUnitIOBlocks::CellOf(int column, int row, int& kind, int& index, int& block) const {
    int offset = row - FixedRowCount();
    if (offset < 0 || column < 0)
        return false;
    for (int b = 0; b < FBlocks.size(); ++b) {
        const int rows = RowsOfBlock(b);
        if (offset >= rows) {
            offset -= rows;
            continue;
        }
        block = b;
        // The fixed column's number serves directly as the cell kind, so the order of these
        // columns must match TIOBlockCellKind.
        if (column < FFixedColumns) {
            kind = column;
            index = offset;
            return true;
        }
        const int valueColumn = column - FFixedColumns;
        if (valueColumn >= ValuesPerRow())
            return false;
        kind = ckValue;
        // For a Count of 20, the third row (offset 2) holds indexes 16 to 23: value column 3 is
        // index 19 and exists, value column 4 is index 20 and is rejected below.
        index = offset * ValuesPerRow() + valueColumn;
        return index < FBlocks[b].Count;
    }
    return false;
}

QString TGridViewUnitIOBlocks::GetColumnTitle(int, int column) {
    switch (column) {
    case ckDescription:
        return QStringLiteral("Description");
    case ckAddress:
        return QStringLiteral("Address");
    case ckCount:
        return QStringLiteral("Count");
    default:
        return column >= FFixedColumns ? QString::number(column - FFixedColumns + 1) : QString();
    }
}

// ---- TGridViewUnitZ8UZ ----

TIOBlockRecords TGridViewUnitZ8UZ::BuiltInBlocks() {
    struct TBuiltIn {
        const char* Description;
        std::int32_t Address;
        std::int32_t Count;
    };
    static constexpr TBuiltIn kBlocks[] = {
        {"Digital Inputs", 10001, 8},          {"Digital Outputs", 1, 8},
        {"Pulsed Outputs", 46001, 4},          {"Pulsed Inputs", 36001, 4},
        {"Analogue Inputs (mA)", 38001, 4},    {"Analogue Setpoint States (mA)", 10009, 4},
        {"Analogue Inputs (V)", 38017, 4},     {"Analogue Setpoint States (V)", 10017, 4},
        {"Supply Voltages (V)", 38009, 4},     {"Supply Setpoint States", 10013, 4},
        {"Pulsed Input Rates (Hz)", 38025, 4}, {"Analogue Outputs", 48001, 2},
    };
    TIOBlockRecords blocks;
    // The blocks start without values, so their value cells show "-" until Values is filled.
    for (const TBuiltIn& block : kBlocks)
        blocks.append({QString::fromLatin1(block.Description), block.Address, block.Count, false, {}});
    blocks.append(CustomBlock());
    return blocks;
}

TIOBlockRecord TGridViewUnitZ8UZ::CustomBlock() {
    return {QStringLiteral("Custom"), 1, 0, true, {}};
}

void TGridViewUnitZ8UZ::CreateForObject(QObject* owner, TObject* description, TObject* object) {
    TGridViewUnitIOBlocks::CreateForObject(owner, description, object);
    // The ranges are fetched once, here. For an object that is no D8 unit they are not fetched at
    // all.
    FUnit = AsUnitD8M(object);
    if (FUnit)
        FRanges = FUnit->LocalRangeGetter()();
}

const TIOAddressRestrictionRange* TGridViewUnitZ8UZ::RangeOf(std::int32_t address) const {
    const int index = IndexOfRestrictionRange(FRanges, address, 0);
    return index >= 0 ? FRanges[index] : nullptr;
}

// Tests the state before the number, as only state 0 carries a value to show. The range of the
// block's start address sets the format for the whole block; without a range the value is shown
// like a DFloat.
QString TGridViewUnitZ8UZ::ValueText(const TIOBlockRecord& block, int index) const {
    if (index >= block.Values.size())
        return QStringLiteral("-");
    const TRegReadValueState& value = block.Values[index];
    if (value.State == 5)
        return QStringLiteral("x");
    if (value.State != 0)
        return QStringLiteral("-");
    const TIOAddressRestrictionRange* range = RangeOf(block.Address);
    switch (range ? range->Type() : DT_DFloat) {
    case DT_Bit:
        return value.Value == 0   ? QStringLiteral("OFF")
               : value.Value == 3 ? QStringLiteral("-")
                                  : QStringLiteral("ON");
    case DT_Word:
    case DT_DWord:
        return ShortestText(value.Value);
    case DT_DFloat:
        return FloatToStrF(value.Value, TFloatFormat::Fixed, kIOFloatPrecision, kIOFloatDigits,
                           LocalFormatSettings());
    default:
        return {};
    }
}

QString TGridViewUnitZ8UZ::CellText(int column, int row, bool* red) const {
    if (red)
        *red = false;
    int kind = 0;
    int index = 0;
    int b = 0;
    if (!CellOf(column, row, kind, index, b))
        return {};
    const TIOBlockRecord& block = Blocks()[b];
    const int perRow = ValuesPerRow();
    switch (kind) {
    case ckDescription:
        return index == 0 ? block.Description : QString();
    case ckAddress: {
        const TIOAddressRestrictionRange* range = RangeOf(block.Address);
        // With no range the register width is unknown, so the address of a further row advances by
        // one register per value.
        if (!range) {
            if (red)
                *red = true;
            return QString::number(block.Address + perRow * index);
        }
        if (range->Type() == DT_NotDefined)
            return {};
        // The address of the row's first value: a DFloat block at 46001 with 8 values to a row
        // shows 46001 + 2 * 8 * 1 = 46017 in its second row.
        return QString::number(block.Address + RegistersPerValue(range->Type()) * perRow * index);
    }
    case ckCount:
        // The count of this row, not of the block: a Count of 20 shows as 8, 8 and 4.
        return QString::number(std::min(perRow, block.Count - perRow * index));
    default:
        return ValueText(block, index);
    }
}

QString TGridViewUnitZ8UZ::GetCellText(int gridRow, int fieldId) {
    return CellText(fieldId, gridRow);
}

void TGridViewUnitZ8UZ::DrawTextCell(QWidget* grid, int gridRow, const TDisplayProperties& properties,
                                     TGridDrawState, const QRect& rect, int column, int) {
    bool red = false;
    const QString text = CellText(column, gridRow, &red);
    TDisplayProperties shown = properties;
    if (red) {
        shown.UseTextColour = true;
        shown.TextColour = Qt::red;
    }
    DrawCellText(text, grid, GetTextRect(rect), shown);
}

// The output arguments are meaningful only when the result is true.
bool TGridViewUnitZ8UZ::ValueEditable(int block, int index, bool& textEditor, int& minValue,
                                      int& maxValue) const {
    if (block < 0 || block >= Blocks().size() || index < 0 || index >= Blocks()[block].Count)
        return false;
    const std::int32_t address = Blocks()[block].Address;
    const TIOAddressRestrictionRange* range = RangeOf(address);
    if (!range || range->Direction() != IODirOut)
        return false;
    textEditor = range->Type() == DT_DFloat;
    minValue = 0;
    switch (range->Type()) {
    case DT_Bit:
        maxValue = 1;
        break;
    case DT_Word:
        maxValue = 65535;
        break;
    case DT_DWord:
    case DT_DFloat:
        // The bounds are ints, so a DWord can be entered only up to 2147483647.
        maxValue = std::numeric_limits<std::int32_t>::max();
        break;
    default:
        return false;
    }
    // The value's first register must still lie in the range. For a wide block at 46001 in a range
    // ending at 46008, index 3 starts at 46007 and passes, index 4 starts at 46009 and fails.
    return range->Last() >= address + RegistersPerValue(range->Type()) * index;
}

int TGridViewUnitZ8UZ::CountMaximum(int block, int rowInBlock) const {
    const TIOBlockRecord& record = Blocks()[block];
    const TIOAddressRestrictionRange* range = RangeOf(record.Address);
    if (!range)
        return kIOBlockMaxCount;
    const int perRow = ValuesPerRow();
    // Counts the values that fit from the address to the range's end. A wide block at 46001 with a
    // range ending at 46008 gives, for its first row, 7 / 2 + 1 = 4.
    const int maximum = IsWideType(range->Type())
                            ? (range->Last() - 2 * perRow * rowInBlock - record.Address) / 2 + 1
                            : range->Last() - perRow * rowInBlock - record.Address + 1;
    return std::clamp(maximum, 0, kIOBlockMaxCount);
}

void TGridViewUnitZ8UZ::NotifyRowCount() {
    NotifyGrid(MakeViewNotification(vnIOGridRowCount, this, GetRowCount()));
}

void TGridViewUnitZ8UZ::SetCustomAddress(int block, std::int32_t address) {
    TIOBlockRecord& record = Blocks()[block];
    record.Address = address;
    const TIOAddressRestrictionRange* range = RangeOf(address);
    if (!range)
        return;
    const bool wide = IsWideType(range->Type());
    // Wide values start at odd addresses: 46002 becomes 46001. This comes before the count check,
    // which needs the final address.
    if (wide && record.Address % 2 == 0)
        --record.Address;
    const int registers = RegistersPerValue(range->Type());
    if (record.Address + registers * record.Count - 1 <= range->Last())
        return;
    // With a range ending at 46008, a wide block at 46005 with Count 4 would reach 46012, so it is
    // cut to 3 / 2 + 1 = 2 values, at 46005 and 46007.
    record.Count = wide ? (range->Last() - record.Address) / 2 + 1 : range->Last() - record.Address + 1;
    NotifyRowCount();
}

void TGridViewUnitZ8UZ::SetCustomCount(int block, std::int32_t count) {
    Blocks()[block].Count = count;
    // Call after changing the block, since the notification carries the row count worked out at
    // that moment.
    NotifyRowCount();
}

void TGridViewUnitZ8UZ::EditCell(QWidget* grid, int gridRow, const TDisplayProperties& properties, int column,
                                 int) {
    TDrawGrid* drawGrid = AsDrawGrid(grid);
    int kind = 0;
    int index = 0;
    int b = 0;
    if (!drawGrid || !CellOf(column, gridRow, kind, index, b))
        return;
    const TIOBlockRecord& block = Blocks()[b];
    const auto closed = [this](QObject*) { EditorClosed(); };
    switch (kind) {
    case ckAddress:
        if (block.Custom)
            CreateSpinEditorWithRange({}, this, block.Address, drawGrid, gridRow, column, CurrentLine(),
                                      properties, closed, 1, kIOBlockMaxAddress);
        break;
    case ckCount:
        if (block.Custom)
            CreateSpinEditorWithRange({}, this, block.Count, drawGrid, gridRow, column, CurrentLine(),
                                      properties, closed, 0, CountMaximum(b, index));
        break;
    case ckValue:
        EditValue(drawGrid, gridRow, column, b, index, properties);
        break;
    default:
        break;
    }
}

void TGridViewUnitZ8UZ::EditValue(TDrawGrid* grid, int gridRow, int column, int block, int index,
                                  const TDisplayProperties& properties) {
    bool textEditor = false;
    int minValue = 0;
    int maxValue = 0;
    if (!ValueEditable(block, index, textEditor, minValue, maxValue))
        return;
    // The right half of the cell.
    TDisplayProperties half = properties;
    const QRect cell = grid->CellRect(column, gridRow);
    half.HasRect = true;
    half.Row = gridRow;
    half.Col = column;
    // The left half stays uncovered, so the present value can be seen while a new one is typed.
    half.Rect = QRect(cell.left() + cell.width() / 2, cell.top(), cell.width() / 2, cell.height());
    const TIOBlockRecord& record = Blocks()[block];
    // Without a valid reading the text editor opens empty and the spin editor starts at 0.
    const bool valid = IsValid(record, index);
    const double current = valid ? record.Values[index].Value : 0;
    const auto closed = [this](QObject*) { EditorClosed(); };
    QWidget* editor = nullptr;
    if (textEditor) {
        editor = CreateTextEditor([](QWidget* owner) { return new TEditTempZ8UZDebug(owner); }, this,
                                  valid ? ShortestText(current) : QString(), grid, gridRow, column,
                                  CurrentLine(), half, closed);
    } else {
        const double truncated = std::trunc(current);
        // Clamped while still a double, because converting a double outside int's range is
        // undefined. In a Word range 70000.9 becomes 70000, then 65535.
        const int start = int(std::clamp<double>(truncated, minValue, maxValue));
        editor = CreateSpinEditorWithRange(
            [](QWidget* owner) { return new TSpinEditTempZ8UZDiagnostics(owner); }, this, start, grid,
            gridRow, column, CurrentLine(), half, closed, minValue, maxValue);
    }
    editor->setToolTip(IOValueEditorHint);
}

void TGridViewUnitZ8UZ::CellEdited(QObject* editor, int gridRow, int column, int) {
    const TSpinEditTemp* spin = AsSpinEditTemp(editor);
    int kind = 0;
    int index = 0;
    int b = 0;
    // Built-in blocks are rejected here, so their address and count stay fixed. Value cells of the
    // Custom block drop out below, as they go through EditorCommitted instead.
    if (!spin || !CellOf(column, gridRow, kind, index, b) || !Blocks()[b].Custom)
        return;
    if (kind == ckAddress)
        SetCustomAddress(b, spin->Value());
    else if (kind == ckCount)
        SetCustomCount(b, spin->Value());
    else
        return;
    // Repaints the whole view, since a new address or count affects other cells of the block and
    // the rows below it.
    if (TDrawGrid* grid = AttachedGrid())
        grid->viewport()->update();
}

void TGridViewUnitZ8UZ::EditorCommitted(QObject* editor) {
    const auto* link = dynamic_cast<TCellEditorLink*>(editor);
    int kind = 0;
    int index = 0;
    int b = 0;
    // The cell is looked up again from the editor's position, as the blocks may have changed while
    // it was open. A cell that no longer holds a value sends nothing.
    if (!link || !CellOf(link->GetCol(), link->GetRow(), kind, index, b) || kind != ckValue)
        return;
    // Only the value index goes along as a number; the block has to be found from the editor's
    // cell.
    NotifyGrid(MakeViewNotificationEx(vnIOGridValueCommitted, this, 0, dynamic_cast<TObject*>(editor), index,
                                      nullptr));
}

// ---- the value editors ----

TSpinEditTempZ8UZDiagnostics::TSpinEditTempZ8UZDiagnostics(QWidget* owner) : TSpinEditTemp(owner) {}

void TSpinEditTempZ8UZDiagnostics::keyPressEvent(QKeyEvent* event) {
    if (IsIOBlockEnter(event->key()) && GetLive()) {
        // Takes in text typed but not yet parsed, so that Value() below returns what the user
        // sees.
        interpretText();
        SetValue(std::clamp(Value(), MinValue(), MaxValue()));
        // Commit before EndLive: CommitEditor does nothing once the editor is no longer live.
        CommitEditor(*this);
        EndLive();
        return;
    }
    TSpinEditTemp::keyPressEvent(event);
}

void TSpinEditTempZ8UZDiagnostics::focusOutEvent(QFocusEvent* event) {
    // A pop-up menu taking the focus does not count as leaving the editor, so nothing is sent
    // then.
    if (event->reason() != Qt::PopupFocusReason && GetLive()) {
        interpretText();
        SetValue(std::clamp(Value(), MinValue(), MaxValue()));
        CommitEditor(*this);
    }
    TSpinEditTemp::focusOutEvent(event);
}

TEditTempZ8UZDebug::TEditTempZ8UZDebug(QWidget* owner) : TEditTemp(owner) {}

void TEditTempZ8UZDebug::keyPressEvent(QKeyEvent* event) {
    if (IsIOBlockEnter(event->key()) && GetLive()) {
        CommitEditor(*this);
        EndLive();
        return;
    }
    TEditTemp::keyPressEvent(event);
}

void TEditTempZ8UZDebug::focusOutEvent(QFocusEvent* event) {
    // Needs no live test of its own, because CommitEditor makes it; after Enter the loss of focus
    // therefore sends nothing more.
    if (event->reason() != Qt::PopupFocusReason)
        CommitEditor(*this);
    TEditTemp::focusOutEvent(event);
}
