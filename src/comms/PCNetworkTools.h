// The PC network monitor, its views, the route check for radio connections and the route filter lists.
#pragma once

#include "IPChangeNotifyThreadU.h"
#include "IPRouteMgrObject.h"
#include "foundation/ListBaseObject.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class TPCNetworkMonitor;
class TPCNetworkToolsViewList;
class TIPRouteMonitor;

// A list that admits rows by an address (FilterValue) and keeps owned copies of them.
class TListFilterSort : public TListBase, public IItemCompare {
    T_DECLARE_CLASS(TListFilterSort)
public:
    TListFilterSort();
    std::uint32_t FilterValue() const { return FFilterValue; }
    void SetFilterValue(std::uint32_t value) { FFilterValue = value; }
    // Sets FilterValue and refills the list from the source.
    void Filter(std::uint32_t value, const TList& source);
    int Compare(void* A, void* B) override;

private:
    std::uint32_t FFilterValue = 0;
};

// Route rows that cover FilterValue (a default route covers every address).
class TRouteFilterSort : public TListFilterSort {
    T_DECLARE_CLASS(TRouteFilterSort)
public:
    bool Accepts(TObject* item) override;
    void AcceptItem(TObject* item) override;
    // Masks, then destinations, as unsigned numbers.
    int Compare(void* A, void* B) override;
    // The longest mask first; among equal masks the highest destination first.
    void SortMostSpecificFirst();

    const TMibIpForwardRow& Row(int index) const { return RowOf<TMibIpForwardRow>(*this, index); }
    // The row's network differs from the next row's, or it is the last row.
    bool IsUniqueNetwork(int index) const;
    // The first row with the route's policy, next hop and interface; -1 when none.
    int IndexOfSameRoute(const TMibIpForwardRow& route) const;
    // The rows from the first whose masks are not below the route's that go elsewhere (policy, next hop or
    // interface differ).
    TMibIpForwardRowArray CollectRoutesToDelete(const TMibIpForwardRow& route) const;
};

// IP address rows equal to FilterValue.
class TIpAddrFilterSort : public TListFilterSort {
    T_DECLARE_CLASS(TIpAddrFilterSort)
public:
    bool Accepts(TObject* item) override;
    void AcceptItem(TObject* item) override;
    const TMibIpAddrRow& Row(int index) const { return RowOf<TMibIpAddrRow>(*this, index); }
};

// A registered view of the PC's tables; it belongs to the list it is registered in.
class TPCNetworkToolsView : public TObject {
    T_DECLARE_CLASS(TPCNetworkToolsView)
public:
    using TNotifyEvent = std::function<void(TObject* sender)>;

    explicit TPCNetworkToolsView(TPCNetworkToolsViewList* ownerList);
    // Makes the view and runs InitView and CreateLists.
    template <class View> static std::unique_ptr<View> Create(TPCNetworkToolsViewList* ownerList) {
        auto view = std::make_unique<View>(ownerList);
        static_cast<TPCNetworkToolsView&>(*view).InitView();
        static_cast<TPCNetworkToolsView&>(*view).CreateLists();
        return view;
    }

    bool Valid() const { return FValid; }
    void SetValid() { FValid = true; }
    const TNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(TNotifyEvent handler) { FOnChange = std::move(handler); }
    // Marks the view stale; on the valid-to-invalid edge runs OnChange, whose Exception is shown as
    // "Exception: " + its message.
    void Invalidate();
    // Removes the view from its list, which frees it; a view without a list is freed. Null is ignored.
    static void Release(TPCNetworkToolsView* view);
    // Whether the PC has the route (address AND mask, mask, next hop); false without tables.
    bool RouteExists(std::uint32_t address, std::uint32_t mask, std::uint32_t nextHop) const;
    virtual void CheckRoute() {}
    TPCNetworkToolsViewList* OwnerList() const { return FOwnerList; }

protected:
    virtual void InitView() {}
    virtual void CreateLists() {}
    // The monitor of the owner list; null without one.
    TPCNetworkMonitor* Monitor() const;

private:
    TPCNetworkToolsViewList* FOwnerList;
    bool FValid = false;
    TNotifyEvent FOnChange;
};

