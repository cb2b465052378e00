/*
 * Shows the mappings of a container as a table and follows changes to them. ObjectAssigned takes
 * the container, its unit and the units, which RegisterViewedObject watches and BuildRows turns
 * into rows, one for each mapping in the container's lists. From then on ViewNotify adds, removes
 * or repaints rows as notifications arrive. The rows read their mapping while drawing and keep no
 * texts, so a repaint is enough after a change of values. The resolve button and the radio editors
 * are fitted around the table's command buttons, which have to exist by then.
 */
#include "FrameViewMappingsEdit.h"

#include "foundation/ExceptionGuard.h"
#include "foundation/IPAddressUtils.h"
#include "foundation/MappingKindCaption.h"
#include "mappings/Mappings2Object.h"
#include "objectmodel/FieldDynamic.h"
#include "project/UnitObject.h"
#include "project/UnitsObject.h"
#include "views/CanvasFunctionsIO.h"
#include "views/CellEditors.h"
#include "views/FrameDrawGrid.h"
#include "views/FrameTimeHMS.h"
#include "views/FrameViewFieldDynamic.h"
#include "views/ScreenScale.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>

T_DEFINE_LIST_ITEM_CLASS(TListViewMapping, TListViewItem)
T_DEFINE_LIST_ITEM_CLASS(TListViewMappingBlockWrite, TListViewMapping)
T_DEFINE_LIST_ITEM_CLASS(TListViewMappingBlockRead, TListViewMapping)
T_DEFINE_LIST_ITEM_CLASS(TListViewMappingGatherScatter, TListViewMapping)
T_DEFINE_LIST_ITEM_CLASS(TListViewMappingBlockWriteData, TListViewMappingBlockWrite)
T_DEFINE_LIST_ITEM_CLASS(TListViewMappingBlockReadData, TListViewMappingBlockRead)
T_DEFINE_LIST_ITEM_CLASS(TListViewMappingGatherScatterData, TListViewMappingGatherScatter)
T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewMappingsEdit, TFrame_ViewTableManager)

namespace {

constexpr int kMappingsCheckColumnWidth = 30;
constexpr int kMappingsNameLimit = 31;
constexpr int kMappingsEditorGap = 10;
constexpr int kMappingsEditorRowGap = 2;
// Names of fields of the unit, in the order in which BuildRadioEditors stacks their editors.
const char* const kMappingsRadioFields[] = {"RadioTxAckCount", "RadioTxAckTimeout", "RadioTxUnAckCount"};

// The place in the array is the field ID: 0 is "#", 15 "First Local Reg", 19 the last. A title
// inserted in the middle would shift the ones after it away from their IDs. Other IDs give an
// empty title.
QString MappingsColumnTitle(int fieldId) {
    static const char* const titles[] = {"#",
                                         "Type",
                                         "Enabled",
                                         "Name",
                                         "Destination",
                                         "Ack",
                                         "Inv",
                                         "Update Time",
                                         "Update Offset",
                                         "Response Timeout",
                                         "COS Delay",
                                         "COS Enabled",
                                         "COS Resets Update Timer",
                                         "Force Reg",
                                         "Fail Reg",
                                         "First Local Reg",
                                         "First Remote Reg",
                                         "Reg Count",
                                         "Local Reg",
                                         "Remot Reg"};
    return fieldId >= 0 && fieldId < int(std::size(titles)) ? QString::fromLatin1(titles[fieldId])
                                                            : QString();
}

// Counts from 0 within the mapping's own list, so mappings of different lists can have the same
// position. Gives -1 without a parent list or when the list does not hold the mapping.
int MappingsListPosition(TMapping2* mapping) {
    TMappingList* list = mapping ? AsMappingList(mapping->Parent()) : nullptr;
    if (!list)
        return -1;
    for (int i = 0; i < list->Count(); ++i)
        if (list->Mapping(i) == mapping)
            return i;
    return -1;
}

} // namespace

// ---- texts ----

QString MappingTimeText(int seconds) {
    // Zero and negative times both read "Disabled".
    return seconds > 0 ? SecondsToHMSText(seconds) : QStringLiteral("Disabled");
}

