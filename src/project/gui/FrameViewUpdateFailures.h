// The grid of a unit's fail-safe blocks: its frame, row items and cell texts.
#pragma once

#include "project/IOCommon.h"
#include "views/FrameViewTableManager.h"
#include "views/ListViewItemObject.h"

class TUpdateFailure;
class TUpdateFailures;

// The titles of the columns 0 "#", 1 "First Register", 2 "Count", 3 "Update Time", 8 "Startup Value" and
// 9 "Fail Value"; empty for any other number.
QString UpdateFailureColumnTitle(int column);
// A startup or fail value as the register shows it: the number with the units for floating-point and
// two-register values; else the level-coded value in engineering units (with an engineering range) or in
// percent, followed by the raw value in brackets.
QString UpdateFailureValueText(double value, const TIORegisterDescription& description);

// The heading row with the six shown columns.
class TListViewUpdateFailure : public TListViewItem {
    Q_OBJECT
    T_DECLARE_CLASS(TListViewUpdateFailure)
public:
    void BuildFieldIDs() override;
    QString GetColumnTitle(int fieldId, int column) override;
};

// One block's row.
class TListViewUpdateFailureData : public TListViewUpdateFailure {
    Q_OBJECT
    T_DECLARE_CLASS(TListViewUpdateFailureData)
public:
    void InitItem() override;
    QString GetCellText(int gridRow, int fieldId) override;
    void DrawTextCell(QWidget* grid, int gridRow, const TDisplayProperties& properties, TGridDrawState state,
                      const QRect& rect, int column, int fieldId) override;

    TUpdateFailure* Block() const;
};

// The table of one fail-safe list; Add opens "Fail Safe Block" for a new block, Edit for the selected one.
class TFrame_ViewUpdateFailures : public TFrame_ViewTableManager {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewUpdateFailures)
public:
    TUpdateFailures* Blocks() const;
    // Watches the list and rebuilds the rows.
    void LoadFromObject() override;
    void BuildRows() override;

protected:
    void CreateForObject(QObject* parent, TObject* object) override;
};
