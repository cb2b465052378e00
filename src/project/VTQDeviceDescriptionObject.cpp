/*
 * Describes the expansion modules of a unit and translates between the register numbers of a
 * module type and those of the whole unit. BuildVTQRegisterTables fills one shared set of tables,
 * and it has to run before a lookup can find a register. An entry stores just a name, a device ID
 * and a type; its register descriptions are derived from the shared table on each call, shifted by
 * the device ID and prefixed with the module name. The list finds an entry through the device ID
 * contained in a register number, or walks its entries in order. It also turns an entry's change
 * into notifications for its views and its parent.
 */
#include "VTQDeviceDescriptionObject.h"

#include "IOAddressingRestrictions.h"
#include "UserIONames.h"
#include "definitions/ClassListRegisterer.h"
#include "objectmodel/FieldListDynamic.h"
#include "objectmodel/IntegerFields.h"
#include "objectmodel/TextFields.h"
#include "platform/SysUtils.h"

#include <array>
#include <memory>

T_DEFINE_OBJECT_CLASS(TVTQDeviceDescription, TObjectBase)
T_DEFINE_OBJECT_CLASS(TVTQDeviceDescriptionList, TObjectListBase)

namespace {

struct TVTQType {
    const char* Text;
    const char* ExpansionCode;
};

// The device type is the index into this table, and the project file keeps that index, so
// reordering the rows would change the type of modules already saved. BuildVTQRegisterTables uses
// the same numbers: 1 gets the digital blocks, 2 the analogue input blocks and 3 the analogue
// output blocks.
constexpr std::array<TVTQType, VTQTypeCount> VTQTypes{{
    {"", ""},
    {"427T-11", "VTQ11"},
    {"427T-12", "VTQ12"},
    {"427T-13", "VTQ13"},
}};

// A device ID owns 20 consecutive registers in each register area, so the offsets in the block
// tables below must stay within 1 to 20. ID 3, for example, owns 61 to 80, 10061 to 10080, 30061
// to 30080 and 40061 to 40080.
constexpr std::int32_t RegistersPerModule = 20;
constexpr std::int32_t MaxDeviceID = 255;

// The register tables of the module types in module numbering; entry 0 (no type) stays empty.
struct TVTQRegisterTables {
    std::array<TRegBlockDescriptionArray, VTQTypeCount> Blocks;
    std::array<TIORegisterDescriptionArray, VTQTypeCount> Registers;
};

// Holds null until BuildVTQRegisterTables has run and again after ReleaseVTQRegisterTables; the
// table getters test for that. Returning a reference to the pointer lets those two functions
// replace or reset it.
std::unique_ptr<TVTQRegisterTables>& SharedTables() {
    static std::unique_ptr<TVTQRegisterTables> tables;
    return tables;
}

// A block of one or more single registers; values numbered from 1.
void AddBlock(TRegBlockDescriptionArray& blocks, std::int32_t first, std::int32_t count, const char* name,
              std::uint8_t regType) {
    AddRegBlockDescription(blocks, first, count, QString::fromLatin1(name), regType, 1, {}, 1, {}, {});
}

// The outputs, inputs, error and detect bits every module type has.
void AddModuleBits(TRegBlockDescriptionArray& blocks, std::int32_t digitalCount) {
    // The inputs start at 10001 and Error sits at 10019, so digitalCount can be at most 18 before
    // the blocks overlap.
    AddBlock(blocks, 1, digitalCount, "DO", 3);
    AddBlock(blocks, 10001, digitalCount, "DI", 0);
    AddBlock(blocks, 10019, 1, "Error", 23);
    AddBlock(blocks, 10020, 1, "Detect", 24);
}

// These four registers end the module's window in the 3xxxx area, which leaves 30001 to 30016 for
// the values of the module type.
void AddStatusRegisters(TRegBlockDescriptionArray& blocks) {
    AddBlock(blocks, 30017, 1, "ErrorCount", 25);
    AddBlock(blocks, 30018, 1, "ErrorCode", 26);
    AddBlock(blocks, 30019, 1, "LostLinkCount", 28);
    AddBlock(blocks, 30020, 1, "ModuleType", 27);
}

TRegBlockDescriptionArray DigitalModuleBlocks() {
    TRegBlockDescriptionArray blocks;
    AddModuleBits(blocks, 16);
    AddBlock(blocks, 30001, 4, "PinRate", 10);
    // Calls AddRegBlockDescription directly because AddBlock is fixed to single registers: the 2
    // stands where AddBlock passes 1, and the last argument supplies a text that AddBlock leaves
    // empty.
    AddRegBlockDescription(blocks, 30005, 4, QStringLiteral("PinCount"), 8, 2, {}, 1, {},
                           QStringLiteral(" LO"));
    AddStatusRegisters(blocks);
    AddBlock(blocks, 40009, 8, "PO", 12);
    return blocks;
}

TRegBlockDescriptionArray AnalogueInputModuleBlocks() {
    TRegBlockDescriptionArray blocks;
    AddModuleBits(blocks, 8);
    AddBlock(blocks, 30001, 8, "AI", 4);
    AddStatusRegisters(blocks);
    AddBlock(blocks, 40009, 8, "PO", 12);
    return blocks;
}

TRegBlockDescriptionArray AnalogueOutputModuleBlocks() {
    TRegBlockDescriptionArray blocks;
    AddModuleBits(blocks, 8);
    AddStatusRegisters(blocks);
    AddBlock(blocks, 40001, 8, "AO", 6);
    AddBlock(blocks, 40009, 8, "PO", 12);
    return blocks;
}

// Type 0 can be stored and has an empty text, but it has no register table, so it fails here
// although VTQDeviceTypeText accepts it.
bool IsModuleType(std::int32_t deviceType) {
    return deviceType > 0 && deviceType < VTQTypeCount;
}

// A field kept in the project file only, under the tag.
template <class T>
T* AddProjectField(TFieldListDynamic& fields, const char* name, const char* tag, T*& reference) {
    auto field = TFieldDynamic::BuildNamed<T>(&fields, QString::fromLatin1(name));
    field->SetXMLDBTag(QString::fromLatin1(tag));
    field->SetInCfg(false);
    fields.AddField(field, reference);
    // Returning the member that AddField was given lets CreateFields chain SetRange onto the call.
    return reference;
}

} // namespace