// The order of the tests decides the text: the own unit first, then a referenced unit by name,
// then the IP address for a mesh mapping, and the plain address number for the rest. A reference
// that leads to no unit reads "ERROR" and does not fall back to an address.
QString MappingDestinationText(TMapping2* mapping) {
    if (!mapping)
        return {};
    if (mapping->IsLocalDestination()) {
        TUnitBase* unit = mapping->GetUnit();
        return unit ? QStringLiteral("This Unit (") + unit->GetUnitName() + ")" : QStringLiteral("This Unit");
    }
    if (mapping->HasDestinationReference()) {
        TUnitBase* unit = mapping->GetDestinationUnit();
        return unit ? unit->GetUnitName() : QStringLiteral("ERROR");
    }
    if (mapping->IsMesh())
        return IPAddressToStr(mapping->GetDestinationIPAddress());
    return QString::number(mapping->GetDestinationAddress());
}

// ---- rows ----

void TListViewMapping::BuildFieldIDs() {
    TListViewItem::BuildFieldIDs();
    // The sequence sets the order of the columns, not the size of the IDs: the registers 15 to 17
    // follow the destination 4, ahead of 6.
    for (int field : {0, 1, 2, 3, 4, 15, 16, 17, 6, 7, 8, 13, 14})
        AddFieldID(0, field, {});
    // Fields 2 and 6 are drawn as check boxes and need no room for text.
    SetFieldColumnWidth(2, kMappingsCheckColumnWidth);
    SetFieldColumnWidth(6, kMappingsCheckColumnWidth);
}

QString TListViewMapping::GetColumnTitle(int fieldId, int) {
    return MappingsColumnTitle(fieldId);
}

TMapping2* TListViewMapping::Mapping() const {
    return AsMapping2(ViewedObject());
}

TUnitBase* TListViewMapping::Unit() {
    // The flag is separate from the pointer so that a lookup which found no unit is remembered as
    // well. Without a mapping nothing is marked, and the next call tries again.
    if (!FUnitLooked && Mapping()) {
        FUnit = Mapping()->GetUnit();
        FUnitLooked = true;
    }
    return FUnit;
}

QString TListViewMapping::GetCellText(int, int fieldId) {
    TMapping2* mapping = Mapping();
    if (!mapping || IsHeading())
        return {};
    switch (fieldId) {
    case 0:
        // Shown from 1: position 0 reads "1", and a mapping found in no list, at -1, reads "0".
        return QString::number(MappingsListPosition(mapping) + 1);
    case 1: {
        QString text;
        MappingKindCaption(mapping->GetKind(), text);
        return text;
    }
    case 3:
        return mapping->GetName();
    case 4:
        return MappingDestinationText(mapping);
    case 6:
        return mapping->GetInvert() ? QStringLiteral("Y") : QStringLiteral("N");
    case 7:
        return MappingTimeText(mapping->GetUpdatePeriod());
    case 8:
        return MappingTimeText(mapping->GetUpdateOffset());
    case 13:
        return IORegisterCellText(mapping, mapping->GetForceReg(), false);
    case 14:
        return IORegisterCellText(mapping, mapping->GetFailReg(), false);
    case 15:
        return Unit() ? Unit()->GetRegisterName(mapping->GetLocalRegister(0)) : QStringLiteral("ERROR");
    case 16: {
        const std::int32_t remote = mapping->GetRemoteRegister(0);
        TUnitBase* destination = mapping->GetDestinationUnit();
        // Without a destination unit there is no register name to show, so the number stands
        // alone. DrawTextCell puts "Reg " before it: register 500 is "500" here and "Reg 500" in
        // the grid.
        return destination ? destination->GetRegisterName(remote) : QString::number(remote);
    }
    case 17:
        return QString::number(mapping->GetRegisterCount());
    default:
        return QStringLiteral("-");
    }
}

