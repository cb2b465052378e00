/*
 * Holds the register mappings of a unit in up to ListCount lists and keeps their register uses,
 * project XML, module configuration and network destinations in step. TMappings2 owns the lists in
 * FLists, also enters them among its child objects, and forwards work to them through
 * ExistingLists or MeshLists. The three mesh lists alone take part in the module configuration,
 * the register use calls of TMappings2 and the resolving of IP addresses to network devices.
 * Adding a mapping goes through AddMappingWith, which counts the registers first and withdraws
 * everything again if the list cannot take the item. Changes in the owner's unit list arrive in
 * HandleNotification, which resolves open destinations again and then publishes the new unresolved
 * count.
 */
#include "Mappings2Object.h"

#include "ModbusTCPObject.h"
#include "SerialObject.h"
#include "definitions/ClassListRegisterer.h"
#include "foundation/AppStrings.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLBase.h"
#include "objectmodel/ConfigObjects.h"
#include "objectmodel/FieldListDynamic.h"
#include "project/IPAddressTranslation.h"
#include "project/NetworkDeviceObject.h"
#include "project/ProjectNavigator.h"
#include "project/UnitClassD8.h"
#include "project/UnitsObject.h"

T_DEFINE_CLASS(TMappingList, TObjectListBase)
T_DEFINE_OBJECT_CLASS(TMappingsBlockWrite, TMappingList)
T_DEFINE_OBJECT_CLASS(TMappingsBlockRead, TMappingList)
T_DEFINE_OBJECT_CLASS(TMappingsGatherScatter, TMappingList)
T_DEFINE_OBJECT_CLASS(TMappingsBlockWriteMesh, TMappingList)
T_DEFINE_OBJECT_CLASS(TMappingsBlockReadMesh, TMappingList)
T_DEFINE_OBJECT_CLASS(TMappingsGatherScatterMesh, TMappingList)
T_DEFINE_OBJECT_CLASS(TMappings2, TObjectListBase)

namespace {

// AddNewItem creates rows under this tag, and ItemElementCount and WithdrawFailedAdd search for
// it. The three must agree, or a failed add would leave its row behind in the XML.
const QString RowTag = QStringLiteral("tr");
// The two group names tell apart sibling elements that share GroupTag. Finding and adding use the
// same constant, so a group that was written is found again on reading.
const QString ProtocolGroup = QStringLiteral("KAVROProtocol");
const QString MeshGroup = QStringLiteral("KAVROMesh");

// A missing port and a port without RTU mappings both count as 0, so GetCounts needs no checks of
// its own.
int RTUMappingCount(const TSerial* port) {
    return port && port->RTUMappings() ? port->RTUMappings()->Count() : 0;
}

} // namespace

// ---- TMappingList ----

void TMappingList::InitList(TObject* container, const QString& name, const QString& tableName,
                            const TClassRef& itemClass, bool inCfg) {
    // The item class goes in before the base class creation runs, so it is already known there.
    // CreateItem later depends on it to build items of the right type.
    SetItemClass(&itemClass);
    TObjectListBase::CreateWithParent(container);
    SetName(name);
    FTableName = tableName;
    SetXMLDBTag(tableName);
    // The table name serves three purposes: it is the stored FTableName, the XML tag in the
    // project and the name attribute that identifies the table in the configuration. Changing it
    // affects how existing files are read.
    SetCfgTableDescription(QStringLiteral("table"), NameAttribute, tableName);
    SetInCfgFlag(inCfg);
    SetRewriteItemsOnSave(true);
}

// Returns null for an index out of range as well as for an item that is not a TMapping2. That is
// why the loops in this class test the result before using it.
TMapping2* TMappingList::Mapping(int index) const {
    return index >= 0 && index < Count() ? AsMapping2(GetItem(index)) : nullptr;
}

// Withdraws the register uses while the mapping still exists, since its registers can no longer be
// asked for after deletion. An index out of range does nothing here.
void TMappingList::BeforeDeleteAt(int index) {
    if (TMapping2* mapping = Mapping(index))
        mapping->RemoveRegisterUses();
}

// The item is deleted even when withdrawing its register uses throws. The exception is passed on
// afterwards, so the caller still learns of it but finds the mapping gone.
void TMappingList::DeleteAt(TObject* view, int index, bool markModified) {
    try {
        BeforeDeleteAt(index);
    } catch (...) {
        TObjectListBase::DeleteAt(view, index, markModified);
        throw;
    }
    TObjectListBase::DeleteAt(view, index, markModified);
}

