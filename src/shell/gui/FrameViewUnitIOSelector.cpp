#include "FrameViewUnitIOSelector.h"

#include "FrameViewUnitIOSelectors.h"
#include "foundation/CanvasFunctions.h"
#include "project/IOsObject.h"
#include "project/UnitObject.h"
#include "views/AlignControls.h"
#include "views/CanvasFunctionsIO.h"
#include "views/CellEditors.h"
#include "views/DialogControls.h"
#include "views/FieldFrameControls.h"
#include "views/FrameDrawGrid.h"
#include "views/GridsOverride.h"
#include "views/ScreenScale.h"

#include <QFrame>
#include <QLabel>

T_DEFINE_LIST_ITEM_CLASS(TGridViewUnitIOSelection, TGridViewItem)
T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewUnitIOSelector, TFrame_ViewUnitGeneric)

namespace {

constexpr int kSelectorInfoHeight = 22;
constexpr int kSelectorRowHeight = 24;

} // namespace

// ---- TGridViewUnitIOSelection ----

void TGridViewUnitIOSelection::CreateForObject(QObject* owner, TObject* description, TObject* object) {
    TGridViewItem::CreateForObject(owner, description, object);
    SetFixedRowCount(1);
    SetColumnCount(3);
}

TUnitBase* TGridViewUnitIOSelection::Unit() const {
    return AsUnitBase(ViewedObject());
}

void TGridViewUnitIOSelection::SetRange(std::int32_t first, std::int32_t last) {
    FEntries.clear();
    const TUnitBase* unit = Unit();
    if (!unit || !unit->IOs() || last < first) {
        FFirst = 0;
        FLast = -1;
    } else {
        FFirst = first;
        FLast = last;
        FEntries.resize(last - first + 1);
    }
    FState = NothingSelected;
}

bool TGridViewUnitIOSelection::RangeHolds(std::int32_t registerNumber) const {
    return registerNumber >= FFirst && registerNumber <= FLast;
}

void TGridViewUnitIOSelection::Load(TEntry& entry, int index) {
    if (entry.Loaded)
        return;
    InitIORegisterDescription(entry.Description);
    if (TUnitBase* unit = Unit())
        unit->GetRegisterDescription(FFirst + index, entry.Description);
    entry.Loaded = true;
}

const TGridViewUnitIOSelection::TEntry& TGridViewUnitIOSelection::Entry(int index) {
    TEntry& entry = FEntries[index];
    Load(entry, index);
    return entry;
}

void TGridViewUnitIOSelection::Reload() {
    for (TEntry& entry : FEntries)
        entry.Loaded = false;
}

void TGridViewUnitIOSelection::ClearSelection() {
    for (TEntry& entry : FEntries)
        entry.Selected = false;
    FState = NothingSelected;
}

void TGridViewUnitIOSelection::SelectFromIndex(int index) {
    ClearSelection();
    bool used = false;
    for (int i = std::max(index, 0); i < EntryCount() && i < index + FCount; ++i) {
        TEntry& entry = FEntries[i];
        entry.Selected = true;
        Load(entry, i);
        used = used || entry.Description.UseCount >= 1;
    }
    if (index < 0 || index >= EntryCount())
        return;
    FState = used ? InUse : 0;
    if (index + FCount > EntryCount())
        FState |= NotEnough;
}

void TGridViewUnitIOSelection::SelectRegister(std::int32_t registerNumber) {
    if (RangeHolds(registerNumber))
        SelectFromIndex(registerNumber - FFirst);
    else
        ClearSelection();
    SelectionChanged();
}

void TGridViewUnitIOSelection::SelectionChanged() {
    if (OnSelectionChanged)
        OnSelectionChanged();
}

int TGridViewUnitIOSelection::FirstSelectedIndex() const {
    for (int i = 0; i < EntryCount(); ++i)
        if (FEntries[i].Selected)
            return i;
    return -1;
}

std::int32_t TGridViewUnitIOSelection::GetSelectedRegister() const {
    const int index = FirstSelectedIndex();
    return index < 0 ? -1 : FFirst + index;
}

int TGridViewUnitIOSelection::GetRowCount() const {
    const TUnitBase* unit = Unit();
    return unit && unit->IOs() ? EntryCount() + FixedRowCount() : 0;
}