// Draws check boxes, registers and doubtful values in their own way and leaves the remaining
// fields to the text of GetCellText. Headings and rows without a mapping go to the base class.
void TListViewMapping::DrawTextCell(QWidget* grid, int gridRow, const TDisplayProperties& properties,
                                    TGridDrawState state, const QRect& rect, int column, int fieldId) {
    TMapping2* mapping = Mapping();
    if (!mapping || IsHeading()) {
        TListViewItem::DrawTextCell(grid, gridRow, properties, state, rect, column, fieldId);
        return;
    }
    const QRect textRect = GetTextRect(rect);
    switch (fieldId) {
    case 2:
        DrawCheckBoxCell(mapping->GetEnabled(), grid, rect, properties);
        return;
    case 6:
        DrawCheckBoxCell(mapping->GetInvert(), grid, rect, properties);
        return;
    case 3:
        // A name of 31 characters is drawn plainly; from 32 on it gets the changed cell
        // properties, which the missing unit in field 15 gets too.
        DrawCellText(mapping->GetName(), grid, textRect,
                     mapping->GetName().size() > kMappingsNameLimit ? CopyCellProperties(properties, true)
                                                                    : properties);
        return;
    case 13:
    case 14: {
        // No register (0) is no undescribed register.
        const std::int32_t reg = fieldId == 13 ? mapping->GetForceReg() : mapping->GetFailReg();
        if (reg > 0)
            DrawRowRegisterCell(*this, reg, grid, properties, state, rect);
        else
            DrawCellText(QString::number(reg), grid, textRect, properties);
        return;
    }
    case 15:
        // The unit is tested before its register is named, since the name comes from the unit.
        if (!Unit())
            DrawCellText(QStringLiteral("ERROR"), grid, textRect, CopyCellProperties(properties, true));
        else
            DrawCellText(Unit()->GetRegisterDisplayName(mapping->GetLocalRegister(0)), grid, textRect,
                         properties);
        return;
    case 16: {
        const std::int32_t remote = mapping->GetRemoteRegister(0);
        TUnitBase* destination = mapping->GetDestinationUnit();
        DrawCellText(destination ? destination->GetRegisterDisplayName(remote)
                                 : "Reg " + QString::number(remote),
                     grid, textRect, properties);
        return;
    }
    default:
        DrawCellText(GetCellText(gridRow, fieldId), grid, textRect, properties);
    }
}

int TListViewMapping::CompareColumn(TListViewItem* other, int fieldId) {
    auto* row = qobject_cast<TListViewMapping*>(other);
    // A heading compares as equal to whatever it meets.
    if (IsHeading() || !other || other->IsHeading())
        return 0;
    // Positions are compared as numbers; as text, 10 would come before 2. The difference is
    // negative when this row stands first in its list.
    if (fieldId == 0 && row)
        return MappingsListPosition(Mapping()) - MappingsListPosition(row->Mapping());
    return TListViewItem::CompareColumn(other, fieldId);
}

// ---- frame ----

TFrame_ViewMappingsEdit::TFrame_ViewMappingsEdit() {
    BitBtn_GuessDestinationUnits = new QPushButton(this);
    BitBtn_GuessDestinationUnits->setObjectName(QStringLiteral("BitBtn_GuessDestinationUnits"));
    BitBtn_GuessDestinationUnits->setText(QStringLiteral("Resolve Destination IP Addresses"));
    BitBtn_GuessDestinationUnits->setGeometry(ScaleValue(175), ScaleValue(60), ScaleValue(194),
                                              ScaleValue(25));
    // Starts hidden at a provisional place; PlaceResolveButton moves it once the table's buttons
    // can be found.
    BitBtn_GuessDestinationUnits->hide();
    connect(BitBtn_GuessDestinationUnits, &QPushButton::clicked, this,
            Guarded([this] { BitBtn_GuessDestinationUnitsClick(); }));
}

void TFrame_ViewMappingsEdit::PlaceResolveButton() {
    // The table's buttons stand in one row: the resolve button follows the move buttons.
    auto* moveDown = findChild<QPushButton*>(QStringLiteral("BitBtn_MoveDown"));
    // Without the move button the resolve button keeps the place from the constructor.
    if (!moveDown)
        return;
    // The geometry of the move button is relative to its parent, so both need the same parent for
    // the position below to be right.
    BitBtn_GuessDestinationUnits->setParent(moveDown->parentWidget());
    // Qt's right() is the last pixel inside: a button at 100 with a width of 25 gives 124, so 1 is
    // added to reach 125 before the gap.
    BitBtn_GuessDestinationUnits->move(moveDown->geometry().right() + 1 + ScaleValue(kMappingsEditorGap),
                                       moveDown->y());
    setTabOrder(moveDown, BitBtn_GuessDestinationUnits);
    // A new parent hides the button: shown again by the count.
    ShowResolveButton();
}

void TFrame_ViewMappingsEdit::CreateForObject(QObject* parent, TObject* object) {
    TFrame_ViewTableManager::CreateForObject(parent, object);
    BuildRows();
}

void TFrame_ViewMappingsEdit::AfterConstruction() {
    TFrame_ViewTableManager::AfterConstruction();
    // The resolve button is placed first because the radio editors continue the tab order from it.
    PlaceResolveButton();
    BuildRadioEditors();
}

