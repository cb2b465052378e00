/*
 * Checks against the PC's network tables whether a gateway can be reached and how a destination is
 * routed, and works out the route changes needed. TPCNetworkMonitor holds the tables and the
 * views; a change notice marks both stale, and the tables are read again when a check next asks
 * for them. TIPRouteMonitor::CheckRoute filters the tables into its own lists and sets the
 * results, from which GetRouteChanges derives what to delete and add. Applying those changes is
 * left to the caller, through AddRoute and DeleteRoutes. TPCNetworkMonitorScope makes one monitor
 * reachable through PCNetworkMonitor.
 */
#include "PCNetworkTools.h"

#include "foundation/IPAddressUtils.h"
#include "foundation/Utilities.h"
#include "platform/UiServices.h"

#include <vector>

T_DEFINE_CLASS(TListFilterSort, TListBase)
T_DEFINE_CLASS(TRouteFilterSort, TListFilterSort)
T_DEFINE_CLASS(TIpAddrFilterSort, TListFilterSort)
T_DEFINE_CLASS(TPCNetworkToolsView, TObject)
T_DEFINE_CLASS(TPCNetworkToolsViewList, TListBase)
T_DEFINE_CLASS(TIPMonitor, TPCNetworkToolsView)
T_DEFINE_CLASS(TIPRouteMonitor, TIPMonitor)
T_DEFINE_CLASS(TPCNetworkMonitor, TObject)

namespace {

// Returns a reference so that TPCNetworkMonitorScope can set and clear the pointer; the monitor is
// not owned here.
TPCNetworkMonitor*& GlobalMonitor() {
    static TPCNetworkMonitor* monitor = nullptr;
    return monitor;
}

// Destination, mask and metrics are not compared; the callers go through rows already filtered for
// one destination.
bool SameWay(const TMibIpForwardRow& a, const TMibIpForwardRow& b) {
    return a.Policy == b.Policy && a.NextHop == b.NextHop && a.IfIndex == b.IfIndex;
}

} // namespace

// Filter lists

TListFilterSort::TListFilterSort() {
    // The list owns its rows, so AcceptItem has to add copies; the source table keeps its own.
    SetOwnsObjects(true);
}

void TListFilterSort::Filter(std::uint32_t value, const TList& source) {
    // Must be set first, because Accepts compares with it while the source is being filtered.
    SetFilterValue(value);
    AssignFiltered(source);
}

int TListFilterSort::Compare(void*, void*) {
    return 0;
}

bool TRouteFilterSort::Accepts(TObject* item) {
    const TMibIpForwardRow& row = static_cast<TRouteRowItem*>(item)->Data;
    // A route fits when the address lies in its network: mask 0xFFFF0000 and destination
    // 0x12340000 accept 0x12345678. A default route with mask 0 accepts any address.
    return (row.Mask & row.Dest) == (row.Mask & FilterValue());
}

void TRouteFilterSort::AcceptItem(TObject* item) {
    AppendRowCopy(*this, static_cast<TRouteRowItem*>(item)->Data);
}

// In host order a longer mask is also the larger number, so comparing masks ranks routes by how
// specific they are. The destination as second key brings routes to the same network next to each
// other.
int TRouteFilterSort::Compare(void* A, void* B) {
    const TMibIpForwardRow& a = static_cast<TRouteRowItem*>(static_cast<TObject*>(A))->Data;
    const TMibIpForwardRow& b = static_cast<TRouteRowItem*>(static_cast<TObject*>(B))->Data;
    const int byMask = CompareCardinal(a.Mask, b.Mask);
    return byMask != 0 ? byMask : CompareCardinal(a.Dest, b.Dest);
}

// The checks take Row(0) as the best route, and IsUniqueNetwork and CollectRoutesToDelete rely on
// this order, so it has to run after each Filter.
void TRouteFilterSort::SortMostSpecificFirst() {
    SortByCompareInterface(0, false, *this);
}

