// The grid item: one row item that answers for every row of a grid from a query result table.
#pragma once

#include "ListViewItemObject.h"

#include <memory>

class TConfigObjTableView;
class TDrawGrid;
class TXMLRefGridViewDesc;

// A result table class's maker (owner: the grid item); set on the class to make a grid item use it.
using TResultTableMaker = std::unique_ptr<TConfigObjTableView>(TObject* owner);

// Stands for the whole grid: the columns come from the grid view description's field sets, the rows from
// a result table with one row per shown object, behind the fixed (heading) rows. A first column named
// "RecordIndex" or "RowNumber" numbers the rows and is a fixed column. Selection lives in the result
// table when the item is selectable, else it is the attached grid's current row.
class TGridViewItem : public TListViewItem {
    Q_OBJECT
    T_DECLARE_CLASS(TGridViewItem)
public:
    TGridViewItem();
    ~TGridViewItem() override;

    // ---- overrides ----
    int MeasureFieldCellWidth(QWidget* grid, int gridRow, TXMLReferenceFieldDef* column, int line) override;
    void LoadFromObject() override {}
    QString GetFieldDefCellText(int gridRow, int line, TXMLReferenceFieldDef* definition,
                                int column) override;
    void DrawFieldDefCell(QWidget* grid, int gridRow, const TDisplayProperties& properties,
                          TGridDrawState state, const QRect& rect,
                          TXMLReferenceFieldDef* definition) override;
    void PaintCellBackground(QWidget* grid, int gridRow, const TDisplayProperties& properties,
                             TGridDrawState state, const QRect& rect, int column, int line) override;
    void PaintFieldBackground(QWidget*, const TDisplayProperties&, TGridDrawState, const QRect&,
                              int) override {}
    void PaintFieldDefBackground(QWidget*, const TDisplayProperties&, TGridDrawState, const QRect&,
                                 TXMLReferenceFieldDef*) override {}
    int GetColumnCount() override;

    // ---- virtual operations added ----
    virtual void SetColumnCount(int count);
    virtual int GetRowCount() const;
    virtual void SetRowCount(int count);
    virtual void SortRows(int line, int column, bool ascending);
    virtual int MeasureHeadingWidth(QWidget* grid, int line, int column);
    virtual int MeasureHeadingWidthOf(QWidget* grid, int line, TXMLReferenceFieldDef* column);
    virtual int MeasureColumnWidth(QWidget* grid, int line, bool includeHeading, int column);
    virtual int MeasureFieldColumnWidth(QWidget* grid, int line, bool includeHeading,
                                        TXMLReferenceFieldDef* column);
    // Whether the grid row shows a record: a row of the result table here.
    virtual bool HasRecordRow(int gridRow) const;

    // ---- rows ----
    // A new result table filled with the items of the viewed list, each through AddRow.
    void ReloadRows();
    // The result row's index; -2 without a table or when the row script hides the object.
    int AddRow(TObject* object, int position);
    void RemoveObjectRows(TObject* object);
    void DeleteResultRow(int gridRow);
    // The number a "RecordIndex" or "RowNumber" column shows in a data row; false for other columns.
    bool GetNumberCellText(int gridRow, const TXMLReferenceFieldDef* definition, QString& text) const;

    // ---- selection ----
    void SelectRow(int gridRow);
    bool IsRowSelected(int gridRow) const;
    void ExtendSelectionTo(int gridRow);
    void ToggleRowSelection(int gridRow);
    TObject* GetSelectedObject() const;
    TObjectArray GetSelectedObjects() const;

    void SortByFieldName(const QString& name, bool ascending);
    // The texts of the line, "," between the cells and "\r\n" between the rows.
    QString GetTableText(int line);

    TXMLRefGridViewDesc* GridViewDesc() const { return FGridViewDesc; }
    TConfigObjTableView* ResultTable() const { return FResultTable.get(); }
    void SetResultTableClass(const TClassRef* tableClass) { FResultTableClass = tableClass; }
    int FixedRowCount() const { return FFixedRowCount; }
    void SetFixedRowCount(int count) { FFixedRowCount = count; }
    int FixedColCount() const { return FFixedColCount; }
    bool IsNumbered() const { return FNumbered; }
    TDrawGrid* AttachedGrid() const;
    void SetAttachedGrid(TDrawGrid* grid);

protected:
    void CreateWithData(QObject* owner, TObject* description, int data, TObject* object) override;
    void CreateWithIndex(QObject* owner, TObject* description, int index, TObject* object) override;
    void CreateForObject(QObject* owner, TObject* description, TObject* object) override;

private:
    void TakeDescription(TObject* description);
    // The result row of a grid row; -1 for a fixed row.
    int ResultRow(int gridRow) const { return gridRow - FFixedRowCount; }
    bool SelectionInTable() const;
    // The field name a column sorts by: the shown column definition's, else the stored text.
    QString SortFieldName(int line, int column);
    void SortByName(const QString& name, bool ascending);
    int NumberTextWidth(QWidget* grid, int gridRow, const TXMLReferenceFieldDef* definition) const;

    TXMLRefGridViewDesc* FGridViewDesc = nullptr;
    std::unique_ptr<TConfigObjTableView> FResultTable;
    const TClassRef* FResultTableClass = nullptr;
    int FFixedRowCount = 0;
    int FRowCount = 0;
    int FColCount = 0;
    bool FNumbered = false;
    int FFixedColCount = 0;
    QPointer<QWidget> FAttachedGrid;
};

TGridViewItem* AsGridViewItem(QObject* object);
