/*
 * Keeps a grid with a heading row and a row for each mapping of one Modbus list, and offers the
 * port lookup that the other Modbus frames share. CreateForObjects lets the base class build the
 * frame, then enables sorting and the move controls, fills the rows and registers. Afterwards
 * ViewNotify picks the cheapest answer to a change: a repaint, a re-sort, or the base class's row
 * handling.
 */
#include "FrameViewModbusTCPMappings.h"

#include "mappings/SerialObject.h"
#include "objectmodel/ConfigObjects.h"
#include "project/UnitObject.h"
#include "views/AlignControls.h"
#include "views/FrameDrawGrid.h"
#include "views/GridsOverride.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewModbusTCPMappings, TFrame_ViewTableManager)

QList<TSerial*> UnitSerialPorts(TObject* unit) {
    // The result has two entries whatever the unit holds, so callers can index it by port number.
    QList<TSerial*> ports{nullptr, nullptr};
    const TObjectBase* owner = AsObjectBase(unit);
    const TChildObjects* children = owner ? owner->Children() : nullptr;
    if (!children)
        return ports;
    // Children may come in any order, since the port index picks the slot. An index other than 0
    // or 1 is skipped, and of two ports with the same index the first keeps the slot.
    for (int i = 0; i < children->Count(); ++i)
        if (TSerial* port = AsSerial(children->Items(i)); port && port->GetPortIndex() >= 0 &&
                                                          port->GetPortIndex() < ports.size() &&
                                                          !ports.at(port->GetPortIndex()))
            ports[port->GetPortIndex()] = port;
    return ports;
}

TModbusTCPMappings* TFrame_ViewModbusTCPMappings::Mappings() const {
    return AsModbusTCPMappings(ViewedList());
}

// The base call must come first, because the grid, buttons and popup menu used below are its work.
// A button or menu item not found by name is passed over.
void TFrame_ViewModbusTCPMappings::CreateForObjects(QObject* parent, const TObjectArray& objects,
                                                    TObject* object) {
    TFrame_ViewTableManager::CreateForObjects(parent, objects, object);
    FrameTable()->SetSortOnHeadingClick(true);
    for (const char* name : {"BitBtn_MoveUp", "BitBtn_MoveDown"})
        if (auto* button = findChild<QPushButton*>(QString::fromLatin1(name)))
            button->show();
    for (const char* name : {"pum_MoveUp", "pum_MoveDown"})
        if (auto* item = PopupMenu()->findChild<QAction*>(QString::fromLatin1(name)))
            item->setVisible(true);
    BuildRows();
    RegisterViewedObject();
}

// Rebuilds from nothing: dropping all rows first keeps a second call from doubling them. The
// columns are sized last, when the cell texts are there to measure.
void TFrame_ViewModbusTCPMappings::BuildRows() {
    TFrame_DrawGrid* grid = FrameTable();
    grid->TruncateRows(0);
    BuildHeadingRow(grid);
    if (TListViewItem* heading = grid->GetRowItem(0))
        heading->SetLine(0);
    AddObjectArrayRows(grid);
    AutoSizeColumnsIfRows();
}

void TFrame_ViewModbusTCPMappings::Add() {
    if (TModbusTCPMappings* list = Mappings())
        list->AddViaForm(this);
}

void TFrame_ViewModbusTCPMappings::RepaintGrid() {
    FrameTable()->Invalidate();
}

void TFrame_ViewModbusTCPMappings::ViewNotify(const TViewNotification& record) {
    // A port or its settings can change what cells say but not which rows exist, so a repaint is
    // enough.
    if (record.Obj != ViewedList()) {
        RepaintGrid();
        return;
    }
    // A move changes positions alone, so the rows are sorted by column 0 and not rebuilt; the
    // selection then follows the moved mapping.
    if (record.Kind == vnListItemMoved) {
        FrameTable()->SortByColumn(0, true);
        FrameTable()->SelectObjectRow(record.Data);
        RepaintGrid();
        return;
    }
    // An added object that is not a mapping, or is null, gets no row.
    if (record.Kind == vnListItemAdded && !dynamic_cast<TModbusTCPMappingBase*>(record.Data))
        return;
    TFrame_ViewTableManager::ViewNotify(record);
}

void TFrame_ViewModbusTCPMappings::RegisterViewedObject() {
    TFrame_ViewTableManager::RegisterViewedObject();
    for (TSerial* port : UnitSerialPorts(FindOwnerUnit(ViewedList()))) {
        // A missing port is a null entry, and its settings could not be asked for.
        if (!port)
            continue;
        RegistrationManager().Watch(port);
        RegistrationManager().Watch(port->RTUMasterSettings());
    }
}
