/*
 * Answers for one row of a list: its columns, texts, cell sizes, input and painting. Columns come
 * from one of two sources: field sets, whose visible columns are resolved into a cached map, or
 * lists of field ids per line. The cell methods choose the source and then hand a definition or an
 * id to a small hook, which in this base class often does nothing or returns an empty text. An
 * item is set up by one of the Create methods, not by its constructor. A list of such items adds
 * selection, width measuring and stable sorting.
 */
#include "ListViewItemObject.h"

#include "CellEditors.h"
#include "GridsOverride.h"
#include "ViewSelectionObject.h"
#include "definitions/XMLReferenceFieldView.h"
#include "foundation/SafeFree.h"
#include "foundation/ViewRegisterObject.h"
#include "objectmodel/BaseObject.h"

#include <QGuiApplication>
#include <QPainter>

#include <algorithm>

T_DEFINE_CLASS(TListOfViews, TListBase)

namespace {

QColor PaletteColour(QPalette::ColorRole role) {
    return QGuiApplication::palette().color(role);
}

} // namespace

const TClassRef& TListViewItem::ClassRef() {
    static const TClassRef ref(QStringLiteral("TListViewItem"), &TObject::ClassRef());
    // The static initialiser registers both makers once, at the first call. The first gives a bare
    // item that still needs a Create method. The second builds a complete one and gives up
    // ownership through release(), so the caller takes over the object, which is null when the
    // class does not fit.
    static const bool hasMakers = [] {
        ref.SetFactory<TListViewItemInstanceMaker>(
            std::function<TListViewItemInstanceMaker>([]() -> TListViewItem* { return new TListViewItem; }));
        ref.SetFactory<TListItemMaker>(
            std::function<TListItemMaker>([](const TListItemRequest& request) -> QObject* {
                return BuildOfClassWithIndex(request.ItemClass, request.Owner, nullptr, request.Index,
                                             request.Object)
                    .release();
            }));
        return true;
    }();
    (void)hasMakers;
    return ref;
}

TListViewItem::TListViewItem() = default;

// Watching ends first, while the manager that does it still exists. Each step runs only if the one
// before it reported success.
TListViewItem::~TListViewItem() {
    if (!Quietly([this] { TListViewItem::UnregisterViewedObjects(); }))
        return;
    if (!Quietly([this] { FViewerManager.reset(); }))
        return;
    Quietly([this] { FSelection.reset(); });
}

// Building takes two steps because a virtual call made in a constructor would not reach the
// derived class: the maker creates the object, then CreateWithIndex runs the derived version. The
// result is null for a class that does not descend from TListViewItem or has no maker.
std::unique_ptr<TListViewItem> TListViewItem::BuildOfClassWithIndex(const TClassRef& classRef, QObject* owner,
                                                                    TObject* description, int index,
                                                                    TObject* object) {
    const auto* maker = classRef.Factory<TListViewItemInstanceMaker>();
    if (!classRef.InheritsFrom(TListViewItem::ClassRef()) || !maker)
        return nullptr;
    std::unique_ptr<TListViewItem> item((*maker)());
    item->CreateWithIndex(owner, description, index, object);
    return item;
}

// ---- construction ----

void TListViewItem::Construct(QObject* owner, TObject* object) {
    FTextMargin = 5;
    FOwner = owner;
    FViewedObject = object;
}

void TListViewItem::CreateWithData(QObject* owner, TObject*, int data, TObject* object) {
    Construct(owner, object);
    FDataValue = data;
    InitItem();
    InitColours();
    BuildFieldIDs();
    RegisterViewedObject();
}

void TListViewItem::CreateWithIndex(QObject* owner, TObject*, int index, TObject* object) {
    Construct(owner, object);
    FIndex = index;
    InitItem();
    InitColours();
    BuildFieldIDs();
    RegisterViewedObject();
}

void TListViewItem::CreateForObject(QObject* owner, TObject* description, TObject* object) {
    CreateWithIndex(owner, description, -1, object);
}