// Looks only at the following row, which is enough in a sorted list, where routes to one network
// are neighbours. Two routes to 0x12340000 with mask 0xFFFF0000 through different gateways make
// the first one not unique; the last row has no follower and counts as unique.
bool TRouteFilterSort::IsUniqueNetwork(int index) const {
    if (index + 1 >= Count())
        return true;
    const TMibIpForwardRow& a = Row(index);
    const TMibIpForwardRow& b = Row(index + 1);
    return (a.Mask & a.Dest) != (b.Mask & b.Dest);
}

int TRouteFilterSort::IndexOfSameRoute(const TMibIpForwardRow& route) const {
    for (int i = 0; i < Count(); ++i)
        if (SameWay(Row(i), route))
            return i;
    return -1;
}

TMibIpForwardRowArray TRouteFilterSort::CollectRoutesToDelete(const TMibIpForwardRow& route) const {
    TMibIpForwardRowArray rows;
    // Stops at the first row less specific than the route, so wider routes stay. For mask
    // 0xFFFFFF00, rows with masks 0xFFFFFFFF, 0xFFFFFF00 and 0 have the first two considered, and
    // the default route is kept. Rows that already go the same way are not collected.
    for (int i = 0; i < Count() && Row(i).Mask >= route.Mask; ++i)
        if (!SameWay(Row(i), route))
            rows.push_back(Row(i));
    return rows;
}

bool TIpAddrFilterSort::Accepts(TObject* item) {
    return static_cast<TIpAddrRowItem*>(item)->Data.Addr == FilterValue();
}

void TIpAddrFilterSort::AcceptItem(TObject* item) {
    AppendRowCopy(*this, static_cast<TIpAddrRowItem*>(item)->Data);
}

// Views

TPCNetworkToolsView::TPCNetworkToolsView(TPCNetworkToolsViewList* ownerList) : FOwnerList(ownerList) {}

// Only the step from valid to invalid calls the handler, so a burst of change notices leads to one
// call until the next completed check. The flag is cleared beforehand, which lets the handler run
// a check that makes the view valid again.
void TPCNetworkToolsView::Invalidate() {
    const bool wasValid = FValid;
    FValid = false;
    if (!wasValid || !FOnChange)
        return;
    // An exception must not leave here, or the loop in TablesChanged would not reach the remaining
    // views.
    try {
        FOnChange(this);
    } catch (const Exception& e) {
        TUiServices::Instance().ShowError(QStringLiteral("Exception: ") + e.Message());
    }
}

void TPCNetworkToolsView::Release(TPCNetworkToolsView* view) {
    if (!view)
        return;
    // The list owns its views, so a listed view is removed through it; a plain delete would leave
    // a dangling pointer in the list. A view in no list is deleted directly.
    if (TPCNetworkToolsViewList* const list = view->FOwnerList; list && list->IndexOf(view) >= 0)
        list->Remove(view);
    else
        delete view;
}

TPCNetworkMonitor* TPCNetworkToolsView::Monitor() const {
    return FOwnerList ? FOwnerList->Monitor() : nullptr;
}

bool TPCNetworkToolsView::RouteExists(std::uint32_t address, std::uint32_t mask,
                                      std::uint32_t nextHop) const {
    TPCNetworkMonitor* const monitor = Monitor();
    if (!monitor)
        return false;
    monitor->EnsureTables();
    // The address is reduced to its network before the lookup, the form NewRoute also gives a
    // route's destination.
    return monitor->TablesValid() && monitor->RouteTable().RouteExists(address & mask, mask, nextHop);
}

TPCNetworkToolsViewList::TPCNetworkToolsViewList(TPCNetworkMonitor* monitor) : FMonitor(monitor) {
    SetOwnsObjects(true);
}

// Route monitor

