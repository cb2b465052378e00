/*
 * Checks the table that translates IP addresses into network devices. A row stands for one
 * distinct address and collects the devices that have it as candidates; one candidate can then be
 * selected, and lookups by address answer from that selection. Rows therefore have to exist before
 * devices are added, and a selection has to be made before an address can be described. The
 * removal tests prune rows that lack candidates or a valid selection.
 */
#include "project/IPAddressTranslation.h"

#include "common/IPAddressText.h"
#include "project/IPAddressInformationObject.h"
#include "project/UnitObject.h"

#include "foundation/IPAddressUtils.h"

#include "common/Raised.h"

#include "common/Printers.h"

#include <gtest/gtest.h>

namespace {

// The caption set here is the unit ID that DescribeAddress later reports.
std::unique_ptr<TUnit> UnitWithID(const QString& id) {
    auto unit = TUnitBase::BuildForType<TUnit>(nullptr, "D8B");
    unit->SetCaption(id);
    return unit;
}

class IPAddressTranslationTest : public testing::Test {
protected:
    IPAddressTranslationTest() {
        A->SetIPAddressValue(Ip("10.0.0.1"));
        B->SetIPAddressValue(Ip("10.0.0.1"));
        C->SetIPAddressValue(Ip("10.0.0.2"));
    }
    // The order of these members matters: the list is built on the unit and A and B on the list,
    // and destruction runs the other way round. C has no list, hence no unit, and its address
    // differs from the one A and B share.
    std::unique_ptr<TUnit> Unit = UnitWithID("UID7");
    std::unique_ptr<TIPAddressInformation> List =
        TObjectBasic::BuildWithParent<TIPAddressInformation>(Unit.get());
    std::unique_ptr<TNetworkDevice> A = TNetworkDevice::BuildForList(List.get(), "eth0");
    std::unique_ptr<TNetworkDevice> B = TNetworkDevice::BuildForList<TNetworkRadio>(List.get(), "IPRadio0");
    std::unique_ptr<TNetworkDevice> C = TNetworkDevice::BuildForList(nullptr, "eth0");
    std::unique_ptr<TIPAddressToNetworkDeviceTranslation> Table =
        TObjectBasic::Build<TIPAddressToNetworkDeviceTranslation>();
};

} // namespace

TEST(IPAddressListTest, KeepsDistinctAddressesInOrder) {
    TIPAddressList list;
    for (const char* address : {"10.0.0.2", "10.0.0.1", "10.0.0.2"})
        list.Add(Ip(address));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Addresses(), QList<std::uint32_t>({Ip("10.0.0.2"), Ip("10.0.0.1")}));
}

TEST_F(IPAddressTranslationTest, RowsPerAddressAndCandidates) {
    Table->AddAddress(Ip("10.0.0.1"));
    Table->AddAddress(Ip("10.0.0.1"));
    EXPECT_EQ(Table->GetCount(), 1);
    // A device whose address has no row is dropped, not remembered: C has to be added again below,
    // once its row exists.
    Table->AddDevice(C.get());
    EXPECT_EQ(Table->GetCount(), 1) << "no row for 10.0.0.2";
    EXPECT_EQ(Table->GetDeviceCount(0), 0);

    TIPAddressList more;
    more.Add(Ip("10.0.0.9"));
    more.Add(Ip("10.0.0.1"));
    Table->AddAddressList(more);
    Table->AddAddresses({Ip("10.0.0.2"), Ip("10.0.0.9")});
    EXPECT_EQ(Table->GetCount(), 3);
    EXPECT_EQ(Table->FindRow(Ip("10.0.0.2")), 2);
    EXPECT_EQ(Table->FindRow(Ip("10.0.0.3")), -1);
    EXPECT_EQ(Table->GetAddress(1), Ip("10.0.0.9"));
    // A bad row raises an error here, whereas the device getters below answer null or 0 for one.
    EXPECT_TRUE(RaisedText([&] { Table->GetAddress(3); }).startsWith("EListError:"));

    Table->AddDevices({A.get(), B.get(), C.get()});
    Table->AddDeviceToRow(C.get(), 7);
    EXPECT_EQ(Table->GetDeviceCount(0), 2);
    EXPECT_EQ(Table->GetDevice(0, 1), B.get());
    EXPECT_EQ(Table->GetDevice(0, 2), nullptr);
    EXPECT_EQ(Table->GetDevice(5, 0), nullptr);
    EXPECT_EQ(Table->GetDeviceCount(-1), 0);
    EXPECT_EQ(Table->GetDeviceCount(1), 0);
    EXPECT_EQ(Table->GetDevice(2, 0), C.get());
}