void TListViewItem::InitItem() {
    // An item starts as a heading. Until that is cleared, CompareColumn gives 0 for it and the
    // selection methods of TListOfViews pass it over.
    FHeading = true;
}

// Stores palette roles, not colours. The getters look the colour up on each call, so a changed
// application palette takes effect with the next painting.
void TListViewItem::InitColours() {
    FSelectedBackground = QPalette::Highlight;
    FNormalBackground = QPalette::Base;
    FSelectedText = QPalette::Base;
    FNormalText = QPalette::Text;
}

QColor TListViewItem::SelectedBackground() const {
    return PaletteColour(FSelectedBackground);
}

QColor TListViewItem::NormalBackground() const {
    return PaletteColour(FNormalBackground);
}

QColor TListViewItem::SelectedText() const {
    return PaletteColour(FSelectedText);
}

QColor TListViewItem::NormalText() const {
    return PaletteColour(FNormalText);
}

void TListViewItem::BuildFieldIDs() {
    // With no field ids at all, GetFieldID returns the column number itself, so an item that adds
    // none can use plain column numbers as ids.
    FFieldIDs.clear();
}

// ---- field ids and properties ----

void TListViewItem::AddFieldID(int line, std::int32_t fieldId, const QString& text) {
    if (line < 0)
        return;
    while (FFieldIDs.size() <= line)
        FFieldIDs.append(TFieldIDRecordArray());
    FFieldIDs[line].append({fieldId, text});
}

// A line out of range falls back to the current line. If that is out of range too, or no ids
// exist, the column number is the answer; a column beyond a known line gives -1. With ids 10 and
// 20 on the line, column 1 gives 20 and column 2 gives -1.
std::int32_t TListViewItem::GetFieldID(int line, int column) const {
    if (FFieldIDs.isEmpty())
        return column;
    if (line < 0 || line >= FFieldIDs.size()) {
        line = FCurrentLine;
        if (line < 0 || line >= FFieldIDs.size())
            return column;
    }
    const TFieldIDRecordArray& cells = FFieldIDs[line];
    return column >= 0 && column < cells.size() ? cells[column].FieldID : -1;
}

QString TListViewItem::GetFieldIDText(int line, int column) const {
    if (line < 0 || line >= FFieldIDs.size() || column < 0 || column >= FFieldIDs[line].size())
        return {};
    return FFieldIDs[line][column].Text;
}

TFieldIDRecordArray TListViewItem::GetCurrentLineCells() const {
    return FCurrentLine >= 0 && FCurrentLine < FFieldIDs.size() ? FFieldIDs[FCurrentLine]
                                                                : TFieldIDRecordArray();
}

int TListViewItem::GetColumnCount() {
    return GetCurrentLineCells().size();
}

int TListViewItem::GetLineColumnCount(int line) {
    if (FFieldSets) {
        ResolveColumns(false);
        return line >= 0 && line < FColumnMap.size() ? FColumnMap[line].size() : 0;
    }
    return line >= 0 && line < FFieldIDs.size() ? FFieldIDs[line].size() : 0;
}

void TListViewItem::ClearFieldProperties() {
    FFieldProperties.clear();
}

int TListViewItem::GetFieldColumnWidth(std::int32_t fieldId) const {
    for (const TFieldPropertyRecord& record : FFieldProperties)
        if (record.FieldID == fieldId)
            return record.ColumnWidth;
    return -1;
}

// Keeps the records ascending by id with one record per id, which the binary search depends on.
// Setting id 5 with 3 and 9 present inserts it between them; setting 9 again only changes its
// width.
void TListViewItem::SetFieldColumnWidth(std::int32_t fieldId, int width) {
    auto at = std::lower_bound(FFieldProperties.begin(), FFieldProperties.end(), fieldId,
                               [](const TFieldPropertyRecord& r, std::int32_t id) { return r.FieldID < id; });
    if (at == FFieldProperties.end() || at->FieldID != fieldId)
        at = FFieldProperties.insert(at, TFieldPropertyRecord{fieldId, 0, 0, 0});
    at->ColumnWidth = width;
}