QString VTQDeviceTypeText(std::int32_t deviceType) {
    return deviceType >= 0 && deviceType < VTQTypeCount ? QString::fromLatin1(VTQTypes[deviceType].Text)
                                                        : QString();
}

QString VTQExpansionTypeCode(std::int32_t deviceType) {
    return deviceType >= 0 && deviceType < VTQTypeCount
               ? QString::fromLatin1(VTQTypes[deviceType].ExpansionCode)
               : QString();
}

// May be called again: the new set then replaces the old one, and pointers obtained earlier from
// GetTypeBlockTable or GetTypeRegisterTable are no longer valid.
void BuildVTQRegisterTables() {
    auto tables = std::make_unique<TVTQRegisterTables>();
    tables->Blocks[1] = DigitalModuleBlocks();
    tables->Blocks[2] = AnalogueInputModuleBlocks();
    tables->Blocks[3] = AnalogueOutputModuleBlocks();
    // The expansion needs the finished blocks, so it follows the three assignments above; it turns
    // each block into one description per register for the lookups by number and name.
    for (std::size_t type = 1; type < tables->Blocks.size(); ++type)
        ExpandRegBlockDescriptions(tables->Blocks[type], tables->Registers[type]);
    // The set is put in place as the last step, so the shared pointer does not refer to a partly
    // filled set.
    SharedTables() = std::move(tables);
}

// From here on the table getters return null, and the descriptions answer with empty arrays,
// cleared descriptions or -1.
void ReleaseVTQRegisterTables() {
    SharedTables().reset();
}

// Returns 0 when the number belongs to no module: a negative number, an area other than 0, 1, 3
// and 4, the first 20 registers of an area, or an offset past the window of ID 255, which ends at
// 5120.
std::int32_t VTQDeviceIDOfRegister(std::int32_t unitRegister) {
    if (unitRegister < 0)
        return 0;
    switch (unitRegister / 10000) {
    case 0:
    case 1:
    case 3:
    case 4: {
        // Offsets count from 1, so 1 is subtracted before the division to keep the last register
        // of a window with its module. 30065 gives 64 / 20 = 3; offset 40 gives 39 / 20 = 1, where
        // 40 / 20 would wrongly give 2.
        const std::int32_t id = (unitRegister % 10000 - 1) / RegistersPerModule;
        return id >= 1 && id <= MaxDeviceID ? id : 0;
    }
    default:
        return 0;
    }
}

