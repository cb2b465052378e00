/*
 * Brings the radio routes of a project's units in line with the networks behind its gateways.
 * TProjectAutoRouter::Execute collects those networks and has TUnitsRoutesActionList build one
 * action list per radio unit, where each unit's route table is compared with the networks. The
 * comparison only queues delete and add actions; the tables change when Apply runs, after the user
 * has seen the description and confirmed it. The lists own their actions, while the actions hold
 * plain pointers to tables and entries, so these must outlive the step from Compute to Apply.
 */
#include "ProjectAutoRouter.h"

#include "InterfaceRouteObject.h"
#include "ProjectObject.h"
#include "UnitObject.h"
#include "UnitsObject.h"
#include "definitions/QueryNetworkFunctions.h"
#include "foundation/IPAddressUtils.h"
#include "objectmodel/AddressFields.h"
#include "objectmodel/BooleanField.h"
#include "objectmodel/EnumFields.h"
#include "objectmodel/TextFields.h"
#include "platform/UiServices.h"

T_DEFINE_CLASS(TListFreeBase, TObject)
T_DEFINE_CLASS(TChangeListBase, TListFreeBase)
T_DEFINE_CLASS(TBaseChangeData, TObject)
T_DEFINE_CLASS(TRouteBaseData, TBaseChangeData)
T_DEFINE_CLASS(TRouteAddData, TRouteBaseData)
T_DEFINE_CLASS(TRouteExisting, TRouteBaseData)
T_DEFINE_CLASS(TRouteDeleteData, TRouteExisting)
T_DEFINE_CLASS(TRouteList, TChangeListBase)
T_DEFINE_CLASS(TRouteActionList, TRouteList)
T_DEFINE_CLASS(TUnitRouteActionList, TRouteActionList)
T_DEFINE_CLASS(TUnitsRoutesActionList, TListFreeBase)
T_DEFINE_CLASS(TModuleAutoRoute, TObject)
T_DEFINE_CLASS(TProjectAutoRouter, TModuleAutoRoute)

namespace {

const QString kRadioInterface = QStringLiteral("Radio");
const QString kNoGateways = QStringLiteral(
    "There are no modules in Gateway mode in this System!\r\n\r\nRadio gateway modules are required to "
    "remotely configure and access remote modules over the radio.\r\n\r\nContinue?");
const QString kAlreadyConfigured = QStringLiteral("Routes are already configured.");
const QString kChangesHeader = QStringLiteral("The following items will be changed\r\n\r\n");
const QString kConfirmCaption = QStringLiteral("Comfirm changes to routes");

// An entry without the field counts as made by hand, which protects it from deletion in Compute.
bool IsAutoCreated(const TInterfaceRouteEntry& entry) {
    return entry.AutoCreatedField() && entry.AutoCreatedField()->GetAsBoolean();
}

// The radio route covers the whole network: the same range, or one that starts with it and ends at or
// after it, or one that starts before it.
bool RouteMatches(const TInterfaceRouteEntry& entry, const TNetworkAddressAndID& network,
                  const QString& radioNetworkID) {
    // The ID test keeps routes from being matched to gateways of another radio network; the field
    // tests must come before the values are read below.
    if (network.ID != radioNetworkID || !entry.InterfaceField() ||
        entry.InterfaceField()->GetIDText() != kRadioInterface || !entry.DestinationField() ||
        !entry.NetmaskField())
        return false;
    const std::uint32_t address = entry.DestinationField()->GetAsAddress();
    const std::uint32_t mask = entry.NetmaskField()->GetAsAddress();
    std::int64_t order = 0;
    // The order value is read last, once IPNetworkOverlapTest has run.
    return IPNetworksOverlap(address, mask, network.Address, network.Mask) &&
           IPNetworkOverlapTest(address, mask, network.Address, network.Mask, order) && order <= 0;
}

} // namespace

// ---- actions ----

void TRouteBaseData::Execute(TObject*) {}

void TRouteBaseData::Describe(QString& text) const {
    text.clear();
}

TRouteAddData::TRouteAddData(TInterfaceRouteTable* table, std::uint32_t address, std::uint32_t mask)
    : TRouteBaseData(table), FMask(mask), FAddress(address) {
    const QString destination = IPAddressToStr(address);
    AddFieldValue(FValues, QStringLiteral("Name"), Variant(QStringLiteral("Path to ") + destination), {});
    AddFieldValue(FValues, QStringLiteral("Destination"), Variant(destination), {});
    AddFieldValue(FValues, QStringLiteral("Netmask"), Variant(IPAddressToStr(mask)), {});
    // Must stay the text RouteMatches looks for, or a later run would not recognise the route and
    // would add it again.
    AddFieldValue(FValues, QStringLiteral("Interface"), Variant(kRadioInterface), {});
    AddFieldValue(FValues, QStringLiteral("NetworkID"), Variant(QString()), {});
    // Marks the route as one that a later Compute may delete when it no longer matches a gateway
    // network.
    AddFieldValue(FValues, QStringLiteral("AutoCreated"), Variant(true), {});
    AddFieldValue(FValues, QStringLiteral("GWIPLookup"), Variant(QString()), {});
    AddFieldValue(FValues, QStringLiteral("Enabled"), Variant(true), {});
}