// ---- columns from field sets ----

TViewSelectionObject& TListViewItem::SelectionObject() {
    if (!FSelection)
        FSelection = std::make_unique<TViewSelectionObject>(this);
    return *FSelection;
}

void TListViewItem::ResolveColumns(bool force) {
    if (FColumnsResolved && !force)
        return;
    // Cleared first and set only at the end, so a call that stops early, for want of field sets or
    // through an exception, leaves the next one to try again.
    FColumnsResolved = false;
    FColumnMap.clear();
    if (!FFieldSets)
        return;
    FFieldSets->BuildColumnIndexes(FColumnMap);
    // Selectors are tried only when there is a viewed object; without one they hide no column.
    // Once resolved, the map is reused by later calls unless they pass force.
    if (FViewedObject)
        for (int set = 0; set < FColumnMap.size(); ++set)
            for (int position = 0; position < FColumnMap[set].size(); ++position) {
                TXMLReferenceFieldDef* definition = FFieldSets->GetFieldDef(set, FColumnMap[set][position]);
                if (definition && definition->Selector() &&
                    !SelectionObject().Matches(definition->Selector()))
                    TXMLReferenceFieldSets::HideColumn(FColumnMap, set, position);
            }
    // Compaction waits for the loops to end, since they address the columns by position.
    TXMLReferenceFieldSets::CompactColumnIndexes(FColumnMap);
    FColumnsResolved = true;
}

// Takes the position among the shown columns, not the definition's own index. If the line's map
// holds 0 and 2 because 1 is hidden, column 1 gives definition 2. Null is a normal result for a
// position where nothing is shown, and callers must expect it.
TXMLReferenceFieldDef* TListViewItem::ShownColumnDef(int line, int column) {
    if (!FFieldSets)
        return nullptr;
    ResolveColumns(false);
    if (line < 0 || line >= FColumnMap.size() || column < 0 || column >= FColumnMap[line].size())
        return nullptr;
    return FFieldSets->GetFieldDef(line, FColumnMap[line][column]);
}

// ---- notifications ----

void TListViewItem::Notify(QObject* target, const TViewNotification& record) {
    auto* view = dynamic_cast<IConfigObjView*>(target);
    const TViewNotifyRoutine routine = view ? view->GetNotifyRoutine() : TViewNotifyRoutine();
    if (!routine)
        return;
    try {
        routine(dynamic_cast<TObject*>(target), record);
    } catch (...) {
        // A failing grid view does not fail the row.
    }
}

void TListViewItem::NotifyGrid(const TViewNotification& record) {
    Notify(FNotifyGridView, record);
}

void TListViewItem::ForwardNotification(const TViewNotification& record) {
    Notify(FNotifyControl, record);
}

void TListViewItem::ClearNotifyControl(QObject* control) {
    if (FNotifyControl == control)
        FNotifyControl = nullptr;
}

TViewNotifyRoutine TListViewItem::GetNotifyRoutine() {
    return [](TObject* view, const TViewNotification& record) {
        if (auto* item = dynamic_cast<TListViewItem*>(view)) {
            // ViewNotify gets its own copy, so it does not depend on the sender's record staying
            // unchanged while it runs.
            const TViewNotification copy = record;
            item->ViewNotify(copy);
        }
    };
}

TViewerRegistrationManager& TListViewItem::EnsureViewerManager() {
    if (!FViewerManager)
        FViewerManager = std::make_unique<TViewerRegistrationManager>(this);
    return *FViewerManager;
}

void TListViewItem::UnregisterViewedObjects() {
    TViewerRegistrationManager::UnwatchAll(FViewerManager.get());
}

IConfigObjView* TListViewItem::GetParentView() const {
    return FindConfigObjView(FOwner);
}

QObject* TListViewItem::GetOwnerComponent() const {
    return FOwner;
}

TObject* TListViewItem::GetInterfaceProvider(const std::type_info&) {
    return dynamic_cast<TObject*>(FOwner.data());
}

