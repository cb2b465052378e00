/*
 * Shows configuration objects as table rows whose cells are the objects' fields. AddRowForObject
 * wraps an object in a TConfigObjRowView and lets it bind its queries; GetItemView later makes the
 * cell items on demand, and each item looks up its field once, when built. Key, width, text and
 * sort methods bypass the items and read the fields straight from the row objects. Requests for an
 * interface climb from item to row to table and end at the table's owner.
 */
#include "ConfigObjectTableView.h"

#include "QueryModuleUnit.h"
#include "XMLReferenceFieldView.h"
#include "foundation/ViewRegisterObject.h"
#include "objectmodel/FieldDynamic.h"
#include "objectmodel/FieldListDynamic.h"

#include <algorithm>

T_DEFINE_CLASS(TConfigObjTableView, TTableRowData)
T_DEFINE_CLASS(TConfigObjRowView, TRowViewObject)
T_DEFINE_TABLE_ITEM_CLASS(TConfigObjTableItemView, TRowItemViewObject)
T_DEFINE_CLASS(TConfigObjCompareObj, TCallBackCompareObject)

namespace {

// Null stands both for an object that is no TObjectBasic and for a missing field, so callers need
// a single check.
TFieldDynamic* RowField(TObject* rowObject, const QString& fieldPath) {
    TObjectBasic* object = AsObjectBasic(rowObject);
    return object ? object->FindField(fieldPath) : nullptr;
}

// The sort hands rows over as void*. The pointer must go back to TObject* first, because
// dynamic_cast cannot start from void*.
TObject* ObjectOfRow(void* row) {
    auto* view = dynamic_cast<TRowViewObject*>(static_cast<TObject*>(row));
    return view ? view->GetObject() : nullptr;
}

} // namespace

// ---- TConfigObjTableView ----

TConfigObjTableView::TConfigObjTableView(TObject* owner, TXMLReferenceFieldSets* fieldSets)
    : TTableRowData(owner), FFieldSets(fieldSets) {}

TConfigObjTableView::~TConfigObjTableView() {
    // Watching ends while the rows still exist; Clear comes last because it frees them.
    if (FWatcher)
        FWatcher->UnwatchAll();
    FWatcher.reset();
    Clear();
}

std::unique_ptr<TRowViewObject> TConfigObjTableView::NewRow() {
    return std::make_unique<TConfigObjRowView>(this, nullptr);
}

// The row takes the field set that is selected now; a later SetFieldSetIndex does not alter the
// definition of rows already made.
void TConfigObjTableView::AddRowForObject(TObject* object, int index) {
    TXMLReferenceFieldSetData* viewDefinition =
        FFieldSets ? FFieldSets->GetFieldSet(FFieldSetIndex) : nullptr;
    auto row = std::make_unique<TConfigObjRowView>(this, viewDefinition);
    // The object must be in the row before BindQueries, which reads it through GetObject for the
    // project and the binder.
    row->SourceObjects().Add(object);
    row->BindQueries();
    InsertItem(index, row.release());
}

// All paths must resolve: one missing field empties the whole key instead of shortening it, so a
// partial key cannot pass for a full one.
QString TConfigObjTableView::GetKeyText(const TStringArray& fieldPaths, int row) const {
    TObjectBasic* object = AsObjectBasic(GetRowObject(row));
    if (!object)
        return {};
    const TFieldDynamicArray fields = object->FindFields(fieldPaths);
    return AllFieldsAssigned(fields) ? JoinFieldValues(fields) : QString();
}

// A negative start counts as 0, and a start at or past Count() gives -1. Rows without a key have
// empty text, so searching for empty text finds the first of them.
int TConfigObjTableView::IndexOfKey(const TStringArray& fieldPaths, const QString& text, int start) const {
    for (int i = std::max(start, 0); i < Count(); ++i)
        if (GetKeyText(fieldPaths, i) == text)
            return i;
    return -1;
}

int TConfigObjTableView::GetColumnWidth(const QString& fieldPath) const {
    int width = 0;
    // Rows without the field are skipped; if no row has it, the width stays 0.
    for (int i = 0; i < Count(); ++i)
        if (TFieldDynamic* field = RowField(GetRowObject(i), fieldPath))
            width = std::max(width, int(field->GetCellText(nullptr).size()));
    return width;
}