void TRouteAddData::Execute(TObject*) {
    if (RouteTable())
        RouteTable()->AddItemWithValues(nullptr, FValues, true);
    // Set even when there is no table, so Apply does not try the action again.
    SetExecuted();
}

void TRouteAddData::Describe(QString& text) const {
    text = QStringLiteral("Add route - radio path to ") + IPAddressToStr(FAddress);
}

void TRouteDeleteData::Execute(TObject*) {
    if (RouteTable() && Entry())
        RouteTable()->DeleteItem(nullptr, Entry(), true);
    // Keeps a second Apply from handing the same entry to DeleteItem again.
    SetExecuted();
}

void TRouteDeleteData::Describe(QString& text) const {
    // Reads the name from the entry itself, so the text has to be taken before Execute deletes
    // that entry.
    const QString name = Entry() && Entry()->NameField() ? Entry()->NameField()->GetAsString() : QString();
    text = QStringLiteral("Delete route - '") + name + QLatin1Char('\'');
}

// ---- lists ----

TRouteBaseData* TRouteList::Action(int index) const {
    return dynamic_cast<TRouteBaseData*>(Item(index));
}

void TRouteList::AddRoute(std::uint32_t address, std::uint32_t mask) {
    // Queues the action with the table set at this moment, so SetRouteTable has to come first.
    Add(std::make_unique<TRouteAddData>(FRouteTable, address, mask));
}

void TRouteList::DeleteRoute(TInterfaceRouteEntry* entry) {
    Add(std::make_unique<TRouteDeleteData>(FRouteTable, entry));
}

void TUnitRouteActionList::Compute(const TNetworkAddressAndIDArray& gatewayNetworks) {
    Clear();
    TInterfaceRouteTable* table =
        FUnit ? AsInterfaceRouteTable(FUnit->FindObjectBase(QStringLiteral("Networking/Routing"))) : nullptr;
    SetRouteTable(table);
    if (!table)
        return;
    // Counts, for each gateway network, the existing routes credited to it; a network left at 0
    // needs a new route.
    std::vector<int> hits(gatewayNetworks.size(), 0);
    const bool gateway = FUnit->GetGatewayMode();
    const QString radioNetworkID = FUnit->RadioNetworkID();
    // The table can be walked by index because DeleteRoute only queues the deletion and leaves the
    // table as it is.
    for (int i = 0; i < table->Count(); ++i) {
        TInterfaceRouteEntry* entry = AsInterfaceRouteEntry(table->GetItem(i));
        if (!entry)
            continue;
        bool matched = false;
        // A gateway unit skips the matching, so all its auto-created routes are queued for
        // deletion. For other units a route is credited to the first network it matches: one wide
        // route over networks 0 and 1 gives hits 1 and 0, and network 1 still gets a route of its
        // own.
        for (qsizetype n = 0; !gateway && !matched && n < gatewayNetworks.size(); ++n)
            if (RouteMatches(*entry, gatewayNetworks[n], radioNetworkID)) {
                ++hits[n];
                matched = true;
            }
        // Routes made by hand stay, even when they match nothing.
        if (!matched && IsAutoCreated(*entry))
            DeleteRoute(entry);
    }
    if (gateway)
        return;
    // Adds come after the deletes, and Apply keeps that order. Networks with another radio network
    // ID are passed over.
    for (qsizetype n = 0; n < gatewayNetworks.size(); ++n)
        if (hits[n] < 1 && gatewayNetworks[n].ID == radioNetworkID)
            AddRoute(gatewayNetworks[n].Address, gatewayNetworks[n].Mask);
}

QString TUnitRouteActionList::Describe() const {
    if (Count() == 0)
        return {};
    QString text =
        QStringLiteral("Unit :'") + (FUnit ? FUnit->GetUnitName() : QString()) + QStringLiteral("'\r\n");
    for (int i = 0; i < Count(); ++i) {
        QString line;
        Action(i)->Describe(line);
        text += QStringLiteral("  ") + line + QStringLiteral("\r\n");
    }
    return text;
}

