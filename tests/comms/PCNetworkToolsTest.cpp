/*
 * Checks a monitor that holds snapshots of the PC's route, address and interface tables, and its
 * route views, which judge whether a destination is reached through a chosen gateway. A view is
 * given gateway, destination and mask; CheckRoute then evaluates the tables and makes the view
 * valid, and GetRouteChanges proposes rows to delete and a row to add. A change notice invalidates
 * the tables and the views, and the view's handler is told. The fixture fills the backend in
 * network order, while the results are compared in host order.
 */
#include "comms/PCNetworkTools.h"
#include "PcNetTestSupport.h"
#include "common/Printers.h"
#include "common/Raised.h"
#include "platform/MemoryPcNetBackend.h"
#include "platform/ScriptedUiServices.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A PC on 192.168.0.0/24 (interface 2, "eth0") with a default route via 192.168.0.1.
class PCNetworkToolsTest : public testing::Test {
protected:
    PCNetworkToolsTest() {
        Backend.Interfaces = {{1, "lo", 65536, {}}, {2, "eth0", 1500, {}}};
        Backend.Addresses = {NetAddress("127.0.0.1", "255.0.0.0", 1),
                             NetAddress("192.168.0.5", "255.255.255.0", 2)};
        Backend.Routes = {NetRoute("0.0.0.0", "0.0.0.0", "192.168.0.1", 2, 100),
                          NetRoute("192.168.0.0", "255.255.255.0", "192.168.0.5", 2, 256, 3)};
        Monitor = std::make_unique<TPCNetworkMonitor>(Backend);
        Route = Monitor->CreateRouteMonitor();
        Route->SetOnChange([this](TObject*) { ++Changes; });
    }

    void Check(const char* gateway, const char* destination = "10.20.0.5", const char* mask = "255.255.0.0") {
        Route->SetGateway(Ip(gateway));
        Route->SetDestination(Ip(destination));
        Route->SetDestinationMask(Ip(mask));
        Route->CheckRoute();
    }

    // Gathers the outputs of GetRouteChanges. Answer is its return value: false means that no
    // proposal could be made, which differs from true with nothing to add or delete.
    struct TChanges {
        bool Answer = false;
        TMibIpForwardRowArray Delete;
        bool AddNeeded = false;
        TMibIpForwardRow Existing;
        bool ExistingShown = false;
        TMibIpForwardRow New;
    };
    TChanges Changes_() const {
        TChanges c;
        c.Answer = Route->GetRouteChanges(c.Delete, c.AddNeeded, c.Existing, c.ExistingShown, c.New);
        return c;
    }

    TMemoryPcNetBackend Backend;
    std::unique_ptr<TPCNetworkMonitor> Monitor;
    TIPRouteMonitor* Route = nullptr;
    int Changes = 0;
};

} // namespace

TEST_F(PCNetworkToolsTest, TheMonitorReadsNothingUntilAsked) {
    // The armed failure acts as a trap: constructing a monitor and asking for its row count must
    // not set it off.
    Backend.FailNext(50);
    TPCNetworkMonitor monitor(Backend);
    EXPECT_FALSE(monitor.TablesValid());
    EXPECT_EQ(monitor.RouteTable().Count(), 0);
    // The first check has to read the tables, beginning with the routes, and so runs into the
    // failure. That uses it up, and the refresh below succeeds on the same backend.
    EXPECT_EQ(RaisedText([&] { monitor.CreateRouteMonitor()->CheckRoute(); }),
              "EIpHlpError: Function GetIpForwardTable is not supported by the operating system.");
    Monitor->RefreshTables();
    EXPECT_TRUE(Monitor->TablesValid());
    EXPECT_EQ(Monitor->RouteTable().GetRow(1).Dest, Ip("192.168.0.0"));
    EXPECT_EQ(Monitor->InterfaceTable().Count(), 2);
    EXPECT_EQ(Monitor->AddressTable().GetRow(1).Addr, Ip("192.168.0.5"));
}

TEST_F(PCNetworkToolsTest, TheGatewayLineUsesTheMostSpecificRoute) {
    Check("192.168.0.10");
    ASSERT_TRUE(Route->Valid());
    ASSERT_EQ(Route->GatewayRoutes().Count(), 2);
    EXPECT_EQ(Route->GatewayRoutes().Row(0).Mask, Ip("255.255.255.0"));
    EXPECT_EQ(Route->GatewayRoutes().Row(1).Mask, 0u);
    EXPECT_TRUE(Route->GatewayRouteFound());
    EXPECT_FALSE(Route->GatewayError());
    // The gateway lies in the PC's own network, so the next hop is the PC's address on eth0 rather
    // than a router.
    EXPECT_EQ(Route->GatewayNextHop(), Ip("192.168.0.5"));
    EXPECT_EQ(Route->GatewayMask(), Ip("255.255.255.0"));
    EXPECT_EQ(Route->GatewayInterfaceIndex(), 2u);
    EXPECT_EQ(Route->GatewayInterfaceText(), "eth0");
}