// ---- TVTQDeviceDescription ----

void TVTQDeviceDescription::CreateWithParent(TObject* parent) {
    TObjectBase::CreateWithParent(parent);
    CreateFields();
    // The class names are lookup keys and must match the registered names letter for letter,
    // including the spelling used here.
    SetFormViewClass(FindRegisteredClass(QStringLiteral("TForm_ViewVTQDecriptionEdit")));
    SetListViewItemClass(FindRegisteredClass(QStringLiteral("TListViewVTQDescriptionHeading")));
    SetListViewDataItemClass(FindRegisteredClass(QStringLiteral("TListViewVTQDescription")));
}

void TVTQDeviceDescription::CreateFields() {
    AddProjectField(*FieldList(), "VTQ_Name", "Name", FName);
    AddProjectField(*FieldList(), "VTQ_DeviceID", "DeviceID", FDeviceID)->SetRange(1, MaxDeviceID, 1);
    // The reset comes after SetRange so that it works with the default given there.
    FDeviceID->ResetToDefault();
    AddProjectField(*FieldList(), "VTQ_DeviceType", "DeviceType", FDeviceType)
        ->SetRange(0, VTQTypeCount - 1, 0);
    FDeviceType->ResetToDefault();
}

QString TVTQDeviceDescription::GetName() const {
    return FName ? FName->GetAsString() : QString();
}

// The 0 returned without the field lies outside the valid range of 1 to 255, so it cannot be taken
// for a real module.
std::int32_t TVTQDeviceDescription::GetDeviceID() const {
    return FDeviceID ? FDeviceID->GetAsInteger() : 0;
}

std::int32_t TVTQDeviceDescription::GetDeviceType() const {
    return FDeviceType ? FDeviceType->GetAsInteger() : 0;
}

QString TVTQDeviceDescription::GetDeviceTypeText() const {
    return VTQDeviceTypeText(GetDeviceType());
}

// Writes the three fields without checking their pointers, so CreateFields must have run. It does
// not check that the name or ID is free either; callers do that beforehand with IsNameFree and
// IsDeviceIDFree if they need it.
void TVTQDeviceDescription::SetValues(const QString& name, std::int32_t deviceID, std::int32_t deviceType,
                                      TObject* sender) {
    FName->SetAsString(name);
    FDeviceID->SetAsInteger(deviceID);
    FDeviceType->SetAsInteger(deviceType);
    SaveToProject(true, false);
    // The entry is marked as modified only when it has a project database; an entry without one
    // still sends its notifications.
    if (GetXMLDatabase())
        MarkModified();
    const TViewNotification record =
        MakeViewNotificationEx(vnValueChanged, this, -1, nullptr, GetIndexInList(), nullptr);
    // The same record goes to the entry's own listeners and then to the parent, with the sender
    // passed along both times. The list's HandleNotification reacts to this kind of record.
    NotifyRecord(record, sender);
    PassNotificationToParent(record, sender);
}

// An entry whose parent is not a description list has nothing to collide with, so the name counts
// as free. The entry itself is left out of the comparison, which lets an edit keep its current
// name.
bool TVTQDeviceDescription::IsNameFree(const QString& name) {
    const TVTQDeviceDescriptionList* list = AsVTQDeviceDescriptionList(Parent());
    return !list || list->IsNameFree(name, this);
}

bool TVTQDeviceDescription::IsDeviceIDFree(std::int32_t deviceID) {
    const TVTQDeviceDescriptionList* list = AsVTQDeviceDescriptionList(Parent());
    return !list || list->IsDeviceIDFree(deviceID, this);
}

// Adds 20 for each device ID: module register 30005 of ID 3 becomes 30005 + 60 = 30065. The area
// digit survives because the largest shift is 5100.
std::int32_t TVTQDeviceDescription::ToUnitRegister(std::int32_t moduleRegister) const {
    return moduleRegister + RegistersPerModule * GetDeviceID();
}