// The registered views, owned, with the monitor they belong to.
class TPCNetworkToolsViewList : public TListBase {
    T_DECLARE_CLASS(TPCNetworkToolsViewList)
public:
    explicit TPCNetworkToolsViewList(TPCNetworkMonitor* monitor);
    TPCNetworkMonitor* Monitor() const { return FMonitor; }
    TPCNetworkToolsView* View(int index) const { return static_cast<TPCNetworkToolsView*>(Items(index)); }

private:
    TPCNetworkMonitor* FMonitor;
};

class TIPMonitor : public TPCNetworkToolsView {
    T_DECLARE_CLASS(TIPMonitor)
public:
    using TPCNetworkToolsView::TPCNetworkToolsView;
};

// Checks a gateway unit and a remote module's radio address against the PC's tables and works out the
// route changes a connection over the radio needs. Addresses and masks are in host order.
class TIPRouteMonitor : public TIPMonitor {
    T_DECLARE_CLASS(TIPRouteMonitor)
public:
    using TIPMonitor::TIPMonitor;

    // Both invalidate the view when the value changes.
    void SetGateway(std::uint32_t address);
    void SetDestination(std::uint32_t address);
    void SetDestinationMask(std::uint32_t mask) { FDestinationMask = mask; }
    void CheckRoute() override;
    // False when the check is stale or the gateway cannot be reached; true otherwise, with the routes to
    // delete, whether newRoute must be added and the existing route to offer instead.
    bool GetRouteChanges(TMibIpForwardRowArray& routesToDelete, bool& addNeeded,
                         TMibIpForwardRow& existingRoute, bool& existingRouteShown,
                         TMibIpForwardRow& newRoute) const;
    void AddRoute(const TMibIpForwardRow& row);
    void DeleteRoute(const TMibIpForwardRow& row);
    void DeleteRoutes(const TMibIpForwardRowArray& rows);
    // The flags and texts of the check; the numbers stay.
    void ClearResults();

    std::uint32_t Gateway() const { return FGateway; }
    std::uint32_t GatewayNextHop() const { return FGatewayNextHop; }
    std::uint32_t GatewayMask() const { return FGatewayMask; }
    std::uint32_t GatewayInterfaceIndex() const { return FGatewayInterfaceIndex; }
    std::uint32_t Destination() const { return FDestination; }
    std::uint32_t DestinationMask() const { return FDestinationMask; }
    std::uint32_t DestinationInterfaceIndex() const { return FDestinationInterfaceIndex; }
    bool GatewayRouteFound() const { return FGatewayRouteFound; }
    bool GatewayAddressConflict() const { return FGatewayAddressConflict; }
    bool GatewayError() const { return FGatewayError; }
    const QString& GatewayStatusText() const { return FGatewayStatusText; }
    const QString& GatewayInterfaceText() const { return FGatewayInterfaceText; }
    bool RouteViaGateway() const { return FRouteViaGateway; }
    bool RoutesConflict() const { return FRoutesConflict; }
    bool DestinationAddressConflict() const { return FDestinationAddressConflict; }
    bool AlternateRoute() const { return FAlternateRoute; }
    bool DestinationError() const { return FDestinationError; }
    const QString& DestinationStatusText() const { return FDestinationStatusText; }
    bool AlternateRouteWarning() const { return FAlternateRouteWarning; }
    const QString& AlternateRouteText() const { return FAlternateRouteText; }
    const QString& DestinationInterfaceText() const { return FDestinationInterfaceText; }
    const TRouteFilterSort& GatewayRoutes() const { return *FGatewayRoutes; }
    const TRouteFilterSort& DestinationRoutes() const { return *FDestinationRoutes; }
    const TIpAddrFilterSort& GatewayAddressMatches() const { return *FGatewayAddressMatches; }
    const TIpAddrFilterSort& DestinationAddressMatches() const { return *FDestinationAddressMatches; }

    // Kept for the connection frame.
    bool GatewayValid = false;
    bool DestinationValid = false;
    QString GatewayUnitID;

protected:
    void CreateLists() override;

private:
    void CheckGateway(TPCNetworkMonitor& monitor);
    void CheckDestination(TPCNetworkMonitor& monitor);
    TMibIpForwardRow NewRoute() const;