// ---- measuring and comparing ----

QRect TListViewItem::GetTextRect(const QRect& cellRect) const {
    return cellRect.adjusted(FTextMargin, FTextMargin, -FTextMargin, -FTextMargin);
}

// Adds the margin on both sides that GetTextRect later takes off, so a text 40 wide needs 50 at a
// margin of 5. The -1 for a grid of another class loses against any real width when TListOfViews
// takes the maximum.
int TListViewItem::MeasureText(QWidget* grid, const QString& text, bool height) const {
    const TDrawGrid* drawGrid = AsDrawGrid(grid);
    if (!drawGrid)
        return -1;
    return (height ? drawGrid->TextHeight(text) : drawGrid->TextWidth(text)) + 2 * FTextMargin;
}

int TListViewItem::MeasureCellHeight(QWidget* grid, int gridRow, int column, int line) {
    const QString text =
        FHeading ? GetColumnTitle(GetFieldID(line, column), column) : GetLineCellText(gridRow, line, column);
    return MeasureText(grid, text, true);
}

int TListViewItem::MeasureCellWidth(QWidget* grid, int gridRow, int column, int line) {
    if (FFieldSets)
        return MeasureFieldCellWidth(grid, gridRow, ShownColumnDef(line, column), line);
    const QString text =
        FHeading ? GetColumnTitle(GetFieldID(line, column), column) : GetLineCellText(gridRow, line, column);
    return MeasureText(grid, text, false);
}

int TListViewItem::MeasureFieldCellWidth(QWidget*, int, TXMLReferenceFieldDef*, int) {
    return -1;
}

int TListViewItem::CompareCell(TListViewItem* other, int line, int column) {
    return CompareColumn(other, GetFieldID(line, column));
}

// A result of 0 means equal or not comparable. Texts are compared by character code, so "10" sorts
// before "9" and "Z" before "a".
int TListViewItem::CompareColumn(TListViewItem* other, int fieldId) {
    if (!other || FHeading || other->FHeading)
        return 0;
    return QString::compare(GetCellText(0, fieldId), other->GetCellText(0, fieldId), Qt::CaseSensitive);
}

// Counts from 1: the first object in its list shows "1", and an object in no list shows an empty
// text.
QString TListViewItem::ListPositionText() const {
    const TObjectBase* object = AsObjectBase(FViewedObject);
    const int index = object ? object->GetIndexInList() : -1;
    return index >= 0 ? QString::number(index + 1) : QString();
}

int TListViewItem::ShowEditForm(QObject* owner, const TObjectArray&) {
    TObjectBase* object = AsObjectBase(FViewedObject);
    return object ? object->ShowFormViewModal(owner) : 0;
}

// ---- editing and input ----

void TListViewItem::EditorNotify(const QString&, int, const TViewNotification&, int, int) {}

void TListViewItem::CellEdited(QObject*, int, int, int) {}

void TListViewItem::EditorHook(TObject*, TObject*) {}

// Input and editing come down the same kind of path: the current-line form adds FCurrentLine, this
// step turns the column into a field id, and the hook, HandleCellInput or EditCell, is empty here.
void TListViewItem::CellInput(QWidget* grid, int gridRow, const TCellInputRecord& input,
                              const TDisplayProperties& properties, int column, int line) {
    HandleCellInput(grid, gridRow, input, properties, GetFieldID(line, column));
}

void TListViewItem::CellInputOnCurrentLine(QWidget* grid, int gridRow, const TCellInputRecord& input,
                                           const TDisplayProperties& properties, int column) {
    CellInput(grid, gridRow, input, properties, column, FCurrentLine);
}

void TListViewItem::HandleCellInput(QWidget*, int, const TCellInputRecord&, const TDisplayProperties&, int) {}

void TListViewItem::EditCellAt(QWidget* grid, int gridRow, const TDisplayProperties& properties, int column,
                               int line) {
    EditCell(grid, gridRow, properties, column, GetFieldID(line, column));
}