// Does not check that the register belongs to this module. A register of another module ends up
// outside offsets 1 to 20, so the table lookup that follows finds nothing: 30065 seen from ID 2
// gives 30025.
std::int32_t TVTQDeviceDescription::ToModuleRegister(std::int32_t unitRegister) const {
    return unitRegister - RegistersPerModule * GetDeviceID();
}

QString TVTQDeviceDescription::FullName(const QString& shortName) const {
    return GetName() + QLatin1Char('.') + shortName;
}

TRegBlockDescriptionArray TVTQDeviceDescription::GetBlockDescriptions() const {
    const TRegBlockDescriptionArray* blocks = TVTQDeviceDescriptionList::GetTypeBlockTable(GetDeviceType());
    return blocks ? *blocks : TRegBlockDescriptionArray();
}

// The prefixes stay as they are in the type table, without the module name; only the first
// register is moved to unit numbering.
TIOBlockRecords TVTQDeviceDescription::GetIOBlockRecords() const {
    TIOBlockRecords records;
    for (const TRegBlockDescription& block : GetBlockDescriptions())
        records.append({block.Prefix, ToUnitRegister(block.FirstRegister), block.Count, false, {}});
    return records;
}

TIORegisterDescriptionArray
TVTQDeviceDescription::DeriveRegisters(const TIOTypeBroadArray& kinds,
                                       const TIOAddressRestrictionRangeArray* ranges,
                                       IUserIONames* names) const {
    // Shared worker of the six public getters below. An empty set of kinds lets all kinds through,
    // a null ranges pointer means no address restriction, and null names means no user names. The
    // result keeps the order of the type table and is empty for type 0.
    TIORegisterDescriptionArray derived;
    const TIORegisterDescriptionArray* table =
        TVTQDeviceDescriptionList::GetTypeRegisterTable(GetDeviceType());
    if (!table)
        return derived;
    for (const TIORegisterDescription& entry : *table) {
        if (!kinds.isEmpty() && !IOTypeBroadInSet(IOTypeBroadFromRegisterType(entry.RegType), kinds))
            continue;
        // Works on a copy because the table is shared by all modules of the type. For ID 3 the
        // entry 30001 becomes Register 30061 with LocalRegister 30001; Name gets the module prefix
        // while DefaultName keeps the short name.
        TIORegisterDescription description = entry;
        description.Register = ToUnitRegister(entry.Register);
        description.LocalRegister = entry.Register;
        description.DefaultName = entry.Name;
        description.Name = FullName(entry.Name);
        // The ranges are in unit numbering, so this test has to come after the shift of Register.
        if (ranges && IndexOfRestrictionRange(*ranges, description.Register, 0) < 0)
            continue;
        // User names are asked for by unit register, and only for entries that passed both
        // filters. An empty answer means there is none and leaves the prefixed name; DefaultName
        // is not touched in either case.
        if (const QString user = names ? names->GetRegisterUserName(description.Register) : QString();
            !user.isEmpty())
            description.Name = user;
        derived.append(description);
    }
    return derived;
}

TIORegisterDescriptionArray TVTQDeviceDescription::GetRegisterDescriptions(IUserIONames* names) const {
    return DeriveRegisters({}, nullptr, names);
}

TIORegisterDescriptionArray
TVTQDeviceDescription::GetRegisterDescriptionsOfBroadType(TIOTypeBroad kind, IUserIONames* names) const {
    return DeriveRegisters(MakeIOTypeBroadSet(kind), nullptr, names);
}

TIORegisterDescriptionArray
TVTQDeviceDescription::GetRegisterDescriptionsInRanges(const TIOAddressRestrictionRangeArray& ranges,
                                                       IUserIONames* names) const {
    return DeriveRegisters({}, &ranges, names);
}

TIORegisterDescriptionArray TVTQDeviceDescription::GetRegisterDescriptionsOfBroadTypeInRanges(
    TIOTypeBroad kind, const TIOAddressRestrictionRangeArray& ranges, IUserIONames* names) const {
    return DeriveRegisters(MakeIOTypeBroadSet(kind), &ranges, names);
}

