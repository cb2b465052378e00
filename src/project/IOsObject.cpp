/*
 * Answers questions about the I/O registers of a unit: what a register is called, what kind it is,
 * which ranges hold it and how often it is used. TIOsInfo reads prepared catalogue lists, while
 * TIOs layers the live points, user-given names, expansion modules and use counts on top. Queries
 * usually start from copied catalogue entries, overlay names and counts, append module registers
 * and, on request, merge user-named registers and sort. CreateWithParent must run before use
 * counts are touched, since it builds the counter list that those methods dereference unchecked.
 * The last part moves points and names to and from the "IO" group in XML, where rows are matched
 * to points by position.
 */
#include "IOsObject.h"

#include "IOAddressingRestrictions.h"
#include "IOAnalogueObject.h"
#include "UserIOsInfo.h"
#include "VTQDeviceDescriptionObject.h"
#include "foundation/ObjectListObject.h"
#include "foundation/VersionObj.h"
#include "foundation/XMLBase.h"
#include "objectmodel/ConfigObjects.h"
#include "platform/SysUtils.h"

#include <array>

T_DEFINE_CLASS(TIOsInfo, TObject)
T_DEFINE_CLASS(TIOsCompareTIORegisterDescription, TCallBackCompareObject)
T_DEFINE_OBJECT_CLASS(TIOs, TObjectListBase)

namespace {

// A point table of the "IO" group: its name, attributes and point class.
struct TIOTable {
    // Used as the table's name in XML for both writing and lookup, so changing it makes tables
    // stored under the old name unreachable.
    const char* Name;
    int Columns;
    int MaxRows;
    // Kept as a function so the class reference is fetched when a table is read or written, not
    // while this constant is being set up.
    const TClassRef& (*PointClass)();
};

// The tables in file order.
const std::array<TIOTable, 5> IOTables{{
    {"AOt", 5, 2, &TIOAot::ClassRef},
    {"AIn", 8, 16, &TIOAin::ClassRef},
    {"DOt", 3, 8, &TIODot::ClassRef},
    {"DIn", 2, 8, &TIODin::ClassRef},
    {"POt", 2, 4, &TIOPot::ClassRef},
}};

// Given to each TIOAot point at the start of ReadIOGroup, before rows are read, so a point whose
// row is absent or skipped ends with this value and not a previous one.
constexpr std::int32_t AnalogueOutputPresetFailSafeTime = 120;
const char* const UpgradeVersion = "1.6.0.160";

// The first range holding the register is a bit range whose direction matches.
bool InBitRangeOfDirection(const TIOAddressRestrictionRangeArray& ranges, std::int32_t registerNumber,
                           std::uint8_t direction) {
    const int index = IndexOfRestrictionRange(ranges, registerNumber, 0);
    if (index < 0)
        return false;
    const TIOAddressRestrictionRange& range = *ranges.at(index);
    // A range open in both directions matches either query, so a register can count as digital
    // input and digital output at once.
    return range.Type() == DT_Bit && (range.Direction() == IODirInOut || range.Direction() == direction);
}

// A null pointer means no restriction and returns the list unchanged. An empty array is different:
// it still goes through the filter.
TIORegisterDescriptionArray KeepInRanges(const TIORegisterDescriptionArray& descriptions,
                                         const TIOAddressRestrictionRangeArray* ranges) {
    return ranges ? FilterIORegisterDescriptionsByRanges(descriptions, *ranges) : descriptions;
}

} // namespace

// ---- TIOsInfo ----

bool TIOsInfo::IsDigitalInputAddress(std::int32_t registerNumber) const {
    // Modbus reference numbering, both ends included: 10001 and 19999 are discrete inputs, while
    // 10000 belongs neither here nor to the coils.
    return registerNumber >= 10001 && registerNumber <= 19999;
}

bool TIOsInfo::IsCoilAddress(std::int32_t registerNumber) const {
    // Coils start at 1 in the same numbering, so 0 is rejected, and 9999 is the last one accepted.
    return registerNumber >= 1 && registerNumber <= 9999;
}

const TIOAddressRestrictionRangeArray& TIOsInfo::RangesOrNone() const {
    // Static because the result is returned by reference and must outlive the call; callers can
    // then search the ranges without testing FRanges for null.
    static const TIOAddressRestrictionRangeArray none;
    return FRanges ? *FRanges : none;
}

TIORegisterDescription TIOsInfo::GetRegisterDescription(std::int32_t registerNumber) const {
    const int index = IndexOfRegister(registerNumber);
    // An index of 0 or more proves that FCatalogue is set, because IndexOfRegister gives -1
    // without one. Registers absent from the catalogue get a description derived from the address
    // ranges.
    return index >= 0 ? FCatalogue->AllRegisters.at(index)
                      : IORegisterDescriptionFromRanges(RangesOrNone(), registerNumber);
}

TIORegisterDescriptionArray TIOsInfo::GetAllRegisterDescriptions() const {
    // List 0 is the active catalogue, which SetCatalogue keeps equal to FCatalogue.
    return GetAllRegisterDescriptionsOfList(0);
}

TIORegisterDescriptionArray TIOsInfo::GetRegisterDescriptionsOfType(TIOTypeBroad kind) const {
    return GetRegisterDescriptionsOfTypeInList(0, kind);
}

TIORegisterDescriptionArray
TIOsInfo::GetRegisterDescriptionsOfTypeInRanges(TIOTypeBroad kind,
                                                const TIOAddressRestrictionRangeArray& ranges) const {
    return FilterIORegisterDescriptionsByRanges(GetRegisterDescriptionsOfType(kind), ranges);
}