TEST_F(PCNetworkToolsTest, AGatewayThatIsAPcAddressIsAConflict) {
    Check("192.168.0.5");
    EXPECT_TRUE(Route->GatewayAddressConflict());
    EXPECT_TRUE(Route->GatewayError());
    // The conflict takes precedence: although the /24 route covers this address, no gateway route
    // is reported and no changes are proposed.
    EXPECT_FALSE(Route->GatewayRouteFound());
    EXPECT_EQ(Route->GatewayStatusText(), "Address conflict");
    EXPECT_FALSE(Changes_().Answer);
}

TEST_F(PCNetworkToolsTest, NoRouteToTheGateway) {
    Backend.Routes.erase(Backend.Routes.begin());
    Check("172.16.0.10");
    EXPECT_EQ(Route->GatewayStatusText(), "No network available");
    EXPECT_TRUE(Route->GatewayError());
    EXPECT_FALSE(Changes_().Answer);
}

TEST_F(PCNetworkToolsTest, OnlyTheDefaultRouteGivesTheAlternateRouteWarningAndANewRoute) {
    Check("192.168.0.10");
    EXPECT_TRUE(Route->AlternateRoute());
    EXPECT_TRUE(Route->AlternateRouteWarning());
    EXPECT_TRUE(Route->RouteViaGateway());
    EXPECT_FALSE(Route->DestinationError());
    EXPECT_EQ(Route->AlternateRouteText(), "Alternate route set via 192.168.0.1");
    EXPECT_EQ(Route->DestinationInterfaceText(), "eth0");
    const TChanges c = Changes_();
    EXPECT_TRUE(c.Answer);
    EXPECT_TRUE(c.AddNeeded);
    // The default route is shown as the existing one but not offered for deletion; the new route
    // is more specific and wins over it.
    EXPECT_TRUE(c.Delete.empty());
    EXPECT_TRUE(c.ExistingShown);
    EXPECT_EQ(c.Existing, HostRoute("0.0.0.0", "0.0.0.0", "192.168.0.1", 2, 100));
    const TMibIpForwardRow expected{
        Ip("10.20.0.0"), Ip("255.255.0.0"), 0,           Ip("192.168.0.10"), 2, 4, 3, 0, 0, 21,
        0xFFFFFFFFu,     0xFFFFFFFFu,       0xFFFFFFFFu, 0xFFFFFFFFu};
    EXPECT_EQ(c.New, expected);
}

TEST_F(PCNetworkToolsTest, TwoRoutesToTheNetworkConflictAndTheOtherIsDeleted) {
    Backend.Routes.push_back(NetRoute("10.20.0.0", "255.255.0.0", "192.168.0.10", 2, 21));
    Backend.Routes.push_back(NetRoute("10.20.0.0", "255.255.0.0", "192.168.0.99", 2, 30));
    Check("192.168.0.10");
    EXPECT_TRUE(Route->RoutesConflict());
    EXPECT_TRUE(Route->DestinationError());
    EXPECT_EQ(Route->DestinationStatusText(), "Conflicting routes set");
    const TChanges c = Changes_();
    EXPECT_TRUE(c.Answer);
    EXPECT_FALSE(c.AddNeeded);
    EXPECT_FALSE(c.ExistingShown);
    EXPECT_EQ(c.Delete, TMibIpForwardRowArray{HostRoute("10.20.0.0", "255.255.0.0", "192.168.0.99", 2, 30)});
}

TEST_F(PCNetworkToolsTest, AMoreSpecificRouteViaAnotherHopIsDeleted) {
    Backend.Routes.push_back(NetRoute("10.20.0.0", "255.255.255.0", "192.168.0.99", 2, 30));
    Check("192.168.0.10");
    EXPECT_EQ(Route->AlternateRouteText(), "Alternate route set via 192.168.0.99");
    const TChanges c = Changes_();
    EXPECT_TRUE(c.AddNeeded);
    EXPECT_EQ(c.Delete,
              TMibIpForwardRowArray{HostRoute("10.20.0.0", "255.255.255.0", "192.168.0.99", 2, 30)});
    EXPECT_EQ(c.Existing, HostRoute("10.20.0.0", "255.255.255.0", "192.168.0.99", 2, 30));
}