TIORegisterDescriptionArray
TVTQDeviceDescription::GetRegisterDescriptionsOfBroadTypes(const TIOTypeBroadArray& kinds,
                                                           IUserIONames* names) const {
    return DeriveRegisters(kinds, nullptr, names);
}

TIORegisterDescriptionArray TVTQDeviceDescription::GetRegisterDescriptionsOfBroadTypesInRanges(
    const TIOTypeBroadArray& kinds, const TIOAddressRestrictionRangeArray& ranges,
    IUserIONames* names) const {
    return DeriveRegisters(kinds, &ranges, names);
}

// Expects module numbering. An unknown register or a type without a table yields a cleared
// description, which the callers recognise by its empty name or by a Register that is not above 0.
TIORegisterDescription
TVTQDeviceDescription::GetModuleRegisterDescription(std::int32_t moduleRegister) const {
    const TIORegisterDescriptionArray* table =
        TVTQDeviceDescriptionList::GetTypeRegisterTable(GetDeviceType());
    const int index = table ? FindIORegisterDescription(*table, moduleRegister, 0) : -1;
    if (index >= 0)
        return table->at(index);
    TIORegisterDescription cleared;
    InitIORegisterDescription(cleared);
    return cleared;
}

std::uint8_t TVTQDeviceDescription::GetModuleRegisterType(std::int32_t moduleRegister) const {
    return GetModuleRegisterDescription(moduleRegister).RegType;
}

// Gives the built-in name and does not consult user names. Only Name, DefaultName and Register are
// converted; a cleared description passes through unchanged, so callers can still tell that
// nothing was found.
TIORegisterDescription TVTQDeviceDescription::GetRegisterDescription(std::int32_t unitRegister) const {
    TIORegisterDescription description = GetModuleRegisterDescription(ToModuleRegister(unitRegister));
    if (!description.Name.isEmpty()) {
        description.Name = FullName(description.Name);
        description.DefaultName = description.Name;
    }
    if (description.Register > 0)
        description.Register = unitRegister;
    return description;
}

QString TVTQDeviceDescription::GetRegisterFullName(std::int32_t unitRegister) const {
    const TIORegisterDescription description = GetModuleRegisterDescription(ToModuleRegister(unitRegister));
    return description.Register > 0 ? FullName(description.Name) : QString();
}

std::int32_t TVTQDeviceDescription::UnitRegisterOfName(const QString& name) const {
    const QString prefix = GetName() + QLatin1Char('.');
    // The name must be longer than the prefix, so the module name with its dot alone is rejected.
    // This cheap test also spares the walk through the table for names of other modules.
    if (name.length() <= prefix.length() || !SameText(name.left(prefix.length()), prefix))
        return -1;
    const TIORegisterDescriptionArray* table =
        TVTQDeviceDescriptionList::GetTypeRegisterTable(GetDeviceType());
    if (!table)
        return -1;
    // Compares complete names, and the first match in table order wins.
    for (const TIORegisterDescription& entry : *table)
        if (SameText(FullName(entry.Name), name))
            return ToUnitRegister(entry.Register);
    return -1;
}

// Tells whether the register may carry the name without clashing with a built-in name of this
// module. A name that does not start with the module name and a dot cannot clash here.
bool TVTQDeviceDescription::IsRegisterNameFree(const QString& name, std::int32_t unitRegister) const {
    const QString prefix = GetName() + QLatin1Char('.');
    const TIORegisterDescriptionArray* table =
        TVTQDeviceDescriptionList::GetTypeRegisterTable(GetDeviceType());
    if (!table || !SameText(name.left(prefix.length()), prefix))
        return true;
    int matches = 0;
    // A register may use its own built-in name, so a single match on unitRegister is accepted. If
    // the name belongs to 30061, asking for 30061 gives true and asking for 30062 gives false; a
    // second match gives false whichever register is asked for.
    for (const TIORegisterDescription& entry : *table)
        if (SameText(FullName(entry.Name), name) &&
            (++matches > 1 || ToUnitRegister(entry.Register) != unitRegister))
            return false;
    return true;
}

std::int32_t TVTQDeviceDescription::RegisterImageIndex(std::int32_t unitRegister) const {
    return IORegisterTypeImageIndex(GetModuleRegisterType(ToModuleRegister(unitRegister)), false);
}