// Sums the rate reported by each mapping; an empty list gives 0.
double TMappingList::GetMessagesPerMinute() {
    double total = 0;
    for (int i = 0; i < Count(); ++i)
        if (TMapping2* mapping = Mapping(i))
            total += mapping->GetMessagesPerMinute();
    return total;
}

// Counts the registers of the mappings already in the list. New mappings are counted one by one in
// AddMappingWith, so calling this after such an add would count them a second time unless
// RemoveRegisterUses came between.
void TMappingList::AddRegisterUses() {
    for (int i = 0; i < Count(); ++i)
        if (TMapping2* mapping = Mapping(i))
            mapping->AddRegisterUses();
}

void TMappingList::RemoveRegisterUses() {
    for (int i = 0; i < Count(); ++i)
        if (TMapping2* mapping = Mapping(i))
            mapping->RemoveRegisterUses();
}

// The column count comes from the configuration fields of a temporary item, so it is right for an
// empty list too. The prototype never joins the list and is destroyed on return; without one the
// result is 0.
int TMappingList::GetColumnCount(const TXMLConfigFormat& format) {
    const std::unique_ptr<TObjectBase> prototype = CreateItem();
    return prototype ? prototype->FieldList()->CountCfgFields(format) : 0;
}

// Reports a full list by throwing EMappingsLimit with the limit, not by a return value.
// AddMappingWith does not call it, so a caller who wants this error has to ask before adding.
void TMappingList::CheckNotFull() {
    if (IsFull())
        throw EMappingsLimit::Create(MaxCount());
}

int TMappingList::CountDisabled() const {
    int count = 0;
    for (int i = 0; i < Count(); ++i)
        if (const TMapping2* mapping = Mapping(i); mapping && !mapping->GetEnabled())
            ++count;
    return count;
}

// A name of exactly MaxNameLength still fits; counting starts one character beyond it. QString
// sizes are UTF-16 units, so a character outside the basic plane counts as two.
int TMappingList::CountNamesTooLong() const {
    int count = 0;
    for (int i = 0; i < Count(); ++i)
        if (const TMapping2* mapping = Mapping(i);
            mapping && mapping->GetName().size() > TMapping2::MaxNameLength)
            ++count;
    return count;
}

// Stops at the first mapping without a destination reference. Unlike CollectUnresolvedAddresses it
// does not ask whether the mapping is a mesh one, so the caller chooses suitable lists.
bool TMappingList::HasUnresolvedDestinations() const {
    for (int i = 0; i < Count(); ++i)
        if (const TMapping2* mapping = Mapping(i); mapping && !mapping->HasDestinationReference())
            return true;
    return false;
}

// Appends to the given list without clearing it, which lets BuildDeviceTranslation gather the
// addresses of several lists in one object. The IsMesh test keeps out mappings that do not name
// their destination by IP address.
void TMappingList::CollectUnresolvedAddresses(TIPAddressList& addresses) const {
    for (int i = 0; i < Count(); ++i)
        if (const TMapping2* mapping = Mapping(i);
            mapping && mapping->IsMesh() && !mapping->HasDestinationReference())
            addresses.Add(mapping->GetDestinationIPAddress());
}

// The result says that the list was gone through, not that a destination was found. It is true
// even for an empty list.
bool TMappingList::ResolveFromDeviceList(const TNetworkDeviceList& devices) {
    for (int i = 0; i < Count(); ++i)
        if (TMapping2* mapping = Mapping(i))
            mapping->ResolveFromDeviceList(devices, false);
    return true;
}

// Offers the whole translation to every mapping in the list; which row applies is decided by the
// mapping itself.
void TMappingList::ResolveFromTranslation(const TIPAddressToNetworkDeviceTranslation& translation) {
    for (int i = 0; i < Count(); ++i)
        if (TMapping2* mapping = Mapping(i))
            mapping->ResolveFromTranslation(translation, false);
}

// Counts the row elements in the XML, not the items in memory. The two can differ in the middle of
// a failed add, which is what AddCounted needs to detect. A list without an XML node has 0 rows.
int TMappingList::ItemElementCount() const {
    return XMLNode() ? int(TXMLBase::GetChildElementsByName(XMLNode(), RowTag, true, 0).size()) : 0;
}

