/*
 * Tests the functions that collect gateway networks, look up radio networks, fill in locales and
 * build query text. The fixture adds a network list to the object tree and plugs small lambdas
 * into the shared project model table, through which the tested code asks about objects. Tests add
 * units and networks with Gateway and Network, call a function, then compare its result or the
 * changed fields. The table and the country list outlive a single test, so the fixture clears them
 * when it is destroyed.
 */
#include "QueryTestObjects.h"

#include "definitions/ProjectModelFunctions.h"
#include "definitions/QueryNetworkFunctions.h"
#include "definitions/QueryUnit.h"
#include "foundation/IPAddressUtils.h"

#include "common/Printers.h"
#include "common/Raised.h"

namespace {

// Units with gateway networks, and system networks under "/SystemNetworks/NetworkList".
class NetworkQueryTest : public QueryTest {
protected:
    NetworkQueryTest() {
        auto* system =
            FRoot->AddChild("SystemNetworks", TObjectBasic::BuildWithParent<TQTObject>(FRoot.get()));
        FNetworks = system->AddChild("NetworkList", TObjectBasic::BuildWithParent<TQTList>(system));
        ProjectModel().Table().AsNetwork = [](TObject* o) { return dynamic_cast<TObjectBase*>(o); };
        // Reads FCountry at call time, so a test can change the country between two calls.
        ProjectModel().Table().DefaultCountryCode = [this](TObject*) { return FCountry; };
        CountryTable() = {{"AU", "2", "AU915"}, {"US", "3", "US915"}};
    }
    // The table holds a lambda that captured this fixture. Without the reset it would keep a
    // dangling pointer into the next test.
    ~NetworkQueryTest() override {
        ProjectModel().Reset();
        CountryTable().clear();
    }

    TQTObject* Gateway(const QString& name, int mode, const QString& address, const QString& mask,
                       const QString& radioNetwork) {
        TQTObject* unit = FUnits->AddItem(name, 0);
        unit->AddField("GatewayMode", QString::number(mode));
        unit->AddField<TFieldString>("RadioNetworkID", radioNetwork);
        auto* devs = unit->AddChild("EthDevs", TObjectBasic::BuildWithParent<TQTObject>(unit));
        auto* eth0 = devs->AddChild("eth0", TObjectBasic::BuildWithParent<TQTObject>(devs));
        eth0->AddField<TFieldIPAddress>("IPNetworkAddress", address);
        eth0->AddField<TFieldIPAddressMask>("IPNetworkMask", mask);
        return unit;
    }
    // The type starts as "1", which no row of the country table uses, so a test can tell whether
    // an upgrade changed it. The same ID may be added more than once.
    TQTObject* Network(const QString& id, const QString& locale = {}) {
        TQTObject* network = FNetworks->AddItem(id, 0);
        network->AddField<TFieldString>("NetworkID", id);
        network->AddField<TFieldString>("Locale", locale);
        network->AddField<TFieldString>("NetworkType", "1");
        network->AddField<TFieldString>("NetworkName", "Name " + id);
        network->AddField<TFieldIPAddress>("NetworkAddress", "192.168.50.0");
        network->AddField<TFieldIPAddressMask>("NetworkAddressMask", "255.255.255.0");
        return network;
    }

    TQTList* FNetworks = nullptr;
    QString FCountry;
};

TNetworkAddressAndID Entry(const char* address, const char* mask, const char* id) {
    return {ParseIPAddress(address), ParseIPAddress(mask), id};
}

} // namespace

TEST_F(NetworkQueryTest, GatewaysOnOneRadioNetworkWithOverlappingNetworksGiveOneEntry) {
    Gateway("G0", 1, "10.0.0.0", "255.255.0.0", "R1");
    Gateway("G1", 1, "10.0.1.0", "255.255.255.0", "R1");
    Gateway("G2", 1, "10.0.1.0", "255.255.255.0", "R2");
    Gateway("N", 0, "172.16.0.0", "255.255.0.0", "R1");
    // Ordered by mask, then address: the /16 comes first.
    const TNetworkAddressAndIDArray expected{Entry("10.0.0.0", "255.255.0.0", "R1"),
                                             Entry("10.0.1.0", "255.255.255.0", "R2")};
    EXPECT_EQ(CollectGatewayNetworks(nullptr, FUnits), expected);
}

