// Table frames over object lists: TFrame_ViewList and the destination table of the project's units.
#pragma once

#include "views/FrameViewTableBase.h"

class TUnitBase;
class TUnits;

// A table of an object list, each item shown by its own row item; client-aligned, its table too.
class TFrame_ViewList : public TFrame_ViewTableBase {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewList)
public:
    TFrame_ViewList();

    // The heading, then a row per item of the list in its order.
    void Rebuild();
    virtual void BuildHeader() {}
    virtual void BuildRows();
    void SetDefaultAlign() override;

    TFrame_DrawGrid* FrameTable() const { return DrawGridFrame(); }
};

// "IP Address List": a row per selected network interface of every unit (5 columns, sortable by a click
// on their heading), kept in step with the unit list.
class TFrame_ViewUnitDestinationList : public TFrame_ViewList {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewUnitDestinationList)
public:
    static constexpr int ColumnCount = 5;

    TFrame_ViewUnitDestinationList();

    // Two rows: the destination heading over the unit list (one fixed row) and room for the first unit.
    void BuildHeader() override;
    void BuildRows() override;
    // 1501 adds the unit's rows, 1502 and 1504 remove them, 1505 puts the new unit's rows in place of the
    // old one's; every record repaints.
    void ViewNotify(const TViewNotification& record) override;

    TUnits* Units() const { return FUnits; }
    // The cell texts of the data rows, one line per row, "|" between the cells.
    QStringList RowTexts() const;

protected:
    void CreateForObject(QObject* parent, TObject* object) override;

private:
    void AddUnitRows(TUnitBase* unit);
    void RemoveUnitRows(TObject* unit);
    void SizeGrid();

    TUnits* FUnits = nullptr;
};