// Common path of the six AddMapping methods: create the item, let assign fill it, count its
// registers, then hand it to the list. The values must be set before the registers are collected,
// because the uses are derived from them. Returns null if the item class of the list does not
// produce a T. The returned pointer is owned by the list.
template <class T, class Assign> T* TMappingList::AddMappingWith(TObject* view, Assign&& assign) {
    std::unique_ptr<TObjectBase> item = CreateItem();
    auto* mapping = dynamic_cast<T*>(item.get());
    if (!mapping)
        return nullptr;
    // Runs outside the try block, so an exception from setting the values reaches the caller.
    // Nothing has been counted or added by then, and the item is freed by its unique_ptr.
    assign(*mapping);
    // Lives outside the try block because AddCounted needs the same uses to take them back if the
    // add fails. An empty set means there is nothing to take back.
    TMappingRegisterUses uses;
    try {
        uses = mapping->CollectRegisterUses();
        AddMappingRegisterUses(uses);
    } catch (...) {
        // The mapping is added without its uses.
        uses.clear();
    }
    AddCounted(std::move(item), mapping, uses, view);
    return mapping;
}

// The item pointer is given away to AddNewItem, so the separate mapping pointer is what remains to
// identify the item if the call throws.
void TMappingList::AddCounted(std::unique_ptr<TObjectBase> item, TMapping2* mapping,
                              const TMappingRegisterUses& uses, TObject* view) {
    // Has to be read before the add, since it marks the border between the old rows and those of a
    // failed attempt.
    const int elementsBefore = ItemElementCount();
    try {
        AddNewItem(std::move(item), RowTag, true, view, false);
    } catch (...) {
        WithdrawFailedAdd(mapping, uses, elementsBefore);
        throw;
    }
}

// Undoes a failed add in three steps: the register uses, the item in the list and the leftover
// rows in the XML. An error in the first step is swallowed so that the other two still run and
// AddCounted can rethrow the original exception.
void TMappingList::WithdrawFailedAdd(TMapping2* mapping, const TMappingRegisterUses& uses,
                                     int elementsBefore) {
    try {
        RemoveMappingRegisterUses(uses);
    } catch (...) {
        // The item goes whatever its units do.
    }
    // AddNewItem took over ownership and may have destroyed the item before throwing, so the
    // pointer is checked before it is used. An index of -1 means there is no item left to detach.
    const int index = TObjectBasic::IsValidInstance(mapping) ? IndexOf(mapping) : -1;
    if (index >= 0) {
        // DetachAt is used instead of DeleteAt because DeleteAt would withdraw the register uses a
        // second time. The local owner keeps the mapping alive for DeleteXMLNode and frees it at
        // the end of the block.
        const std::unique_ptr<TObject> owned = DetachAt(index);
        mapping->DeleteXMLNode();
    }
    if (!XMLNode())
        return;
    const auto elements = TXMLBase::GetChildElementsByName(XMLNode(), RowTag, true, 0);
    // Removes the rows that came after the earlier count, last one first. With 3 rows before and 5
    // now, indexes 4 and 3 go and rows 0 to 2 stay.
    for (int i = int(elements.size()) - 1; i >= elementsBefore; --i) {
        TXmlNode element = elements.at(i);
        TXMLBase::RemoveNode(element);
    }
}

// ---- the six lists ----

void TMappingsBlockWrite::CreateWithParent(TObject* parent) {
    // The last argument keeps this list out of the module configuration. The mesh variant uses the
    // same table name but passes true.
    InitList(parent, QStringLiteral("BlockWriteMappingsL"), QStringLiteral("WriteMapping"),
             TMappingBlockWrite::ClassRef(), false);
}

// The five register arguments share one integer type, so the compiler does not notice swapped
// ones; their order must match SetValues. Capturing by reference is sound because AddMappingWith
// calls the lambda before it returns.
TMappingBlockWrite*
TMappingsBlockWrite::AddMapping(TObject* view, bool invert, bool enabled, TFieldIntegerID* destination,
                                std::int32_t failReg, std::int32_t forceReg, std::int32_t count,
                                std::int32_t regRemote, std::int32_t regLocal, const QString& name,
                                std::int32_t cosDelay, bool cosResetsUpdateTimer, bool cosEnabled,
                                std::int32_t updateOffset, std::int32_t updatePeriod, bool ack) {
    return AddMappingWith<TMappingBlockWrite>(view, [&](TMappingBlockWrite& mapping) {
        mapping.SetValues(view, invert, enabled, destination, failReg, forceReg, count, regRemote, regLocal,
                          name, cosDelay, cosResetsUpdateTimer, cosEnabled, updateOffset, updatePeriod, ack);
    });
}

void TMappingsBlockRead::CreateWithParent(TObject* parent) {
    InitList(parent, QStringLiteral("BlockReadMappings"), QStringLiteral("ReadMapping"),
             TMappingBlockRead::ClassRef(), false);
}

