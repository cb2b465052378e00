/*
 * Reads the network tables of the Linux host the tests run on through one shared backend, so the
 * expected values are limited to what such a host offers, mainly a loopback interface called lo.
 * Five table managers refresh from that backend, and their rows are then checked against one
 * another by interface index. Two smaller tests pin the translation of errno values into result
 * codes and the opening of a change source.
 */
#include "platform/netlink/NetlinkPcNetBackend.h"
#include "common/Printers.h"
#include "common/Raised.h"
#include "comms/IPRouteMgrObject.h"

#include <gtest/gtest.h>

#include <net/if.h>

#include <cerrno>

// These only read the host's tables.

TEST(NetlinkPcNetBackend, ReadsTheFiveTablesAndFindsLoopback) {
    TNetlinkPcNetBackend backend;
    TRouteMgr routes(backend);
    TInterfaceMgr interfaces(backend);
    TAdapterMgr adapters(backend);
    TIPAddrMgr addresses(backend);
    TIPNetMgr neighbours(backend);
    for (TMgrTable* table :
         std::initializer_list<TMgrTable*>{&routes, &interfaces, &adapters, &addresses, &neighbours})
        table->SetHostOrder(true);
    // A host without any route answers the no-data text.
    const QString routeRead = RaisedText([&] { routes.Refresh(); });
    EXPECT_TRUE(
        routeRead == "no exception" ||
        routeRead ==
            "EIpHlpError: Function GetIpForwardTable. No adapter information exists for the local computer.")
        << routeRead.toStdString();
    interfaces.Refresh();
    adapters.Refresh();
    addresses.Refresh();
    neighbours.Refresh();

    const std::uint32_t lo = if_nametoindex("lo");
    ASSERT_NE(lo, 0u);
    ASSERT_GE(interfaces.IndexOfInterface(lo), 0);
    EXPECT_EQ(interfaces.GetInterfaceDescription(lo), "lo");
    bool adapterFound = false;
    for (int i = 0; i < adapters.Count(); ++i)
        adapterFound |= adapters.GetRow(i).Index == lo && adapters.GetRow(i).AdapterName == "lo";
    EXPECT_TRUE(adapterFound);
    bool loopbackFound = false;
    for (int i = 0; i < addresses.Count(); ++i) {
        const TMibIpAddrRow& row = addresses.GetRow(i);
        if (row.Addr == 0x7F000001u) {
            loopbackFound = true;
            EXPECT_EQ(row.Index, lo);
            EXPECT_EQ(row.Mask, 0xFF000000u);
        }
    }
    EXPECT_TRUE(loopbackFound);
    for (int i = 0; i < routes.Count(); ++i) {
        const TMibIpForwardRow& row = routes.GetRow(i);
        EXPECT_EQ(row.Dest & row.Mask, row.Dest);
        EXPECT_TRUE(row.Type == 3 || row.Type == 4);
        EXPECT_EQ(row.Metric2, 0xFFFFFFFFu);
        // A route must lead to an interface the interface table also holds, which ties the two
        // separately read tables together.
        EXPECT_GE(interfaces.IndexOfInterface(row.IfIndex), 0);
    }
}

TEST(NetlinkPcNetBackend, ErrnoValuesBecomeResultCodes) {
    // Three "not supported" errors share code 50 and EINVAL becomes 87; the last three rows pass
    // through unchanged.
    const struct {
        int error;
        int code;
    } cases[] = {{EOPNOTSUPP, 50}, {EAFNOSUPPORT, 50}, {EPROTONOSUPPORT, 50}, {EINVAL, 87},
                 {EPERM, EPERM},   {ESRCH, ESRCH},     {EEXIST, EEXIST}};
    for (const auto& c : cases)
        EXPECT_EQ(PcNetResultFromErrno(c.error), c.code) << c.error;
}

TEST(NetlinkPcNetBackend, OpensAChangeSource) {
    TNetlinkPcNetBackend backend;
    const auto source = backend.OpenChangeSource();
    ASSERT_NE(source, nullptr);
    EXPECT_GE(source->Handle(), 0);
    // The test causes no change itself, so this call has to return without waiting for one.
    source->ReadChanges();
}
