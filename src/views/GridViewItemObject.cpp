/*
 * Feeds a grid from a result table that holds rows for the objects of a viewed list and resolves
 * cells through field definitions. Creation takes the grid view description, ReloadRows builds the
 * table, and texts, drawing, widths, sorting and selection then work on it. Grid rows include the
 * fixed heading rows while table rows do not, so ResultRow converts between them. Without field
 * sets the stored column count applies, and without a result table the stored row count. Selection
 * lives in the table when the item is selectable; otherwise the attached grid's current row stands
 * for it.
 */
#include "GridViewItemObject.h"

#include "CellEditors.h"
#include "GridsOverride.h"
#include "definitions/ConfigObjectTableView.h"
#include "definitions/XMLReferenceFieldView.h"
#include "definitions/XMLReferenceScriptInterface.h"
#include "objectmodel/BaseObject.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

T_DEFINE_LIST_ITEM_CLASS(TGridViewItem, TListViewItem)

namespace {

const QString kRecordIndex = QStringLiteral("RecordIndex");
const QString kRowNumber = QStringLiteral("RowNumber");

// These two columns are computed from positions instead of being read from a record, so drawing,
// measuring and sorting each treat them apart.
bool IsNumberColumn(const QString& name) {
    return name == kRecordIndex || name == kRowNumber;
}

// The item view's width on the grid's canvas, or on a painter in the grid's font outside painting.
int ItemViewWidth(const TDrawGrid& grid, TRowItemViewObject& view) {
    // The grid has a canvas only while it paints. At other times a 1 by 1 image supplies a
    // painter, which is enough for measuring text; it needs the grid's font or the widths would
    // not fit what is drawn later.
    if (QPainter* canvas = grid.Canvas())
        return view.GetCellTextWidth(*canvas);
    QImage image(1, 1, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.setFont(grid.font());
    return view.GetCellTextWidth(painter);
}

} // namespace

TGridViewItem::TGridViewItem() = default;

TGridViewItem::~TGridViewItem() = default;

// ---- construction ----

void TGridViewItem::TakeDescription(TObject* description) {
    // Field sets come from the description and become null without one. Many methods below test
    // FieldSets() to choose between defined columns and plain counted ones.
    FGridViewDesc = AsXMLRefGridViewDesc(description);
    SetFieldSets(FGridViewDesc ? FGridViewDesc->FieldSets() : nullptr);
}

void TGridViewItem::CreateWithData(QObject* owner, TObject* description, int data, TObject* object) {
    TListViewItem::CreateWithData(owner, description, data, object);
    TakeDescription(description);
    SetHeading(false);
}

void TGridViewItem::CreateWithIndex(QObject* owner, TObject* description, int index, TObject* object) {
    TListViewItem::CreateWithIndex(owner, description, index, object);
    TakeDescription(description);
    SetHeading(false);
}

void TGridViewItem::CreateForObject(QObject* owner, TObject* description, TObject* object) {
    TListViewItem::CreateForObject(owner, description, object);
    TakeDescription(description);
    SetHeading(false);
    const TXMLReferenceFieldSets* sets = FieldSets();
    // A number column in first place of the first line becomes a fixed column. Only this way of
    // creation looks for it; the other two leave the fixed column count alone.
    if (sets && IsNumberColumn(sets->GetColumnFieldName(0, 0))) {
        FNumbered = true;
        FFixedColCount = 1;
    }
}

TDrawGrid* TGridViewItem::AttachedGrid() const {
    return AsDrawGrid(FAttachedGrid.data());
}

void TGridViewItem::SetAttachedGrid(TDrawGrid* grid) {
    FAttachedGrid = grid;
}

// ---- counts ----

int TGridViewItem::GetColumnCount() {
    // With field sets the count depends on the current line, as each line can have its own
    // columns.
    return FieldSets() ? GetLineColumnCount(CurrentLine()) : FColCount;
}

void TGridViewItem::SetColumnCount(int count) {
    // Ignored with field sets, where the definition decides the columns.
    if (!FieldSets())
        FColCount = count;
}

int TGridViewItem::GetRowCount() const {
    // The table counts records alone, so the heading is added: 5 records under 1 fixed row make 6
    // grid rows. A count stored by SetRowCount has no effect while a table exists.
    return FResultTable ? FResultTable->Count() + FFixedRowCount : FRowCount;
}

void TGridViewItem::SetRowCount(int count) {
    FRowCount = count;
}

bool TGridViewItem::HasRecordRow(int gridRow) const {
    const int index = ResultRow(gridRow);
    // Without a result table the item answers for its rows itself.
    return FResultTable ? index >= 0 && index < FResultTable->Count() : index >= 0 && gridRow < GetRowCount();
}

// ---- rows ----

void TGridViewItem::ReloadRows() {
    // The old table goes before the new one is made, and with it any selection it held. The maker
    // receives this item, which has no result table during that call.
    FResultTable.reset();
    const auto* maker =
        FResultTableClass ? FResultTableClass->InheritedFactory<TResultTableMaker>() : nullptr;
    // A maker registered for the result table class, or inherited by it, takes precedence over the
    // standard table.
    FResultTable =
        maker && *maker ? (*maker)(this) : std::make_unique<TConfigObjTableView>(this, FieldSets());
    const TObjectListBase* list = AsObjectListBase(ViewedObject());
    // An object that is not a list leaves an empty table rather than none, so rows can still be
    // added to it afterwards.
    if (!list)
        return;
    // Loading goes through AddRow so that the script's row filter applies here as it does to
    // single additions.
    for (int i = 0; i < list->Count(); ++i)
        AddRow(list->GetItem(i), -1);
}

int TGridViewItem::AddRow(TObject* object, int position) {
    // -2 tells the caller that no row was added, either for want of a table or because the script
    // hid the object.
    if (!FResultTable)
        return -2;
    const TXMLRefScriptGridView* script = FGridViewDesc ? FGridViewDesc->GridScript() : nullptr;
    TScriptObjectGridViewInterface* rowFilter = script ? script->ScriptObjectGridViewInterface() : nullptr;
    if (rowFilter && !rowFilter->GridViewShowRow(nullptr, this, object))
        return -2;
    const int count = FResultTable->Count();
    // Computed before the insertion, since the count grows with it. With 3 rows, position 1 gives
    // 1, while -1 or 3 gives 3, the end. The result is a table row and does not count headings.
    const int at = position >= 0 && position < count ? position : count;
    FResultTable->AddRowForObject(object, position);
    return at;
}

void TGridViewItem::RemoveObjectRows(TObject* object) {
    if (FResultTable)
        FResultTable->RemoveRowsOfObject(object);
}

void TGridViewItem::DeleteResultRow(int gridRow) {
    // Heading rows and rows past the end have no record, so the range is checked before anything
    // is freed.
    if (FResultTable && ResultRow(gridRow) >= 0 && ResultRow(gridRow) < FResultTable->Count())
        FResultTable->DeleteAndFree(ResultRow(gridRow));
}

// ---- texts and drawing ----

QString TGridViewItem::GetFieldDefCellText(int gridRow, int, TXMLReferenceFieldDef* definition, int) {
    if (!definition || !FResultTable)
        return {};
    // Headings are answered before the table is asked, because a heading row has no record behind
    // it.
    if (gridRow < FFixedRowCount)
        return definition->ColumnCaption();
    // Only item views of this class offer a display text; a cell with another kind of view reads
    // as empty.
    const auto* view =
        dynamic_cast<TConfigObjTableItemView*>(FResultTable->GetItemView(ResultRow(gridRow), definition));
    return view ? view->GetDisplayText() : QString();
}

// Returns whether the column is a number column, not whether there is a number: for a row whose
// object has no list position it returns true with an empty text.
bool TGridViewItem::GetNumberCellText(int gridRow, const TXMLReferenceFieldDef* definition,
                                      QString& text) const {
    if (!definition || !FResultTable || !IsNumberColumn(definition->FieldName()))
        return false;
    // RowNumber is the place in the table as now sorted, RecordIndex the place in the object's own
    // list, both from 1. If sorting brings the object at list index 4 to the top, its row shows 1
    // and 5.
    if (definition->FieldName() == kRowNumber) {
        text = QString::number(ResultRow(gridRow) + 1);
        return true;
    }
    const TObjectBase* object = AsObjectBase(FResultTable->GetRowObject(ResultRow(gridRow)));
    text = object ? QString::number(object->GetIndexInList() + 1) : QString();
    return true;
}

void TGridViewItem::DrawFieldDefCell(QWidget* grid, int gridRow, const TDisplayProperties& properties,
                                     TGridDrawState state, const QRect& rect,
                                     TXMLReferenceFieldDef* definition) {
    const TDrawGrid* drawGrid = AsDrawGrid(grid);
    if (!FResultTable || !drawGrid || !drawGrid->Canvas() || !definition)
        return;
    QString number;
    // Number columns are drawn as plain text and must return here, before the item view is asked
    // for a field value.
    if (GetNumberCellText(gridRow, definition, number)) {
        DrawCellText(number, grid, GetTextRect(rect), properties);
        return;
    }
    if (TRowItemViewObject* view = FResultTable->GetItemView(ResultRow(gridRow), definition))
        view->PaintCell(*drawGrid->Canvas(), rect, properties, (state & gdSelected) != 0);
}

void TGridViewItem::PaintCellBackground(QWidget* grid, int gridRow, const TDisplayProperties& properties,
                                        TGridDrawState state, const QRect& rect, int column, int line) {
    const TDrawGrid* drawGrid = AsDrawGrid(grid);
    // For a selectable item the highlight follows the table's selection, which can span several
    // rows, instead of the grid's draw state.
    if (FResultTable && IsSelectable() && drawGrid && drawGrid->Canvas()) {
        PrepareCanvas(*drawGrid->Canvas(), IsRowSelected(gridRow), properties, rect);
        return;
    }
    TListViewItem::PaintCellBackground(grid, gridRow, properties, state, rect, column, line);
}

QString TGridViewItem::GetTableText(int line) {
    QStringList rows;
    const int columns = GetColumnCount();
    // Starts at row 0, so the fixed heading rows are part of the text. Line breaks stand between
    // rows, with none after the last.
    for (int row = 0; row < GetRowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < columns; ++column)
            cells.append(GetLineCellText(row, line, column));
        rows.append(cells.join(QLatin1Char(',')));
    }
    return rows.join(QStringLiteral("\r\n"));
}