void TGridViewUnitIOSelection::BuildFieldIDs() {
    TGridViewItem::BuildFieldIDs();
    for (const int column : {colIcon, colName, colAddress})
        AddFieldID(0, column, {});
}

QString TGridViewUnitIOSelection::GetColumnTitle(int fieldId, int) {
    switch (fieldId) {
    case colName:
        return QStringLiteral("Name");
    case colAddress:
        return QStringLiteral("Address");
    default:
        return {};
    }
}

QString TGridViewUnitIOSelection::GetCellText(int gridRow, int fieldId) {
    const int index = gridRow - FixedRowCount();
    if (index < 0 || index >= EntryCount())
        return {};
    switch (fieldId) {
    case colName:
        return Entry(index).Description.Name;
    case colAddress:
        return QString::number(FFirst + index);
    default:
        return {};
    }
}

void TGridViewUnitIOSelection::DrawTextCell(QWidget* grid, int gridRow, const TDisplayProperties& properties,
                                            TGridDrawState state, const QRect& rect, int, int fieldId) {
    const int index = gridRow - FixedRowCount();
    if (index < 0 || index >= EntryCount())
        return;
    const TEntry& entry = Entry(index);
    const bool used = entry.Description.UseCount > 0;
    FillCellBackground(grid, rect, entry.Selected);
    if (fieldId == colIcon) {
        DrawIORegisterTypeIcon(entry.Description.RegType, used, grid, properties, state,
                               rect.adjusted(TextMargin(), 1, 0, 0));
        return;
    }
    TDisplayProperties shown = properties;
    shown.UseTextColour = true;
    shown.TextColour = entry.Selected ? (used ? ErrorTextColour() : SelectedText()) : NormalText();
    DrawCellText(GetCellText(gridRow, fieldId), grid, GetTextRect(rect), shown);
}

void TGridViewUnitIOSelection::HandleCellInput(QWidget*, int gridRow, const TCellInputRecord& input,
                                               const TDisplayProperties&, int) {
    const bool key = input.Kind == ciKeyUp && (input.Key == Qt::Key_Return || input.Key == Qt::Key_Enter ||
                                               input.Key == Qt::Key_Space);
    if (input.Kind != ciCellSelected && !key)
        return;
    const int index = gridRow - FixedRowCount();
    if (index < 0 || index >= EntryCount())
        return;
    SelectFromIndex(index);
    SelectionChanged();
}

// ---- TFrame_ViewUnitIOSelector ----

TFrame_ViewUnitIOSelector::TFrame_ViewUnitIOSelector() {
    BuildControls();
}

TFrame_ViewUnitIOSelector::~TFrame_ViewUnitIOSelector() {
    if (Frame_DrawGrid)
        Frame_DrawGrid->ClearGridItem();
}

void TFrame_ViewUnitIOSelector::BuildControls() {
    resize(ScaleValue(320), ScaleValue(300));
    Panel_Info = MakeControl<QFrame>(this, QStringLiteral("Panel_Info"), {0, 278, 320, kSelectorInfoHeight});
    Panel_Info->setFrameShape(QFrame::NoFrame);
    SetAlign(Panel_Info, TAlign::alBottom);
    Label_ErrorMsg = MakeLabel(Panel_Info, QStringLiteral("Label_ErrorMsg"), QString(), 4, 4);
    Label_ErrorMsg->hide();
    Frame_DrawGrid = TFrame_Base::MakeFrame<TFrame_DrawGrid>(this, this);
    Frame_DrawGrid->setObjectName(QStringLiteral("Frame_DrawGrid"));
    SetAlign(Frame_DrawGrid, TAlign::alClient);
}

void TFrame_ViewUnitIOSelector::CreateForObject(QObject* parent, TObject* object) {
    TFrame_ViewUnitGeneric::CreateForObject(parent, object);
    FGridItem = TListViewItem::BuildForObject<TGridViewUnitIOSelection>(this, nullptr, Unit());
    FGridItem->OnSelectionChanged = [this] { SelectionChanged(); };
    TDrawGrid* grid = Frame_DrawGrid->DrawGrid();
    grid->SetFixedRows(1);
    grid->SetDefaultRowHeight(kSelectorRowHeight);
    Frame_DrawGrid->SetGridItem(FGridItem.get());
    grid->SetFixedCols(0);
    grid->SetColWidth(TGridViewUnitIOSelection::colIcon, IconColumnWidth);
    grid->SetColWidth(TGridViewUnitIOSelection::colName, NameColumnWidth);
    grid->SetColWidth(TGridViewUnitIOSelection::colAddress, AddressColumnWidth);
    Frame_DrawGrid->WidenColumnsToCaptions();
    RegisterViewedObject();
    ShowMessage();
}

