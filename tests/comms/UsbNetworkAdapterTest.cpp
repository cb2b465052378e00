/*
 * Checks the search for USB network adapters and the setting of an adapter's address. The search
 * reads a fake sysfs tree that each test fills with interfaces. The address tests work on a
 * network backend held in memory, which starts with a loopback link and a USB link, and compare
 * its address and route tables after the call.
 */
#include "comms/UsbNetworkAdapter.h"

#include "common/Raised.h"
#include "comms/PcNetTestSupport.h"
#include "comms/support/FakeSysfs.h"
#include "platform/MemoryPcNetBackend.h"

#include <gtest/gtest.h>

namespace {

// Upper case, while the tree below holds 1d6b: a match shows that the case of the sysfs text does
// not matter.
const QString Vendor = QStringLiteral("1D6B");

class UsbAdapterSearch : public testing::Test {
protected:
    TFakeSysfs Sysfs;
};

class UsbAdapterAddress : public testing::Test {
protected:
    UsbAdapterAddress() {
        Backend.Interfaces = {{1, "lo", 65536, {}}, {7, "usb0", 1500, {}}};
        // Link 7 starts with two addresses, so replacing them can be told from adding one or
        // changing only the first.
        Backend.Addresses = {NetAddress("127.0.0.1", "255.0.0.0", 1),
                             NetAddress("1.1.1.1", "255.255.255.0", 7),
                             NetAddress("10.0.0.9", "255.0.0.0", 7)};
    }
    std::vector<TMibIpAddrRow> AddressesOf(std::uint32_t index) const {
        std::vector<TMibIpAddrRow> rows;
        for (const TMibIpAddrRow& row : Backend.Addresses)
            if (row.Index == index)
                rows.push_back(row);
        return rows;
    }

    TMemoryPcNetBackend Backend;
};

} // namespace

TEST_F(UsbAdapterSearch, TheFirstListedProductIDOfAUsbInterfaceMatchesWhateverTheCaseOfSysfs) {
    Sysfs.AddVirtualInterface("lo", 1);
    Sysfs.AddUsbInterface("usb0", 5, "1d6b", "0104", "RNDIS Gadget");
    Sysfs.AddUsbInterface("usb1", 6, "1d6b", "a4a2", "Other Gadget");
    Sysfs.AddUsbInterface("usb2", 9, "0bda", "0104", "Another Vendor");
    Sysfs.AddBrokenInterface("usb3");
    // Two of the five interfaces qualify: lo is no USB interface, usb2 has a listed product but
    // another vendor, and usb3 must be passed over without ending the search.
    const TIPInterfaceRecordArray found = FindUsbNetworkAdapters(Vendor, {"A4A2", "0104", "01"});
    ASSERT_EQ(found.size(), 2u);
    // Results follow the interfaces and not the product list: usb0 comes first although A4A2 is
    // listed before 0104.
    EXPECT_EQ(found[0].AdapterIndex, 5);
    EXPECT_EQ(found[0].InterfaceIndex, 5);
    EXPECT_EQ(found[0].VendorID, Vendor);
    EXPECT_EQ(found[0].ProductID, "0104") << "the listed 01 occurs too, but later in the list";
    EXPECT_EQ(found[0].Description, "RNDIS Gadget (usb0)");
    EXPECT_EQ(found[1].ProductID, "A4A2");
    EXPECT_EQ(found[1].InterfaceIndex, 6);

    EXPECT_TRUE(FindUsbNetworkAdapters(Vendor, {"0105"}).empty()) << "an unlisted product";
    EXPECT_TRUE(FindUsbNetworkAdapters(Vendor.toLower(), {"0104"}).empty()) << "letter case respected";

    const TIPInterfaceRecordArray filtered = FilterAdapters(found, Vendor, {"0104"});
    ASSERT_EQ(filtered.size(), 1u);
    EXPECT_EQ(filtered[0].InterfaceIndex, 5);
}

TEST_F(UsbAdapterSearch, AnUnreadableRootRaisesUnlessNoProductIsAskedFor) {
    SetUsbSysfsRoot(Sysfs.Root() + QStringLiteral("/missing"));
    // An empty product list answers before the missing root can raise an error.
    EXPECT_TRUE(FindUsbNetworkAdapters(Vendor, {}).empty());
    // Only the class name is compared, as the rest of the message comes from the system.
    EXPECT_EQ(RaisedText([] { FindUsbNetworkAdapters(Vendor, {"0104"}); }).left(9), "EOSError:");
}

TEST_F(UsbAdapterAddress, AStaticAddressReplacesTheOthersOfTheLinkOnly) {
    EXPECT_EQ(SetAdapterAddress(Backend, 7, "1.1.1.2"), 0);
    const std::vector<TMibIpAddrRow> rows = AddressesOf(7);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Addr, NetIp("1.1.1.2"));
    EXPECT_EQ(rows[0].Mask, NetIp("255.255.255.0"));
    EXPECT_EQ(AddressesOf(1).size(), 1u);
    EXPECT_TRUE(Backend.Routes.empty()) << "no gateway, no route";
}

TEST_F(UsbAdapterAddress, AGatewayAddsADefaultRouteThroughIt) {
    EXPECT_EQ(SetAdapterAddress(Backend, 7, "1.1.1.2", "255.255.0.0", "1.1.1.1"), 0);
    EXPECT_EQ(AddressesOf(7).at(0).Mask, NetIp("255.255.0.0"));
    ASSERT_EQ(Backend.Routes.size(), 1u);
    // Destination 0 with mask 0 covers every address, which makes this the default route.
    EXPECT_EQ(Backend.Routes[0].Dest, 0u);
    EXPECT_EQ(Backend.Routes[0].Mask, 0u);
    EXPECT_EQ(Backend.Routes[0].NextHop, NetIp("1.1.1.1"));
    EXPECT_EQ(Backend.Routes[0].IfIndex, 7u);
}

TEST_F(UsbAdapterAddress, DhcpOrNoAddressLeavesTheLinkToTheSystem) {
    for (const char* address : {"dhcp", ""}) {
        SCOPED_TRACE(address);
        // The first round empties the link. Without a new address the second would find nothing to
        // remove and pass whatever the call did.
        Backend.Addresses.push_back(NetAddress("1.1.1.1", "255.255.255.0", 7));
        EXPECT_EQ(SetAdapterAddress(Backend, 7, QString::fromLatin1(address)), 0);
        EXPECT_TRUE(AddressesOf(7).empty());
    }
}

TEST_F(UsbAdapterAddress, FailuresAnswerTheSystemsCodeOrMinusOne) {
    const auto before = Backend.Addresses;
    // The backend's own failure code, 1, is passed through. The calls after it fail with -1: no
    // link 99, no link 0, and an address of three parts.
    Backend.FailNext(1);
    EXPECT_EQ(SetAdapterAddress(Backend, 7, "1.1.1.2"), 1);
    EXPECT_EQ(SetAdapterAddress(Backend, 99, "1.1.1.2"), -1);
    EXPECT_EQ(SetAdapterAddress(Backend, 0, "1.1.1.2"), -1);
    EXPECT_EQ(SetAdapterAddress(Backend, 7, "1.1.1"), -1);
    // Holds after all four failures, so a failed call must not leave the link without its old
    // addresses.
    EXPECT_EQ(Backend.Addresses, before);
}