void TIPRouteMonitor::CreateLists() {
    FGatewayRoutes = std::make_unique<TRouteFilterSort>();
    FDestinationRoutes = std::make_unique<TRouteFilterSort>();
    FGatewayAddressMatches = std::make_unique<TIpAddrFilterSort>();
    FDestinationAddressMatches = std::make_unique<TIpAddrFilterSort>();
}

// Setting the same address again keeps the results valid; a different one makes them stale until
// CheckRoute runs again.
void TIPRouteMonitor::SetGateway(std::uint32_t address) {
    if (address != FGateway)
        Invalidate();
    FGateway = address;
}

void TIPRouteMonitor::SetDestination(std::uint32_t address) {
    if (address != FDestination)
        Invalidate();
    FDestination = address;
}

// The gateway's interface index, next hop and mask are not reset. GetRouteChanges reads the index
// only after testing FGatewayRouteFound.
void TIPRouteMonitor::ClearResults() {
    FGatewayRouteFound = FGatewayAddressConflict = FGatewayError = false;
    FRouteViaGateway = FRoutesConflict = FDestinationAddressConflict = false;
    FAlternateRoute = FDestinationError = FAlternateRouteWarning = false;
    FGatewayStatusText.clear();
    FGatewayInterfaceText.clear();
    FDestinationStatusText.clear();
    FAlternateRouteText.clear();
    FDestinationInterfaceText.clear();
}

void TIPRouteMonitor::CheckRoute() {
    ClearResults();
    TPCNetworkMonitor* const monitor = Monitor();
    if (!monitor)
        return;
    monitor->EnsureTables();
    try {
        CheckGateway(*monitor);
        CheckDestination(*monitor);
    } catch (const Exception&) {
        // An interface vanished between two reads: the owner checks again after the change notice.
        Invalidate();
        return;
    }
    // Valid means that the check ran to its end, not that the route is good: address conflicts and
    // missing routes are valid results too. Without a monitor this point is not reached.
    SetValid();
}

void TIPRouteMonitor::CheckGateway(TPCNetworkMonitor& monitor) {
    FGatewayAddressMatches->Filter(FGateway, monitor.AddressTable());
    // Tested before the routes: a gateway address that is one of the PC's own is a conflict,
    // whatever the routes say.
    if (FGatewayAddressMatches->Count() > 0) {
        FGatewayAddressConflict = true;
        FGatewayRouteFound = false;
        FGatewayError = true;
        FGatewayStatusText = QStringLiteral("Address conflict");
        return;
    }
    FGatewayRoutes->Filter(FGateway, monitor.RouteTable());
    FGatewayRoutes->SortMostSpecificFirst();
    if (FGatewayRoutes->Count() == 0) {
        FGatewayRouteFound = false;
        FGatewayError = true;
        FGatewayStatusText = QStringLiteral("No network available");
        return;
    }
    const TMibIpForwardRow& best = FGatewayRoutes->Row(0);
    FGatewayInterfaceIndex = best.IfIndex;
    FGatewayInterfaceText = monitor.InterfaceTable().GetInterfaceDescription(best.IfIndex);
    FGatewayNextHop = best.NextHop;
    FGatewayMask = best.Mask;
    // Set last, since reading the interface description may throw; the flag then stays false as
    // ClearResults left it.
    FGatewayRouteFound = true;
}