TIORegisterDescriptionArray TIOsInfo::GetRegisterDescriptionsOfTypes(const TIOTypeBroadArray& kinds) const {
    return GetRegisterDescriptionsOfTypesInList(0, kinds);
}

TIORegisterDescriptionArray
TIOsInfo::GetRegisterDescriptionsOfTypesInRanges(const TIOTypeBroadArray& kinds,
                                                 const TIOAddressRestrictionRangeArray& ranges) const {
    // Results are grouped in the order of the requested kinds, not by register number, and a kind
    // given twice contributes its registers twice.
    TIORegisterDescriptionArray descriptions;
    for (const TIOTypeBroad kind : kinds)
        descriptions.append(GetRegisterDescriptionsOfTypeInRanges(kind, ranges));
    return descriptions;
}

const TIODescListsRecord* TIOsInfo::ListAt(int list) const {
    // Gives null for an index out of range, and also when the slot itself holds null, so callers
    // test the pointer and not the index.
    return list >= 0 && list < FCatalogueLists.size() ? FCatalogueLists.at(list) : nullptr;
}

TIORegisterDescriptionArray TIOsInfo::GetAllRegisterDescriptionsOfList(int list) const {
    const TIODescListsRecord* catalogue = ListAt(list);
    return catalogue ? catalogue->AllRegisters : TIORegisterDescriptionArray();
}

TIORegisterDescriptionArray TIOsInfo::GetRegisterDescriptionsOfTypeInList(int list, TIOTypeBroad kind) const {
    const TIODescListsRecord* catalogue = ListAt(list);
    if (!catalogue)
        return {};
    // Each kind has its own prepared array in the record, so nothing is filtered here. An
    // undefined kind yields an empty array.
    switch (kind) {
    case tIOB_DigIn:
        return catalogue->DigitalInRegisters;
    case tIOB_DigOut:
        return catalogue->DigitalOutRegisters;
    case tIOB_AnalogueIn:
        return catalogue->AnalogueInRegisters;
    case tIOB_AnalogueOut:
        return catalogue->AnalogueOutRegisters;
    case tIOB_NotDefined:
        break;
    }
    return {};
}

TIORegisterDescriptionArray
TIOsInfo::GetRegisterDescriptionsOfTypesInList(int list, const TIOTypeBroadArray& kinds) const {
    // Keeps the order of kinds, as the variant with ranges does; with kinds {tIOB_DigOut,
    // tIOB_DigIn} all outputs come before the first input.
    TIORegisterDescriptionArray descriptions;
    for (const TIOTypeBroad kind : kinds)
        descriptions.append(GetRegisterDescriptionsOfTypeInList(list, kind));
    return descriptions;
}

TIOAddressRestrictionRangeArray TIOsInfo::GetRangesOfList(int list) const {
    const TIODescListsRecord* catalogue = ListAt(list);
    return catalogue ? catalogue->Ranges : TIOAddressRestrictionRangeArray();
}

std::int32_t TIOsInfo::RegisterAt(int index) const {
    // Returns -1 for a missing catalogue or an index outside it, the same marker that a failed
    // name lookup gives.
    return FCatalogue && index >= 0 && index < FCatalogue->AllRegisters.size()
               ? FCatalogue->AllRegisters.at(index).Register
               : -1;
}

int TIOsInfo::IndexOfRegister(std::int32_t registerNumber) const {
    // The result indexes FCatalogue->AllRegisters and stays meaningful just as long as the same
    // catalogue is set. A result of 0 or more also guarantees that FCatalogue is not null, which
    // the callers here rely on.
    return FCatalogue ? FindIORegisterDescription(FCatalogue->AllRegisters, registerNumber, 0) : -1;
}

int TIOsInfo::IndexOfName(const QString& name) const {
    return FCatalogue ? FindIORegisterDescriptionByName(FCatalogue->AllRegisters, name, 0) : -1;
}

QString TIOsInfo::GetDefaultName(std::int32_t registerNumber) const {
    const int index = IndexOfRegister(registerNumber);
    return index >= 0 ? FCatalogue->AllRegisters.at(index).Name : QString();
}

int TIOsInfo::GetRegisterIcon(std::int32_t registerNumber) const {
    const int index = IndexOfRegister(registerNumber);
    // An unknown register gives -1 here, whereas TIOs::GetRegisterIcon falls back to 0, so the two
    // results are not interchangeable.
    return index >= 0 ? IORegisterTypeImageIndex(FCatalogue->AllRegisters.at(index).RegType, false) : -1;
}

int TIOsInfo::IndexOfRange(std::int32_t registerNumber) const {
    return IndexOfRestrictionRange(RangesOrNone(), registerNumber, 0);
}

// On failure the output pointer is left as it was, so callers must check the result before using
// it. On success it points to a range still held by the range array, not to a copy.
bool TIOsInfo::FindRange(std::int32_t registerNumber, const TIOAddressRestrictionRange*& range) const {
    const int index = IndexOfRange(registerNumber);
    if (index < 0)
        return false;
    range = RangesOrNone().at(index);
    return true;
}

void TIOsInfo::SetCatalogue(TIODescListsRecord* catalogue) {
    FCatalogue = catalogue;
    // Slot 0 must follow FCatalogue, because single-register lookups use the pointer while
    // whole-list queries go through the list index. Further lists keep their positions when the
    // active one is replaced.
    if (FCatalogueLists.isEmpty())
        FCatalogueLists.append(catalogue);
    else
        FCatalogueLists[0] = catalogue;
}

