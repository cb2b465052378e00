/*
 * Lists a unit's expansion modules and keeps the DNP3 points of its outstation in step with them.
 * Loading first resolves the unit, its serial ports and the outstation from the viewed list, then
 * registers for notifications, builds the rows and sets the tip. ViewNotify is where later changes
 * arrive: a port change touches only the tip, while an added or deleted module also creates or
 * removes points. Both directions walk the same table of register spans, and the point defaults
 * choose a scaling from the register's number within the module.
 */
#include "FrameViewVTQDescriptionList.h"

#include "mappings/DNP3Objects.h"
#include "mappings/SerialObject.h"
#include "objectmodel/BaseObject.h"
#include "project/UnitClassD8.h"
#include "project/UnitsObject.h"
#include "project/VTQDeviceDescriptionObject.h"
#include "views/AlignControls.h"
#include "views/CellEditors.h"
#include "views/FieldFrameControls.h"
#include "views/FrameDrawGrid.h"
#include "views/GridsOverride.h"
#include "views/ScreenScale.h"

#include <QLabel>
#include <QPushButton>

T_DEFINE_LIST_ITEM_CLASS(TListViewVTQDescriptionHeading, TListViewItem)
T_DEFINE_LIST_ITEM_CLASS(TListViewVTQDescription, TListViewVTQDescriptionHeading)
T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewVTQDescriptionList, TFrame_ViewTableManager)
T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewVTQDescriptionManager, TFrame_View)

namespace {

// The number column has a title and a cell text but is left out of VtqShownColumns, so the grid
// does not show it.
enum : int { vtqColNumber = 0, vtqColName = 1, vtqColDeviceID = 2, vtqColDeviceType = 3 };
constexpr int VtqShownColumns[] = {vtqColName, vtqColDeviceID, vtqColDeviceType};
// Must equal the number of entries in VtqShownColumns, as BuildRows sets the grid's column count
// from it.
constexpr int VtqGridColumns = 3;
// Used both as the operating mode to compare the ports with and as the key of its name in
// SerialOperatingModeNames, so the tip names the mode that is tested for.
constexpr int VtqKavroIOMode = 2;

// The scaling of a new analogue point: register and engineering value at both ends, and the dead band
// (negative: the point has none).
struct TVtqScaling {
    std::int32_t RegisterPt1;
    std::int32_t RegisterPt2;
    double EngPt1;
    double EngPt2;
    std::int32_t DeadBand;
};

// Both ends are equal in register and engineering terms, so the value passes unscaled: 1234 stays
// 1234. VtqStatusScale differs only in its dead band.
constexpr TVtqScaling VtqFullScale{0, 65535, 0, 65535, 1000};
constexpr TVtqScaling VtqStatusScale{0, 65535, 0, 65535, 1};
// Register 8192 gives 0 and 49152 gives 20000, so the midpoint 28672 gives 10000.
constexpr TVtqScaling VtqOtherInputScale{8192, 49152, 0, 20000, 1000};

std::int32_t VtqModuleRegister(const TIORegisterDescription& description) {
    return description.LocalRegister;
}

void VtqAddScaling(TFieldValueArray& values, const TVtqScaling& scaling) {
    AddFieldValue(values, QStringLiteral("RegisterPt1"), Variant(scaling.RegisterPt1), {});
    AddFieldValue(values, QStringLiteral("RegisterPt2"), Variant(scaling.RegisterPt2), {});
    AddFieldValue(values, QStringLiteral("EngPt1"), Variant(scaling.EngPt1), {});
    AddFieldValue(values, QStringLiteral("EngPt2"), Variant(scaling.EngPt2), {});
    // A negative dead band leaves the field out altogether; zero would still be written as a
    // value.
    if (scaling.DeadBand >= 0)
        AddFieldValue(values, QStringLiteral("DeadBand"), Variant(scaling.DeadBand), {});
}

// Both ends belong to the span.
bool VtqInSpan(std::int32_t value, std::int32_t first, std::int32_t last) {
    return value >= first && value <= last;
}

} // namespace

// ---- point defaults ----

void VTQBinaryPointDefaults(const TIORegisterDescription& description, TFieldValueArray& values) {
    // The point stores Register, whereas the scaling of the analogue kinds is chosen by
    // LocalRegister; the two must not be swapped.
    AddFieldValue(values, QStringLiteral("Register"), Variant(description.Register), {});
    AddFieldValue(values, QStringLiteral("PollingClass"), Variant(std::int32_t(1)), {});
}

