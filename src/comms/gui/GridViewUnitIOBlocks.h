// The I/O block grid of the diagnostics window: blocks of registers, eight values to a row, with their
// drawing and in-cell editors.
#pragma once

#include "project/IOCommon.h"
#include "views/CellEditors.h"
#include "views/GridViewItemObject.h"

class TUnitD8M;

// Notifications the block grid sends to its frame: the row count may have changed; a value editor
// committed its value (Data: the editor).
enum : std::int32_t { vnIOGridRowCount = 1802, vnIOGridValueCommitted = 3000 };

// The kinds of a block grid cell.
enum TIOBlockCellKind : int { ckDescription = 0, ckAddress = 1, ckCount = 2, ckValue = 3 };

// A grid of register blocks behind one header row: FixedColumns columns of description, address and
// count, then one column per value; a block takes ceil(Count / values per row) rows, at least one.
class TGridViewUnitIOBlocks : public TGridViewItem {
    Q_OBJECT
    T_DECLARE_CLASS(TGridViewUnitIOBlocks)
public:
    static constexpr int FixedColumnCount = 3;
    static constexpr int ValueColumnCount = 8;

    // A copy at the index; appended when the index is negative or past the end.
    void InsertBlock(const TIOBlockRecord& block, int index);
    void SetBlocks(const TIOBlockRecords& blocks);
    TIOBlockRecords& Blocks() { return FBlocks; }
    const TIOBlockRecords& Blocks() const { return FBlocks; }
    int FixedColumns() const { return FFixedColumns; }
    int ValuesPerRow() const;
    int RowsOfBlock(int block) const;
    // The cell at the grid position: its kind, index (the row within the block for the fixed columns,
    // the value index for a value) and block; false for a header row, a row past the blocks and a value
    // past the block's count.
    bool CellOf(int column, int row, int& kind, int& index, int& block) const;
    // The grid row of the block's first row; -1 for a block that does not exist.
    int FirstRowOfBlock(int block) const;

    // ---- framework hooks ----
    int GetRowCount() const override;
    int GetLineColumnCount(int line) override;
    bool HasRecordRow(int gridRow) const override;
    QString GetColumnTitle(int fieldId, int column) override;

protected:
    void CreateForObject(QObject* owner, TObject* description, TObject* object) override;

private:
    int FFixedColumns = FixedColumnCount;
    TIOBlockRecords FBlocks;
};

// The blocks of a D8 unit with the unit's local register ranges: texts by range type, the red address of a
// block outside every range, the Custom block's address and count editors and the value editors of the
// output ranges.
class TGridViewUnitZ8UZ : public TGridViewUnitIOBlocks {
    Q_OBJECT
    T_DECLARE_CLASS(TGridViewUnitZ8UZ)
public:
    // The general tab's twelve blocks, then "Custom".
    static TIOBlockRecords BuiltInBlocks();
    static TIOBlockRecord CustomBlock();

    // The range holding the address; nil when none.
    const TIOAddressRestrictionRange* RangeOf(std::int32_t address) const;
    // The text a cell shows and whether it is drawn red.
    QString CellText(int column, int row, bool* red = nullptr) const;
    // Whether the value cell may be edited, and the spin editor's bounds (not for a DFloat text editor).
    bool ValueEditable(int block, int index, bool& textEditor, int& minValue, int& maxValue) const;
    // The Count editor's upper bound for the block's row k.
    int CountMaximum(int block, int rowInBlock) const;
    // Sets a Custom block's address as its editor does: an even address of a 32-bit range moves down one
    // and a count past the range's end is cut (then 1802).
    void SetCustomAddress(int block, std::int32_t address);
    void SetCustomCount(int block, std::int32_t count);
    // From an editor: passes 3000 on to the frame when the editor's cell is a value of an existing block.
    void EditorCommitted(QObject* editor);

    TUnitD8M* Unit() const { return FUnit; }
    const TIOAddressRestrictionRangeArray& Ranges() const { return FRanges; }

    // ---- framework hooks ----
    QString GetCellText(int gridRow, int fieldId) override;
    void DrawTextCell(QWidget* grid, int gridRow, const TDisplayProperties& properties, TGridDrawState state,
                      const QRect& rect, int column, int fieldId) override;
    void EditCell(QWidget* grid, int gridRow, const TDisplayProperties& properties, int column,
                  int fieldId) override;
    void CellEdited(QObject* editor, int gridRow, int column, int line) override;

protected:
    void CreateForObject(QObject* owner, TObject* description, TObject* object) override;

private:
    QString ValueText(const TIOBlockRecord& block, int index) const;
    void EditValue(TDrawGrid* grid, int gridRow, int column, int block, int index,
                   const TDisplayProperties& properties);
    void NotifyRowCount();

    TUnitD8M* FUnit = nullptr;
    TIOAddressRestrictionRangeArray FRanges;
};

// The value editors of the diagnostics grid: Enter, or leaving the editor while it is live, commits the
// value to the row item (3000); failures are swallowed.
class TSpinEditTempZ8UZDiagnostics : public TSpinEditTemp, public TObject {
    Q_OBJECT
    T_DECLARE_CLASS(TSpinEditTempZ8UZDiagnostics)
public:
    explicit TSpinEditTempZ8UZDiagnostics(QWidget* owner);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

class TEditTempZ8UZDebug : public TEditTemp, public TObject {
    Q_OBJECT
    T_DECLARE_CLASS(TEditTempZ8UZDebug)
public:
    explicit TEditTempZ8UZDebug(QWidget* owner);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

// The hint of the value editors.
inline const QString IOValueEditorHint = QStringLiteral("Press Enter to Send");