// ---- TIOsCompareTIORegisterDescription ----

int TIOsCompareTIORegisterDescription::Compare(void* A, void* B) {
    // The untyped pointers must refer to TIORegisterDescription elements, as those collected in
    // AddUserRegistersAndSort do.
    return CompareDescriptions(*static_cast<const TIORegisterDescription*>(A),
                               *static_cast<const TIORegisterDescription*>(B));
}

// Orders by position of the broad kind in FOrder first and by register number within a kind. With
// FOrder {tIOB_DigOut, tIOB_DigIn}, an output at register 50 sorts before an input at register 10.
// With an empty FOrder, the register number alone decides.
int TIOsCompareTIORegisterDescription::CompareDescriptions(const TIORegisterDescription& a,
                                                           const TIORegisterDescription& b) const {
    const TIOTypeBroad kindA = IOTypeBroadFromRegisterType(a.RegType);
    const TIOTypeBroad kindB = IOTypeBroadFromRegisterType(b.RegType);
    if (kindA != kindB)
        for (int i = 0; i + 1 < FOrder.size(); ++i) {
            // Whichever kind is met first in FOrder wins. The last entry needs no test, because of
            // two different listed kinds at least one stands before it.
            if (FOrder.at(i) == kindA)
                return -1;
            if (FOrder.at(i) == kindB)
                return 1;
        }
    return a.Register < b.Register ? -1 : a.Register > b.Register ? 1 : 0;
}

// ---- TIOs: construction ----

TIOs::TIOs() = default;

// FUserNames is not freed here, since ownership went to the child list in CreateWithParent.
TIOs::~TIOs() {
    FreeQuietly(FCatalogue);
    FreeQuietly(FRegisterUses);
}

// Completes what the default constructor leaves undone. The base call comes first, so the object
// has its parent before the child objects are built on it.
void TIOs::CreateWithParent(TObject* parent) {
    TObjectListBase::CreateWithParent(parent);
    SetFixedItems(true);
    FCatalogue = CreateCatalogueHolder();
    // ApplyUseCount, AddRegisterUse and RemoveRegisterUse use this list without a null check, so
    // none of them may run before this point.
    FRegisterUses = std::make_unique<TAddressIntegerList>();
    auto names = BuildWithParent<TUserIOsInfo>(this);
    names->SetXMLDBTag(QStringLiteral("UserIOsInfo"));
    names->SetCfgItem(QStringLiteral("group"), QStringLiteral("name"), QStringLiteral("IOUsrCfg"));
    names->SetCfgTableDescription(QStringLiteral("table"), QStringLiteral("name"),
                                  QStringLiteral("IOUsrCfgTable"));
    // A plain pointer is kept for quick access, and it has to be taken before release() empties
    // the smart pointer.
    FUserNames = names.get();
    // The child list is told to free its contents before it receives the names object, which from
    // then on has no other owner.
    EnsureChildObjects().FreeAllOnDestroy();
    Children()->Add(names.release());
}

std::unique_ptr<TIOsInfo> TIOs::CreateCatalogueHolder() {
    return std::make_unique<TIOsInfo>(this);
}

// Builds a fresh array in list order on each call and leaves out items that are not TIO objects.
// Lookups based on it are linear scans, and the first match wins when two points share a register
// or name.
TIOArray TIOs::Points() const {
    TIOArray points;
    for (int i = 0; i < Count(); ++i)
        if (TIO* point = AsIO(GetItem(i)))
            points.append(point);
    return points;
}

// ---- TIOs: register descriptions ----

void TIOs::ApplyUserName(TIORegisterDescription& description) const {
    // A live point takes precedence over the stored user names. If the point exists but its name
    // is empty, the stored names are not consulted and the description keeps the name it came
    // with.
    if (TIO* point = FindIOByRegister(description.Register)) {
        if (const QString name = point->GetName(); !name.isEmpty())
            description.Name = name;
    } else if (FUserNames) {
        if (const int index = FUserNames->IndexOfAddress(description.Register); index >= 0)
            description.Name = FUserNames->GetEntry(index)->GetName();
    }
}

void TIOs::ApplyUseCount(TIORegisterDescription& description) const {
    const int index = FRegisterUses->IndexOfAddress(description.Register);
    // Overwrites whatever count the description carried; a register with no entry in the use list
    // counts as 0.
    description.UseCount = index >= 0 ? FRegisterUses->TotalAt(index) : 0;
}

// Changes the array in place, so it is meant for copies of catalogue entries; the catalogue itself
// keeps its default names.
void TIOs::ApplyNamesAndCounts(TIORegisterDescriptionArray& descriptions) const {
    for (TIORegisterDescription& description : descriptions) {
        ApplyUserName(description);
        ApplyUseCount(description);
    }
}

// Builds one description in layers: catalogue or address range first, then an expansion module if
// there is still no name, and finally the user name and use count on top.
TIORegisterDescription TIOs::GetRegisterDescription(std::int32_t registerNumber) {
    TIORegisterDescription description;
    if (FCatalogue)
        description = FCatalogue->GetRegisterDescription(registerNumber);
    else
        InitIORegisterDescription(description);
    // Modules are asked just when the first step left the name empty, so a named catalogue entry
    // is never replaced by a module's.
    if (TVTQDeviceDescriptionList* modules = GetExpansionModules(); modules && description.Name.isEmpty()) {
        // The module's description replaces the whole record, not just the name, and an unnamed
        // answer is ignored so that the range-derived data survives.
        if (TIORegisterDescription module = modules->GetRegisterDescription(registerNumber);
            !module.Name.isEmpty())
            description = module;
    }
    // Must follow the module lookup: applied earlier, a user name would stop that lookup, and a
    // module record would overwrite both name and count.
    ApplyUserName(description);
    ApplyUseCount(description);
    return description;
}