// ---- measuring ----

int TGridViewItem::NumberTextWidth(QWidget* grid, int gridRow,
                                   const TXMLReferenceFieldDef* definition) const {
    QString number;
    const TDrawGrid* drawGrid = AsDrawGrid(grid);
    // -1 means "not a number column" and sends the caller on to the item view. An empty number is
    // a real width of 0, which is why the caller tests for >= 0.
    return drawGrid && GetNumberCellText(gridRow, definition, number) ? drawGrid->TextWidth(number) : -1;
}

int TGridViewItem::MeasureFieldCellWidth(QWidget* grid, int gridRow, TXMLReferenceFieldDef* column, int) {
    const TDrawGrid* drawGrid = AsDrawGrid(grid);
    if (!FResultTable || !drawGrid || !column)
        return 0;
    if (const int width = NumberTextWidth(grid, gridRow, column); width >= 0)
        return width;
    TRowItemViewObject* view = FResultTable->GetItemView(ResultRow(gridRow), column);
    return view ? ItemViewWidth(*drawGrid, *view) : 0;
}

int TGridViewItem::MeasureHeadingWidth(QWidget* grid, int line, int column) {
    const TDrawGrid* drawGrid = AsDrawGrid(grid);
    const TXMLReferenceFieldDef* definition = ShownColumnDef(line, column);
    return drawGrid && definition ? drawGrid->TextWidth(definition->ColumnCaption()) : 0;
}