TEST_F(IPAddressTranslationTest, SelectionRules) {
    Table->AddAddress(Ip("10.0.0.1"));
    Table->AddDevices({A.get(), B.get()});
    EXPECT_EQ(Table->GetSelectedIndex(0), -1);
    EXPECT_EQ(Table->GetSelectedDevice(0), nullptr);

    Table->SetSelectedIndex(0, 1);
    EXPECT_EQ(Table->GetSelectedIndex(0), 1);
    EXPECT_EQ(Table->GetSelectedDevice(0), B.get());
    EXPECT_EQ(Table->DeviceForAddress(Ip("10.0.0.1")), B.get());

    // Valid indexes are 0 and 1, so 2 is one past the end. It is not refused: the row loses its
    // selected device and reports -2, which sets it apart from -1 for a row where nothing has been
    // chosen yet.
    Table->SetSelectedIndex(0, 2);
    EXPECT_EQ(Table->GetSelectedDevice(0), nullptr);
    EXPECT_EQ(Table->DeviceForAddress(Ip("10.0.0.1")), nullptr);
    EXPECT_EQ(Table->GetSelectedIndex(0), -2);
    // An index out of range is stuck: it is replaced only while the current one is valid.
    Table->SetSelectedIndex(0, 0);
    EXPECT_EQ(Table->GetSelectedIndex(0), -2);

    EXPECT_EQ(Table->GetSelectedIndex(1), -2);
    EXPECT_EQ(Table->GetSelectedIndex(-1), -2);
    Table->SetSelectedIndex(1, 0);
    EXPECT_EQ(Table->GetCount(), 1);
    EXPECT_EQ(Table->DeviceForAddress(Ip("10.9.9.9")), nullptr);
}

TEST_F(IPAddressTranslationTest, DescribeAddressNeedsASelectedCandidateWithAUnit) {
    Table->AddAddresses({Ip("10.0.0.1"), Ip("10.0.0.2")});
    Table->AddDevices({A.get(), B.get(), C.get()});
    QString unitID = "kept";
    QString deviceID = "kept";
    EXPECT_FALSE(Table->DescribeAddress(Ip("10.0.0.1"), unitID, deviceID));
    Table->SetSelectedIndex(0, 1);
    EXPECT_TRUE(Table->DescribeAddress(Ip("10.0.0.1"), unitID, deviceID));
    EXPECT_EQ(unitID, "UID7");
    EXPECT_EQ(deviceID, "IPRadio0");
    Table->SetSelectedIndex(1, 0);
    EXPECT_FALSE(Table->DescribeAddress(Ip("10.0.0.2"), unitID, deviceID)) << "C has no unit";
    EXPECT_FALSE(Table->DescribeAddress(Ip("10.0.0.3"), unitID, deviceID));
}

TEST_F(IPAddressTranslationTest, RemovingRows) {
    Table->AddAddresses({Ip("10.0.0.1"), Ip("10.0.0.2"), Ip("10.0.0.3"), Ip("10.0.0.4")});
    Table->AddDevices({A.get(), B.get(), C.get()});
    // Adding to a row directly does not compare addresses, so the last row gets A although A has
    // another address.
    Table->AddDeviceToRow(A.get(), 3);
    Table->SetSelectedIndex(0, 1);
    Table->SetSelectedIndex(3, 5);

    Table->DeleteRow(9);
    Table->DeleteRow(-1);
    EXPECT_EQ(Table->GetCount(), 4);
    Table->RemoveRowsWithoutDevices();
    EXPECT_EQ(Table->GetCount(), 3);
    EXPECT_EQ(Table->FindRow(Ip("10.0.0.3")), -1);

    // Three rows are left. The second has candidate C but no selection, and the last has index 5
    // with a single candidate, so both go and the row with B selected stays.
    Table->RemoveRowsWithoutSelection();
    ASSERT_EQ(Table->GetCount(), 1);
    for (int row = 0; row < Table->GetCount(); ++row)
        EXPECT_GE(Table->GetSelectedIndex(row), 0);
    EXPECT_EQ(Table->GetAddress(0), Ip("10.0.0.1"));
    Table->DeleteRow(0);
    EXPECT_EQ(Table->GetCount(), 0);
}