// Shared first step of most list queries. An empty set of kinds means all registers, and a null
// range pointer means no address limit. Without a catalogue the result is empty, and the caller
// can still append module and user registers.
TIORegisterDescriptionArray TIOs::CatalogueRegisters(const TIOTypeBroadArray& kinds,
                                                     const TIOAddressRestrictionRangeArray* ranges) const {
    if (!FCatalogue)
        return {};
    TIORegisterDescriptionArray descriptions =
        KeepInRanges(kinds.isEmpty() ? FCatalogue->GetAllRegisterDescriptions()
                                     : FCatalogue->GetRegisterDescriptionsOfTypes(kinds),
                     ranges);
    ApplyNamesAndCounts(descriptions);
    return descriptions;
}

TIORegisterDescriptionArray TIOs::GetAllRegisterDescriptions(bool includeModules, bool addUserRegisters) {
    TIORegisterDescriptionArray descriptions = CatalogueRegisters({}, nullptr);
    // Module registers are given the user names through the interface passed in, since they do not
    // go through ApplyNamesAndCounts. They follow the catalogue entries unless the sort below
    // reorders the list.
    if (TVTQDeviceDescriptionList* modules = includeModules ? GetExpansionModules() : nullptr)
        descriptions.append(modules->GetRegisterDescriptions(GetUserNamesInterface()));
    // Sorting is tied to this flag: without it the result keeps catalogue order followed by module
    // order.
    if (addUserRegisters)
        AddUserRegistersAndSort(descriptions, {}, nullptr);
    return descriptions;
}

TIORegisterDescriptionArray TIOs::GetRegisterDescriptionsOfType(TIOTypeBroad kind, bool includeModules,
                                                                bool addUserRegisters) {
    TIORegisterDescriptionArray descriptions = CatalogueRegisters(MakeIOTypeBroadSet(kind), nullptr);
    if (TVTQDeviceDescriptionList* modules = includeModules ? GetExpansionModules() : nullptr)
        descriptions.append(modules->GetRegisterDescriptionsOfBroadType(kind, GetUserNamesInterface()));
    if (addUserRegisters)
        AddUserRegistersAndSort(descriptions, MakeIOTypeBroadSet(kind), nullptr);
    return descriptions;
}

TIORegisterDescriptionArray
TIOs::GetRegisterDescriptionsOfTypeInRanges(TIOTypeBroad kind, const TIOAddressRestrictionRangeArray& ranges,
                                            bool addUserRegisters, bool includeModules) {
    TIORegisterDescriptionArray descriptions = CatalogueRegisters(MakeIOTypeBroadSet(kind), &ranges);
    if (TVTQDeviceDescriptionList* modules = includeModules ? GetExpansionModules() : nullptr)
        descriptions.append(
            modules->GetRegisterDescriptionsOfBroadTypeInRanges(kind, ranges, GetUserNamesInterface()));
    if (addUserRegisters)
        AddUserRegistersAndSort(descriptions, MakeIOTypeBroadSet(kind), &ranges);
    return descriptions;
}

TIORegisterDescriptionArray TIOs::GetRegisterDescriptionsOfTypesInList(int list,
                                                                       const TIOTypeBroadArray& kinds,
                                                                       bool addUserRegisters,
                                                                       bool includeModules) {
    // Reads the requested list directly because CatalogueRegisters works on list 0. Names and
    // counts therefore have to be applied here as well, before module entries are appended.
    TIORegisterDescriptionArray descriptions =
        FCatalogue ? FCatalogue->GetRegisterDescriptionsOfTypesInList(list, kinds)
                   : TIORegisterDescriptionArray();
    ApplyNamesAndCounts(descriptions);
    if (TVTQDeviceDescriptionList* modules = includeModules ? GetExpansionModules() : nullptr)
        descriptions.append(modules->GetRegisterDescriptionsOfBroadTypes(kinds, GetUserNamesInterface()));
    if (addUserRegisters)
        AddUserRegistersAndSort(descriptions, kinds, nullptr);
    return descriptions;
}

TIORegisterDescriptionArray TIOs::GetRegisterDescriptions(const TIOTypeBroadArray& kinds, bool includeModules,
                                                          bool addUserRegisters) {
    if (kinds.isEmpty())
        return GetAllRegisterDescriptions(includeModules, true);
    TIORegisterDescriptionArray descriptions = CatalogueRegisters(kinds, nullptr);
    if (TVTQDeviceDescriptionList* modules = includeModules ? GetExpansionModules() : nullptr)
        descriptions.append(modules->GetRegisterDescriptionsOfBroadTypes(kinds, GetUserNamesInterface()));
    if (addUserRegisters)
        AddUserRegistersAndSort(descriptions, kinds, nullptr);
    return descriptions;
}

TIORegisterDescriptionArray
TIOs::GetRegisterDescriptionsInRanges(const TIOTypeBroadArray& kinds,
                                      const TIOAddressRestrictionRangeArray& ranges, bool includeModules,
                                      bool addUserRegisters) {
    // The same ranges are used for catalogue, module and user registers, so a register from one
    // source cannot bypass the limit that holds for the others.
    TIORegisterDescriptionArray descriptions = CatalogueRegisters(kinds, &ranges);
    if (TVTQDeviceDescriptionList* modules = includeModules ? GetExpansionModules() : nullptr)
        descriptions.append(
            modules->GetRegisterDescriptionsOfBroadTypesInRanges(kinds, ranges, GetUserNamesInterface()));
    if (addUserRegisters)
        AddUserRegistersAndSort(descriptions, kinds, &ranges);
    return descriptions;
}