int TGridViewItem::MeasureHeadingWidthOf(QWidget* grid, int line, TXMLReferenceFieldDef* column) {
    const TDrawGrid* drawGrid = AsDrawGrid(grid);
    if (!drawGrid || !column || !FieldSets())
        return 0;
    // Takes the caption that the field sets give for this line, whereas MeasureHeadingWidth uses
    // the definition's own caption.
    return drawGrid->TextWidth(FieldSets()->GetFieldCaption(line, column->FieldName()));
}

int TGridViewItem::MeasureColumnWidth(QWidget* grid, int line, bool includeHeading, int column) {
    if (FieldSets())
        return MeasureFieldColumnWidth(grid, line, includeHeading, ShownColumnDef(line, column));
    const TDrawGrid* drawGrid = AsDrawGrid(grid);
    int width = includeHeading && drawGrid
                    ? drawGrid->TextWidth(GetColumnTitle(GetFieldID(line, column), column)) + 2 * TextMargin()
                    : 0;
    // Begins below the fixed rows, so headings influence the width only through includeHeading.
    for (int row = FFixedRowCount; row < GetRowCount(); ++row)
        width = std::max(width, MeasureCellWidth(grid, row, column, line));
    return width + 2 * TextMargin();
}

int TGridViewItem::MeasureFieldColumnWidth(QWidget* grid, int line, bool includeHeading,
                                           TXMLReferenceFieldDef* column) {
    const TDrawGrid* drawGrid = AsDrawGrid(grid);
    int width = includeHeading && drawGrid && column ? drawGrid->TextWidth(column->ColumnCaption()) : 0;
    // The widest of caption and cells wins and the margin is added once for both sides: caption
    // 40, widest cell 55 and a margin of 3 give 61.
    for (int row = FFixedRowCount; row < GetRowCount(); ++row)
        width = std::max(width, MeasureFieldCellWidth(grid, row, column, line));
    return width + 2 * TextMargin();
}