TIntegerArray TConfigObjTableView::GetColumnWidths(const TStringArray& fieldPaths) const {
    TIntegerArray widths;
    for (const QString& path : fieldPaths)
        widths.append(GetColumnWidth(path));
    return widths;
}

void TConfigObjTableView::GetListText(const TStringArray& fieldPaths, const QString& columnSeparator,
                                      const QString& rowSeparator, QString& text) const {
    const TIntegerArray widths = GetColumnWidths(fieldPaths);
    QStringList lines;
    for (int i = 0; i < Count(); ++i) {
        TObject* object = GetRowObject(i);
        // A row without a usable object still adds an empty line, so line i of the text belongs to
        // row i.
        if (!AsObjectBasic(object)) {
            lines.append(QString());
            continue;
        }
        QStringList cells;
        for (int c = 0; c < fieldPaths.size(); ++c) {
            TFieldDynamic* field = RowField(object, fieldPaths[c]);
            // A missing field becomes blanks of the column's width, which keeps later columns
            // aligned. With width 4, "ab" is padded to "ab" and two blanks; a longer text is not
            // cut.
            cells.append((field ? field->GetValueStr() : QString()).leftJustified(widths[c]));
        }
        lines.append(cells.join(columnSeparator));
    }
    text = lines.join(rowSeparator);
}

TConfigObjRowView* TConfigObjTableView::GetRow(int index) const {
    return dynamic_cast<TConfigObjRowView*>(TTableRowData::GetRow(index));
}

TRowItemViewObject* TConfigObjTableView::GetItemView(int row, TXMLReferenceFieldDef* column) {
    TConfigObjRowView* rowView = GetRow(row);
    if (!rowView)
        return nullptr;
    // An item made earlier for the same column is reused, so repeated calls return the same
    // object. Columns are matched by pointer, not by field name.
    for (int i = 0; i < rowView->Count(); ++i)
        if (auto* item = dynamic_cast<TConfigObjTableItemView*>(rowView->Items(i));
            item && item->Column() == column)
            return item;
    // A column's own item class is used only if it descends from TConfigObjTableItemView and has a
    // maker; otherwise the plain item serves, also for a null column.
    const TClassRef* itemClass = column ? column->TypeClass() : nullptr;
    const auto* maker = itemClass && itemClass->InheritsFrom(TConfigObjTableItemView::ClassRef())
                            ? itemClass->Factory<TTableItemViewMaker>()
                            : nullptr;
    std::unique_ptr<TConfigObjTableItemView> item =
        maker ? (*maker)(rowView, column) : std::make_unique<TConfigObjTableItemView>(rowView, column);
    // Add comes before release so that the unique_ptr still frees the item if Add throws.
    rowView->Add(item.get());
    return item.release();
}

void TConfigObjTableView::SortRows(const QString& fieldPath, bool ascending) {
    TConfigObjCompareObj compare(fieldPath);
    SortByCompareObject(0, ascending, compare);
}

void TConfigObjTableView::SortRowsByIndex(bool ascending) {
    SortByMethod(
        0, ascending,
        [](void* a, void* b, TSortUserValue, TSortUserValue) {
            const TObjectBase* first = AsObjectBase(ObjectOfRow(a));
            const TObjectBase* second = AsObjectBase(ObjectOfRow(b));
            const int i = first ? first->GetIndexInList() : -1;
            const int j = second ? second->GetIndexInList() : -1;
            // Positions 5 and 2 give 1, and 2 and 5 give -1. An object without a position has -1,
            // and any pair with such an object counts as equal.
            return i < 0 || j < 0 ? 0 : (i > j) - (i < j);
        },
        0, 0);
}

// Covers the rows present now. AddRowForObject does not watch, so rows added afterwards need
// another call.
void TConfigObjTableView::WatchRowObjects() {
    if (!FWatcher)
        FWatcher = std::make_unique<TViewerRegistrationManager>(Owner());
    for (int i = 0; i < Count(); ++i)
        FWatcher->Watch(GetRowObject(i));
}

// The manager itself is kept, and a later WatchRowObjects uses it again.
void TConfigObjTableView::UnwatchRowObjects() {
    TViewerRegistrationManager::UnwatchAll(FWatcher.get());
}