// Adds registers that are known through a user name but absent from the list, then puts the whole
// list in order. The kinds act both as a filter and as the sort order, so the sequence in which a
// caller lists them shows in the result.
void TIOs::AddUserRegistersAndSort(TIORegisterDescriptionArray& descriptions, const TIOTypeBroadArray& kinds,
                                   const TIOAddressRestrictionRangeArray* ranges) {
    for (int i = 0; FUserNames && i < FUserNames->Count(); ++i) {
        const std::int32_t registerNumber = FUserNames->GetEntry(i)->GetAddress();
        // The kind is worked out from the address alone, as a name entry carries no register type
        // here. An empty set lets all kinds through.
        if (!kinds.isEmpty() && !IOTypeBroadInSet(IOTypeBroadFromAddress(registerNumber), kinds))
            continue;
        if (ranges && IndexOfRestrictionRange(*ranges, registerNumber, 0) < 0)
            continue;
        // The search covers entries appended earlier in this loop too, so two name entries for one
        // register add it once.
        if (FindIORegisterDescription(descriptions, registerNumber, 0) >= 0)
            continue;
        // Goes through the full single-register lookup, so the new entry already has its user name
        // and use count.
        descriptions.append(GetRegisterDescription(registerNumber));
    }
    // Pointers into the array are collected after the last append, because growing the array could
    // move its elements and leave them dangling.
    TPointerArray items;
    for (TIORegisterDescription& description : descriptions)
        items.append(&description);
    TIOsCompareTIORegisterDescription compare(kinds);
    // Built as a separate array, since the sort yields indexes into the unsorted one, which must
    // stay intact until each entry has been copied.
    TIORegisterDescriptionArray sorted;
    for (const std::int32_t index : SortIndexByCompareObject(items, true, compare))
        sorted.append(descriptions.at(index));
    descriptions = sorted;
}

TIOAddressRestrictionRangeArray TIOs::GetUnitRanges(int selector) const {
    // Selector 0 reads the ranges of list 1, and other values read those of list 0. If that list
    // does not exist, the result is empty. These ranges come from the catalogue records, while
    // IsInUnitRanges searches the range set held by TIOsInfo.
    return FCatalogue ? FCatalogue->GetRangesOfList(selector == 0 ? 1 : 0)
                      : TIOAddressRestrictionRangeArray();
}

// ---- TIOs: names ----

TIO* TIOs::FindIOByRegister(std::int32_t registerNumber) const {
    for (TIO* point : Points())
        if (point->GetRegister() == registerNumber)
            return point;
    return nullptr;
}

TIO* TIOs::FindIOByName(const QString& name) const {
    for (TIO* point : Points())
        if (point->GetName() == name)
            return point;
    return nullptr;
}

// Looks for the name a register has without user changes, in the order point, catalogue, expansion
// module. SetRegisterName compares against it to recognise a return to the default.
QString TIOs::GetDefaultRegisterName(std::int32_t registerNumber) {
    if (TIO* point = FindIOByRegister(registerNumber))
        return point->GetDefaultName();
    if (FCatalogue && FCatalogue->IndexOfRegister(registerNumber) >= 0)
        return FCatalogue->GetDefaultName(registerNumber);
    const TVTQDeviceDescriptionList* modules = GetExpansionModules();
    const TVTQDeviceDescription* module = modules ? modules->DescriptionOfRegister(registerNumber) : nullptr;
    return module ? module->GetRegisterFullName(registerNumber) : QString();
}

QString TIOs::GetRegisterName(std::int32_t registerNumber) {
    // The point's answer is final even when it is empty; the later sources serve registers that
    // have no point.
    if (TIO* point = FindIOByRegister(registerNumber))
        return point->GetName();
    if (const int index = FUserNames ? FUserNames->IndexOfAddress(registerNumber) : -1; index >= 0)
        return FUserNames->GetEntry(index)->GetName();
    if (FCatalogue && FCatalogue->IndexOfRegister(registerNumber) >= 0)
        return FCatalogue->GetDefaultName(registerNumber);
    const TVTQDeviceDescriptionList* modules = GetExpansionModules();
    const TVTQDeviceDescription* module = modules ? modules->DescriptionOfRegister(registerNumber) : nullptr;
    return module ? module->GetRegisterFullName(registerNumber) : QString();
}

// Stores a name in the point, if there is one, and in the user name list. Text is trimmed first,
// and a name already taken is dropped silently, with neither a change nor a notification.
void TIOs::SetRegisterName(std::int32_t registerNumber, const QString& text) {
    const QString name = Trim(text);
    // Entering the default name counts as removing the user name, so no redundant entry is stored.
    // This also skips the uniqueness test.
    if (name.isEmpty() || name == GetDefaultRegisterName(registerNumber)) {
        ClearRegisterName(registerNumber);
        return;
    }
    TIO* point = FindIOByRegister(registerNumber);
    // The register is passed along with the point because many registers have no point, and their
    // own current name must not count as a conflict.
    if (!IsNameUnique(name, point, registerNumber))
        return;
    if (point)
        point->SetUserNameAndCommit(nullptr, name);
    if (FUserNames)
        FUserNames->SetNameOfRegister(registerNumber, name, true);
    // Sent after both stores are updated, so a listener that asks for the name gets the new one.
    NotifyRegisterNameChanged(registerNumber);
}