void TListViewItem::EditCellOnCurrentLine(QWidget* grid, int gridRow, const TDisplayProperties& properties,
                                          int column) {
    EditCellAt(grid, gridRow, properties, column, FCurrentLine);
}

void TListViewItem::EditCell(QWidget*, int, const TDisplayProperties&, int, int) {}

// The pointer is cleared before OnEndChange runs, so a handler no longer finds the closed editor
// as the active one.
void TListViewItem::EditorClosed() {
    FActiveEditor = nullptr;
    DoEndChange();
}

void TListViewItem::DoBeginChange() {
    if (OnBeginChange)
        OnBeginChange(this);
}

void TListViewItem::DoEndChange() {
    if (OnEndChange)
        OnEndChange(this);
}

// ---- texts ----

QString TListViewItem::GetColumnTitle(int, int) {
    return {};
}

QString TListViewItem::GetFieldDefTitle(TXMLReferenceFieldDef* column) {
    return column ? column->ColumnCaption() : QString();
}

QString TListViewItem::GetCellText(int, int) {
    return {};
}

// The two column sources part here for texts: field sets go to GetFieldDefCellText, which may get
// a null definition, and field ids go to GetCellText.
QString TListViewItem::GetLineCellText(int gridRow, int line, int column) {
    if (FFieldSets)
        return GetFieldDefCellText(gridRow, line, ShownColumnDef(line, column), column);
    return GetCellText(gridRow, GetFieldID(line, column));
}

QString TListViewItem::GetFieldDefCellText(int, int, TXMLReferenceFieldDef*, int) {
    return {};
}

QString TListViewItem::GetCellPrompt(int gridRow, int line, int column) {
    return GetFieldPrompt(gridRow, GetFieldID(line, column));
}

QString TListViewItem::GetFieldPrompt(int, int) {
    return {};
}

// ---- drawing ----

void TListViewItem::DrawHeadingCell(QWidget* grid, int gridRow, const TDisplayProperties& properties,
                                    TGridDrawState state, const QRect& rect, int column, int line) {
    if (FFieldSets) {
        const TXMLReferenceFieldDef* definition = ShownColumnDef(line, column);
        if (definition)
            DrawCellText(definition->ColumnCaption(), grid, GetTextRect(rect), properties);
        return;
    }
    DrawHeadingTextCell(grid, gridRow, properties, state, rect, column, GetFieldID(line, column));
}

// The background goes first, since it would cover the text. An item that can't be selected keeps
// the background the grid has filled. Field sets are tested before the heading flag, so with them
// a heading goes to DrawFieldDefCell too.
void TListViewItem::DrawDataCell(QWidget* grid, int gridRow, const TDisplayProperties& properties,
                                 TGridDrawState state, const QRect& rect, int column, int line) {
    if (FSelectable)
        PaintCellBackground(grid, gridRow, properties, state, rect, column, line);
    if (FFieldSets)
        DrawFieldDefCell(grid, gridRow, properties, state, rect, ShownColumnDef(line, column));
    else if (FHeading)
        DrawHeadingCell(grid, gridRow, properties, state, rect, column, line);
    else
        DrawTextCell(grid, gridRow, properties, state, rect, column, GetFieldID(line, column));
}

// This and the data version below go straight to the field id hooks, so field sets play no part
// and no selection background is painted.
void TListViewItem::DrawHeadingCellOnCurrentLine(QWidget* grid, int gridRow,
                                                 const TDisplayProperties& properties, TGridDrawState state,
                                                 const QRect& rect, int column) {
    DrawHeadingTextCell(grid, gridRow, properties, state, rect, column, GetFieldID(FCurrentLine, column));
}

void TListViewItem::DrawDataCellOnCurrentLine(QWidget* grid, int gridRow,
                                              const TDisplayProperties& properties, TGridDrawState state,
                                              const QRect& rect, int column) {
    DrawTextCell(grid, gridRow, properties, state, rect, column, GetFieldID(FCurrentLine, column));
}