void TUnitRouteActionList::Apply() {
    for (int i = 0; i < Count(); ++i)
        if (TRouteBaseData* action = Action(i); action && !action->Executed())
            action->Execute(FOwnerComponent);
}

TUnitRouteActionList* TUnitsRoutesActionList::UnitList(int index) const {
    return dynamic_cast<TUnitRouteActionList*>(Item(index));
}

void TUnitsRoutesActionList::Compute(const TNetworkAddressAndIDArray& gatewayNetworks) {
    Clear();
    // Allows the newly computed actions to be applied after an earlier Apply.
    FApplied = false;
    for (int i = 0; FUnits && i < FUnits->Count(); ++i) {
        TUnitBase* unit = FUnits->GetUnit(i);
        if (!unit || !unit->IsRadioUnit())
            continue;
        auto list = std::make_unique<TUnitRouteActionList>(FUnits, unit, FOwnerComponent);
        list->Compute(gatewayNetworks);
        // Added even when it holds no action, so Count gives the radio units and not the changes;
        // three units with nothing to do give a Count of 3 while IsEmpty is true.
        Add(std::move(list));
    }
}

bool TUnitsRoutesActionList::IsEmpty() const {
    for (int i = 0; i < Count(); ++i)
        if (UnitList(i)->Count() > 0)
            return false;
    return true;
}

QString TUnitsRoutesActionList::Describe() const {
    QStringList blocks;
    for (int i = 0; i < Count(); ++i)
        if (UnitList(i)->Count() > 0)
            blocks.append(UnitList(i)->Describe());
    // Each block already ends with a line break, so the separator shows as a blank line between
    // units.
    return blocks.join(QStringLiteral("\r\n"));
}

void TUnitsRoutesActionList::Apply() {
    if (FApplied)
        return;
    // Set before the loop, so a call that arrives while the units are being changed returns at
    // once.
    FApplied = true;
    for (int i = 0; i < Count(); ++i)
        UnitList(i)->Apply();
}

// ---- routers ----

TModuleAutoRoute::~TModuleAutoRoute() = default;

TProjectAutoRouter::TProjectAutoRouter(TObject* ownerComponent, TObject* project)
    : TModuleAutoRoute(ownerComponent, project), FProject(AsProject(project)) {
    if (FProject)
        FNetworkList = AsObjectListBase(FProject->FindObject(QStringLiteral("/SystemNetworks/NetworkList")));
}

std::unique_ptr<TProjectAutoRouter> TProjectAutoRouter::Create(TObject* ownerComponent, TObject* project) {
    auto router = std::make_unique<TProjectAutoRouter>(ownerComponent, project);
    // Initialize creates the action list; an object built through the constructor alone has none,
    // and its Execute returns without doing anything.
    router->Initialize();
    return router;
}

void TProjectAutoRouter::Initialize() {
    SetActions(
        std::make_unique<TUnitsRoutesActionList>(OwnerComponent(), FProject ? FProject->Units() : nullptr));
}

// Relies on Execute having checked the project and its units for null. A project with fewer than
// two units passes without a question; two units and no gateway bring up the warning.
bool TProjectAutoRouter::ConfirmWithoutGateways() const {
    const TUnits* units = FProject->Units();
    int gateways = 0;
    for (int i = 0; i < units->Count(); ++i)
        if (TUnitBase* unit = units->GetUnit(i); unit && unit->GetGatewayMode())
            ++gateways;
    if (units->Count() < 2 || gateways > 0)
        return true;
    return TUiServices::Instance().MessageBox(TMsgDlgType::Warning, kNoGateways, mbOK | mbCancel, mrOk) ==
           mrOk;
}

void TProjectAutoRouter::Execute() {
    if (!FProject || !FProject->Units() || !Actions())
        return;
    if (!ConfirmWithoutGateways())
        return;
    FGatewayNetworks = CollectGatewayNetworks(OwnerComponent(), FProject->Units());
    // Going on without gateways can still produce changes: with no networks to match, the
    // auto-created routes of the radio units are queued for deletion.
    Actions()->Compute(FGatewayNetworks);
    if (Actions()->IsEmpty()) {
        // With a single unit or none, the router ends silently.
        if (FProject->Units()->Count() > 1)
            TUiServices::Instance().ShowInformation(kAlreadyConfigured);
        return;
    }
    // The description is built before Apply, while the entries to be deleted still exist. Any
    // other answer leaves the route tables as they were.
    if (TUiServices::Instance().TextBox(kConfirmCaption, kChangesHeader + Actions()->Describe()) == mrOk)
        Actions()->Apply();
}

TProjectAutoRouter* AsProjectAutoRouter(TObject* object) {
    return dynamic_cast<TProjectAutoRouter*>(object);
}