// Two networks with the same ID give null, just as none does; the lookup does not pick the first.
TEST_F(NetworkQueryTest, RadioNetworkByIDNeedsExactlyOneAndEscapesTheID) {
    TQTObject* odd = Network("'\"<&");
    Network("shared");
    Network("shared");
    TQTObject* unit = FUnits->AddItem("U0", 0);
    EXPECT_EQ(FindRadioNetworkByID(nullptr, unit, "'\"<&"), odd);
    EXPECT_EQ(FindRadioNetworkByID(nullptr, unit, "shared"), nullptr);
    EXPECT_EQ(FindRadioNetworkByID(nullptr, unit, "none"), nullptr);
    EXPECT_EQ(XmlAttributeText("a'b\"c<d>e&f"), "a&apos;b&quot;c&lt;d&gt;e&amp;f");
    // The value sits between single quotes in the query text, so an unescaped apostrophe would end
    // it early.
    EXPECT_TRUE(RadioNetworkByIDQueryText("x'y").contains("Value='x&apos;y'"));
}

// "XX" is not in the country table, so nothing is upgraded. With "US", the network already set to
// "AU" keeps both its locale and type "1", while the empty one takes "US" and type "3" from the
// table row.
TEST_F(NetworkQueryTest, NetworkLocaleIsFilledOnlyWhenEmptyAndTheCountryIsKnown) {
    TQTObject* set = Network("A", "AU");
    TQTObject* empty = Network("B");
    FCountry = "XX";
    EXPECT_FALSE(UpgradeNetworkLocale(nullptr, nullptr, nullptr, empty));
    FCountry = "US";
    EXPECT_FALSE(UpgradeNetworkLocale(nullptr, nullptr, nullptr, set));
    EXPECT_EQ(set->FindField("Locale")->GetValueStr(), "AU");
    EXPECT_EQ(set->FindField("NetworkType")->GetValueStr(), "1");
    EXPECT_TRUE(UpgradeNetworkLocale(nullptr, nullptr, nullptr, empty));
    EXPECT_EQ(empty->FindField("Locale")->GetValueStr(), "US");
    EXPECT_EQ(empty->FindField("NetworkType")->GetValueStr(), "3");
    EXPECT_EQ(GetDefaultLocale(nullptr, nullptr), "US");
}

TEST_F(NetworkQueryTest, MatchingQueriesInsertTheirValues) {
    const QString radio = MatchingRadioNetworksQueryText(2, "A\"U", ParseIPAddress("192.168.50.7"));
    // The quote in the locale must arrive as &quot; because this value is enclosed in double
    // quotes.
    EXPECT_TRUE(radio.contains("Value=\"2\"><Cond Field1=\"Locale\" Value=\"A&quot;U\">"));
    EXPECT_TRUE(radio.contains("Value=\"192.168.50.7\""));
    EXPECT_TRUE(MatchingMeshNetworksQueryText(4, "EU", 0).contains("Value=\"0.0.0.0\""));
    EXPECT_EQ(CreateUnitsGatewayQuery(nullptr, FUnits)->ClassType().ClassName(), "TUnitsGatewayQuery");
    // Emptying an entry makes the call through it throw, so a model function that was never
    // supplied is noticed at once.
    ProjectModel().Table().AsUnitD8M = {};
    EXPECT_THROW(ProjectModel().AsUnitD8M(nullptr), Exception) << "an entry no layer filled";
}

TEST_F(NetworkQueryTest, AssigningToTheDefaultNetworkNeedsARadioUnitAndItsProject) {
    TQTObject* unit = FUnits->AddItem("U0", 0);
    bool radio = false;
    ProjectModel().Table().AsUnitD8M = [](TObject* o) { return dynamic_cast<TObjectBase*>(o); };
    // Captures the local flag by reference, so setting it below changes the answer without
    // installing a new function. The fixture's destructor drops the lambda after the local is
    // gone.
    ProjectModel().Table().IsRadioUnit = [&radio](TObject*) { return radio; };
    // A unit that is not a radio unit is left alone without an exception. Once the flag is true,
    // the same call gets as far as looking for the project, which this tree does not have, and
    // raises.
    AssignUnitToDefaultRadioNetwork(nullptr, unit);
    radio = true;
    EXPECT_EQ(RaisedText([&] { AssignUnitToDefaultRadioNetwork(nullptr, unit); }),
              "Exception: Internal Error - Project not found");
}
