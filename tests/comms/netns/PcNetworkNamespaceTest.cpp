// Route changes on the kernel's own table, in a user and network namespace of the test's own.

#include "common/Printers.h"
#include "common/Raised.h"
#include "comms/PCNetworkTools.h"
#include "comms/PcNetTestSupport.h"
#include "comms/UsbNetworkAdapter.h"
#include "comms/netns/NamespaceSupport.h"
#include "platform/netlink/NetlinkPcNetBackend.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <net/if.h>

namespace {

// Counts the rows that agree in destination, mask, next hop and metric. The interface is not
// compared, and a row to the same prefix with another hop or metric is not counted.
int CountRows(TRouteMgr& routes, const TMibIpForwardRow& like) {
    int count = 0;
    for (int i = 0; i < routes.Count(); ++i) {
        const TMibIpForwardRow& row = routes.GetRow(i);
        count += row.Dest == like.Dest && row.Mask == like.Mask && row.NextHop == like.NextHop &&
                 row.Metric1 == like.Metric1;
    }
    return count;
}

} // namespace

TEST(PcNetworkNamespace, TheProposedRouteIsAddedAndDeletedInTheKernelTable) {
    TNetlinkPcNetBackend backend;
    TPCNetworkMonitor monitor(backend);
    ASSERT_TRUE(monitor.EventsThread().Running());
    // The new namespace has no route yet, so reading the forward table raises. This check has to
    // come before the first link gets its address.
    EXPECT_EQ(
        RaisedText([&] { monitor.RefreshTables(); }),
        "EIpHlpError: Function GetIpForwardTable. No adapter information exists for the local computer.");

    TNamespaceLinks links;
    ASSERT_EQ(links.AddVethPair("tsr0", "tsr1"), 0);
    ASSERT_EQ(links.SetUp("tsr0"), 0);
    ASSERT_EQ(links.SetUp("tsr1"), 0);
    ASSERT_EQ(links.AddAddress("tsr0", "192.168.77.1", 24), 0);
    const std::uint32_t tsr0 = if_nametoindex("tsr0");
    // Lets the notices of the link set-up arrive before the counter exists, so that they are not
    // taken for route changes.
    ProcessEventsFor(100);

    TIPRouteMonitor* const route = monitor.CreateRouteMonitor();
    int changes = 0;
    route->SetOnChange([&](TObject*) { ++changes; });
    route->SetGateway(Ip("192.168.77.10"));
    route->SetDestination(Ip("10.20.0.5"));
    route->SetDestinationMask(Ip("255.255.0.0"));
    route->CheckRoute();
    ASSERT_TRUE(route->Valid());
    EXPECT_TRUE(route->GatewayRouteFound());
    EXPECT_EQ(route->GatewayInterfaceIndex(), tsr0);
    EXPECT_EQ(route->GatewayInterfaceText(), "tsr0");
    // A connected route has no gateway of its own, so the interface's own address is expected as
    // its next hop.
    EXPECT_EQ(route->GatewayNextHop(), Ip("192.168.77.1"));
    EXPECT_EQ(route->DestinationStatusText(), "No route set");

    TMibIpForwardRowArray toDelete;
    bool addNeeded = false;
    TMibIpForwardRow existing;
    bool existingShown = false;
    TMibIpForwardRow newRoute;
    // No route to the prefix exists yet, so the proposal is one row to add and none to delete.
    ASSERT_TRUE(route->GetRouteChanges(toDelete, addNeeded, existing, existingShown, newRoute));
    ASSERT_TRUE(addNeeded);
    EXPECT_TRUE(toDelete.empty());

    QElapsedTimer timer;
    timer.start();
    route->AddRoute(newRoute);
    EXPECT_TRUE(WaitUntil([&] { return changes == 1; }, 1000)) << "no route notice";
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_TRUE(route->RouteExists(Ip("10.20.0.5"), Ip("255.255.0.0"), Ip("192.168.77.10")));
    // Waits on after the first notice: a second one for the same addition would make the count 2.
    ProcessEventsFor(100);
    EXPECT_EQ(changes, 1);

    // Another route to the prefix, via another hop and metric, stays when the read-back row goes.
    monitor.RouteTable().AddRoute(HostRoute("10.20.0.0", "255.255.0.0", "192.168.77.20", tsr0, 50));
    // The table is read again, since the rows below must come from the kernel. The two routes
    // share their prefix, so the next hop tells them apart; if none matched, readBack would keep
    // its defaults and fail the comparison.
    monitor.RefreshTables();
    TMibIpForwardRow readBack;
    for (int i = 0; i < monitor.RouteTable().Count(); ++i)
        if (monitor.RouteTable().GetRow(i).NextHop == Ip("192.168.77.10"))
            readBack = monitor.RouteTable().GetRow(i);
    EXPECT_EQ(readBack, newRoute);
    route->DeleteRoute(readBack);
    monitor.RefreshTables();
    EXPECT_EQ(CountRows(monitor.RouteTable(), newRoute), 0);
    EXPECT_EQ(
        CountRows(monitor.RouteTable(), HostRoute("10.20.0.0", "255.255.0.0", "192.168.77.20", tsr0, 50)), 1);
    EXPECT_TRUE(
        monitor.RouteTable().RouteExists(Ip("192.168.77.0"), Ip("255.255.255.0"), Ip("192.168.77.1")));

    // The handler counts the notice and also passes it to the monitor, whose tables are expected
    // to be invalid afterwards.
    int addressNotices = 0;
    monitor.EventsThread().SetOnAddressChange([&](TObject* sender) {
        ++addressNotices;
        monitor.AddressChanged(sender);
    });
    // Takes in notices still under way and then clears the count, so that only the address added
    // next can raise it.
    ProcessEventsFor(50);
    addressNotices = 0;
    ASSERT_EQ(links.AddAddress("tsr1", "192.168.78.1", 24), 0);
    EXPECT_TRUE(WaitUntil([&] { return addressNotices > 0; }, 1000)) << "no address notice";
    EXPECT_FALSE(monitor.TablesValid());
    TPCNetworkToolsView::Release(route);
}