    std::uint32_t FGateway = 0;
    std::uint32_t FGatewayNextHop = 0;
    std::uint32_t FGatewayMask = 0;
    std::uint32_t FGatewayInterfaceIndex = 0;
    std::uint32_t FDestination = 0;
    std::uint32_t FDestinationMask = 0;
    std::uint32_t FDestinationInterfaceIndex = 0;
    bool FGatewayRouteFound = false;
    bool FGatewayAddressConflict = false;
    bool FGatewayError = false;
    QString FGatewayStatusText;
    QString FGatewayInterfaceText;
    bool FRouteViaGateway = false;
    bool FRoutesConflict = false;
    bool FDestinationAddressConflict = false;
    bool FAlternateRoute = false;
    bool FDestinationError = false;
    QString FDestinationStatusText;
    bool FAlternateRouteWarning = false;
    QString FAlternateRouteText;
    QString FDestinationInterfaceText;
    std::unique_ptr<TRouteFilterSort> FGatewayRoutes;
    std::unique_ptr<TRouteFilterSort> FDestinationRoutes;
    std::unique_ptr<TIpAddrFilterSort> FGatewayAddressMatches;
    std::unique_ptr<TIpAddrFilterSort> FDestinationAddressMatches;
};

// The PC's five tables, read when first needed after a change, and the views told of every change.
class TPCNetworkMonitor : public TObject {
    T_DECLARE_CLASS(TPCNetworkMonitor)
public:
    // Starts listening for changes; reads nothing yet.
    explicit TPCNetworkMonitor(IPcNetBackend& backend);
    ~TPCNetworkMonitor() override;
    TPCNetworkMonitor(const TPCNetworkMonitor&) = delete;
    TPCNetworkMonitor& operator=(const TPCNetworkMonitor&) = delete;

    // A new route monitor registered in Views; give it back with Release.
    TIPRouteMonitor* CreateRouteMonitor();
    void RefreshTables();
    // RefreshTables when the tables are stale.
    void EnsureTables();
    // The change thread's handlers: the tables become stale and every view is invalidated.
    void AddressChanged(TObject* sender);
    void RouteChanged(TObject* sender);

    bool TablesValid() const { return FTablesValid; }
    IPcNetBackend& Backend() const { return FBackend; }
    TPCNetworkToolsViewList& Views() { return FViews; }
    TRouteMgr& RouteTable() { return FRouteTable; }
    TInterfaceMgr& InterfaceTable() { return FInterfaceTable; }
    TAdapterMgr& AdapterTable() { return FAdapterTable; }
    TIPAddrMgr& AddressTable() { return FAddressTable; }
    TIPNetMgr& NetTable() { return FNetTable; }
    TIPEventsThread& EventsThread() { return FEventsThread; }

private:
    void TablesChanged();

    IPcNetBackend& FBackend;
    bool FTablesValid = false;
    TPCNetworkToolsViewList FViews;
    TRouteMgr FRouteTable;
    TInterfaceMgr FInterfaceTable;
    TAdapterMgr FAdapterTable;
    TIPAddrMgr FAddressTable;
    TIPNetMgr FNetTable;
    TIPEventsThread FEventsThread;
};

// The program's monitor; null while none exists.
TPCNetworkMonitor* PCNetworkMonitor();

// Makes the program's monitor over the backend for as long as it lives.
class TPCNetworkMonitorScope {
public:
    explicit TPCNetworkMonitorScope(std::unique_ptr<IPcNetBackend> backend);
    ~TPCNetworkMonitorScope();
    TPCNetworkMonitorScope(const TPCNetworkMonitorScope&) = delete;
    TPCNetworkMonitorScope& operator=(const TPCNetworkMonitorScope&) = delete;

private:
    std::unique_ptr<IPcNetBackend> FBackend;
    std::unique_ptr<TPCNetworkMonitor> FMonitor;
};

// Destination, "(" mask ")" and " via " next hop, right-aligned in 17 characters; the first two are cut
// to 17 and separated by a blank.
QString FormatRouteRow(const TMibIpForwardRow& row);
