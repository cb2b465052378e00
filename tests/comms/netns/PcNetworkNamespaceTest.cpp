// Route changes on the kernel's own table, in a user and network namespace of the test's own.

#include "common/Printers.h"
#include "common/Raised.h"
#include "comms/PCNetworkTools.h"
#include "comms/PcNetTestSupport.h"
#include "platform/netlink/NetlinkPcNetBackend.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <netlink/route/addr.h>
#include <netlink/route/link.h>
#include <netlink/route/link/veth.h>
#include <netlink/socket.h>

#include <net/if.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

constexpr int SkipCode = 77;

bool WriteFile(const char* path, const std::string& text) {
    std::ofstream file(path);
    file << text;
    file.close();
    return bool(file);
}

// Enters a new user and network namespace, mapping the caller to root there; the reason when it cannot.
std::string EnterNamespaces() {
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
        return std::string("unshare(CLONE_NEWUSER | CLONE_NEWNET) failed: ") + std::strerror(errno);
    WriteFile("/proc/self/setgroups", "deny");
    if (!WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
        return "the user namespace's id maps cannot be written";
    return {};
}

// The namespace's links and addresses, made through libnl.
class TNamespaceLinks {
public:
    TNamespaceLinks() : FSock(nl_socket_alloc()) { nl_connect(FSock, NETLINK_ROUTE); }
    ~TNamespaceLinks() { nl_socket_free(FSock); }
    TNamespaceLinks(const TNamespaceLinks&) = delete;
    TNamespaceLinks& operator=(const TNamespaceLinks&) = delete;

    int AddVethPair(const char* name, const char* peer) {
        return rtnl_link_veth_add(FSock, name, peer, getpid());
    }

    int SetUp(const char* name) {
        rtnl_link* link = nullptr;
        int result = rtnl_link_get_kernel(FSock, 0, name, &link);
        if (result < 0)
            return result;
        rtnl_link* change = rtnl_link_alloc();
        rtnl_link_set_flags(change, IFF_UP);
        result = rtnl_link_change(FSock, link, change, 0);
        rtnl_link_put(change);
        rtnl_link_put(link);
        return result;
    }

    int AddAddress(const char* name, const char* address, int prefixLength) {
        nl_addr* local = nullptr;
        if (const int result = nl_addr_parse(address, AF_INET, &local); result < 0)
            return result;
        rtnl_addr* addr = rtnl_addr_alloc();
        rtnl_addr_set_ifindex(addr, int(if_nametoindex(name)));
        rtnl_addr_set_local(addr, local);
        rtnl_addr_set_prefixlen(addr, prefixLength);
        const int result = rtnl_addr_add(FSock, addr, 0);
        rtnl_addr_put(addr);
        nl_addr_put(local);
        return result;
    }

private:
    nl_sock* FSock;
};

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
    EXPECT_EQ(
        RaisedText([&] { monitor.RefreshTables(); }),
        "EIpHlpError: Function GetIpForwardTable. No adapter information exists for the local computer.");

    TNamespaceLinks links;
    ASSERT_EQ(links.AddVethPair("tsr0", "tsr1"), 0);
    ASSERT_EQ(links.SetUp("tsr0"), 0);
    ASSERT_EQ(links.SetUp("tsr1"), 0);
    ASSERT_EQ(links.AddAddress("tsr0", "192.168.77.1", 24), 0);
    const std::uint32_t tsr0 = if_nametoindex("tsr0");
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
    EXPECT_EQ(route->GatewayNextHop(), Ip("192.168.77.1"));
    EXPECT_EQ(route->DestinationStatusText(), "No route set");

    TMibIpForwardRowArray toDelete;
    bool addNeeded = false;
    TMibIpForwardRow existing;
    bool existingShown = false;
    TMibIpForwardRow newRoute;
    ASSERT_TRUE(route->GetRouteChanges(toDelete, addNeeded, existing, existingShown, newRoute));
    ASSERT_TRUE(addNeeded);
    EXPECT_TRUE(toDelete.empty());

    QElapsedTimer timer;
    timer.start();
    route->AddRoute(newRoute);
    EXPECT_TRUE(WaitUntil([&] { return changes == 1; }, 1000)) << "no route notice";
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_TRUE(route->RouteExists(Ip("10.20.0.5"), Ip("255.255.0.0"), Ip("192.168.77.10")));
    ProcessEventsFor(100);
    EXPECT_EQ(changes, 1);

    // Another route to the prefix, via another hop and metric, stays when the read-back row goes.
    monitor.RouteTable().AddRoute(HostRoute("10.20.0.0", "255.255.0.0", "192.168.77.20", tsr0, 50));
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

    int addressNotices = 0;
    monitor.EventsThread().SetOnAddressChange([&](TObject* sender) {
        ++addressNotices;
        monitor.AddressChanged(sender);
    });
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
    EXPECT_EQ(RaisedText([&] {
                  routes.DeleteRoute(HostRoute("10.31.0.0", "255.255.0.0", "192.168.99.1", 1, 5));
              }).left(9),
              "EOSError:");
}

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