void TListViewItem::DrawHeadingTextCell(QWidget* grid, int, const TDisplayProperties& properties,
                                        TGridDrawState, const QRect& rect, int column, int fieldId) {
    DrawCellText(GetColumnTitle(fieldId, column), grid, GetTextRect(rect), properties);
}

void TListViewItem::DrawTextCell(QWidget* grid, int gridRow, const TDisplayProperties& properties,
                                 TGridDrawState, const QRect& rect, int, int fieldId) {
    // Works on a copy because a selectable item replaces the caller's text colour with one that
    // follows its own selected state.
    TDisplayProperties shown = properties;
    if (FSelectable) {
        shown.UseTextColour = true;
        shown.TextColour = FSelected ? SelectedText() : NormalText();
    }
    DrawCellText(GetCellText(gridRow, fieldId), grid, GetTextRect(rect), shown);
}

void TListViewItem::DrawSelectionBackground(QWidget* grid, const QRect& rect,
                                            const TDisplayProperties& properties, TGridDrawState) {
    const TDrawGrid* drawGrid = AsDrawGrid(grid);
    if (drawGrid && drawGrid->Canvas())
        PrepareCanvas(*drawGrid->Canvas(), FSelected, properties, rect);
}

// The pen and brush stay changed for whatever is drawn next in the cell; TDrawGrid::DrawCell
// restores them after its OnDrawCell handler.
void TListViewItem::PrepareCanvas(QPainter& canvas, bool selected, const TDisplayProperties&,
                                  const QRect& rect) {
    canvas.fillRect(rect, selected ? SelectedBackground() : NormalBackground());
    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(selected ? SelectedText() : NormalText());
}

void TListViewItem::FillCellBackground(QWidget* grid, const QRect& rect, bool selected) {
    const TDrawGrid* drawGrid = AsDrawGrid(grid);
    QPainter* canvas = drawGrid ? drawGrid->Canvas() : nullptr;
    if (!canvas)
        return;
    // Only the brush is put back. The pen keeps the text colour for the drawing that follows.
    const QBrush brush = canvas->brush();
    canvas->setBrush(selected ? SelectedBackground() : drawGrid->palette().color(QPalette::Base));
    canvas->setPen(selected ? SelectedText() : NormalText());
    canvas->fillRect(rect, canvas->brush());
    canvas->setBrush(brush);
}

void TListViewItem::DrawFieldDefCell(QWidget*, int, const TDisplayProperties&, TGridDrawState, const QRect&,
                                     TXMLReferenceFieldDef*) {}

void TListViewItem::PaintCellBackground(QWidget* grid, int, const TDisplayProperties& properties,
                                        TGridDrawState state, const QRect& rect, int column, int line) {
    // Cells in fixed columns keep the colour that the grid gave them, even when the item is
    // selected.
    const TDrawGrid* drawGrid = AsDrawGrid(grid);
    if (drawGrid && column < drawGrid->FixedCols())
        return;
    if (FFieldSets)
        PaintFieldDefBackground(grid, properties, state, rect, ShownColumnDef(line, column));
    else
        PaintFieldBackground(grid, properties, state, rect, GetFieldID(line, column));
}

void TListViewItem::PaintFieldBackground(QWidget* grid, const TDisplayProperties& properties,
                                         TGridDrawState state, const QRect& rect, int) {
    if (FSelectable && AsDrawGrid(grid))
        DrawSelectionBackground(grid, rect, properties, state);
}

void TListViewItem::PaintFieldDefBackground(QWidget* grid, const TDisplayProperties& properties,
                                            TGridDrawState state, const QRect& rect, TXMLReferenceFieldDef*) {
    PaintFieldBackground(grid, properties, state, rect, -1);
}

TListViewItem* AsListViewItem(TObject* object) {
    return dynamic_cast<TListViewItem*>(object);
}

TListViewItem* AsListViewItem(QObject* object) {
    return qobject_cast<TListViewItem*>(object);
}

// ---- TListOfViews ----

TListOfViews::TListOfViews() {
    SetOwnsObjects(true);
}