// Sets the fields directly instead of through SetValues, so the copy is not saved and sends no
// value change before it is in the list.
TVTQDeviceDescription* TVTQDeviceDescription::CloneInto(TVTQDeviceDescriptionList& list) const {
    std::unique_ptr<TObjectBasic> clone = BuildOfClassWithParent(ClassType(), &list);
    auto* description = AsVTQDeviceDescription(clone.get());
    description->FName->SetAsString(GetName());
    description->FDeviceID->SetAsInteger(GetDeviceID());
    description->FDeviceType->SetAsInteger(GetDeviceType());
    // The release hands the object over to the list; the returned pointer refers to an entry that
    // the list owns.
    return AsVTQDeviceDescription(list.AddNewItem(std::unique_ptr<TObjectBase>(AsObjectBase(clone.release())),
                                                  QStringLiteral("tr"), false, nullptr, true));
}

// ---- TVTQDeviceDescriptionList ----

void TVTQDeviceDescriptionList::CreateWithParent(TObject* parent) {
    TObjectListBase::CreateWithParent(parent);
    SetXMLDBTag(QStringLiteral("VTQs"));
    SetItemClass(&TVTQDeviceDescription::ClassRef());
    // The same limit bounds the search in FreeDeviceID, so a list with room left still has an
    // unused ID within 1 to MaxModules.
    SetMaxCount(MaxModules);
    SetAddFormClass(FindRegisteredClass(QStringLiteral("TForm_ViewVTQDecriptionEdit")));
    SetListViewItemClass(FindRegisteredClass(QStringLiteral("TListViewVTQDescriptionHeading")));
    SetListFrameViewClass(FindRegisteredClass(QStringLiteral("TFrame_ViewVTQDescriptionManager")));
    SetTreeItemClass(FindRegisteredClass(QStringLiteral("TTreeViewUnitVTQDescriptions")));
}

QString TVTQDeviceDescriptionList::DefaultNamePrefix() {
    return QStringLiteral("EXP_IO_");
}

TVTQDeviceDescription* TVTQDeviceDescriptionList::AddDescription(const QString& name, std::int32_t deviceID,
                                                                 std::int32_t deviceType, TObject* sender) {
    std::unique_ptr<TObjectBase> item = CreateItem();
    auto* description = AsVTQDeviceDescription(item.get());
    if (!description)
        return nullptr;
    // The values are set before the item joins the list, so the entry is complete when the list
    // announces it. The caller gets null if the list's item class is not a module description.
    description->SetValues(name, deviceID, deviceType, sender);
    return AsVTQDeviceDescription(AddNewItem(std::move(item), QStringLiteral("tr"), false, sender, true));
}

// Also returns null for an item of another class, which is why the loops below test each pointer
// before using it.
TVTQDeviceDescription* TVTQDeviceDescriptionList::DescriptionAt(int index) const {
    return index >= 0 && index < Count() ? AsVTQDeviceDescription(GetItem(index)) : nullptr;
}

TVTQDeviceDescription* TVTQDeviceDescriptionList::DescriptionByID(std::int32_t deviceID) const {
    for (int i = 0; i < Count(); ++i)
        if (TVTQDeviceDescription* description = DescriptionAt(i);
            description && description->GetDeviceID() == deviceID)
            return description;
    return nullptr;
}

TIntegerArray TVTQDeviceDescriptionList::DeviceIDs() const {
    TIntegerArray ids;
    for (int i = 0; i < Count(); ++i)
        if (const TVTQDeviceDescription* description = DescriptionAt(i))
            ids.append(description->GetDeviceID());
    return ids;
}

// Returns the lowest unused ID, so gaps are filled first: with 1, 2 and 4 in use it gives 3. The
// result is -1 when all IDs up to MaxModules are taken.
std::int32_t TVTQDeviceDescriptionList::FreeDeviceID() const {
    const TIntegerArray used = DeviceIDs();
    for (std::int32_t id = 1; id <= MaxModules; ++id)
        if (!used.contains(id))
            return id;
    return -1;
}

std::int32_t TVTQDeviceDescriptionList::DeviceIDOfRegister(std::int32_t unitRegister) {
    return VTQDeviceIDOfRegister(unitRegister);
}