// Differs from the write variant in taking a response timeout after the name, where that one has
// its cos settings, and in having no ack flag.
TMappingBlockRead* TMappingsBlockRead::AddMapping(TObject* view, bool invert, bool enabled,
                                                  TFieldIntegerID* destination, std::int32_t failReg,
                                                  std::int32_t forceReg, std::int32_t count,
                                                  std::int32_t regRemote, std::int32_t regLocal,
                                                  const QString& name, std::int32_t responseTimeout,
                                                  std::int32_t updateOffset, std::int32_t updatePeriod) {
    return AddMappingWith<TMappingBlockRead>(view, [&](TMappingBlockRead& mapping) {
        mapping.SetValues(view, invert, enabled, destination, failReg, forceReg, count, regRemote, regLocal,
                          name, responseTimeout, updateOffset, updatePeriod);
    });
}

void TMappingsGatherScatter::CreateWithParent(TObject* parent) {
    InitList(parent, QStringLiteral("GatherScatterMappingsL"), QStringLiteral("ScatterMapping"),
             TMappingGatherScatter::ClassRef(), false);
}

// The register pairs replace the count, remote and local register of the block variants, so one
// mapping can cover registers that are not adjacent.
TMappingGatherScatter* TMappingsGatherScatter::AddMapping(TObject* view, bool invert, bool enabled,
                                                          TFieldIntegerID* destination, std::int32_t failReg,
                                                          std::int32_t forceReg, const TIORegs& pairs,
                                                          const QString& name, std::int32_t cosDelay,
                                                          bool cosResetsUpdateTimer, bool cosEnabled,
                                                          std::int32_t updateOffset,
                                                          std::int32_t updatePeriod, bool ack) {
    return AddMappingWith<TMappingGatherScatter>(view, [&](TMappingGatherScatter& mapping) {
        mapping.SetValues(view, invert, enabled, destination, failReg, forceReg, pairs, name, cosDelay,
                          cosResetsUpdateTimer, cosEnabled, updateOffset, updatePeriod, ack);
    });
}

// Mesh lists are flagged for the configuration, which fits TMappings2 reading and writing them
// there through MeshLists.
void TMappingsBlockWriteMesh::CreateWithParent(TObject* parent) {
    InitList(parent, QStringLiteral("BlockWriteMappings"), QStringLiteral("WriteMapping"),
             TMappingBlockWriteMesh::ClassRef(), true);
}

// The destination is a TIPDeviceDestination here instead of an integer ID field, and it goes
// through SetValuesMesh. Such a mapping can stay without a device reference until one of the
// resolve methods supplies it.
TMappingBlockWriteMesh* TMappingsBlockWriteMesh::AddMapping(
    TObject* view, bool invert, bool enabled, const TIPDeviceDestination& destination, std::int32_t failReg,
    std::int32_t forceReg, std::int32_t count, std::int32_t regRemote, std::int32_t regLocal,
    const QString& name, std::int32_t cosDelay, bool cosResetsUpdateTimer, bool cosEnabled,
    std::int32_t updateOffset, std::int32_t updatePeriod, bool ack) {
    return AddMappingWith<TMappingBlockWriteMesh>(view, [&](TMappingBlockWriteMesh& mapping) {
        mapping.SetValuesMesh(view, invert, enabled, destination, failReg, forceReg, count, regRemote,
                              regLocal, name, cosDelay, cosResetsUpdateTimer, cosEnabled, updateOffset,
                              updatePeriod, ack);
    });
}

void TMappingsBlockReadMesh::CreateWithParent(TObject* parent) {
    InitList(parent, QStringLiteral("BlockReadMappings"), QStringLiteral("ReadMapping"),
             TMappingBlockReadMesh::ClassRef(), true);
}

// Combines the mesh destination with the argument order of the read variant: the response timeout
// follows the name directly.
TMappingBlockReadMesh* TMappingsBlockReadMesh::AddMapping(
    TObject* view, bool invert, bool enabled, const TIPDeviceDestination& destination, std::int32_t failReg,
    std::int32_t forceReg, std::int32_t count, std::int32_t regRemote, std::int32_t regLocal,
    const QString& name, std::int32_t responseTimeout, std::int32_t updateOffset, std::int32_t updatePeriod) {
    return AddMappingWith<TMappingBlockReadMesh>(view, [&](TMappingBlockReadMesh& mapping) {
        mapping.SetValuesMesh(view, invert, enabled, destination, failReg, forceReg, count, regRemote,
                              regLocal, name, responseTimeout, updateOffset, updatePeriod);
    });
}

void TMappingsGatherScatterMesh::CreateWithParent(TObject* parent) {
    InitList(parent, QStringLiteral("GatherScatterMappings"), QStringLiteral("ScatterMapping"),
             TMappingGatherScatterMesh::ClassRef(), true);
}