void VTQAnalogInputPointDefaults(const TIORegisterDescription& description, TFieldValueArray& values) {
    VTQBinaryPointDefaults(description, values);
    const std::int32_t moduleRegister = VtqModuleRegister(description);
    // The first four inputs map 16384..49152 to 0..1000, so 32768 gives 500. Register 30016 lies
    // between the spans and takes VtqOtherInputScale, as does everything above 30020.
    if (VtqInSpan(moduleRegister, 30001, 30004))
        VtqAddScaling(values, {16384, 49152, 0, 1000, 1000});
    else if (VtqInSpan(moduleRegister, 30005, 30015))
        VtqAddScaling(values, VtqFullScale);
    else if (VtqInSpan(moduleRegister, 30017, 30020))
        VtqAddScaling(values, VtqStatusScale);
    else
        VtqAddScaling(values, VtqOtherInputScale);
}

void VTQAnalogInputPointDefaultsAIN(const TIORegisterDescription& description, TFieldValueArray& values) {
    VTQBinaryPointDefaults(description, values);
    const std::int32_t moduleRegister = VtqModuleRegister(description);
    // Here eight inputs, not four, have the module's own range, and it starts at 4000: 32768 gives
    // 12000. Register 30005 therefore scales to 4000..20000 here but passes unscaled in
    // VTQAnalogInputPointDefaults.
    if (VtqInSpan(moduleRegister, 30001, 30008))
        VtqAddScaling(values, {16384, 49152, 4000, 20000, 1000});
    else if (VtqInSpan(moduleRegister, 30009, 30015))
        VtqAddScaling(values, VtqFullScale);
    else if (VtqInSpan(moduleRegister, 30017, 30020))
        VtqAddScaling(values, VtqStatusScale);
    else
        VtqAddScaling(values, VtqOtherInputScale);
}

void VTQAnalogOutputPointDefaults(const TIORegisterDescription& description, TFieldValueArray& values) {
    VTQBinaryPointDefaults(description, values);
    // Registers 40009 to 40016 pass unscaled; the others map 16384..49152 to 4000..20000. The -1
    // in both keeps VtqAddScaling from adding a dead band.
    if (VtqInSpan(VtqModuleRegister(description), 40009, 40016))
        VtqAddScaling(values, {0, 65535, 0, 65535, -1});
    else
        VtqAddScaling(values, {16384, 49152, 4000, 20000, -1});
}

// ---- rows ----

void TListViewVTQDescriptionHeading::BuildFieldIDs() {
    TListViewItem::BuildFieldIDs();
    for (const int column : VtqShownColumns)
        AddFieldID(0, column, {});
}

QString TListViewVTQDescriptionHeading::GetColumnTitle(int fieldId, int) {
    switch (fieldId) {
    case vtqColNumber:
        return QStringLiteral("#");
    case vtqColName:
        return QStringLiteral("Name");
    case vtqColDeviceID:
        return QStringLiteral("Device ID");
    case vtqColDeviceType:
        return QStringLiteral("Device Type");
    default:
        return {};
    }
}

void TListViewVTQDescription::InitItem() {
    SetHeading(false);
}

TVTQDeviceDescription* TListViewVTQDescription::Description() const {
    return AsVTQDeviceDescription(ViewedObject());
}

bool TListViewVTQDescription::IsHighlighted() const {
    const TVTQDeviceDescription* description = Description();
    // A row without a description is not highlighted, so it takes the base class's drawing path.
    return description && (description->GetDeviceID() < 1 ||
                           description->GetDeviceID() > TVTQDeviceDescriptionList::MaxModules);
}

QString TListViewVTQDescription::GetCellText(int, int fieldId) {
    const TVTQDeviceDescription* description = Description();
    if (!description)
        return {};
    switch (fieldId) {
    case vtqColNumber:
        // The position in the parent list counts from 0; -1 stands for a description whose parent
        // is not an object list.
        return QString::number(AsObjectListBase(description->Parent())
                                   ? AsObjectListBase(description->Parent())->IndexOf(description)
                                   : -1);
    case vtqColName:
        return description->GetName();
    case vtqColDeviceID:
        return QString::number(description->GetDeviceID());
    case vtqColDeviceType:
        // The name the dialog offers for the type; none for a module without a type.
        return description->GetDeviceType() > 0
                   ? ExpansionTypeDisplayName(VTQExpansionTypeCode(description->GetDeviceType()))
                   : QString();
    default:
        return {};
    }
}

void TListViewVTQDescription::DrawTextCell(QWidget* grid, int gridRow, const TDisplayProperties& properties,
                                           TGridDrawState state, const QRect& rect, int column, int fieldId) {
    if (!IsHighlighted()) {
        TListViewVTQDescriptionHeading::DrawTextCell(grid, gridRow, properties, state, rect, column, fieldId);
        return;
    }
    // The colour is set on a copy, so the caller's properties stay as they were for the other
    // cells. The text is then drawn here directly, without the base class.
    TDisplayProperties shown = properties;
    shown.UseTextColour = true;
    shown.TextColour = ErrorTextColour();
    DrawCellText(GetCellText(gridRow, fieldId), grid, GetTextRect(rect), shown);
}