TEST(PcNetworkNamespace, RouteFailuresRaiseTheirErrors) {
    TNetlinkPcNetBackend backend;
    TRouteMgr routes(backend);
    routes.SetHostOrder(true);
    // No interface 999, and a mask that is not a prefix.
    EXPECT_EQ(RaisedText([&] {
                  routes.AddRoute(HostRoute("10.30.0.0", "255.255.0.0", "192.168.99.1", 999, 5));
              }).left(31),
              "EOSError: System Error.  Code: ");
    EXPECT_EQ(
        RaisedText([&] { routes.AddRoute(HostRoute("10.30.0.0", "255.0.255.0", "192.168.99.1", 1, 5)); }),
        "EIpHlpError: Function CreateIpForwardEntry. Invalid parameter");
    // This route was never added. Only the first 9 characters, the error's class, are compared;
    // the first check above takes 31, up to where the code's number begins.
    EXPECT_EQ(RaisedText([&] {
                  routes.DeleteRoute(HostRoute("10.31.0.0", "255.255.0.0", "192.168.99.1", 1, 5));
              }).left(9),
              "EOSError:");
}

// The link starts down and with two addresses of different prefixes, so one call has to remove
// both, add the new one and bring the link up.
TEST(PcNetworkNamespace, AnAdapterGetsOneStaticAddressAndComesUpOrIsLeftToDhcp) {
    TNamespaceLinks links;
    ASSERT_EQ(links.AddVethPair("usb0", "usb1"), 0);
    ASSERT_EQ(links.AddAddress("usb0", "1.1.1.1", 24), 0);
    ASSERT_EQ(links.AddAddress("usb0", "10.4.0.9", 16), 0);
    ASSERT_FALSE(links.IsUp("usb0"));
    const auto index = int(if_nametoindex("usb0"));
    // Reads the whole address table afresh on each call and keeps the rows of usb0, so other
    // links' addresses do not disturb the counts.
    TNetlinkPcNetBackend backend;
    const auto addressesOf = [&] {
        std::vector<TMibIpAddrRow> rows;
        EXPECT_EQ(backend.GetIpAddrTable(rows), 0);
        std::vector<TMibIpAddrRow> own;
        for (const TMibIpAddrRow& row : rows)
            if (row.Index == std::uint32_t(index))
                own.push_back(row);
        return own;
    };

    ASSERT_EQ(SetAdapterAddress(backend, index, "1.1.1.2"), 0);
    std::vector<TMibIpAddrRow> rows = addressesOf();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Addr, NetIp("1.1.1.2"));
    EXPECT_EQ(rows[0].Mask, NetIp("255.255.255.0"));
    EXPECT_TRUE(links.IsUp("usb0"));
    // The range starts at the adapter's own address, so its lower bound counts as inside.
    EXPECT_TRUE(AdapterHasAddressInRange(backend, std::uint32_t(index), Ip("1.1.1.2"), Ip("1.1.1.254")));
    EXPECT_EQ(SetAdapterAddress(backend, index, "1.1.1.2"), 0) << "the same address again";
    EXPECT_EQ(addressesOf().size(), 1u);

    // An unknown interface index gives -1 with an address as well as with DHCP, while DHCP on the
    // real adapter removes its static address.
    EXPECT_EQ(SetAdapterAddress(backend, 9999, "1.1.1.2"), -1);
    EXPECT_EQ(SetAdapterAddress(backend, index, "DHCP"), 0);
    EXPECT_TRUE(addressesOf().empty());
    EXPECT_EQ(SetAdapterAddress(backend, 9999, "dhcp"), -1);
}

// The namespace is entered once for all tests, and links stay in it until the process ends. Each
// test therefore needs link names of its own, such as tsr0 and usb0.
int main(int argc, char** argv) {
    // Before any thread: a process with threads cannot enter a user namespace.
    if (const std::string why = EnterNamespaces(); !why.empty()) {
        std::printf("Skipped: %s\n", why.c_str());
        return SkipCode;
    }
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
