/*
 * Shows a unit's user register names in a grid and opens a dialog to add or edit them. The frame
 * builds the grid item, the grid item names TIORowsData as its result table, and that table makes
 * a TIOUserRowView for each object added. A row looks up its unit, entry and register description
 * at first use. Cell text and icons reach the row through RowView(), which converts grid rows to
 * result rows; names and addresses are read from the entry each time, the icon from the row's
 * copied description.
 */
#include "FrameViewUserIOsConfig.h"

#include "FormViewUserIOConfig.h"
#include "foundation/AppStrings.h"
#include "foundation/CanvasFunctions.h"
#include "project/IOsObject.h"
#include "project/UnitObject.h"
#include "project/UserIOsInfo.h"
#include "views/CanvasFunctionsIO.h"
#include "views/CellEditors.h"
#include "views/FrameDrawGrid.h"
#include "views/GridsOverride.h"

#include <memory>

T_DEFINE_CLASS(TIOUserRowView, TConfigObjRowView)
T_DEFINE_CLASS_WITH_MAKER(TIORowsData, TConfigObjTableView, TResultTableMaker,
                          [](TObject* owner) -> std::unique_ptr<TConfigObjTableView> {
                              // SetResultTableClass() is given only the class, so this maker
                              // supplies the constructor call with the owner.
                              return std::make_unique<TIORowsData>(owner);
                          })
T_DEFINE_LIST_ITEM_CLASS(TGridViewUnitIOUserConfig, TGridViewItem)
T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewUserIOsConfig, TFrame_ViewTableManager)

// ---- TIOUserRowView ----

void TIOUserRowView::Prepare() {
    if (FPrepared)
        return;
    // Gives the description a defined content for a row whose unit, entry or I/O list is not
    // found.
    InitIORegisterDescription(FDescription);
    FUnit = FindOwnerUnit(GetObject());
    FEntry = AsUserIOInfo(GetObject());
    if (FUnit && FEntry)
        if (TIOs* ios = FUnit->IOs())
            FDescription = ios->GetRegisterDescription(FEntry->GetAddress());
    // Set after a failed lookup too, so such a row is not searched again at every repaint.
    FPrepared = true;
}

TUnitBase* TIOUserRowView::Unit() {
    // Each getter prepares first, so callers need no particular order.
    Prepare();
    return FUnit;
}

TUserIOInfo* TIOUserRowView::Entry() {
    Prepare();
    return FEntry;
}

const TIORegisterDescription& TIOUserRowView::Description() {
    Prepare();
    return FDescription;
}

// ---- TIORowsData ----

void TIORowsData::AddRowForObject(TObject* object, int index) {
    auto row = std::make_unique<TIOUserRowView>(this, nullptr);
    row->SourceObjects().Add(object);
    row->BindQueries();
    // Until here the unique_ptr frees the row if a step throws; release() hands it to the table.
    InsertItem(index, row.release());
}

TIOUserRowView* TIORowsData::UserRow(int index) const {
    return dynamic_cast<TIOUserRowView*>(GetRow(index));
}

// ---- TGridViewUnitIOUserConfig ----

void TGridViewUnitIOUserConfig::CreateForObject(QObject* owner, TObject* description, TObject* object) {
    // Set before the base call, so that a table created there is already of this class. RowView()
    // returns null for any other kind of table.
    SetResultTableClass(&TIORowsData::ClassRef());
    TGridViewItem::CreateForObject(owner, description, object);
    SetFixedRowCount(1);
    SetColumnCount(5);
    ReloadRows();
}

void TGridViewUnitIOUserConfig::BuildFieldIDs() {
    TGridViewItem::BuildFieldIDs();
    // The column codes are also the cases of GetColumnTitle() and GetCellText(). A new column
    // needs its field here, its cases there and a higher count in CreateForObject().
    AddFieldID(0, colNumber, QStringLiteral("RecordIndex"));
    AddFieldID(0, colIcon, QStringLiteral("Addr"));
    AddFieldID(0, colName, QStringLiteral("Name"));
    AddFieldID(0, colDefaultName, QStringLiteral("IONameDefault"));
    AddFieldID(0, colAddress, QStringLiteral("Addr"));
}

QString TGridViewUnitIOUserConfig::GetColumnTitle(int fieldId, int) {
    switch (fieldId) {
    case colNumber:
        return AppStrings().IOColumns.Number;
    case colDefaultName:
        return AppStrings().ExpansionColumns.DefaultName;
    case colName:
        return AppStrings().ExpansionColumns.Name;
    case colAddress:
        return AppStrings().ExpansionColumns.Address;
    default:
        return AppStrings().ExpansionColumns.Empty;
    }
}