// ---- table ----

void TFrame_ViewVTQDescriptionList::Create(QObject* owner) {
    TFrame_ViewTableManager::Create(owner);
    // The tip is made once; a repeated Create keeps the existing label.
    if (Label_Tip)
        return;
    // Both children are looked up by object name and must exist once the base Create has run: the
    // tip is placed 12 scaled units to the right of the delete button. The panel becomes the
    // label's parent and so owns it.
    auto* panel = findChild<QFrame*>(QStringLiteral("Panel_Control"));
    const auto* lastButton = findChild<QPushButton*>(QStringLiteral("BitBtn_Delete"));
    Label_Tip = new QLabel(panel);
    Label_Tip->setObjectName(QStringLiteral("Label_Tip"));
    Label_Tip->move(lastButton->geometry().right() + ScaleValue(12), lastButton->y() + ScaleValue(4));
    SetTextColour(Label_Tip, ErrorTextColour());
    Label_Tip->hide();
}

void TFrame_ViewVTQDescriptionList::CreateForObject(QObject* parent, TObject* object) {
    TFrame_ViewTableManager::CreateForObject(parent, object);
    LoadFromObject();
}

void TFrame_ViewVTQDescriptionList::ObjectAssigned() {
    TFrame_ViewTableManager::ObjectAssigned();
    FList = AsVTQDeviceDescriptionList(Obj());
    // Each lookup depends on the one before, so a list outside such a unit leaves the unit, both
    // ports and the outstation null. The other methods test for that: no port is watched, no tip
    // appears and no points are changed.
    FUnit = FList ? AsUnitD8Base(FList->FindParentOfClass(TUnitD8Base::ClassRef())) : nullptr;
    FRS232 = FUnit ? FUnit->RS232() : nullptr;
    FRS485 = FUnit ? FUnit->RS485() : nullptr;
    FOutstation =
        FUnit ? AsDNP3Outstation(FUnit->FindObjectBase(QStringLiteral("DNP3_1/Outstation"))) : nullptr;
}

void TFrame_ViewVTQDescriptionList::LoadFromObject() {
    // The pointers must be resolved first, because RegisterViewedObject watches the ports found
    // here and UpdateSerialTip reads their modes.
    ObjectAssigned();
    RegisterViewedObject();
    BuildRows();
    UpdateSerialTip();
}

void TFrame_ViewVTQDescriptionList::BuildRows() {
    RebuildListRows(FrameTable());
    TDrawGrid* grid = FrameTable()->DrawGrid();
    // Set after the rows are rebuilt, so that these values are the ones that remain: three
    // columns, none of them fixed.
    grid->SetColCount(VtqGridColumns);
    grid->SetFixedCols(0);
}

void TFrame_ViewVTQDescriptionList::RegisterViewedObject() {
    TFrame_ViewTableManager::RegisterViewedObject();
    // Watching the ports as well as the list lets the tip follow a change of operating mode while
    // the table is open.
    for (TSerial* port : {FRS232, FRS485})
        if (port)
            RegistrationManager().Watch(port);
}

bool TFrame_ViewVTQDescriptionList::IsSerialPort(const TObject* object) const {
    // The null test comes first because a missing port is also null and would otherwise match a
    // null object.
    return object && (object == FRS232 || object == FRS485);
}

void TFrame_ViewVTQDescriptionList::UpdateSerialTip() {
    // Hidden first, so that each early return below leaves no outdated tip. The tip needs at least
    // one module and both ports present, and one port in the right mode is enough to suppress it.
    Label_Tip->hide();
    if (!FList || FList->Count() < 1 || !FRS232 || !FRS485)
        return;
    if (FRS232->GetOperatingMode() == VtqKavroIOMode || FRS485->GetOperatingMode() == VtqKavroIOMode)
        return;
    Label_Tip->setText("Expansion I/O requires RS485 (or RS232) Operating Mode to be '" +
                       SerialOperatingModeNames().value(VtqKavroIOMode) + "'");
    // The label was created without text, so its size has to be fitted before it is shown.
    Label_Tip->adjustSize();
    Label_Tip->show();
}