// Removes the name from both places where SetRegisterName puts it. The notification goes out even
// if nothing was stored.
void TIOs::ClearRegisterName(std::int32_t registerNumber) {
    ClearIOUserName(registerNumber);
    if (FUserNames && FUserNames->IndexOfAddress(registerNumber) >= 0)
        FUserNames->DeleteNamesOfRegister(registerNumber);
    NotifyRegisterNameChanged(registerNumber);
}

void TIOs::ClearIOUserName(std::int32_t registerNumber) {
    if (TIO* point = FindIOByRegister(registerNumber)) {
        point->SetUserName({});
        point->SaveToProject(true, false);
    }
}

bool TIOs::IsNameUnique(const QString& name, const TIO* point) {
    // With no point, -1 stands for no register, so no real register is exempt from the comparison.
    return IsNameUnique(name, point, point ? point->GetRegister() : -1);
}

// Checks points, expansion modules and stored user names in turn, leaving out the register being
// named. A point's own register takes precedence over the number passed in.
bool TIOs::IsNameUnique(const QString& name, const TIO* point, std::int32_t registerNumber) {
    if (point)
        registerNumber = point->GetRegister();
    // Default names stay reserved after a rename: if the point at register 6 has a user name,
    // register 5 still may not take the default name of 6.
    for (TIO* other : Points())
        if (other->GetRegister() != registerNumber &&
            (SameText(other->GetDefaultName(), name) || SameText(other->GetName(), name)))
            return false;
    if (const TVTQDeviceDescriptionList* modules = GetExpansionModules();
        modules && !modules->IsRegisterNameFree(name, registerNumber))
        return false;
    return !FUserNames || FUserNames->IsNameUnique(name, registerNumber);
}

// Inverse of GetRegisterName with the same priority: points, user names, catalogue, then modules.
// It gives -1 when there is no module list to ask.
std::int32_t TIOs::RegisterOfName(const QString& name) {
    if (const TIO* point = FindIOByName(name))
        return point->GetRegister();
    if (const int index = FUserNames ? FUserNames->IndexOfName(name) : -1; index >= 0)
        return FUserNames->GetEntry(index)->GetAddress();
    if (const int index = FCatalogue ? FCatalogue->IndexOfName(name) : -1; index >= 0)
        return FCatalogue->RegisterAt(index);
    const TVTQDeviceDescriptionList* modules = GetExpansionModules();
    return modules ? modules->UnitRegisterOfName(name) : -1;
}

int TIOs::GetUserNameCount() {
    // The count is taken after synchronisation, which may add or remove entries on first use.
    SyncUserNames(false);
    return FUserNames ? FUserNames->Count() : 0;
}

bool TIOs::CheckModuleNamePrefix(const QString& moduleName, std::int32_t moduleType) {
    // Without a user name list there is nothing to clash with, so the prefix is accepted.
    return !FUserNames || FUserNames->CheckModuleNamePrefix(moduleName, moduleType);
}

// Brings the user name list in line with the points: stale entries are removed first, then missing
// ones added. Returns true if something changed. After one run further calls do nothing unless
// forced, so code that loads data again must pass true to get a fresh pass.
bool TIOs::SyncUserNames(bool force) {
    if (FUserNamesSynchronised && !force)
        return false;
    bool changed = false;
    if (FUserNames) {
        changed = FUserNames->RemoveEntriesOfUnnamedIOs();
        // The call stands to the left of || on purpose: with changed first, an earlier true would
        // short-circuit and skip this step.
        changed = FUserNames->RemoveEntriesOfUnnamedLinkedIOs() || changed;
        changed = FUserNames->AddEntriesForNamedIOs() || changed;
    }
    // Set even when there is no name list or nothing changed, as it records that the pass was
    // made.
    FUserNamesSynchronised = true;
    return changed;
}

// ---- TIOs: other ----

bool TIOs::IsDigitalInputRegister(std::int32_t registerNumber) {
    // When the parent is a unit, its address ranges settle the question and the points are not
    // consulted, so a register without a point can still qualify. Otherwise a matching point must
    // exist.
    if (auto* unit = dynamic_cast<IIOListUnit*>(Parent()))
        return InBitRangeOfDirection(unit->GetModbusTCPWriteRanges(), registerNumber, IODirIn);
    const TIO* point = FindIOByRegister(registerNumber);
    return point && point->IsDigital() && point->IsInput();
}

bool TIOs::IsDigitalOutputRegister(std::int32_t registerNumber) {
    if (auto* unit = dynamic_cast<IIOListUnit*>(Parent()))
        return InBitRangeOfDirection(unit->GetModbusTCPReadRanges(), registerNumber, IODirOut);
    const TIO* point = FindIOByRegister(registerNumber);
    return point && point->IsDigital() && point->IsOutput();
}

int TIOs::GetRegisterIcon(std::int32_t registerNumber) {
    // Tested up front so that the catalogue's -1 for unknown registers never reaches the caller;
    // registers found nowhere get 0.
    if (FCatalogue && FCatalogue->IndexOfRegister(registerNumber) >= 0)
        return FCatalogue->GetRegisterIcon(registerNumber);
    const TVTQDeviceDescriptionList* modules = GetExpansionModules();
    const TVTQDeviceDescription* module = modules ? modules->DescriptionOfRegister(registerNumber) : nullptr;
    return module ? module->RegisterImageIndex(registerNumber) : 0;
}

