/*
 * Lets the user pick, for each IP address in a translation, which of its candidate network devices
 * is the destination. The form hosts a frame, the frame hosts a grid, and one row item serves the
 * whole grid: a title row followed by one row per address. Cell text is read from the translation
 * whenever it is asked for, so nothing is cached here. A choice goes into the translation as soon
 * as its combo box closes, before either dialog button is pressed.
 */
#include "FormViewIPDeviceSelection.h"

#include "ListViewDestination.h"
#include "foundation/AppStrings.h"
#include "foundation/ExceptionGuard.h"
#include "foundation/IPAddressUtils.h"
#include "platform/UiServices.h"
#include "project/IPAddressTranslation.h"
#include "project/UnitObject.h"
#include "views/AlignControls.h"
#include "views/CellEditors.h"
#include "views/DialogControls.h"
#include "views/FrameDrawGrid.h"
#include "views/GridsOverride.h"

#include <QLabel>
#include <QPushButton>

T_DEFINE_LIST_ITEM_CLASS(TListViewIPDeviceSelection, TGridViewItem)
T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewIPDeviceSelection, TFrame_ViewTableBase)
T_DEFINE_FORM_VIEW_CLASS(TForm_ViewIPDeviceSelection, TForm_View)

namespace {

constexpr int AddressColumnWidth = 181;
constexpr int DeviceColumnWidth = 296;
constexpr int ComboItemMargin = 6;

} // namespace

// ---- TListViewIPDeviceSelection ----

void TListViewIPDeviceSelection::CreateForObject(QObject* owner, TObject* description, TObject* object) {
    TGridViewItem::CreateForObject(owner, description, object);
    SetFixedRowCount(1);
    SetColumnCount(2);
}

TIPAddressToNetworkDeviceTranslation* TListViewIPDeviceSelection::Translation() const {
    return AsIPAddressToNetworkDeviceTranslation(ViewedObject());
}

// A null device gives an empty text. A device without a unit gets the prefix "xxx - ", and one
// that is neither Ethernet nor radio ends after the dash.
QString TListViewIPDeviceSelection::DeviceText(const TNetworkDevice* device) {
    if (!device)
        return {};
    QString type;
    if (device->GetKind() == NetworkDeviceEthernet)
        type = AppStrings().Interfaces.Ethernet;
    else if (device->GetKind() == NetworkDeviceRadio)
        type = AppStrings().Interfaces.Radio;
    const TUnitBase* unit = AsUnitBase(device->GetUnit());
    return (unit ? unit->GetUnitName() + " - " : QStringLiteral("xxx - ")) + type;
}

int TListViewIPDeviceSelection::GetRowCount() const {
    const TIPAddressToNetworkDeviceTranslation* translation = Translation();
    // The extra row is the title row, so three addresses give four grid rows, and grid row n shows
    // address n - 1.
    return translation ? translation->GetCount() + 1 : 1;
}

void TListViewIPDeviceSelection::BuildFieldIDs() {
    TGridViewItem::BuildFieldIDs();
    // The field ID equals the column number: 0 is the address, 1 the device. The title, text and
    // edit methods rely on this.
    AddFieldID(0, 0, {});
    AddFieldID(0, 1, {});
}

QString TListViewIPDeviceSelection::GetColumnTitle(int fieldId, int) {
    return fieldId == 0 ? QStringLiteral("IP Address") : QStringLiteral("Selected Destination");
}

QString TListViewIPDeviceSelection::GetCellText(int gridRow, int fieldId) {
    const TIPAddressToNetworkDeviceTranslation* translation = Translation();
    const int row = gridRow - 1;
    if (!translation || row < 0 || row >= translation->GetCount())
        return {};
    if (fieldId == 0)
        return IPAddressToStr(translation->GetAddress(row));
    // An address with no candidates reads differently from one whose choice is still open, because
    // only the latter can be edited.
    if (translation->GetDeviceCount(row) == 0)
        return QStringLiteral("No available device");
    const TNetworkDevice* selected = translation->GetSelectedDevice(row);
    return selected ? DeviceText(selected) : QStringLiteral("Please Select ...");
}

void TListViewIPDeviceSelection::EditCell(QWidget* grid, int gridRow, const TDisplayProperties& properties,
                                          int, int fieldId) {
    TIPAddressToNetworkDeviceTranslation* translation = Translation();
    TDrawGrid* drawGrid = AsDrawGrid(grid);
    const int row = gridRow - 1;
    if (!translation || !drawGrid || fieldId != 1 || row < 0 || row >= translation->GetCount() ||
        translation->GetDeviceCount(row) == 0)
        return;
    auto* combo = new TComboBoxTemp(drawGrid->parentWidget());
    combo->setObjectName(QStringLiteral("ComboBox_Device"));
    combo->setMaxVisibleItems(ComboDroppedLines);
    combo->SetRowItem(this);
    combo->SetRow(gridRow);
    combo->SetCol(1);
    // With a row height of 24 and a scale of one, this gives 24 - 6 + 1 = 19.
    const int itemHeight = drawGrid->RowHeight(gridRow) - ScaleValue(ComboItemMargin) + 1;
    int shown = -1;
    // Candidates that fail IsSelected are skipped, so a combo position can differ from the
    // candidate index, which is therefore stored as the item's data. With candidates 0, 1 and 2
    // and number 1 skipped, the entries carry 0 and 2; a selected index of 2 gives shown = 1. It
    // stays -1 if the selected candidate is not listed.
    for (int candidate = 0; candidate < translation->GetDeviceCount(row); ++candidate) {
        TNetworkDevice* device = translation->GetDevice(row, candidate);
        if (!device || !device->IsSelected())
            continue;
        combo->addItem(DeviceText(device), candidate);
        combo->setItemData(combo->count() - 1, QSize(0, itemHeight), Qt::SizeHintRole);
        if (candidate == translation->GetSelectedIndex(row))
            shown = combo->count() - 1;
    }
    // The captured row is the translation's zero-based index, not the grid row.
    combo->SetOnClosed([this, row](QObject*) { ComboClosed(row); });
    FCombo = combo;
    SetActiveEditor(combo);
    ShowComboEditor(shown, drawGrid, combo, properties);
    combo->show();
    combo->setFocus();
}