TVTQDeviceDescription* TVTQDeviceDescriptionList::DescriptionOfRegister(std::int32_t unitRegister) const {
    const std::int32_t id = DeviceIDOfRegister(unitRegister);
    return id > 0 ? DescriptionByID(id) : nullptr;
}

// The comparison is exact, so names that differ only in case count as different. The entry given
// as except is skipped.
bool TVTQDeviceDescriptionList::IsNameFree(const QString& name, const TObject* except) const {
    for (int i = 0; i < Count(); ++i)
        if (const TVTQDeviceDescription* description = DescriptionAt(i);
            description && description != except && description->GetName() == name)
            return false;
    return true;
}

// DescriptionByID returns the first match, so a second entry with the same ID could not be reached
// by register number; this check is what keeps IDs distinct.
bool TVTQDeviceDescriptionList::IsDeviceIDFree(std::int32_t deviceID, const TObject* except) const {
    for (int i = 0; i < Count(); ++i)
        if (const TVTQDeviceDescription* description = DescriptionAt(i);
            description && description != except && description->GetDeviceID() == deviceID)
            return false;
    return true;
}

TIORegisterDescription TVTQDeviceDescriptionList::GetRegisterDescription(std::int32_t unitRegister) const {
    if (const TVTQDeviceDescription* description = DescriptionOfRegister(unitRegister))
        return description->GetRegisterDescription(unitRegister);
    TIORegisterDescription cleared;
    InitIORegisterDescription(cleared);
    return cleared;
}

std::int32_t TVTQDeviceDescriptionList::UnitRegisterOfName(const QString& name) const {
    for (int i = 0; i < Count(); ++i)
        if (const TVTQDeviceDescription* description = DescriptionAt(i))
            if (const std::int32_t unitRegister = description->UnitRegisterOfName(name); unitRegister != -1)
                return unitRegister;
    return -1;
}

bool TVTQDeviceDescriptionList::IsRegisterNameFree(const QString& name, std::int32_t unitRegister) const {
    for (int i = 0; i < Count(); ++i)
        if (const TVTQDeviceDescription* description = DescriptionAt(i);
            description && !description->IsRegisterNameFree(name, unitRegister))
            return false;
    return true;
}

// Takes the short name without a module prefix and answers in module numbering, so it works for a
// type that no entry uses yet.
std::int32_t TVTQDeviceDescriptionList::ModuleRegisterOfTypeName(const QString& name,
                                                                 std::int32_t deviceType) {
    const TIORegisterDescriptionArray* table = GetTypeRegisterTable(deviceType);
    const int index = table ? FindIORegisterDescriptionByName(*table, name, 0) : -1;
    return index >= 0 ? table->at(index).Register : -1;
}

// Calls the query for each entry and joins the results in list order, not sorted by register. The
// getters below differ only in the query they pass.
template <class Query>
TIORegisterDescriptionArray TVTQDeviceDescriptionList::Collect(const Query& query) const {
    TIORegisterDescriptionArray descriptions;
    for (int i = 0; i < Count(); ++i)
        if (const TVTQDeviceDescription* description = DescriptionAt(i))
            descriptions.append(query(*description));
    return descriptions;
}

TIORegisterDescriptionArray TVTQDeviceDescriptionList::GetRegisterDescriptions(IUserIONames* names) const {
    return Collect(
        [&](const TVTQDeviceDescription& module) { return module.GetRegisterDescriptions(names); });
}

TIORegisterDescriptionArray
TVTQDeviceDescriptionList::GetRegisterDescriptionsOfBroadType(TIOTypeBroad kind, IUserIONames* names) const {
    return Collect([&](const TVTQDeviceDescription& module) {
        return module.GetRegisterDescriptionsOfBroadType(kind, names);
    });
}

TIORegisterDescriptionArray TVTQDeviceDescriptionList::GetRegisterDescriptionsOfBroadTypeInRanges(
    TIOTypeBroad kind, const TIOAddressRestrictionRangeArray& ranges, IUserIONames* names) const {
    return Collect([&](const TVTQDeviceDescription& module) {
        return module.GetRegisterDescriptionsOfBroadTypeInRanges(kind, ranges, names);
    });
}