bool TIOs::IsInUnitRanges(std::int32_t registerNumber) const {
    return FCatalogue && FCatalogue->IndexOfRange(registerNumber) >= 0;
}

bool TIOs::FindUnitRange(std::int32_t registerNumber, const TIOAddressRestrictionRange*& range) const {
    return FCatalogue && FCatalogue->FindRange(registerNumber, range);
}

// Counts one use for each register in the block. A count of 1 or less, including 0, is treated as
// the single register first.
void TIOs::AddRegisterUse(std::int32_t first, std::int32_t count) {
    if (count > 1)
        FRegisterUses->AddRefRange(first, count, 1);
    else
        FRegisterUses->AddRef(first, 1);
}

// Counterpart of AddRegisterUse and needs the same arguments: a use added with (100, 4) must be
// removed with (100, 4), or the totals of some registers stay off.
void TIOs::RemoveRegisterUse(std::int32_t first, std::int32_t count) {
    if (count > 1)
        FRegisterUses->ReleaseRange(first, count, 1);
    else
        FRegisterUses->Release(first, 1);
}

bool TIOs::AreAllSameKind(const TIOArray& points) const {
    if (points.isEmpty())
        return false;
    // Classes are compared by identity, so a derived class does not match its base. The null test
    // runs first, which means the first element is known to be valid before its class is read.
    // Points held by another list also fail.
    for (const TIO* point : points)
        if (!point || point->Parent() != this || &point->ClassType() != &points.first()->ClassType())
            return false;
    return true;
}

IUserIONames* TIOs::GetUserNamesInterface() const {
    return FUserNames;
}

TVTQDeviceDescriptionList* TIOs::GetExpansionModules() {
    // Found on demand and then cached. As long as the parent offers no module list, each call asks
    // again, so one that appears later is still picked up.
    if (FExpansionModules)
        return FExpansionModules;
    if (auto* unit = dynamic_cast<IIOListUnit*>(Parent());
        unit && (FExpansionModules = unit->GetExpansionModuleList()))
        WatchObject(FExpansionModules);
    return FExpansionModules;
}

void TIOs::NotifyRegisterNameChanged(std::int32_t registerNumber) {
    NotifyRecord(MakeViewNotificationEx(vnIORegisterNameChanged, this, registerNumber, nullptr, -1, nullptr),
                 nullptr);
}

void TIOs::NotifyModulesChanged() {
    NotifyRecord(MakeViewNotification(vnIODescriptionChanged, this, -1), nullptr);
}

// ---- TIOs: view hooks ----

TTreeNode* TIOs::AddIOTreeNodes(TProjectNavigator&, TTreeNode*) {
    // This hook and those after it add nothing and return null, so callers must accept null as
    // meaning that there is no node or frame.
    return nullptr;
}

TTreeNode* TIOs::AddCounterInputsTreeNode(TProjectNavigator&, TTreeNode*) {
    return nullptr;
}

QObject* TIOs::CreateCounterInputsFrame(QObject*, QObject*) {
    return nullptr;
}

TTreeNode* TIOs::AddPulsedOutputsTreeNode(TProjectNavigator&, TTreeNode*) {
    return nullptr;
}

QObject* TIOs::CreatePulsedOutputsFrame(QObject*, QObject*) {
    return nullptr;
}

TTreeNode* TIOs::AddPulsedInputsTreeNode(TProjectNavigator&, TTreeNode*) {
    return nullptr;
}

QObject* TIOs::CreatePulsedInputsFrame(QObject*, QObject*) {
    return nullptr;
}

TTreeNode* TIOs::AddAnalogueInputsTreeNode(TProjectNavigator&, TTreeNode*) {
    return nullptr;
}

QObject* TIOs::CreateAnalogueInputsFrame(QObject*, QObject*) {
    return nullptr;
}

TTreeNode* TIOs::AddAnalogueOutputsTreeNode(TProjectNavigator&, TTreeNode*) {
    return nullptr;
}

QObject* TIOs::CreateAnalogueOutputsFrame(QObject*, QObject*) {
    return nullptr;
}

TTreeNode* TIOs::AddDigitalInputsTreeNode(TProjectNavigator&, TTreeNode*) {
    return nullptr;
}

QObject* TIOs::CreateDigitalInputsFrame(QObject*, QObject*) {
    return nullptr;
}

TTreeNode* TIOs::AddDigitalOutputsTreeNode(TProjectNavigator&, TTreeNode*) {
    return nullptr;
}

QObject* TIOs::CreateDigitalOutputsFrame(QObject*, QObject*) {
    return nullptr;
}

TTreeNode* TIOs::AddInternalRegistersTreeNode(TProjectNavigator&, TTreeNode*) {
    return nullptr;
}

QObject* TIOs::CreateInternalRegistersFrame(QObject*, QObject*) {
    return nullptr;
}

// ---- TIOs: overrides ----

bool TIOs::NeedsUpgrade() {
    const TXMLBase* document = GetXMLDatabase();
    if (!document)
        return false;
    const TIntegerDotObj none;
    // A document without a version is compared as a default-constructed one, which avoids
    // dereferencing null.
    const TIntegerDotObj& version = document->AppVersion() ? *document->AppVersion() : none;
    if (version.CompareWithText(QString::fromLatin1(UpgradeVersion)) >= 0)
        return false;
    // Analogue points are asked too, but their answers do not alter the result: an older document
    // returns true even if it has no such points.
    for (TIO* point : Points())
        if (TIOAnalogue* analogue = AsIOAnalogue(point))
            analogue->NeedsUpgrade();
    return true;
}

