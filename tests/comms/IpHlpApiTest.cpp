/*
 * Checks the IP helper functions and the table managers built on them against an in-memory
 * backend. The backend holds addresses in network byte order; a manager with host order set
 * converts them as it refreshes and converts a route back when it adds or deletes one. A manager's
 * rows are a snapshot that follows the backend only on Refresh. FailNext arms an error for the
 * next backend call, and the tests compare the text of the exception it turns into.
 */
#include "PcNetTestSupport.h"
#include "common/Printers.h"
#include "common/Raised.h"
#include "comms/IPRouteMgrObject.h"
#include "comms/IpHlpApiU.h"
#include "platform/MemoryPcNetBackend.h"
#include "platform/OSError.h"

#include <gtest/gtest.h>

#include <cerrno>

TEST(IpHlpApi, SwapIPv4ReversesTheBytesAndIsItsOwnInverse) {
    EXPECT_EQ(SwapIPv4(0x0100007Fu), 0x7F000001u);
    EXPECT_EQ(SwapIPv4(0x12345678u), 0x78563412u);
    for (const std::uint32_t value : {0u, 0xFFFFFFFFu, 0xC0A80001u, 0x80000001u}) {
        EXPECT_EQ(SwapIPv4(SwapIPv4(value)), value);
        std::uint32_t inPlace = value;
        SwapIPv4InPlace(inPlace);
        EXPECT_EQ(inPlace, SwapIPv4(value));
    }
    // The first octet sits in the lowest byte: 127 is 0x7F, so the word is 0x0100007F, which swaps
    // to 0x7F000001.
    EXPECT_EQ(NetworkWord(127, 0, 0, 1), 0x0100007Fu);
}