TIORegisterDescriptionArray
TVTQDeviceDescriptionList::GetRegisterDescriptionsOfBroadTypes(const TIOTypeBroadArray& kinds,
                                                               IUserIONames* names) const {
    return Collect([&](const TVTQDeviceDescription& module) {
        return module.GetRegisterDescriptionsOfBroadTypes(kinds, names);
    });
}

TIORegisterDescriptionArray TVTQDeviceDescriptionList::GetRegisterDescriptionsOfBroadTypesInRanges(
    const TIOTypeBroadArray& kinds, const TIOAddressRestrictionRangeArray& ranges,
    IUserIONames* names) const {
    return Collect([&](const TVTQDeviceDescription& module) {
        return module.GetRegisterDescriptionsOfBroadTypesInRanges(kinds, ranges, names);
    });
}

// The pointer refers to the shared tables and is owned by them, so it should not be kept across a
// rebuild or release.
const TRegBlockDescriptionArray* TVTQDeviceDescriptionList::GetTypeBlockTable(std::int32_t deviceType) {
    const auto& tables = SharedTables();
    return tables && IsModuleType(deviceType) ? &tables->Blocks[deviceType] : nullptr;
}

const TIORegisterDescriptionArray* TVTQDeviceDescriptionList::GetTypeRegisterTable(std::int32_t deviceType) {
    const auto& tables = SharedTables();
    return tables && IsModuleType(deviceType) ? &tables->Registers[deviceType] : nullptr;
}

// Works from a device ID and type alone, without an entry in the list. The span is in module
// numbering, like the blocks it is compared with, while the result is in unit numbering: for ID 3,
// local register 30001 is returned as 30061. The names get no module prefix.
TIORegisterDescriptionArray TVTQDeviceDescriptionList::GetTypeRegistersInSpan(std::int32_t deviceID,
                                                                              std::int32_t deviceType,
                                                                              std::int32_t first,
                                                                              std::int32_t last) {
    TIORegisterDescriptionArray registers;
    const TRegBlockDescriptionArray* blocks = GetTypeBlockTable(deviceType);
    if (!blocks)
        return registers;
    for (const TRegBlockDescription& block : SelectRegBlocksWithin(*blocks, first, last))
        ExpandRegBlockDescription(registers, block);
    for (TIORegisterDescription& description : registers)
        description.Register = description.LocalRegister + RegistersPerModule * deviceID;
    return registers;
}

// The target is emptied first, so its former entries are lost. The copies are new objects, and
// later edits on one list do not reach the other.
void TVTQDeviceDescriptionList::CopyTo(TVTQDeviceDescriptionList& other) const {
    other.ClearItems(false, true, nullptr);
    for (int i = 0; i < Count(); ++i)
        if (const TVTQDeviceDescription* description = DescriptionAt(i))
            description->CloneInto(other);
}

// Lets the base class handle the record first, then translates a value change of one of its own
// entries into two others: the list's listeners hear that an item changed, and the parent hears
// that an I/O description changed.
void TVTQDeviceDescriptionList::HandleNotification(const TViewNotification& record, TObject* except) {
    TObjectListBase::HandleNotification(record, except);
    // A record about an object that is not in the list goes no further, which covers an entry that
    // is still being filled before it is added.
    if (record.Kind != vnValueChanged || IndexOf(record.Obj) < 0)
        return;
    NotifyRecord(MakeViewNotificationEx(vnListItemChanged, this, -1, record.Obj, record.Index, nullptr),
                 except);
    PassNotificationToParent(
        MakeViewNotificationEx(vnIODescriptionChanged, this, -1, record.Obj, record.Index, nullptr), except);
}

// The first argument is ignored: the items are rewritten in any case, and the base class is then
// called with false in its place.
void TVTQDeviceDescriptionList::SaveToProject(bool, bool markModified) {
    RewriteItems(true, false, QStringLiteral("tr"));
    TObjectListBase::SaveToProject(false, markModified);
}

TVTQDeviceDescription* AsVTQDeviceDescription(TObject* object) {
    return AsClassOrNull<TVTQDeviceDescription>(object);
}

TVTQDeviceDescriptionList* AsVTQDeviceDescriptionList(TObject* object) {
    return AsClassOrNull<TVTQDeviceDescriptionList>(object);
}