// Takes register pairs like the variant without mesh; ownership and the null result are as
// described at AddMappingWith.
TMappingGatherScatterMesh*
TMappingsGatherScatterMesh::AddMapping(TObject* view, bool invert, bool enabled,
                                       const TIPDeviceDestination& destination, std::int32_t failReg,
                                       std::int32_t forceReg, const TIORegs& pairs, const QString& name,
                                       std::int32_t cosDelay, bool cosResetsUpdateTimer, bool cosEnabled,
                                       std::int32_t updateOffset, std::int32_t updatePeriod, bool ack) {
    return AddMappingWith<TMappingGatherScatterMesh>(view, [&](TMappingGatherScatterMesh& mapping) {
        mapping.SetValuesMesh(view, invert, enabled, destination, failReg, forceReg, pairs, name, cosDelay,
                              cosResetsUpdateTimer, cosEnabled, updateOffset, updatePeriod, ack);
    });
}

// ---- TMappings2: construction ----

TMappings2::TMappings2() = default;

// The child collection belongs to the base class and outlives FLists. The lists are taken out of
// it first, so it does not hold pointers to lists that the members have already freed.
TMappings2::~TMappings2() {
    for (auto& list : FLists)
        if (list && Children())
            Children()->RemoveAll(list.get());
}

// The view classes are looked up by their registered names, so this source needs no headers of the
// user interface. The names must match those used at registration.
void TMappings2::CreateForUnit(TObject* unit) {
    CreateWithParent(unit);
    SetName(QStringLiteral("Mappings2"));
    SetListViewItemClass(FindRegisteredClass(QStringLiteral("TListViewMapping")));
    SetFrameViewClass(FindRegisteredClass(QStringLiteral("TFrame_ViewMappingsEdit")));
    SetListFrameViewClass(FindRegisteredClass(QStringLiteral("TFrame_ViewMappingsEdit")));
    SetFormViewClass(FindRegisteredClass(QStringLiteral("TForm_ViewMapping")));
    SetAddFormClass(FindRegisteredClass(QStringLiteral("TForm_ViewMapping")));
}

// Ignores an index out of range or an empty pointer. The raw pointer is entered among the children
// before the move, because list is empty afterwards; FLists keeps the ownership.
void TMappings2::SetList(int index, std::unique_ptr<TMappingList> list) {
    if (index < 0 || index >= ListCount || !list)
        return;
    EnsureChildObjects().Add(list.get());
    FLists[index] = std::move(list);
}

// Null stands for an index out of range as well as for a slot that was never filled.
TMappingList* TMappings2::List(int index) const {
    return index >= 0 && index < ListCount ? FLists[index].get() : nullptr;
}

// The three typed getters return null if the slot is empty or holds a list of another type.
TMappingsBlockWriteMesh* TMappings2::BlockWriteMeshList() const {
    return dynamic_cast<TMappingsBlockWriteMesh*>(List(BlockWriteMesh));
}

TMappingsBlockReadMesh* TMappings2::BlockReadMeshList() const {
    return dynamic_cast<TMappingsBlockReadMesh*>(List(BlockReadMesh));
}

TMappingsGatherScatterMesh* TMappings2::GatherScatterMeshList() const {
    return dynamic_cast<TMappingsGatherScatterMesh*>(List(GatherScatterMesh));
}

// Slots may be empty, so the other methods iterate over this filtered copy instead of FLists. It
// holds plain pointers that are valid only as long as the lists stay in their slots.
QList<TMappingList*> TMappings2::ExistingLists() const {
    QList<TMappingList*> lists;
    for (const auto& list : FLists)
        if (list)
            lists.append(list.get());
    return lists;
}

// The order of the indexes is the order in which the lists are written to the configuration:
// write, read, gather and scatter.
QList<TMappingList*> TMappings2::MeshLists() const {
    QList<TMappingList*> lists;
    for (int index : {BlockWriteMesh, BlockReadMesh, GatherScatterMesh})
        if (TMappingList* list = List(index))
            lists.append(list);
    return lists;
}

// ---- TMappings2: counts ----

int TMappings2::Count() const {
    int count = 0;
    for (const TMappingList* list : ExistingLists())
        count += list->Count();
    return count;
}

// Adds up the limits of the lists. Room in this sum does not mean that a particular list has room:
// with limits of 10 and 10 and counts of 10 and 0, the first is full although 10 places remain.
int TMappings2::MaxCount() const {
    int count = 0;
    for (const TMappingList* list : ExistingLists())
        count += list->MaxCount();
    return count;
}

int TMappings2::CountDisabled() const {
    int count = 0;
    for (const TMappingList* list : ExistingLists())
        count += list->CountDisabled();
    return count;
}

