#include "FrameViewUnitDestinationList.h"

#include "ListViewDestination.h"
#include "project/IPAddressInformationObject.h"
#include "project/NetworkDeviceObject.h"
#include "project/UnitObject.h"
#include "project/UnitsObject.h"
#include "views/AlignControls.h"
#include "views/FrameDrawGrid.h"
#include "views/GridsOverride.h"
#include "views/ScreenScale.h"

T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewList, TFrame_ViewTableBase)
T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewUnitDestinationList, TFrame_ViewList)

namespace {

// A unit about to leave its list.
constexpr std::int32_t vnListItemRemoving = 1502;
constexpr int kDestinationListWidth = 520;
constexpr int kDestinationListHeight = 300;
constexpr int ColumnWidths[TFrame_ViewUnitDestinationList::ColumnCount] = {139, 71, 102, 95, 101};

} // namespace

// ---- TFrame_ViewList ----

TFrame_ViewList::TFrame_ViewList() {
    resize(ScaleValue(kDestinationListWidth), ScaleValue(kDestinationListHeight));
    auto* grid = TFrame_Base::MakeFrame<TFrame_DrawGrid>(this, this);
    grid->setObjectName(QStringLiteral("Frame_Table"));
    AttachDrawGridEvents(grid);
    SetAlign(grid, TAlign::alClient);
}

void TFrame_ViewList::SetDefaultAlign() {
    SetAlign(this, TAlign::alClient);
}

void TFrame_ViewList::Rebuild() {
    BuildHeader();
    BuildRows();
}

void TFrame_ViewList::BuildRows() {
    TObjectListBase* list = ViewedList();
    TFrame_DrawGrid* grid = DrawGridFrame();
    if (!list || !grid)
        return;
    for (int i = 0; i < list->Count(); ++i)
        if (TObjectBase* item = AsObjectBase(list->GetItem(i)))
            grid->InsertRowItem(AsListViewItem(item->CreateListViewDataItem(this, i)), -1);
    grid->UpdateRowCount();
}

// ---- TFrame_ViewUnitDestinationList ----

TFrame_ViewUnitDestinationList::TFrame_ViewUnitDestinationList() = default;

void TFrame_ViewUnitDestinationList::CreateForObject(QObject* parent, TObject* object) {
    TFrame_ViewTableBase::CreateForObject(parent, object);
    FUnits = AsUnits(object);
    DrawGridFrame()->SetSortOnHeadingClick(true);
    if (FUnits)
        Rebuild();
}

void TFrame_ViewUnitDestinationList::BuildHeader() {
    TFrame_DrawGrid* grid = DrawGridFrame();
    grid->TruncateRows(0);
    grid->SetColCount(ColumnCount);
    grid->SetRowCount(2);
    grid->InsertRowItem(
        TListViewItem::BuildWithIndex<TListViewDestination>(this, nullptr, 0, FUnits).release(), 0);
    grid->DrawGrid()->SetFixedRows(1);
    grid->DrawGrid()->SetFixedCols(0);
    for (int column = 0; column < ColumnCount; ++column)
        grid->DrawGrid()->SetColWidth(column, ScaleValue(ColumnWidths[column]));
}

void TFrame_ViewUnitDestinationList::BuildRows() {
    for (int i = 0; FUnits && i < FUnits->Count(); ++i)
        AddUnitRows(FUnits->GetUnit(i));
    SizeGrid();
}

void TFrame_ViewUnitDestinationList::AddUnitRows(TUnitBase* unit) {
    const TIPAddressInformation* devices = unit ? unit->Interfaces() : nullptr;
    for (int i = 0; devices && i < devices->GetDeviceCount(); ++i)
        if (TNetworkDevice* device = devices->GetDevice(i); device && device->IsSelected())
            DrawGridFrame()->InsertRowItem(AsListViewItem(device->CreateListViewDataItem(this, i)), -1);
}

void TFrame_ViewUnitDestinationList::RemoveUnitRows(TObject* unit) {
    TListOfViews& rows = DrawGridFrame()->Rows();
    for (int i = rows.Count() - 1; i >= 1; --i)
        if (const auto* row = qobject_cast<TListViewNetworkDevice*>(rows.Item(i)); row && row->Unit() == unit)
            DrawGridFrame()->DeleteRow(i);
}

void TFrame_ViewUnitDestinationList::SizeGrid() {
    DrawGridFrame()->UpdateRowCount();
}

void TFrame_ViewUnitDestinationList::ViewNotify(const TViewNotification& record) {
    if (FUnits && record.Obj == FUnits) {
        switch (record.Kind) {
        case vnListItemAdded:
            AddUnitRows(AsUnitBase(record.Data));
            break;
        case vnListItemRemoving:
        case vnListItemDeleted:
            RemoveUnitRows(record.Data);
            break;
        case vnListItemReplaced:
            RemoveUnitRows(record.Extra);
            AddUnitRows(AsUnitBase(record.Data));
            break;
        default:
            break;
        }
        SizeGrid();
    }
    DrawGridFrame()->Invalidate();
}

QStringList TFrame_ViewUnitDestinationList::RowTexts() const {
    QStringList texts;
    const TListOfViews& rows = DrawGridFrame()->Rows();
    for (int i = 1; i < rows.Count(); ++i) {
        auto* row = qobject_cast<TListViewDestination*>(rows.Item(i));
        QStringList cells;
        for (int column = 0; row && column < ColumnCount; ++column)
            cells.append(row->CellText(row->GetFieldID(0, column)));
        texts.append(cells.join('|'));
    }
    return texts;
}