void TIPRouteMonitor::CheckDestination(TPCNetworkMonitor& monitor) {
    FDestinationAddressMatches->Filter(FDestination, monitor.AddressTable());
    if (FDestinationAddressMatches->Count() > 0) {
        FRouteViaGateway = false;
        FDestinationAddressConflict = true;
        FDestinationError = true;
        FDestinationStatusText = QStringLiteral("Address conflict");
        return;
    }
    FDestinationRoutes->Filter(FDestination, monitor.RouteTable());
    FDestinationRoutes->SortMostSpecificFirst();
    if (FDestinationRoutes->Count() == 0) {
        FDestinationError = true;
        FDestinationStatusText = QStringLiteral("No route set");
        return;
    }
    // Only the most specific network matters here. Two routes to it leave open which one applies,
    // while a wider route further down the list is no conflict.
    FRoutesConflict = !FDestinationRoutes->IsUniqueNetwork(0);
    if (FRoutesConflict) {
        FDestinationError = true;
        FDestinationStatusText = QStringLiteral("Conflicting routes set");
        return;
    }
    const TMibIpForwardRow& best = FDestinationRoutes->Row(0);
    FDestinationInterfaceIndex = best.IfIndex;
    FDestinationInterfaceText = monitor.InterfaceTable().GetInterfaceDescription(best.IfIndex);
    FRouteViaGateway = best.NextHop == FGateway;
    if (!FRouteViaGateway) {
        FAlternateRoute = true;
        // Also true for a route through another gateway; FAlternateRouteWarning tells the two
        // cases apart, and GetRouteChanges tests both.
        FRouteViaGateway = true;
        FAlternateRouteWarning = true;
        FAlternateRouteText = QStringLiteral("Alternate route set via ") + IPAddressToStr(best.NextHop);
    }
}

TMibIpForwardRow TIPRouteMonitor::NewRoute() const {
    TMibIpForwardRow route;
    // Clears the host bits: 0x12345678 with mask 0xFFFF0000 becomes 0x12340000.
    route.Dest = FDestination & FDestinationMask;
    route.Mask = FDestinationMask;
    route.NextHop = FGateway;
    // Comes from the last gateway check, so a new route is meaningful only while
    // FGatewayRouteFound is true.
    route.IfIndex = FGatewayInterfaceIndex;
    route.Type = 4;
    route.Proto = 3;
    route.Metric1 = 21;
    route.Metric2 = route.Metric3 = route.Metric4 = route.Metric5 = 0xFFFFFFFFu;
    return route;
}

// False means there is no basis for changes: the results are stale or no route to the gateway was
// found. True with nothing to delete or add means the route is already right. The existing route
// is filled in only when existingRouteShown is set, and the new route only when changes are worked
// out.
bool TIPRouteMonitor::GetRouteChanges(TMibIpForwardRowArray& routesToDelete, bool& addNeeded,
                                      TMibIpForwardRow& existingRoute, bool& existingRouteShown,
                                      TMibIpForwardRow& newRoute) const {
    routesToDelete.clear();
    addNeeded = false;
    existingRouteShown = false;
    if (!Valid() || !FGatewayRouteFound)
        return false;
    if (FRouteViaGateway && !FAlternateRouteWarning && !FDestinationError)
        return true;
    newRoute = NewRoute();
    existingRouteShown = FAlternateRoute;
    if (existingRouteShown)
        existingRoute = FDestinationRoutes->Row(0);
    routesToDelete = FDestinationRoutes->CollectRoutesToDelete(newRoute);
    // When conflicting routes already include the wanted one, deleting the others is enough. With
    // routes through A and B and A wanted, B is deleted and nothing is added.
    addNeeded = !(FRoutesConflict && FDestinationRoutes->IndexOfSameRoute(newRoute) >= 0);
    return true;
}

// Does nothing without a monitor, and does not itself mark the view's results stale.
void TIPRouteMonitor::AddRoute(const TMibIpForwardRow& row) {
    if (TPCNetworkMonitor* const monitor = Monitor())
        monitor->RouteTable().AddRoute(row);
}

void TIPRouteMonitor::DeleteRoute(const TMibIpForwardRow& row) {
    if (TPCNetworkMonitor* const monitor = Monitor())
        monitor->RouteTable().DeleteRoute(row);
}

void TIPRouteMonitor::DeleteRoutes(const TMibIpForwardRowArray& rows) {
    for (const TMibIpForwardRow& row : rows)
        DeleteRoute(row);
}

// Monitor