// Null for an index out of range and for an entry that is no list view item, so the loops below
// test each result.
TListViewItem* TListOfViews::Item(int index) const {
    return index >= 0 && index < Count() ? AsListViewItem(Items(index)) : nullptr;
}

int TListOfViews::IndexOfObject(const TObject* object) const {
    for (int i = 0; i < Count(); ++i)
        if (const TListViewItem* item = Item(i); item && item->ViewedObject() == object)
            return i;
    return -1;
}

bool TListOfViews::IsSelectableDataItem(int index) const {
    const TListViewItem* item = Item(index);
    return item && item->IsSelectable() && !item->IsHeading();
}

bool TListOfViews::SelectOnly(int index) {
    // Tested before anything changes, so a refused index leaves the selection as it was.
    if (!IsSelectableDataItem(index))
        return false;
    for (int i = 0; i < Count(); ++i)
        if (IsSelectableDataItem(i))
            Item(i)->SetSelected(i == index);
    return true;
}

bool TListOfViews::SelectRange(int index) {
    if (!IsSelectableDataItem(index))
        return false;
    if (!FMultiSelect)
        return SelectOnly(index);
    // Looks back for the nearest selected item and fills the gap from there. With 2 and 5
    // selected, index 8 selects 5 to 8 and keeps 2. With nothing selected before the index, only
    // that item is added, even if a later one is selected. This path deselects nothing.
    int from = index - 1;
    while (from >= 0 && !(IsSelectableDataItem(from) && Item(from)->IsSelected()))
        --from;
    if (from < 0) {
        Item(index)->SetSelected(true);
        return true;
    }
    for (int i = from; i <= index; ++i)
        if (IsSelectableDataItem(i))
            Item(i)->SetSelected(true);
    return true;
}

// Without multiple selection a selected item stays selected, because SelectOnly never clears the
// one it is given.
bool TListOfViews::ToggleSelected(int index) {
    if (!IsSelectableDataItem(index))
        return false;
    if (!FMultiSelect)
        return SelectOnly(index);
    Item(index)->SetSelected(!Item(index)->IsSelected());
    return true;
}

// The start width is the lower limit and is returned when the list has no headings. The item's
// position in the list serves as its grid row.
int TListOfViews::MaxHeadingWidth(QWidget* grid, int startWidth, int column, int line) const {
    int width = startWidth;
    for (int i = 0; i < Count(); ++i)
        if (TListViewItem* item = Item(i); item && item->IsHeading())
            width = std::max(width, item->MeasureCellWidth(grid, i, column, line));
    return width;
}

int TListOfViews::MaxCellWidth(QWidget* grid, int startWidth, bool includeHeadings, int column,
                               int line) const {
    int width = startWidth;
    for (int i = 0; i < Count(); ++i)
        if (TListViewItem* item = Item(i); item && (includeHeadings || !item->IsHeading()))
            width = std::max(width, item->MeasureCellWidth(grid, i, column, line));
    return width;
}

int TListOfViews::DataItemCount() const {
    int count = 0;
    for (int i = 0; i < Count(); ++i)
        if (const TListViewItem* item = Item(i); item && !item->IsHeading())
            ++count;
    return count;
}

// Reorders the pointers in place from start on, so the items before it keep their places. With a
// comparison such as CompareColumn, start should lie past the headings, since it calls a heading
// equal to everything and that gives no consistent order.
void TListOfViews::StableSort(int start, bool ascending,
                              const std::function<int(TListViewItem&, TListViewItem&)>& compare) {
    std::vector<TObject*>& items = RawItems();
    if (start < 0 || start >= int(items.size()))
        return;
    // Flipping the sign, not the finished list, keeps equal items in their old order both ways:
    // A1, B, A2 becomes B, A1, A2 when descending.
    const int direction = ascending ? 1 : -1;
    std::stable_sort(items.begin() + start, items.end(), [&](TObject* a, TObject* b) {
        TListViewItem* first = AsListViewItem(a);
        TListViewItem* second = AsListViewItem(b);
        return first && second && direction * compare(*first, *second) < 0;
    });
}