// ---- sorting ----

QString TGridViewItem::SortFieldName(int line, int column) {
    // Without field sets the column's field ID text serves as the sort name. A column that has no
    // definition yields an empty name, which SortByName ignores.
    if (!FieldSets())
        return GetFieldIDText(line, column);
    const TXMLReferenceFieldDef* definition = ShownColumnDef(line, column);
    return definition ? definition->FieldName() : QString();
}

void TGridViewItem::SortByName(const QString& name, bool ascending) {
    // RowNumber cannot be a sort key: it is derived from the current order, so sorting by it would
    // change nothing.
    if (!FResultTable || name.isEmpty() || name == kRowNumber)
        return;
    // RecordIndex is not a field of the record and needs its own sort; ascending, it restores the
    // order of the list.
    if (name == kRecordIndex)
        FResultTable->SortRowsByIndex(ascending);
    else
        FResultTable->SortRows(name, ascending);
}

void TGridViewItem::SortRows(int line, int column, bool ascending) {
    // The line picks a field set, so it must lie within their count. Without field sets there is
    // no such limit.
    if (FieldSets() && (line < 0 || line >= FieldSets()->GetFieldSetCount()))
        return;
    SortByName(SortFieldName(line, column), ascending);
}

void TGridViewItem::SortByFieldName(const QString& name, bool ascending) {
    SortByName(name, ascending);
}

// ---- selection ----

bool TGridViewItem::SelectionInTable() const {
    // Decides for the selection methods below which side holds the selection: the result table, or
    // the attached grid through its current row.
    return IsSelectable() && FResultTable;
}

void TGridViewItem::SelectRow(int gridRow) {
    if (SelectionInTable()) {
        FResultTable->SelectOnly(ResultRow(gridRow));
        return;
    }
    TDrawGrid* grid = AttachedGrid();
    // Heading rows are never made current, so a click on one leaves the grid's row as it is.
    if (grid && gridRow >= FFixedRowCount)
        grid->SetRow(gridRow);
}

bool TGridViewItem::IsRowSelected(int gridRow) const {
    return SelectionInTable() && FResultTable->IsSelected(ResultRow(gridRow));
}

void TGridViewItem::ExtendSelectionTo(int gridRow) {
    if (SelectionInTable())
        FResultTable->ExtendSelection(ResultRow(gridRow));
    else
        SelectRow(gridRow);
}

void TGridViewItem::ToggleRowSelection(int gridRow) {
    if (SelectionInTable())
        FResultTable->ToggleSelected(ResultRow(gridRow));
    else
        SelectRow(gridRow);
}

TObject* TGridViewItem::GetSelectedObject() const {
    if (SelectionInTable())
        return FResultTable->GetSelectedObject();
    const TDrawGrid* grid = AttachedGrid();
    // A current row within the heading has no object, nor is there one before a grid is attached
    // or rows are loaded.
    if (!grid || !FResultTable || grid->Row() < FFixedRowCount)
        return nullptr;
    return FResultTable->GetRowObject(ResultRow(grid->Row()));
}

TObjectArray TGridViewItem::GetSelectedObjects() const {
    if (SelectionInTable())
        return FResultTable->GetSelectedObjects();
    TObject* object = GetSelectedObject();
    return object ? TObjectArray{object} : TObjectArray();
}

TGridViewItem* AsGridViewItem(QObject* object) {
    return qobject_cast<TGridViewItem*>(object);
}