void TFrame_ViewMappingsEdit::ObjectAssigned() {
    TFrame_ViewTableManager::ObjectAssigned();
    // The three are replaced together: an object that is no mapping container leaves them all
    // null, and the methods here test for that.
    FContainer = AsMappings2(Obj());
    FUnits = FContainer ? FContainer->GetOwnerUnits() : nullptr;
    FUnit = FContainer ? FContainer->GetUnit() : nullptr;
}

void TFrame_ViewMappingsEdit::RegisterViewedObject() {
    TFrame_ViewTableManager::RegisterViewedObject();
    // The units are watched as well as the container, because the rows show names that belong to
    // other units.
    if (FUnits)
        RegistrationManager().Watch(FUnits);
    if (FContainer)
        RegistrationManager().WatchDeep(FContainer, true);
}

void TFrame_ViewMappingsEdit::UnregisterViewedObjects() {
    TFrame_ViewTableManager::UnregisterViewedObjects();
    // The editors were created from the fields of the viewed unit, so they go when the frame stops
    // viewing it.
    FreeRadioEditors();
}

void TFrame_ViewMappingsEdit::BuildRows() {
    TFrame_DrawGrid* grid = FrameTable();
    // Emptying the table first lets the method run again without doubling the rows.
    grid->TruncateRows(0);
    BuildHeading();
    if (FContainer)
        for (int list = 0; list < TMappings2::ListCount; ++list)
            if (TMappingList* mappings = FContainer->List(list))
                for (int i = 0; i < mappings->Count(); ++i)
                    if (TMapping2* mapping = mappings->Mapping(i))
                        grid->AddObjectRow(mapping, -1);
    grid->UpdateRowCount();
    grid->ApplyStoredColumnWidths();
    AutoSizeColumnsIfRows();
    Recount();
    // The handler is stored in the same grid whose pointer it captures, so it does not outlive it.
    grid->SetOnCellPrompt([grid](QObject*, const QString& text) { grid->LabelPrompt()->setText(text); });
    for (const char* name : {"BitBtn_MoveUp", "BitBtn_MoveDown"})
        if (auto* button = findChild<QPushButton*>(QString::fromLatin1(name)))
            button->show();
    UpdateCommandButtons();
}

void TFrame_ViewMappingsEdit::Add() {
    TObjectArray added;
    // The array receives the new mappings and is dropped here. Their rows are added in
    // HandleListNotification, when the list reports them.
    if (FContainer)
        FContainer->AddViaForm(this, added);
}

void TFrame_ViewMappingsEdit::Edit() {
    TFrame_ViewTableManager::Edit();
}

void TFrame_ViewMappingsEdit::Recount() {
    // The container counts again before the button is shown or hidden, as ShowResolveButton reads
    // the stored count.
    if (FContainer)
        FContainer->CountUnresolvedDestinations();
    ShowResolveButton();
}

void TFrame_ViewMappingsEdit::ShowResolveButton() {
    // Does not count by itself: after a change to the mappings Recount is the one to call.
    BitBtn_GuessDestinationUnits->setVisible(FContainer && FContainer->UnresolvedCount() > 0);
}

bool TFrame_ViewMappingsEdit::IsContainerList(TObject* object) const {
    const TObjectBasic* list = AsMappingList(object);
    // Compares the direct parent, so the lists of another unit's mappings do not count as this
    // table's.
    return list && FContainer && list->Parent() == FContainer;
}

bool TFrame_ViewMappingsEdit::IsInsideUnits(TObject* object) const {
    const TObjectBasic* basic = AsObjectBasic(object);
    // True for objects at whatever depth IsChildOf covers below the units, not just for the units
    // themselves.
    return basic && FUnits && basic->IsChildOf(FUnits);
}

void TFrame_ViewMappingsEdit::HandleListNotification(const TViewNotification& record, TFrame_DrawGrid* grid) {
    TObjectBase* item = AsObjectBase(record.Data);
    switch (record.Kind) {
    case vnListItemAdded:
        // An added or changed object has to be a real object, as a row is built on it or its state
        // is counted.
        if (item) {
            grid->AddObjectRow(item, -1);
            grid->UpdateRowCount();
            grid->Invalidate();
            Recount();
            if (AutoSizeOnAdd())
                grid->AutoSizeColumns();
        }
        break;
    case vnListItemChanged:
        if (item) {
            grid->Invalidate();
            Recount();
            if (AutoSizeOnChange())
                grid->AutoSizeColumns();
        }
        break;
    case vnListItemDeleted:
        // Passes on the raw pointer from the record and does not depend on the cast above, so the
        // row goes even if the cast gives null.
        grid->RemoveObjectRow(record.Data);
        grid->UpdateRowCount();
        grid->Invalidate();
        Recount();
        break;
    case vnListItemMoved:
        // A move changes the positions, so the rows are sorted again by number and then by type.
        // The type comes last because numbers repeat between lists. The moved mapping is then
        // selected at its new row; the number of rows and of unresolved destinations stays the
        // same.
        grid->SortByColumn(0, true);
        grid->SortByColumn(1, true);
        grid->SelectObjectRow(record.Data);
        grid->Invalidate();
        break;
    default:
        break;
    }
}