void TFrame_ViewUnitIOSelector::SetPages(TFrame_ViewUnitIOSelectors* pages) {
    FPages = pages;
}

void TFrame_ViewUnitIOSelector::SetIgnoreUsed(bool ignore) {
    FGridItem->SetIgnoreUsed(ignore);
}

void TFrame_ViewUnitIOSelector::SetRange(std::int32_t first, std::int32_t last) {
    FGridItem->SetRange(first, last);
    Frame_DrawGrid->Invalidate();
    ShowMessage();
}

void TFrame_ViewUnitIOSelector::SetCount(int count) {
    FGridItem->SetCount(count);
}

void TFrame_ViewUnitIOSelector::ShowRegister(std::int32_t registerNumber) {
    FGridItem->SelectRegister(registerNumber);
    ScrollToSelection(registerNumber);
}

void TFrame_ViewUnitIOSelector::ScrollToSelection(std::int32_t registerNumber) {
    TDrawGrid* grid = Frame_DrawGrid->DrawGrid();
    const int fixed = FGridItem->FixedRowCount();
    const int selected = FGridItem->FirstSelectedIndex();
    int index = selected;
    if (index < 0 && FGridItem->RangeHolds(registerNumber))
        index = registerNumber - FGridItem->First();
    if (index >= 0) {
        FScrolling = true;
        Frame_DrawGrid->Invalidate();
        grid->SetTopRow(index + fixed);
        if (selected >= 0) {
            grid->SetCol(TGridViewUnitIOSelection::colName);
            grid->SetRow(selected + fixed);
        }
        FScrolling = false;
    }
    Frame_DrawGrid->Invalidate();
}

bool TFrame_ViewUnitIOSelector::IsSelectionValid() const {
    int state = FGridItem->State();
    const std::int32_t start = FGridItem->GetSelectedRegister();
    if (FGridItem->IgnoreUsed() || (FCurrentRegister >= 0 && FCurrentRegister == start))
        state &= ~TGridViewUnitIOSelection::InUse;
    if (FAllowUsed)
        return state == 0 || state == TGridViewUnitIOSelection::InUse;
    return state == 0;
}

std::int32_t TFrame_ViewUnitIOSelector::GetSelectedRegister() const {
    return FGridItem->GetSelectedRegister();
}

void TFrame_ViewUnitIOSelector::ShowMessage() {
    Label_ErrorMsg->hide();
    if (IsSelectionValid())
        return;
    const int state = FGridItem->State();
    if (state == TGridViewUnitIOSelection::NothingSelected) {
        SetTextColour(Label_ErrorMsg, NoteTextColour());
        SetLabelText(Label_ErrorMsg, QStringLiteral("Please select a register."));
    } else if (state & TGridViewUnitIOSelection::NotEnough) {
        SetTextColour(Label_ErrorMsg, ErrorTextColour());
        SetLabelText(Label_ErrorMsg,
                     QStringLiteral("There are not enough free registers starting at this address location"));
    } else if (!FAllowUsed && (state & TGridViewUnitIOSelection::InUse)) {
        SetTextColour(Label_ErrorMsg, ErrorTextColour());
        SetLabelText(Label_ErrorMsg, QStringLiteral("One or more selected registers are already in use."));
    } else {
        return;
    }
    Label_ErrorMsg->show();
}

void TFrame_ViewUnitIOSelector::SelectionChanged() {
    if (FScrolling)
        return;
    Frame_DrawGrid->Invalidate();
    ShowMessage();
    if (FPages)
        FPages->PageChanged(this);
}

void TFrame_ViewUnitIOSelector::ViewNotify(const TViewNotification& record) {
    TFrame_ViewUnitGeneric::ViewNotify(record);
    FGridItem->Reload();
    SelectionChanged();
}

void TFrame_ViewUnitIOSelector::Rescale(TControlDetails* details) {
    if (!CanRescale())
        return;
    TFrame_ViewUnitGeneric::Rescale(details);
    Frame_DrawGrid->ScaleColumnsAndRows(ScreenScale::Factor());
}