int TMappings2::CountNamesTooLong() const {
    int count = 0;
    for (const TMappingList* list : ExistingLists())
        count += list->CountNamesTooLong();
    return count;
}

bool TMappings2::HasUnresolvedMeshDestinations() const {
    for (const TMappingList* list : MeshLists())
        if (list->HasUnresolvedDestinations())
            return true;
    return false;
}

// The disabled and long name counts come from the lists held here, the others from the ports of
// the unit. Without a D8 unit as parent, the port counts keep their initial values.
TMappingCounts TMappings2::GetCounts() {
    TMappingCounts counts;
    counts.Disabled = CountDisabled();
    counts.LongNames = CountNamesTooLong();
    const TUnitD8Base* unit = AsUnitD8Base(GetUnit());
    if (!unit)
        return counts;
    if (const TModbusTCP* modbus = unit->ModbusTCP(); modbus && modbus->ClientMappings())
        counts.ModbusTCP = modbus->ClientMappings()->Count();
    counts.RS232 = RTUMappingCount(unit->RS232());
    counts.RS485 = RTUMappingCount(unit->RS485());
    return counts;
}

// ---- TMappings2: register uses ----

void TMappings2::AddMeshRegisterUses() {
    for (TMappingList* list : MeshLists())
        list->AddRegisterUses();
}

void TMappings2::RemoveMeshRegisterUses() {
    for (TMappingList* list : MeshLists())
        list->RemoveRegisterUses();
}

void TMappings2::AddRegisterUses() {
    AddMeshRegisterUses();
}

void TMappings2::RemoveRegisterUses() {
    RemoveMeshRegisterUses();
}

// ---- TMappings2: navigation and navigator ----

TUnitBase* TMappings2::GetUnit() const {
    return AsUnitBase(Parent());
}

TUnits* TMappings2::GetOwnerUnits() const {
    const TUnitBase* unit = GetUnit();
    return unit ? unit->OwnerUnits() : nullptr;
}

// Adds a node only to a project navigator. Any other kind of tree gets no node and a null result.
TTreeNode* TMappings2::AddTreeNode(QObject*, TObjectTree& tree, TTreeNode* parentNode) {
    auto* navigator = dynamic_cast<TProjectNavigator*>(&tree);
    if (!navigator)
        return nullptr;
    return navigator->InsertChildItem(parentNode, 0, AppStrings().Sections.Mappings, this,
                                      QStringLiteral("TTreeViewUnitMappings"));
}

void TMappings2::AddNavigatorNodes(QObject* owner, TProjectNavigator& tree, TTreeNode* parentNode) {
    AddTreeNode(owner, tree, parentNode);
}

// ---- TMappings2: the parts ----

void TMappings2::DoResetToDefaults(bool markModified, TObject* view) {
    for (TMappingList* list : ExistingLists())
        list->DoResetToDefaults(false, view);
    FieldList()->ResetFieldsToDefaults();
    if (markModified)
        MarkModified();
}

void TMappings2::DoResetCfgToDefaults(bool markModified, TObject* view) {
    for (TMappingList* list : ExistingLists())
        list->DoResetCfgToDefaults(false, view);
    FieldList()->ResetCfgFieldsToDefaults();
    if (markModified)
        MarkModified();
}

// The base call is told not to recurse because the recursion is done here, and it covers the mesh
// lists alone.
void TMappings2::ClearModTags(bool recursive, bool markModified) {
    TObjectBase::ClearModTags(false, false);
    if (recursive)
        for (TMappingList* list : MeshLists())
            list->ClearModTags(true, false);
    if (markModified)
        MarkModified();
}

void TMappings2::AddModTagRecursive(const QString& tag, bool recursive, bool markModified) {
    TObjectBase::AddModTagRecursive(tag, false, false);
    if (recursive)
        for (TMappingList* list : MeshLists())
            list->AddModTagRecursive(tag, true, false);
    if (markModified)
        MarkModified();
}

// The flag decides whether the view is also registered on the parts of each list.
// UnregisterViewOnParts needs the same flag, or those deeper registrations remain.
void TMappings2::RegisterViewOnParts(TObject* view, bool flag) {
    for (TMappingList* list : ExistingLists()) {
        list->RegisterView(view);
        if (flag)
            list->RegisterViewOnParts(view, flag);
    }
}

void TMappings2::UnregisterViewOnParts(TObject* view, bool flag) {
    for (TMappingList* list : ExistingLists()) {
        list->UnregisterView(view);
        if (flag)
            list->UnregisterViewOnParts(view, flag);
    }
}