TEST_F(PCNetworkToolsTest, TheProposedChangesMadeLeaveNothingToChange) {
    Backend.Routes.push_back(NetRoute("10.20.0.0", "255.255.255.0", "192.168.0.99", 2, 30));
    Check("192.168.0.10");
    const TChanges c = Changes_();
    Route->DeleteRoutes(c.Delete);
    Route->AddRoute(c.New);
    // Two changes are made but the handler runs once: the first invalidates the view, and an
    // invalid view does not report again.
    EXPECT_TRUE(WaitUntil([&] { return Changes == 1; }));
    EXPECT_FALSE(Route->Valid());
    // An invalid view gives no proposal until CheckRoute has run again.
    EXPECT_FALSE(Changes_().Answer);
    EXPECT_TRUE(Route->RouteExists(Ip("10.20.0.5"), Ip("255.255.0.0"), Ip("192.168.0.10")));
    EXPECT_FALSE(Route->RouteExists(Ip("10.20.0.5"), Ip("255.255.255.0"), Ip("192.168.0.99")));
    Route->CheckRoute();
    EXPECT_TRUE(Route->RouteViaGateway());
    EXPECT_FALSE(Route->AlternateRoute());
    EXPECT_EQ(Route->DestinationStatusText(), "");
    const TChanges after = Changes_();
    // The answer is now true with nothing to add or delete, which is how a finished setup looks.
    EXPECT_TRUE(after.Answer);
    EXPECT_FALSE(after.AddNeeded);
    EXPECT_TRUE(after.Delete.empty());
}

TEST_F(PCNetworkToolsTest, ADestinationThatIsAPcAddressOrUnroutedIsAnError) {
    Check("192.168.0.10", "192.168.0.5", "255.255.255.0");
    EXPECT_TRUE(Route->DestinationAddressConflict());
    EXPECT_EQ(Route->DestinationStatusText(), "Address conflict");
    Backend.Routes.erase(Backend.Routes.begin());
    // Editing the backend's rows directly posts no notice, so the monitor is told by hand; its
    // tables then count as outdated and the next check reads them again.
    Monitor->RouteChanged(nullptr);
    Check("192.168.0.10");
    EXPECT_FALSE(Route->DestinationAddressConflict());
    EXPECT_EQ(Route->DestinationStatusText(), "No route set");
    // The gateway itself is still reached through the /24 route, so a new route can be offered
    // although the destination has none.
    EXPECT_TRUE(Changes_().AddNeeded);
}

TEST_F(PCNetworkToolsTest, OnlyAChangedGatewayOrDestinationInvalidates) {
    Check("192.168.0.10");
    ASSERT_TRUE(Route->Valid());
    Route->SetGateway(Ip("192.168.0.10"));
    Route->SetDestination(Ip("10.20.0.5"));
    Route->SetDestinationMask(Ip("255.255.255.0"));
    EXPECT_TRUE(Route->Valid());
    EXPECT_EQ(Changes, 0);
    Route->SetGateway(Ip("192.168.0.11"));
    EXPECT_FALSE(Route->Valid());
    // The view is already invalid from the new gateway, so this second change is not reported and
    // the counter stays at 1.
    Route->SetDestination(Ip("10.20.0.6"));
    EXPECT_EQ(Changes, 1);
    // Checking again makes the view valid, so the next changed destination is reported once more.
    Route->CheckRoute();
    Route->SetDestination(Ip("10.20.0.7"));
    EXPECT_EQ(Changes, 2);
}

TEST_F(PCNetworkToolsTest, AnInterfaceVanishingMidCheckLeavesTheViewInvalid) {
    // The route names interface 7, which the interface table lacks. The check does not raise; it
    // leaves the view invalid.
    Backend.Routes.push_back(NetRoute("10.20.0.0", "255.255.0.0", "192.168.0.10", 7, 21));
    Check("192.168.0.10");
    EXPECT_FALSE(Route->Valid());
    Backend.Interfaces.push_back({7, "usb0", 1500, {}});
    // The notice makes the monitor drop its tables, so the next check reads the interfaces again
    // and finds usb0.
    Backend.PostChange(TPcNetChange::Address);
    EXPECT_TRUE(WaitUntil([&] { return !Monitor->TablesValid(); }));
    Route->CheckRoute();
    EXPECT_TRUE(Route->Valid());
    EXPECT_EQ(Route->DestinationInterfaceText(), "usb0");
}

TEST_F(PCNetworkToolsTest, AnExceptionOfTheChangeHandlerIsShown) {
    TScriptedUiServices ui;
    const TUiServicesScope scope(ui);
    Check("192.168.0.10");
    Route->SetOnChange([](TObject*) { throw Exception("boom"); });
    Monitor->AddressChanged(nullptr);
    EXPECT_EQ(ui.Texts(TMsgDlgType::Error), QStringList{"Exception: boom"});
    // The view must be valid again before the next notice, or the new handler would not be called.
    Route->CheckRoute();
    Route->SetOnChange([](TObject*) { throw std::runtime_error("other"); });
    // Only an exception of the program's own Exception type is shown as a message; this one passes
    // through to the caller.
    EXPECT_THROW(Monitor->RouteChanged(nullptr), std::runtime_error);
}