void TFrame_ViewVTQDescriptionList::ViewNotify(const TViewNotification& record) {
    // A notification without an object carries nothing to match against the ports or the list, so
    // the base class alone handles it.
    if (!record.Obj) {
        TFrame_ViewTableManager::ViewNotify(record);
        return;
    }
    // A port is not part of the table's content; the rows need no update, and the base class is
    // not told.
    if (IsSerialPort(record.Obj)) {
        UpdateSerialTip();
        return;
    }
    const TVTQDeviceDescriptionList* list = AsVTQDeviceDescriptionList(record.Obj);
    const TVTQDeviceDescription* item = AsVTQDeviceDescription(record.Data);
    // The item must name the notifying list as its parent, and this holds for deletion too: a
    // module already detached when the notification arrives would keep its points. Without an
    // outstation only the table and the tip are updated.
    if (list && item && FOutstation && item->Parent() == list) {
        if (record.Kind == vnListItemAdded)
            AddDNP3Points(*item);
        else if (record.Kind == vnListItemDeleted)
            RemoveDNP3Points(*item);
    }
    // The base class still gets the list's notification after the points are handled. The tip
    // follows because the first module added or the last one deleted changes whether it is due.
    TFrame_ViewTableManager::ViewNotify(record);
    UpdateSerialTip();
}

namespace {

// One step of the points of a module: a module register span and the outstation's list it feeds.
struct TVtqPointStep {
    std::int32_t First;
    std::int32_t Last;
    TDNP3PointCfgList* List;
    // Fills in the field values of each new point; removal does not use it.
    TDNP3PointValueBuilder Builder;
    bool MarkModified;
};

// Adding and removing share this table, so a span or list changed here changes for both and no
// points are left behind by a mismatch.
QList<TVtqPointStep> VtqPointSteps(const TDNP3Outstation& outstation, std::int32_t deviceType) {
    // Device type 2 gets the input scaling that starts at 4000; the other types get the one that
    // starts at 0.
    const auto inputDefaults =
        deviceType == 2 ? &VTQAnalogInputPointDefaultsAIN : &VTQAnalogInputPointDefaults;
    return {{10001, 10999, outstation.BinaryInputs(), &VTQBinaryPointDefaults, false},
            {1, 40, outstation.BinaryOutputs(), &VTQBinaryPointDefaults, false},
            {30001, 30040, outstation.AnalogInputs(), inputDefaults, false},
            {40001, 40040, outstation.AnalogOutputs(), &VTQAnalogOutputPointDefaults, true}};
}

} // namespace

void TFrame_ViewVTQDescriptionList::AddDNP3Points(const TVTQDeviceDescription& description) {
    // FOutstation is dereferenced here without a test; ViewNotify checks it first, and any other
    // caller must do the same.
    for (const TVtqPointStep& step : VtqPointSteps(*FOutstation, description.GetDeviceType())) {
        // An outstation may lack one of the lists; its step is skipped and the remaining ones
        // still run.
        if (!step.List)
            continue;
        const TIORegisterDescriptionArray registers = TVTQDeviceDescriptionList::GetTypeRegistersInSpan(
            description.GetDeviceID(), description.GetDeviceType(), step.First, step.Last);
        step.List->AddPointsForRegisters(this, registers, -1, step.MarkModified, step.Builder);
    }
}

void TFrame_ViewVTQDescriptionList::RemoveDNP3Points(const TVTQDeviceDescription& description) {
    for (const TVtqPointStep& step : VtqPointSteps(*FOutstation, description.GetDeviceType())) {
        if (!step.List)
            continue;
        // The registers are worked out again from the device ID and type, so the description must
        // still hold the values its points were added with. If either had changed, a different set
        // of registers would be looked up.
        const TIORegisterDescriptionArray registers = TVTQDeviceDescriptionList::GetTypeRegistersInSpan(
            description.GetDeviceID(), description.GetDeviceType(), step.First, step.Last);
        step.List->DeletePointsForRegisters(registers, step.MarkModified);
    }
}

// ---- manager ----

void TFrame_ViewVTQDescriptionManager::CreateForObject(QObject* parent, TObject* object) {
    TFrame_View::CreateForObject(parent, object);
    FTable = TFrame_View::BuildForObject<TFrame_ViewVTQDescriptionList>(this, object);
    // The frame takes over the table's size and minimum before the table is aligned to fill it, so
    // that it starts at the table's size, not the reverse.
    resize(FTable->size());
    setMinimumSize(FTable->minimumSize());
    SetAlign(FTable, TAlign::alClient);
}

void TFrame_ViewVTQDescriptionManager::LoadFromObject() {
    // The guarded pointer is null until CreateForObject has built the table and becomes null again
    // if the table is destroyed first, so a call at either time does nothing.
    if (FTable)
        FTable->LoadFromObject();
}

void TFrame_ViewVTQDescriptionManager::RegisterViewedObject() {
    if (FTable)
        FTable->RegisterViewedObject();
}