// Skips the list that sent the notification so that it does not get its own message back.
void TMappings2::PassNotificationToChildren(const TViewNotification& record, TObject* sender) {
    for (TMappingList* list : ExistingLists())
        if (list != sender)
            DeliverNotification(list, record, sender);
}

// ---- TMappings2: project file ----

void TMappings2::AttachXML(TXMLBase* document, const TXmlNode& node) {
    TObjectBase::AttachXML(document, node);
    for (TMappingList* list : ExistingLists())
        list->AttachChildXML(document, node);
}

void TMappings2::LoadFromProject(bool recursive) {
    TObjectBase::LoadFromProject(false);
    if (recursive)
        for (TMappingList* list : ExistingLists())
            list->LoadFromProject(true);
}

// The lists are saved without marking, and a single mark follows once everything is stored.
void TMappings2::SaveToProject(bool recursive, bool markModified) {
    TObjectBase::SaveToProject(false, false);
    if (recursive)
        for (TMappingList* list : ExistingLists())
            list->SaveToProject(true, false);
    if (markModified)
        MarkModified();
}

// ---- TMappings2: module configuration file ----

TXmlNode TMappings2::FindOrAddProtocolGroup(TXMLBase* document, const TXmlNode& parent) {
    return document && parent ? document->FindOrAddNamedChild(parent, GroupTag, true, true, 0, ProtocolGroup)
                              : TXmlNode();
}

TXmlNode TMappings2::FindOrAddMeshGroup(TXMLBase* document, const TXmlNode& parent) {
    return document && parent ? document->FindOrAddNamedChild(parent, GroupTag, true, true, 0, MeshGroup)
                              : TXmlNode();
}

TXmlNode TMappings2::FindProtocolGroup(TXMLBase* document, const TXmlNode& parent) {
    return document && parent ? TXMLBase::FindNamedChild(parent, GroupTag, true, true, 0, ProtocolGroup)
                              : TXmlNode();
}

TXmlNode TMappings2::FindMeshGroup(TXMLBase* document, const TXmlNode& parent) {
    return document && parent ? TXMLBase::FindNamedChild(parent, GroupTag, true, true, 0, MeshGroup)
                              : TXmlNode();
}

// An absent group leaves the mappings as they are and returns an empty node, so the caller can
// tell that nothing was read.
TXmlNode TMappings2::ReadFromCfg(TXMLBase* document, const TXmlNode& parentNode, bool recursive,
                                 const TXMLConfigFormat& format) {
    if (MeshLists().isEmpty())
        return {};
    const TXmlNode group = FindMeshGroup(document, parentNode);
    if (group)
        ReadCfgContent(document, group, recursive, format);
    return group;
}

void TMappings2::ReadCfgContent(TXMLBase* document, const TXmlNode& node, bool recursive,
                                const TXMLConfigFormat& format) {
    if (!document || !node)
        return;
    for (TMappingList* list : MeshLists())
        list->ReadCfgContent(document, node, recursive, format);
}

TXmlNode TMappings2::WriteCfgContent(TXMLBase* document, const TXmlNode& parentNode, bool recursive,
                                     const TXMLConfigFormat& format) {
    // DecideCfgWrite comes last and is asked only when there is something to write and a place for
    // it. The group is added after this test, so a refusal leaves no empty group behind.
    if (MeshLists().isEmpty() || !document || !parentNode || !DecideCfgWrite(document, parentNode, format))
        return {};
    const TXmlNode group = FindOrAddMeshGroup(document, parentNode);
    // Without recursion the group element is still created, but it gets no tables from here.
    if (recursive)
        for (TMappingList* list : MeshLists())
            list->WriteCfgContent(document, group, true, format);
    return group;
}

// ---- TMappings2: resolving destinations ----

bool TMappings2::ResolveFromDevices(const TNetworkDeviceList& devices, bool notify) {
    bool processed = false;
    for (TMappingList* list : MeshLists())
        processed = list->ResolveFromDeviceList(devices) || processed;
    if (notify && processed)
        MarkModified();
    return processed;
}

// Uses the devices known to the unit itself, while ResolveFromProjectDevices takes those of the
// whole unit list.
bool TMappings2::ResolveFromUnitDevices(bool notify) {
    const TUnitBase* unit = GetUnit();
    if (!unit)
        return false;
    return ResolveFromDevices(*unit->GetNetworkDevices(), notify);
}

bool TMappings2::ResolveFromProjectDevices(bool notify) {
    const TUnits* units = GetOwnerUnits();
    if (!units)
        return false;
    return ResolveFromDevices(*units->NetworkDeviceList(), notify);
}