void TFrame_ViewMappingsEdit::ViewNotify(const TViewNotification& record) {
    // Tested first, because changes to this container's own lists alter the rows themselves, while
    // the cases further down need a repaint or the button at most.
    if (IsContainerList(record.Obj)) {
        HandleListNotification(record, FrameTable());
        UpdateCommandButtons();
        return;
    }
    if (record.Kind == vnMappingListsSetting && record.Obj == FContainer) {
        // The stored count is enough here, so the rows are left alone.
        ShowResolveButton();
        return;
    }
    if (record.Kind == vnIODescriptionChanged && record.Obj != FContainer && !AsObjectListBase(record.Obj)) {
        FrameTable()->Invalidate();
        return;
    }
    // Relies on the order of the notification kinds: a kind declared between these two would be
    // taken in as well. A renamed destination unit, for example, needs a repaint because its name
    // is read while drawing.
    if (record.Kind >= vnObjectChanged && record.Kind <= vnObjectDiscarding && record.Obj != FContainer &&
        IsInsideUnits(record.Obj))
        FrameTable()->Invalidate();
}

void TFrame_ViewMappingsEdit::BitBtn_GuessDestinationUnitsClick() {
    if (!FContainer)
        return;
    // The two searches among known devices run before the dialog, which therefore opens on what
    // they have left. The new count then decides whether the button stays.
    FContainer->ResolveFromUnitDevices(true);
    FContainer->ResolveFromProjectDevices(true);
    FContainer->ResolveDestinationsByDialog(this);
    Recount();
    FrameTable()->Invalidate();
}

void TFrame_ViewMappingsEdit::FreeRadioEditors() {
    for (const QPointer<QWidget>& editor : FRadioEditors)
        if (editor)
            editor->deleteLater();
    FRadioEditors.clear();
}

void TFrame_ViewMappingsEdit::BuildRadioEditors() {
    // Removes the earlier set first, so a second call does not stack a new one over it.
    FreeRadioEditors();
    TObjectBasic* unit = AsObjectBasic(FUnit);
    auto* add = findChild<QPushButton*>(QStringLiteral("BitBtn_Add"));
    if (!unit || !add)
        return;
    // The table's buttons stand in one row; the editors stand one under another below it, so that they
    // stay inside the frame at any width the table has.
    QWidget* panel = add->parentWidget();
    // bottom() is the last pixel inside the button: with a top of 60 and a height of 25 it is 84,
    // so the first editor starts at 84 + 1 + 2 = 87 at a scale of 1.
    int top = add->geometry().bottom() + 1 + ScaleValue(kMappingsEditorRowGap);
    TWinControlArray frames;
    QWidget* previous = BitBtn_GuessDestinationUnits;
    for (const char* name : kMappingsRadioFields) {
        TFieldDynamic* field = unit->FindField(QString::fromLatin1(name));
        auto* frame = field ? qobject_cast<QWidget*>(field->CreateFrameView(this)) : nullptr;
        // A unit without this field gets no editor, and no gap either, as the top moves on after a
        // placed editor.
        if (!frame)
            continue;
        frame->setParent(panel);
        frame->move(add->x(), top);
        // setParent hides a widget, so it has to be shown again.
        frame->show();
        FRadioEditors.append(frame);
        if (TFrame_ViewFieldDynamic* fieldFrame = AsFieldFrame(frame))
            fieldFrame->RefreshAll();
        frames.append(frame);
        top = frame->geometry().bottom() + 1 + ScaleValue(kMappingsEditorRowGap);
        // Chains the editors from the resolve button downwards. Both widgets must be in the same
        // window for this, hence after setParent.
        setTabOrder(previous, frame);
        previous = frame;
    }
    // Needs the complete set, since the labels are lined up with one another.
    AlignFieldFrameLabels(frames);
    // By now the top lies one gap below the last editor, which makes it the height the panel
    // needs. Without editors the panel keeps its size.
    if (!frames.isEmpty())
        panel->resize(panel->width(), top);
}