void TListViewIPDeviceSelection::ComboClosed(int row) {
    TIPAddressToNetworkDeviceTranslation* translation = Translation();
    // With no current entry the earlier selection stays. Otherwise the entry's data, not its
    // position, is the candidate index to store.
    if (FCombo && translation && FCombo->currentIndex() >= 0)
        translation->SetSelectedIndex(row, FCombo->currentData().toInt());
    EditorClosed();
    // The repaint makes the grid ask for the cell text again and so show the new device.
    if (TDrawGrid* grid = AttachedGrid())
        grid->viewport()->update();
}

// ---- TFrame_ViewIPDeviceSelection ----

TFrame_ViewIPDeviceSelection::TFrame_ViewIPDeviceSelection() {
    resize(ScaleValue(AddressColumnWidth + DeviceColumnWidth + 24), ScaleValue(200));
    auto* grid = TFrame_Base::MakeFrame<TFrame_DrawGrid>(this, this);
    grid->setObjectName(QStringLiteral("Frame_Table"));
    AttachDrawGridEvents(grid);
    SetAlign(grid, TAlign::alClient);
    grid->SetEditOnSingleClick(true);
}

TFrame_ViewIPDeviceSelection::~TFrame_ViewIPDeviceSelection() {
    // The grid holds only a plain pointer to the row item. It must let go here, since the members
    // are destroyed right after this body, before the base class deletes the child widgets.
    if (DrawGridFrame())
        DrawGridFrame()->ClearGridItem();
}

void TFrame_ViewIPDeviceSelection::LoadRowItem() {
    TFrame_DrawGrid* grid = DrawGridFrame();
    // Detach first: assigning FRowItem below destroys the previous item, which the grid would
    // otherwise still point to.
    grid->ClearGridItem();
    FRowItem = TListViewItem::BuildForObject<TListViewIPDeviceSelection>(this, nullptr, Obj());
    grid->SetGridItem(FRowItem.get());
    grid->DrawGrid()->SetFixedRows(1);
    grid->DrawGrid()->SetFixedCols(0);
    grid->DrawGrid()->SetColWidth(0, ScaleValue(AddressColumnWidth));
    grid->DrawGrid()->SetColWidth(1, ScaleValue(DeviceColumnWidth));
    // This must follow the fixed widths, which would otherwise overwrite the widened columns.
    grid->WidenColumnsToCaptions();
    grid->Invalidate();
}

// ---- TForm_ViewIPDeviceSelection ----

TForm_ViewIPDeviceSelection::TForm_ViewIPDeviceSelection() {
    BuildControls();
}

void TForm_ViewIPDeviceSelection::BuildControls() {
    setObjectName(QStringLiteral("Form_ViewIPDeviceSelection"));
    setWindowTitle(QStringLiteral("Destination IP Device Selection"));
    SetBorderStyle(TFormBorderStyle::bsDialog);
    Label_Instruction = MakeLabel(this, QStringLiteral("Label_Instruction"), QString(), 8, 8);
    BitBtn_OK = MakeControl<QPushButton>(this, QStringLiteral("BitBtn_OK"), {384, 266, 75, 25});
    BitBtn_OK->setText(QStringLiteral("Apply"));
    BitBtn_OK->setDefault(true);
    SetButtonModalResult(BitBtn_OK, mrOk);
    BitBtn_Cancel = MakeControl<QPushButton>(this, QStringLiteral("BitBtn_Cancel"), {474, 266, 75, 25});
    BitBtn_Cancel->setText(QStringLiteral("Cancel"));
    SetButtonModalResult(BitBtn_Cancel, mrCancel);
    SetCancelButton(BitBtn_Cancel);
    SetClientSize(ScaleValue(564), ScaleValue(300));
    Loaded();
}

void TForm_ViewIPDeviceSelection::CreateForObject(QObject* parent, TObject* object) {
    TForm_View::CreateForObject(parent, object);
    Label_Instruction->setText(QStringLiteral("Select Destination Device for each listed IP address"));
    Label_Instruction->adjustSize();
    Frame_ViewIPDeviceSelection = TFrame_View::BuildForObject<TFrame_ViewIPDeviceSelection>(this, object);
    // In unscaled units the frame ends at 8 + 548 = 556 across and 30 + 226 = 256 down, leaving 8
    // to the form's right edge and 10 above the buttons.
    Frame_ViewIPDeviceSelection->setGeometry(ScaleValue(8), ScaleValue(30), ScaleValue(548), ScaleValue(226));
}

void TForm_ViewIPDeviceSelection::showEvent(QShowEvent* event) {
    // The rows are reloaded on each show event. Qt does not support exceptions leaving an event
    // handler, so the load runs inside the guard; the frame is null until CreateForObject has run.
    GuardedCall([this] {
        if (Frame_ViewIPDeviceSelection)
            Frame_ViewIPDeviceSelection->LoadRowItem();
    });
    TForm_View::showEvent(event);
}