// Fails only when there is no owning unit list. Having no unresolved addresses is a success with
// nothing added to the translation, so callers must check the count as well as the result.
bool TMappings2::BuildDeviceTranslation(TIPAddressToNetworkDeviceTranslation& translation) const {
    const TUnits* units = GetOwnerUnits();
    if (!units)
        return false;
    TIPAddressList addresses;
    for (const TMappingList* list : MeshLists())
        list->CollectUnresolvedAddresses(addresses);
    if (addresses.Count() == 0)
        return true;
    translation.AddAddressList(addresses);
    translation.AddDevices(units->NetworkDevices());
    // Addresses without a candidate device are dropped, since there would be nothing to choose for
    // them. The remaining row count is what gets published as the unresolved count.
    translation.RemoveRowsWithoutDevices();
    return true;
}

// Stores the count and sends it to the views in one step. Assigning FUnresolvedCount directly
// would leave them showing the old number.
void TMappings2::SetUnresolvedCount(int count) {
    FUnresolvedCount = count;
    NotifyRecord(MakeViewNotification(vnMappingListsSetting, this, count), nullptr);
}

// Without an owning unit list the previous count is kept and no notification is sent.
void TMappings2::CountUnresolvedDestinations() {
    auto translation = TObjectBasic::Build<TIPAddressToNetworkDeviceTranslation>();
    if (BuildDeviceTranslation(*translation))
        SetUnresolvedCount(translation->GetCount());
}

void TMappings2::TranslateAfterResolve() {
    CountUnresolvedDestinations();
}

// Lets the user choose devices for the open addresses, applies the choice and publishes what is
// left. Without a unit list it returns mrCancel and leaves the count alone; with no rows it
// returns mrOk without opening a form.
int TMappings2::ResolveDestinationsByDialog(TObject* view) {
    auto translation = TObjectBasic::Build<TIPAddressToNetworkDeviceTranslation>();
    if (!BuildDeviceTranslation(*translation))
        return mrCancel;
    int unresolved = translation->GetCount();
    int result = mrOk;
    if (unresolved > 0) {
        const TClassRef* formClass = FindRegisteredClass(QStringLiteral("TForm_ViewIPDeviceSelection"));
        const std::unique_ptr<QObject> form(
            translation->CreateFormViewOfClass(dynamic_cast<QObject*>(view), formClass));
        // The form is run through a factory registered with its class, so its type need not be
        // known here. If the form or the runner is missing, the result is 0 and no choice is
        // applied.
        const auto* runner = form ? formClass->InheritedFactory<TFormModalRunner>() : nullptr;
        result = runner && *runner ? (*runner)(form.get()) : 0;
        if (result == mrOk) {
            // After this call the rows left are the ones the user decided on. With 5 rows and 2
            // choices, GetCount gives 2 and 5 - 2 = 3 addresses remain unresolved.
            translation->RemoveRowsWithoutSelection();
            unresolved -= translation->GetCount();
            if (translation->GetCount() > 0) {
                for (TMappingList* list : MeshLists())
                    list->ResolveFromTranslation(*translation);
                MarkModified();
            }
        }
    }
    // Also reached after a cancelled dialog, in which case the full row count is published.
    SetUnresolvedCount(unresolved);
    return result;
}

int TMappings2::CheckDestinations(TObject* view) {
    return ResolveDestinationsByDialog(view);
}

// ---- TMappings2: notifications ----

void TMappings2::HandleNotification(const TViewNotification& record, TObject* except) {
    switch (record.Kind) {
    case vnUnitListUnitChanged:
    case vnListItemAdded:
        // Reacts only to the unit list this object belongs to. The null test comes first because
        // without an owner both sides of the comparison could be null and would match. If nothing
        // is unresolved, the search through the devices is spared.
        if (!record.Obj || record.Obj != GetOwnerUnits() || !HasUnresolvedMeshDestinations())
            return;
        try {
            ResolveFromProjectDevices(true);
        } catch (...) {
            // Some mappings may already have been resolved when the exception came, so the count
            // is refreshed before it is passed on.
            CountUnresolvedDestinations();
            throw;
        }
        CountUnresolvedDestinations();
        return;
    // Passed on to this object's own views, with the same exception, because they show the
    // descriptions too.
    case vnIODescriptionChanged:
        NotifyRecord(record, except);
        return;
    default:
        return;
    }
}

// Both casts return null for a null pointer and for an object of another class, so they can serve
// as a type test.
TMappings2* AsMappings2(TObject* object) {
    return dynamic_cast<TMappings2*>(object);
}

TMappingList* AsMappingList(TObject* object) {
    return dynamic_cast<TMappingList*>(object);
}