// Turns changes in the expansion module list into a description change of this object, so
// listeners need not know about the module list. The base class handles the record first, whatever
// its source.
void TIOs::HandleNotification(const TViewNotification& record, TObject* except) {
    TObjectListBase::HandleNotification(record, except);
    if (!FExpansionModules || record.Obj != FExpansionModules)
        return;
    switch (record.Kind) {
    case vnListItemAdded:
    case vnListItemChanged:
    case vnListItemDeleted:
    case vnIODescriptionChanged:
        // The item's data and index are handed on, and the differing list events merge into one
        // kind.
        NotifyRecord(
            MakeViewNotificationEx(vnIODescriptionChanged, this, -1, record.Data, record.Index, nullptr),
            nullptr);
        break;
    default:
        break;
    }
}

void TIOs::AttachXML(TXMLBase* document, const TXmlNode& node) {
    TObjectListBase::AttachXML(document, node);
    WriteIDList(document, node);
    if (FUserNames)
        FUserNames->AttachChildXML(document, node);
}

void TIOs::LoadFromProject(bool recursive) {
    LoadModTags();
    // Points and, when recursive, the child objects with the user names are loaded before
    // synchronising, because that step compares the two and would otherwise work on incomplete
    // data.
    LoadItemsFromProject(true);
    if (recursive && Children())
        Children()->LoadAllFromProject(true);
    SyncUserNames(false);
}

void TIOs::SaveToProject(bool recursive, bool markModified) {
    // Items are saved without marking the project, and the mark is set once at the end if the
    // caller asked for it.
    SaveItemsToProject(true, false);
    if (recursive && Children())
        Children()->SaveAllToProject(true);
    if (markModified)
        MarkModified();
}

void TIOs::ReadCfgContent(TXMLBase* document, const TXmlNode& node, bool recursive,
                          const TXMLConfigFormat& format) {
    TObjectListBase::ReadCfgContent(document, node, recursive, format);
    // Names can be compared with the points once the base class has read the content; the call has
    // no effect if synchronisation has already taken place.
    SyncUserNames(false);
}

// ---- TIOs: the "IO" group ----

TXmlNode TIOs::WriteIOGroup(TXMLBase* document, const TXmlNode& node, bool writeItems,
                            const TXMLConfigFormat& format) {
    const TXmlNode group =
        document->FindOrAddNamedChild(node, QStringLiteral("group"), true, true, 0, QStringLiteral("IO"));
    if (FUserNames)
        FUserNames->WriteCfgContent(document, group, true, format);
    std::array<TXmlNode, IOTables.size()> tables;
    for (std::size_t i = 0; i < IOTables.size(); ++i) {
        tables[i] = document->FindOrAddNamedChild(group, QStringLiteral("table"), true, true, 0,
                                                  QString::fromLatin1(IOTables[i].Name));
        // Old rows are removed so that repeated writing does not pile them up. The first child is
        // fetched anew each time, because the removed node can no longer lead to its sibling.
        for (TXmlNode child = tables[i].FirstChild(); child; child = tables[i].FirstChild())
            TXMLBase::RemoveNode(child);
        TXMLBase::WriteTableAttributes(tables[i], IOTables[i].Columns, IOTables[i].MaxRows);
    }
    // Leaves the tables present but empty, with their attributes set; rows from an earlier write
    // are already gone by now.
    if (!writeItems)
        return group;
    for (std::size_t i = 0; i < IOTables.size(); ++i)
        for (TIO* point : Points())
            if (point->InheritsFrom(IOTables[i].PointClass()))
                point->WriteCfgContent(document, tables[i], true, format);
    return group;
}

void TIOs::ReadIOGroup(TXMLBase* document, const TXmlNode& node, bool readItems,
                       const TXMLConfigFormat& format) {
    // Done before looking for the group, so the preset also applies when the group is missing; a
    // row read afterwards may still replace it.
    for (TIO* point : Points())
        if (TIOAot* output = AsIOAot(point))
            output->SetFailSafeTime(AnalogueOutputPresetFailSafeTime);
    if (const TXmlNode group =
            TXMLBase::FindNamedChild(node, QStringLiteral("group"), true, true, 0, QStringLiteral("IO"))) {
        if (FUserNames)
            FUserNames->ReadFromCfg(document, group, true, format);
        for (std::size_t i = 0; readItems && i < IOTables.size(); ++i) {
            const TXmlNode table = TXMLBase::FindNamedChild(group, QStringLiteral("table"), true, true, 0,
                                                            QString::fromLatin1(IOTables[i].Name));
            // Just the "tr" elements count as rows, so other children of the table do not disturb
            // the matching by position.
            const IXMLNodeArray rows = TXMLBase::GetChildElementsByName(table, QStringLiteral("tr"), true, 0);
            TIOArray points;
            for (TIO* point : Points())
                if (point->InheritsFrom(IOTables[i].PointClass()))
                    points.append(point);
            // Rows have no key used here, so position is the sole link and the counts must agree.
            // With 8 rows and 7 TIODin points the whole "DIn" table is skipped and those points
            // stay as they are, while the remaining tables are still read.
            if (!table || rows.size() != points.size())
                continue;
            for (int row = 0; row < points.size(); ++row)
                points.at(row)->ReadCfgContent(document, rows.at(row), true, format);
        }
    }
    // Runs even without an "IO" group, after names and points have both had their chance to be
    // read.
    SyncUserNames(false);
}

TIOs* AsIOs(TObject* object) {
    return AsClassOrNull<TIOs>(object);
}