TPCNetworkMonitor::TPCNetworkMonitor(IPcNetBackend& backend)
    : FBackend(backend), FViews(this), FRouteTable(backend), FInterfaceTable(backend), FAdapterTable(backend),
      FAddressTable(backend), FNetTable(backend), FEventsThread(backend) {
    // Host order is what makes the numeric comparison of masks and the masking of addresses work,
    // so it is set before any table is read.
    for (TMgrTable* table : std::initializer_list<TMgrTable*>{&FRouteTable, &FInterfaceTable, &FAdapterTable,
                                                              &FAddressTable, &FNetTable})
        table->SetHostOrder(true);
    FEventsThread.SetOnAddressChange([this](TObject* sender) { AddressChanged(sender); });
    FEventsThread.SetOnRouteChange([this](TObject* sender) { RouteChanged(sender); });
    // Started after both handlers are set, so an early change finds them in place.
    FEventsThread.Start();
}

TPCNetworkMonitor::~TPCNetworkMonitor() {
    // The handlers hold this object's pointer, so the thread has to stop before the tables and
    // views are destroyed.
    FEventsThread.Stop();
}

TIPRouteMonitor* TPCNetworkMonitor::CreateRouteMonitor() {
    auto view = TPCNetworkToolsView::Create<TIPRouteMonitor>(&FViews);
    // The list becomes the owner and the caller gets a borrowed pointer, to be given back through
    // TPCNetworkToolsView::Release.
    FViews.Add(view.get());
    return view.release();
}

void TPCNetworkMonitor::RefreshTables() {
    FRouteTable.Refresh();
    FInterfaceTable.Refresh();
    FAdapterTable.Refresh();
    FAddressTable.Refresh();
    FNetTable.Refresh();
    // Set last: when a Refresh throws, the tables still count as stale and the next EnsureTables
    // reads them again.
    FTablesValid = true;
}

void TPCNetworkMonitor::EnsureTables() {
    if (!FTablesValid)
        RefreshTables();
}

void TPCNetworkMonitor::AddressChanged(TObject*) {
    TablesChanged();
}

void TPCNetworkMonitor::RouteChanged(TObject*) {
    TablesChanged();
}

void TPCNetworkMonitor::TablesChanged() {
    // Comes before the views are told, so a handler that checks again at once reads fresh tables.
    FTablesValid = false;
    // A view released by another view's handler is skipped.
    std::vector<TObjectRef> views;
    // The loop below runs over a copy, because a handler may add or release views and so change
    // FViews.
    for (TObject* view : FViews)
        views.emplace_back(view);
    for (const TObjectRef& ref : views)
        if (auto* view = static_cast<TPCNetworkToolsView*>(ref.Get()))
            view->Invalidate();
}

// Gives nullptr while no TPCNetworkMonitorScope exists, so callers must test it.
TPCNetworkMonitor* PCNetworkMonitor() {
    return GlobalMonitor();
}

TPCNetworkMonitorScope::TPCNetworkMonitorScope(std::unique_ptr<IPcNetBackend> backend)
    : FBackend(std::move(backend)), FMonitor(std::make_unique<TPCNetworkMonitor>(*FBackend)) {
    GlobalMonitor() = FMonitor.get();
}

TPCNetworkMonitorScope::~TPCNetworkMonitorScope() {
    // Cleared before the members go, so PCNetworkMonitor cannot hand out a monitor that is being
    // destroyed.
    GlobalMonitor() = nullptr;
}

QString FormatRouteRow(const TMibIpForwardRow& row) {
    // Fits the longest mask exactly: 15 characters plus two brackets make 17, and longer text
    // would be cut. The " via " column is padded without cutting, as it can reach 20 characters.
    const auto column = [](const QString& text) { return text.rightJustified(17, u' ', true); };
    return column(IPAddressToStr(row.Dest)) + u' ' +
           column(QStringLiteral("(") + IPAddressToStr(row.Mask) + u')') +
           (QStringLiteral(" via ") + IPAddressToStr(row.NextHop)).rightJustified(17, u' ');
}
