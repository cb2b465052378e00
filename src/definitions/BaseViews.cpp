/*
 * Holds result tables as lists of rows, each row a list of items plus references to the objects it
 * stands for. AddRowForObject and AddRow both start from the virtual NewRow, so a derived table
 * gets its own row class. The first source object identifies a row in searches and removals.
 * Selection is a flag on each row, and the table's multi-select setting decides how the selection
 * methods change it.
 */
#include "BaseViews.h"

#include <algorithm>

T_DEFINE_CLASS(TSourceObjectList, TList)
T_DEFINE_CLASS(TRowItemViewObject, TObject)
T_DEFINE_CLASS(TRowViewObject, TList)
T_DEFINE_CLASS(TTableRowData, TListBase)

TRowItemViewObject::TRowItemViewObject(TRowViewObject* row, TObject* object) : FRow(row), FObject(object) {}

bool TRowItemViewObject::GetFlag() const {
    return FFlag;
}

void TRowItemViewObject::ClearFlag() {
    FFlag = false;
}

void TRowItemViewObject::SetFlag() {
    FFlag = true;
}

void TRowItemViewObject::PaintCell(QPainter&, const QRect&, const TDisplayProperties&, bool) {}

int TRowItemViewObject::GetCellTextWidth(QPainter&) {
    return 50;
}

int TRowItemViewObject::GetItemValue() const {
    return 0;
}

TRowViewObject::TRowViewObject(TTableRowData* table)
    : FTable(table), FRelatedObjects(std::make_unique<TSourceObjectList>()),
      FSourceObjects(std::make_unique<TSourceObjectList>()) {}

TRowViewObject::~TRowViewObject() {
    // These lists only refer to objects, so freeing them leaves the objects themselves alone.
    FRelatedObjects.reset();
    FSourceObjects.reset();
    // Works from the end so no remaining item has to move. The slot is deleted before the item is
    // freed at the end of the pass, so the list does not hold a dangling pointer.
    while (Count() > 0) {
        std::unique_ptr<TObject> item(dynamic_cast<TRowItemViewObject*>(Items(Count() - 1)));
        Delete(Count() - 1);
    }
}

bool TRowViewObject::IsReady() const {
    return FReady;
}

void TRowViewObject::BindQueries() {}

void TRowViewObject::SetReady() {
    FReady = true;
}

void TRowViewObject::AddFieldItems(const TObjectArray& fields) {
    for (TObject* field : fields)
        Add(std::make_unique<TRowItemViewObject>(this, field).release());
}

TObject* TRowViewObject::GetObject() const {
    return FSourceObjects->Count() > 0 ? FSourceObjects->Items(0) : nullptr;
}

TRowItemViewObject* TRowViewObject::ItemView(int index) const {
    return index >= 0 && index < Count() ? dynamic_cast<TRowItemViewObject*>(Items(index)) : nullptr;
}

TTableRowData::TTableRowData(TObject* owner) : TListBase(owner) {
    // The table owns its rows, which is why the adding methods release their unique_ptr into it.
    SetOwnsObjects(true);
}

TTableRowData::~TTableRowData() = default;

std::unique_ptr<TRowViewObject> TTableRowData::NewRow() {
    return std::make_unique<TRowViewObject>(this);
}

void TTableRowData::AddRowForObject(TObject* object, int index) {
    auto row = NewRow();
    row->SourceObjects().Add(object);
    InsertItem(index, row.release());
}

TObject* TTableRowData::GetRowObject(int index) const {
    const TRowViewObject* row = GetRow(index);
    return row ? row->GetObject() : nullptr;
}

// A negative start counts as 0. A null object matches the first row without a source object.
int TTableRowData::IndexOfObject(const TObject* object, int start) const {
    for (int i = std::max(start, 0); i < Count(); ++i)
        if (GetRowObject(i) == object)
            return i;
    return -1;
}

// Runs backwards because a deletion moves later rows down: with matches at 1 and 2, a forward loop
// would delete 1 and step over the other, now at 1.
void TTableRowData::RemoveRowsOfObject(const TObject* object) {
    for (int i = Count() - 1; i >= 0; --i)
        if (GetRowObject(i) == object)
            DeleteAndFree(i);
}

// Removes every row with the same object, not just the one at the index. If that row has no source
// object, all rows without one go.
void TTableRowData::RemoveRowsOfObjectAt(int index) {
    if (ValidIndex(index))
        RemoveRowsOfObject(GetRowObject(index));
}

int TTableRowData::AddRow(const TObjectArray& sources, const TObjectArray& related,
                          const TObjectArray& fields) {
    auto row = NewRow();
    for (TObject* source : sources)
        row->SourceObjects().Add(source);
    for (TObject* object : related)
        row->RelatedObjects().Add(object);
    row->AddFieldItems(fields);
    return TList::Add(row.release());
}

TRowViewObject* TTableRowData::GetRow(int index) const {
    return ValidIndex(index) ? dynamic_cast<TRowViewObject*>(Items(index)) : nullptr;
}

// A bad index returns false before the loop and leaves the selection as it was.
bool TTableRowData::SelectOnly(int index) {
    if (!ValidIndex(index))
        return false;
    for (int i = 0; i < Count(); ++i)
        if (TRowViewObject* row = GetRow(i))
            row->SetSelected(i == index);
    return true;
}

bool TTableRowData::IsSelected(int index) const {
    const TRowViewObject* row = GetRow(index);
    return row && row->Selected();
}

TObject* TTableRowData::GetSelectedObject() const {
    for (int i = 0; i < Count(); ++i)
        if (IsSelected(i))
            return GetRowObject(i);
    return nullptr;
}

// A selected row without a source object adds a null entry, so callers must expect nulls.
TObjectArray TTableRowData::GetSelectedObjects() const {
    TObjectArray objects;
    for (int i = 0; i < Count(); ++i)
        if (IsSelected(i))
            objects.append(GetRowObject(i));
    return objects;
}

void TTableRowData::SelectRange(int from, int to) {
    // With single selection the range shrinks to its first row and the end is ignored.
    if (!FMultiSelect) {
        SelectOnly(from);
        return;
    }
    // Adds to the selection without clearing other rows. Indexes outside the table give no row and
    // are skipped; a range with from above to selects nothing.
    for (int i = from; i <= to; ++i)
        if (TRowViewObject* row = GetRow(i))
            row->SetSelected(true);
}

bool TTableRowData::ExtendSelection(int index) {
    if (!FMultiSelect)
        return SelectOnly(index);
    if (!ValidIndex(index))
        return false;
    // Looks upwards for the nearest selected row. With rows 0 and 2 selected, index 5 selects 2 to
    // 5. Selected rows below the index are not considered, and with none above only the row itself
    // is added.
    for (int i = index - 1; i >= 0; --i)
        if (IsSelected(i)) {
            SelectRange(i, index);
            return true;
        }
    if (TRowViewObject* row = GetRow(index))
        row->SetSelected(true);
    return true;
}

bool TTableRowData::ToggleSelected(int index) {
    // With single selection a second toggle does not deselect: the row stays selected.
    if (!FMultiSelect)
        return SelectOnly(index);
    TRowViewObject* row = GetRow(index);
    if (!row)
        return false;
    row->SetSelected(!row->Selected());
    return true;
}