TObject* TConfigObjTableView::GetInterfaceProvider(const std::type_info& type) {
    // For IQueryProvider the owner itself is the answer if it implements it; other requests, or an
    // owner that does not, go on to the owner's own GetInterfaceProvider.
    if (type == typeid(IQueryProvider) && dynamic_cast<IQueryProvider*>(Owner()))
        return Owner();
    auto* base = dynamic_cast<IInterfaceBase*>(Owner());
    return base ? base->GetInterfaceProvider(type) : nullptr;
}

// ---- TConfigObjRowView ----

TConfigObjRowView::TConfigObjRowView(TConfigObjTableView* table, TXMLReferenceFieldSetData* viewDefinition)
    : TRowViewObject(table), FTable(table), FViewDefinition(viewDefinition) {}

TConfigObjRowView::~TConfigObjRowView() {
    FBinder.reset();
}

bool TConfigObjRowView::IsReady() const {
    // Before BindQueries there is no binder, and the ready flag alone decides.
    const TQueryViewBase* tableQuery = FBinder ? FBinder->TableQuery() : nullptr;
    return ReadyFlag() && (!tableQuery || tableQuery->Executed());
}

void TConfigObjRowView::BindQueries() {
    // FProject has to be set before the binder is built, since the binder receives it as an
    // argument. It stays null when the object is no TObjectBasic.
    if (TObjectBasic* object = AsObjectBasic(GetObject()))
        FProject = object->GetProject();
    TObject* owner = FTable ? FTable->Owner() : nullptr;
    FBinder = std::make_unique<TQueryModule>(FTable, GetObject(), owner, FProject, nullptr, FViewDefinition);
    FBinder->Bind();
}

TQueryViewBase* TConfigObjRowView::FindQueryByID(const QString& id) {
    return FBinder ? FBinder->FindDefinitionQueryByID(id) : nullptr;
}

TQueryViewBase* TConfigObjRowView::FindTableQueryByID(const QString& id) {
    return FBinder ? FBinder->FindTableQueryByID(id) : nullptr;
}

TObject* TConfigObjRowView::GetInterfaceProvider(const std::type_info& type) {
    return FTable ? FTable->GetInterfaceProvider(type) : nullptr;
}

// ---- TConfigObjTableItemView ----

TConfigObjTableItemView::TConfigObjTableItemView(TConfigObjRowView* row, TXMLReferenceFieldDef* column)
    : TRowItemViewObject(row, row ? row->GetObject() : nullptr), FColumn(column), FRow(row),
      FRowObject(AsObjectBase(row ? row->GetObject() : nullptr)) {
    // FField stays null if the object, column, field list or field is missing. The methods below
    // allow for that: nothing is painted, the width is 0, the text is empty and comparisons give
    // 0.
    if (FRowObject && FColumn && FRowObject->FieldList())
        FField = FRowObject->FieldList()->FindField(FColumn->FieldName());
}

void TConfigObjTableItemView::PaintCell(QPainter& painter, const QRect& rect, const TDisplayProperties& state,
                                        bool option) {
    if (FField)
        FField->PaintCell(painter, rect, FColumn, state, option);
}

int TConfigObjTableItemView::GetCellTextWidth(QPainter& painter) {
    return FField ? FField->GetCellTextWidth(painter) : 0;
}

void TConfigObjTableItemView::FireChange() {
    if (OnChange)
        OnChange(this);
}

int TConfigObjTableItemView::CompareTo(TConfigObjTableItemView* other) {
    return FField && other && other->FField ? FField->CompareTo(other->FField) : 0;
}

QString TConfigObjTableItemView::GetDisplayText() const {
    return FField ? FField->GetValueUsrStr() : QString();
}

TObject* TConfigObjTableItemView::GetInterfaceProvider(const std::type_info& type) {
    return FRow ? FRow->GetInterfaceProvider(type) : nullptr;
}

// ---- TConfigObjCompareObj ----

int TConfigObjCompareObj::Compare(void* a, void* b) {
    // Only the path is stored, so both fields are looked up anew for each comparison.
    TFieldDynamic* first = RowField(ObjectOfRow(a), FFieldPath);
    TFieldDynamic* second = RowField(ObjectOfRow(b), FFieldPath);
    return first && second ? first->CompareTo(second) : 0;
}