TEST_F(PCNetworkToolsTest, ChangesInvalidateEveryViewAndReleaseFreesIt) {
    TIPRouteMonitor* const second = Monitor->CreateRouteMonitor();
    int secondChanges = 0;
    second->SetOnChange([&](TObject* sender) {
        EXPECT_EQ(sender, second);
        ++secondChanges;
    });
    Check("192.168.0.10");
    // Marks the view valid without a check, so that the following notice has something to
    // invalidate and to report.
    second->SetValid();
    EXPECT_EQ(Monitor->Views().Count(), 2);
    Monitor->RouteChanged(nullptr);
    EXPECT_FALSE(Monitor->TablesValid());
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(secondChanges, 1);
    // The reference follows the object's lifetime, so its end can be tested without touching the
    // freed pointer.
    const TObjectRef ref(second);
    TPCNetworkToolsView::Release(second);
    // Releasing null is allowed and changes nothing.
    TPCNetworkToolsView::Release(nullptr);
    EXPECT_FALSE(ref.IsAlive());
    EXPECT_EQ(Monitor->Views().Count(), 1);
}

TEST_F(PCNetworkToolsTest, NoticesReachTheMonitorAndNoneAfterTheMonitorEnds) {
    Check("192.168.0.10");
    Backend.PostChange(TPcNetChange::Route);
    EXPECT_TRUE(WaitUntil([&] { return Changes == 1; }));
    EXPECT_EQ(Backend.OpenSources(), 1);
    // Ending the monitor must also close the change source it opened on the backend, which
    // outlives it.
    Monitor.reset();
    EXPECT_EQ(Backend.OpenSources(), 0);
}

TEST(RouteFilterSort, SortsMasksThenDestinationsUnsignedDescending) {
    TMemoryPcNetBackend backend;
    TRouteMgr table(backend);
    TRouteFilterSort list;
    for (const auto& row : {HostRoute("10.0.0.0", "255.0.0.0", "1.1.1.1", 1, 0),
                            HostRoute("200.0.0.0", "255.0.0.0", "1.1.1.1", 1, 0),
                            HostRoute("0.0.0.0", "0.0.0.0", "1.1.1.1", 1, 0),
                            HostRoute("200.1.0.0", "255.255.0.0", "1.1.1.1", 1, 0)})
        AppendRowCopy(table, row);
    list.SetFilterValue(Ip("200.1.2.3"));
    list.AssignFiltered(table);
    ASSERT_EQ(list.Count(), 3);
    list.SortMostSpecificFirst();
    EXPECT_EQ(list.Row(0).Dest, Ip("200.1.0.0"));
    EXPECT_EQ(list.Row(1).Dest, Ip("200.0.0.0"));
    EXPECT_EQ(list.Row(2).Dest, 0u);
    list.SetFilterValue(Ip("10.9.9.9"));
    list.AssignFiltered(table);
    list.SortMostSpecificFirst();
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Row(0).Dest, Ip("10.0.0.0"));
}

TEST(FormatRouteRow, RightAlignsTheColumnsAndKeepsTheWholeNextHop) {
    // Destination and bracketed mask are each padded on the left to 17 characters. The "via" part
    // is padded to 16, but here it has 19 and is kept whole instead of being cut.
    EXPECT_EQ(FormatRouteRow(HostRoute("10.20.0.0", "255.255.0.0", "192.168.100.200", 2, 21)),
              "        10.20.0.0     (255.255.0.0) via 192.168.100.200");
    EXPECT_EQ(FormatRouteRow(HostRoute("255.255.255.255", "255.255.255.255", "1.2.3.4", 2, 21)),
              "  255.255.255.255 (255.255.255.255)      via 1.2.3.4");
}

TEST(PCNetworkMonitorScope, MakesTheProgramsMonitorReadingNothingAndFreesIt) {
    auto backend = std::make_unique<TMemoryPcNetBackend>();
    // Taken before the move, because the scope owns the backend afterwards; the reference is used
    // only while the scope lives.
    TMemoryPcNetBackend& memory = *backend;
    memory.FailNext(50);
    {
        const TPCNetworkMonitorScope scope(std::move(backend));
        ASSERT_NE(PCNetworkMonitor(), nullptr);
        EXPECT_FALSE(PCNetworkMonitor()->TablesValid());
        EXPECT_TRUE(PCNetworkMonitor()->EventsThread().Running());
        // The failure still waits: nothing was read.
        EXPECT_EQ(RaisedText([&] { IpHlpGetIfTable(memory); }),
                  "EIpHlpError: Function GetIfTable is not supported by the operating system.");
    }
    // The program-wide pointer is cleared when the scope ends, so it does not dangle.
    EXPECT_EQ(PCNetworkMonitor(), nullptr);
}