TIOUserRowView* TGridViewUnitIOUserConfig::RowView(int gridRow) const {
    const auto* rows = dynamic_cast<const TIORowsData*>(ResultTable());
    // Grid rows include the heading row: with one fixed row, grid row 1 is result row 0.
    return rows ? rows->UserRow(gridRow - FixedRowCount()) : nullptr;
}

QString TGridViewUnitIOUserConfig::GetCellText(int gridRow, int fieldId) {
    TIOUserRowView* row = RowView(gridRow);
    TUserIOInfo* entry = row ? row->Entry() : nullptr;
    if (!entry)
        return {};
    switch (fieldId) {
    case colNumber:
        // The number is the entry's place in the list, counted from 1, and not its grid row, so it
        // stays with the entry when the grid is sorted by another column.
        return QString::number(entry->GetIndexInList() + 1);
    case colName:
        return IORegisterCellText(entry, entry->GetAddress(), false);
    case colDefaultName:
        return entry->GetDefaultName();
    case colAddress:
        return QString::number(entry->GetAddress());
    // The icon column ends here: it has no text and is painted by DrawTextCell().
    default:
        return {};
    }
}

void TGridViewUnitIOUserConfig::DrawTextCell(QWidget* grid, int gridRow, const TDisplayProperties& properties,
                                             TGridDrawState state, const QRect& rect, int column,
                                             int fieldId) {
    if (fieldId != colIcon) {
        TGridViewItem::DrawTextCell(grid, gridRow, properties, state, rect, column, fieldId);
        return;
    }
    TIOUserRowView* row = RowView(gridRow);
    if (!row || !row->Entry())
        return;
    const TIORegisterDescription& description = row->Description();
    // The icon variant depends on whether the register is in use. The rectangle loses the text
    // margin on the left and one pixel at the top; its right and bottom edges stay.
    DrawIORegisterTypeIcon(description.RegType, description.UseCount > 0, grid, properties, state,
                           rect.adjusted(TextMargin(), 1, 0, 0));
}

int TGridViewUnitIOUserConfig::MeasureCellWidth(QWidget* grid, int gridRow, int column, int line) {
    // The icon cell's text is empty, so measuring text would leave no room for the icon.
    if (GetFieldID(line, column) == colIcon)
        return IconSize;
    return TGridViewItem::MeasureCellWidth(grid, gridRow, column, line);
}

// ---- TFrame_ViewUserIOsConfig ----

void TFrame_ViewUserIOsConfig::CreateForObject(QObject* parent, TObject* object) {
    TFrame_ViewTableManager::CreateForObject(parent, object);
    // Comes before the calls below that use GridItem().
    AdoptGridItem(TListViewItem::BuildForObject<TGridViewUnitIOUserConfig>(this, nullptr, object));
    // With the headings alone the row count equals the fixed row count, and there is no content to
    // size the columns by.
    if (GridItem()->GetRowCount() > GridItem()->FixedRowCount())
        AutoSizeColumns();
    ShowHeading(HeadingCaption());
    ShowMoveButtons(true);
    RegisterViewedObject();
}

TUserIOsInfo* TFrame_ViewUserIOsConfig::Names() const {
    return AsUserIOsInfo(Obj());
}

TGridViewUnitIOUserConfig* TFrame_ViewUserIOsConfig::RowItem() const {
    return qobject_cast<TGridViewUnitIOUserConfig*>(GridItem());
}

int TFrame_ViewUserIOsConfig::RunDialog(TObject* object) {
    // The form is owned here and deleted once the modal dialog has closed. The object decides its
    // use: Add() passes the whole list, Edit() a single entry.
    std::unique_ptr<TForm_ViewUserIOConfig> form(
        TForm_View::BuildForObject<TForm_ViewUserIOConfig>(GetParentForm(), object));
    return form->ShowModal();
}

void TFrame_ViewUserIOsConfig::Add() {
    if (Names())
        RunDialog(Names());
}

void TFrame_ViewUserIOsConfig::Edit() {
    TObject* entry = GridItem() ? GridItem()->GetSelectedObject() : nullptr;
    if (!entry) {
        Add();
        return;
    }
    RunDialog(entry);
}

void TFrame_ViewUserIOsConfig::Delete() {
    TUserIOsInfo* names = Names();
    if (!names || !GridItem())
        return;
    for (TObject* entry : GridItem()->GetSelectedObjects())
        names->DeleteWithConfirmation(this, entry);
    // Repaints once after the loop, whatever the answers to the confirmations were.
    FrameTable()->Invalidate();
}

void TFrame_ViewUserIOsConfig::ViewNotify(const TViewNotification& record) {
    TFrame_ViewTableManager::ViewNotify(record);
    FrameTable()->Invalidate();
}