TEST(IpHlpApi, SwapRouteRowAddressesSwapsTheFirstFourWordsOnly) {
    // Each field holds its own position, so the result shows which words moved: 1 becomes
    // 0x01000000, while the interface index in fifth place and all later fields stay as they are.
    TMibIpForwardRow row{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    SwapRouteRowAddresses(row);
    const TMibIpForwardRow expected{0x01000000, 0x02000000, 0x03000000, 0x04000000, 5,  6,  7,
                                    8,          9,          10,         11,         12, 13, 14};
    EXPECT_EQ(row, expected);
}

TEST(IpHlpApi, ErrorCodesRaiseTheirTexts) {
    // Codes 50, 87 and 232 get texts of their own as EIpHlpError. Another code, such as EPERM with
    // the value 1, becomes an EOSError with the system's message.
    const struct {
        int code;
        const char* function;
        QString raised;
    } cases[] = {
        {50, "GetIfTable", "EIpHlpError: Function GetIfTable is not supported by the operating system."},
        {87, "CreateIpForwardEntry", "EIpHlpError: Function CreateIpForwardEntry. Invalid parameter"},
        {232, "DeleteIpForwardEntry",
         "EIpHlpError: Function DeleteIpForwardEntry. No adapter information exists for the local computer."},
        {EPERM, "CreateIpForwardEntry", "EOSError: System Error.  Code: 1.\n" + SysErrorMessage(EPERM)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RaisedText([&] { RaiseIpHlpError(QString::fromLatin1(c.function), c.code); }), c.raised)
            << c.code;
    // An EOSError also carries the number itself, so a caller need not parse the text.
    try {
        RaiseIpHlpError(QStringLiteral("X"), ESRCH);
    } catch (const EOSError& e) {
        EXPECT_EQ(e.ErrorCode(), ESRCH);
    }
}

TEST(IpHlpApi, ReadFailuresNameTheirFunction) {
    // This backend has no routes and no failure is armed, yet reading the empty forward table
    // raises the text that code 232 has above.
    TMemoryPcNetBackend backend;
    EXPECT_EQ(
        RaisedText([&] { IpHlpGetIpForwardTable(backend); }),
        "EIpHlpError: Function GetIpForwardTable. No adapter information exists for the local computer.");
    backend.FailNext(87);
    EXPECT_EQ(RaisedText([&] { IpHlpGetIpNetTable(backend); }),
              "EIpHlpError: Function GetIpNetTable. Invalid parameter");
    backend.FailNext(50);
    EXPECT_EQ(RaisedText([&] { IpHlpGetAdaptersInfo(backend); }),
              "EIpHlpError: Function GetAdaptersInfo is not supported by the operating system.");
}

TEST(IpHlpApi, AdapterHasAddressInRangeComparesUnsignedInHostOrder) {
    const struct {
        const char* address;
        bool inRange;
    } cases[] = {{"1.1.1.2", true},
                 {"1.1.1.200", true},
                 {"1.1.1.254", true},
                 {"1.1.1.1", false},
                 {"1.1.1.255", false}};
    for (const auto& c : cases) {
        TMemoryPcNetBackend backend;
        // The address on interface 3 is outside the range and the tested one is on interface 4, so
        // a lookup that ignored the index would fail the check for interface 3.
        backend.Addresses = {NetAddress("200.0.0.1", "255.255.255.0", 3),
                             NetAddress(c.address, "255.255.255.0", 4)};
        EXPECT_EQ(AdapterHasAddressInRange(backend, 4, Ip("1.1.1.2"), Ip("1.1.1.254")), c.inRange)
            << c.address;
        EXPECT_FALSE(AdapterHasAddressInRange(backend, 3, Ip("1.1.1.2"), Ip("1.1.1.254")));
    }
    TMemoryPcNetBackend high;
    // 200 is 0xC8, so these words have the top bit set: 0xC8010103 must be found between
    // 0xC8010102 and 0xC80101FE.
    high.Addresses = {NetAddress("200.1.1.3", "255.255.255.0", 4)};
    EXPECT_TRUE(AdapterHasAddressInRange(high, 4, Ip("200.1.1.2"), Ip("200.1.1.254")));
}

TEST(IPRouteMgr, HostOrderSwapsTheAddressWordsNeverTheIndex) {
    TMemoryPcNetBackend backend;
    backend.Routes = {NetRoute("10.1.2.0", "255.255.255.0", "10.1.2.1", 7, 5)};
    backend.Addresses = {NetAddress("10.1.2.3", "255.255.255.0", 7)};
    backend.Neighbours = {{7, QByteArray("\x01\x02\x03\x04\x05\x06", 6), NetIp("10.1.2.9"), 3}};
    TRouteMgr routes(backend);
    TIPAddrMgr addresses(backend);
    TIPNetMgr neighbours(backend);
    // The flag is set before any rows are held, so the conversion takes place during Refresh.
    for (TMgrTable* table : std::initializer_list<TMgrTable*>{&routes, &addresses, &neighbours})
        table->SetHostOrder(true);
    routes.Refresh();
    addresses.Refresh();
    neighbours.Refresh();
    EXPECT_EQ(routes.GetRow(0), HostRoute("10.1.2.0", "255.255.255.0", "10.1.2.1", 7, 5));
    EXPECT_EQ(addresses.GetRow(0).Addr, Ip("10.1.2.3"));
    EXPECT_EQ(addresses.GetRow(0).Mask, Ip("255.255.255.0"));
    EXPECT_EQ(addresses.GetRow(0).BCastAddr, Ip("10.1.2.255"));
    // An index swapped by mistake would read 0x07000000.
    EXPECT_EQ(addresses.GetRow(0).Index, 7u);
    EXPECT_EQ(neighbours.GetRow(0).Addr, Ip("10.1.2.9"));
    EXPECT_EQ(neighbours.GetRow(0).Index, 7u);
    // Setting the flag on rows held converts them back.
    routes.SetHostOrder(false);
    EXPECT_EQ(routes.GetRow(0), backend.Routes[0]);
}

TEST(IPRouteMgr, RefreshReplacesTheRowsAndAFailedReadLeavesTheTableEmpty) {
    TMemoryPcNetBackend backend;
    backend.Interfaces = {{1, "lo", 65536, {}}, {2, "eth0", 1500, {}}};
    TInterfaceMgr interfaces(backend);
    interfaces.Refresh();
    // The second refresh reads the same two interfaces; a count of 4 would mean that rows were
    // appended instead of replaced.
    interfaces.Refresh();
    EXPECT_EQ(interfaces.Count(), 2);
    backend.FailNext(ENOMEM);
    // Only the 30 characters up to "Code:" are compared, because the number and the message after
    // it depend on the platform.
    EXPECT_EQ(RaisedText([&] { interfaces.Refresh(); }).left(30), "EOSError: System Error.  Code:");
    // The old rows are gone after the failed read, so nobody can mistake them for current ones.
    EXPECT_EQ(interfaces.Count(), 0);
}

TEST(IPRouteMgr, InterfaceDescriptionEndsAtZeroAndAnUnknownIndexRaises) {
    TMemoryPcNetBackend backend;
    // The explicit length 15 keeps the bytes behind the zero in the array. The description ends at
    // the zero, so "junk" is dropped, and the single byte 0xE9 must come out as é.
    backend.Interfaces = {{4, QByteArray("Caf\xe9 link\0junk", 15), 1500, {}}};
    TInterfaceMgr interfaces(backend);
    interfaces.Refresh();
    // The result is a row position, not an interface index: interface 4 sits in row 0. An unknown
    // index gives -1 here, while asking for its description raises.
    EXPECT_EQ(interfaces.IndexOfInterface(4), 0);
    EXPECT_EQ(interfaces.IndexOfInterface(5), -1);
    EXPECT_EQ(interfaces.GetInterfaceDescription(4), QString::fromUtf8("Café link"));
    EXPECT_EQ(RaisedText([&] { interfaces.GetInterfaceDescription(99); }),
              "Exception: TInterfaceMgr - Interface Index '99' does not exist ");
}

TEST(IPRouteMgr, RouteChangesGoToThePlatformInNetworkOrderAndLeaveTheSnapshot) {
    TMemoryPcNetBackend backend;
    backend.Routes = {NetRoute("0.0.0.0", "0.0.0.0", "192.168.0.1", 2, 100)};
    TRouteMgr routes(backend);
    routes.SetHostOrder(true);
    routes.Refresh();
    const TMibIpForwardRow added = HostRoute("10.20.0.0", "255.255.0.0", "192.168.0.10", 2, 21);
    routes.AddRoute(added);
    EXPECT_EQ(backend.Routes.back(), NetRoute("10.20.0.0", "255.255.0.0", "192.168.0.10", 2, 21));
    // The new route is in the backend already, but the snapshot still holds one row, so
    // RouteExists cannot see the addition until the next Refresh.
    EXPECT_EQ(routes.Count(), 1);
    // Zero for destination and mask names the default route.
    EXPECT_TRUE(routes.RouteExists(0, 0, Ip("192.168.0.1")));
    EXPECT_FALSE(routes.RouteExists(Ip("10.20.0.0"), Ip("255.255.0.0"), Ip("192.168.0.10")));
    routes.Refresh();
    EXPECT_TRUE(routes.RouteExists(Ip("10.20.0.0"), Ip("255.255.0.0"), Ip("192.168.0.10")));
    routes.DeleteRoute(routes.GetRow(0));
    EXPECT_EQ(backend.Routes,
              TMibIpForwardRowArray{NetRoute("10.20.0.0", "255.255.0.0", "192.168.0.10", 2, 21)});
    // The table was not refreshed after the deletion, so row 0 is still the default route that the
    // backend no longer has, and deleting it again fails.
    EXPECT_EQ(RaisedText([&] { routes.DeleteRoute(routes.GetRow(0)); }).left(9), "EOSError:");
    backend.FailNext(87);
    EXPECT_EQ(RaisedText([&] { routes.AddRoute(added); }),
              "EIpHlpError: Function CreateIpForwardEntry. Invalid parameter");
}
