// The grid of a unit's sensitivity blocks: its frame and row items.
#pragma once

#include "views/FrameViewTableManager.h"
#include "views/ListViewItemObject.h"

class TSensitivityBlock;
class TSensitivityBlocks;
class TUnit;

// The heading row: "#", "First Register", "Count", "Sensitivity".
class TListViewSensitivity : public TListViewItem {
    Q_OBJECT
    T_DECLARE_CLASS(TListViewSensitivity)
public:
    void BuildFieldIDs() override;
    QString GetColumnTitle(int fieldId, int column) override;
};

// One block's row: its number, its first register as the unit names it, its count and its sensitivity
// (in the register's units, or as a percentage with the raw value).
class TListViewSensitivityBlock : public TListViewSensitivity {
    Q_OBJECT
    T_DECLARE_CLASS(TListViewSensitivityBlock)
public:
    void InitItem() override;
    QString GetCellText(int gridRow, int fieldId) override;
    void DrawTextCell(QWidget* grid, int gridRow, const TDisplayProperties& properties, TGridDrawState state,
                      const QRect& rect, int column, int fieldId) override;

    TSensitivityBlock* Block() const;
    TUnit* Unit() const;
};

// The sensitivity text of a block's row.
QString SensitivityCellText(TSensitivityBlock* block);

// The table of one sensitivity block list; Add opens the new-block dialog, Edit the selected block's.
class TFrame_ViewSensitivityBlocks : public TFrame_ViewTableManager {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewSensitivityBlocks)
public:
    TSensitivityBlocks* Blocks() const;
    // Rows again from the list.
    void BuildRows() override;
    // Only the records about the frame's list.
    void ViewNotify(const TViewNotification& record) override;

protected:
    void CreateForObject(QObject* parent, TObject* object) override;
};
