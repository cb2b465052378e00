/*
 * Checks the rules that tie units to radio networks: locale fields copied from the country table,
 * network locales passed on to units, the address queries, and the assignment of a unit to the
 * default network with a free address. The fixture puts its own functions into the global project
 * model table, through which the program's code recognises units and looks for addresses, and
 * clears them again at the end. Tests add units and networks straight to the project's lists, call
 * one operation and compare field texts. Assignment also needs the shipped persistent queries,
 * which a test attaches first.
 */
#include "ProjectFixtures.h"

#include "definitions/ProjectModelFunctions.h"
#include "definitions/QueryNetworkFunctions.h"
#include "definitions/QueryUnit.h"
#include "definitions/XMLReferenceConfigObject.h"
#include "definitions/XMLReferenceQuery.h"
#include "foundation/Exceptions.h"
#include "foundation/IPAddressUtils.h"
#include "objectmodel/ConfigObjects.h"
#include "objectmodel/DataBaseCommon.h"
#include "objectmodel/FieldDynamic.h"
#include "project/NetworkObject.h"
#include "project/UnitsObject.h"

#include "common/Fixtures.h"
#include "common/Printers.h"
#include "common/Raised.h"

#include <QSet>
#include <QStringList>

#include <vector>

// Units are fixture objects made from a small unit definition until the unit classes exist; the project,
// its networks, the shipped queries and the country tables are the program's own.

namespace {

// Filled by position in braces, so the order of the members matters. A unit that gives no mask or
// type gets a /24 mask and network type 0.
struct TUnitValues {
    const char* Name;
    const char* Network;
    const char* Locale;
    const char* Address;
    const char* Mask = "255.255.255.0";
    int NetworkType = 0;
};

// The first address of the network after the network address that no listed device uses.
QString FreeAddress(TQueryViewBase* query, std::uint32_t network, std::uint32_t mask) {
    // Takes the addresses in column 0 of the query as used; a null query means that none are.
    QSet<std::uint32_t> used;
    for (int row = 0; query && row < query->Count(); ++row)
        if (auto* device = AsObjectBasic(query->ItemResultObjectByIndex(row, 0)))
            used.insert(ParseIPAddress(device->FindField(QStringLiteral("IPAddress"))->GetValueStr()));
    for (std::uint32_t address = network + 1; address <= LastHostAddress(network, mask); ++address)
        if (!used.contains(address))
            return IPAddressToStr(address);
    // The assignment code turns this into a message that names the full network.
    throw ENoFreeIPAddress::Create();
}

// Owns the project, the attached queries and the unit definitions. FNotD8M holds the IDs of units
// that are to be treated as some other kind.
class ProjectNetworkQueriesTest : public ProjectTest {
protected:
    ProjectNetworkQueriesTest() {
        FUnitDefinitions.LoadFromFile(FixturesFolder() + "/definitions/ProjectUnits.xml");
        // The reference manager must exist before AddUnit can look up the TestUnit definition in
        // it.
        FUnitDefinitions.CreateReferenceManager();
        LoadCountryAndUnitTypeTables();
        TProjectModelFunctionTable& table = ProjectModel().Table();
        // The set is read at each call, so a test may add an ID before or after it creates the
        // unit. An object that is no TObjectBase gives null.
        table.AsUnitD8M = [this](TObject* object) {
            auto* unit = AsObjectBase(object);
            return unit && !FNotD8M.contains(unit->FindField(QStringLiteral("UnitID"))->GetValueStr())
                       ? unit
                       : nullptr;
        };
        table.IsRadioUnit = [](TObject*) { return true; };
        table.UnitType = [](TObject*) { return QStringLiteral("D8M"); };
        table.FindFreeIPAddressInNetwork = &FreeAddress;
        // NewProject sets the country to AU, which is where the AU locales expected below come
        // from.
        FProject = NewProject("Radio");
    }
    ~ProjectNetworkQueriesTest() override {
        // The queries are views of the project, so they go before it. The table entries go last,
        // as one of them captures this and the table outlives the fixture; the country and unit
        // type tables are emptied so the next test starts clean.
        FQueries.clear();
        FProject.reset();
        TProjectModelFunctionTable& table = ProjectModel().Table();
        table.AsUnitD8M = {};
        table.IsRadioUnit = {};
        table.UnitType = {};
        table.FindFreeIPAddressInNetwork = {};
        CountryTable().clear();
        UnitTypeTable().clear();
    }

    // Builds a unit from the fixture definition, fills it and appends it to the project's unit
    // list. The name serves as the UnitID too, which is the key FNotD8M is checked against.
    TObjectBase* AddUnit(const TUnitValues& values) {
        auto* definition =
            static_cast<TXMLReferenceBase*>(FUnitDefinitions.ReferenceManager())
                ->FindOrCreateByPath<TXMLReferenceBaseObject>(QStringLiteral("TestUnit"), true);
        auto unit =
            TObjectBasic::BuildFromDefinition<TObjectBase>(FProject->Units(), definition, &FViews, &FObjects);
        unit->SetName(QLatin1String(values.Name));
        const std::pair<const char*, QString> fields[] = {
            {"UnitID", QLatin1String(values.Name)},
            {"RadioNetworkID", QLatin1String(values.Network)},
            {"RadioNetworkType", QString::number(values.NetworkType)},
            {"ID_Locale", QLatin1String(values.Locale)},
            {"EthDevs/IPRadio0/IPAddress", QLatin1String(values.Address)},
            {"EthDevs/IPRadio0/IPNetworkMask", QLatin1String(values.Mask)}};
        // The names may be paths, so the radio address is set on the nested IPRadio0 device rather
        // than on the unit.
        for (const auto& [path, text] : fields)
            unit->FindField(QLatin1String(path))->SetValueStr(text);
        // The plain pointer is taken first, because release() empties the unique_ptr as it hands
        // the unit to the list. Callers get a pointer they do not own.
        TObjectBase* added = unit.get();
        FProject->Units()->Items().Add(unit.release());
        return added;
    }
    // The network name is "Net " plus the ID, so a test can tell which of the two a message shows.
    // Networks are not the default unless asked.
    TObjectBase* AddNetwork(const QString& id, int type, const QString& locale, const QString& address,
                            const QString& mask = QStringLiteral("255.255.255.0"), bool isDefault = false) {
        TFieldValueList values;
        values.AddValue(QStringLiteral("NetworkID"), Variant(id));
        values.AddValue(QStringLiteral("NetworkName"), Variant("Net " + id));
        values.AddValue(QStringLiteral("NetworkType"), Variant(type));
        values.AddValue(QStringLiteral("Locale"), Variant(locale));
        values.AddValue(QStringLiteral("NetworkAddress"), Variant(address));
        values.AddValue(QStringLiteral("NetworkAddressMask"), Variant(mask));
        values.AddValue(QStringLiteral("default"), Variant(isDefault ? 1 : 0));
        return FProject->GetNetworkList()->AddItemWithValueList(nullptr, values, true);
    }
    // The shipped persistent queries as views of the project, as the shell attaches them.
    void AttachPersistentQueries() {
        auto* list = FViews.Definitions()->FindOrCreateByPath<TXMLReferenceQueryList>(
            QStringLiteral(R"(Views[@ID="Global"]/ProjectViews/ObjQueries[@ID="Persistent"])"), true);
        // The vector owns the queries, while the project knows them as registered views.
        FQueries = AttachDefinitionQueries(FProject.get(), list);
    }
    static QString Text(TObjectBase* object, const char* path) {
        return object->FindField(QLatin1String(path))->GetValueStr();
    }
    static QStringList Texts(TObjectBase* object, const QStringList& paths) {
        QStringList texts;
        for (const QString& path : paths)
            texts.append(object->FindField(path)->GetValueStr());
        return texts;
    }
    // Gives the text of the exception raised by the assignment, with its class name in front, for
    // comparison as one string.
    QString Assign(TObjectBase* unit) {
        return RaisedText([&] { AssignUnitToDefaultRadioNetwork(nullptr, unit); });
    }

    TXMLBase FUnitDefinitions{nullptr};
    std::unique_ptr<TProject> FProject;
    std::vector<std::unique_ptr<TQueryViewBase>> FQueries;
    QSet<QString> FNotD8M;
};

// These three are set together from one country row, so a unit with just ID_Locale filled shows
// that the row was not applied.
const QStringList LocaleFields{"ID_Locale", "IDRadioType", "ID_ProductName"};
const QStringList NetworkFields{"NetworkName",    "NetworkType",       "Locale", "NetworkID", "default",
                                "NetworkAddress", "NetworkAddressMask"};

} // namespace

TEST_F(ProjectNetworkQueriesTest, UnitLocaleFieldsComeFromTheCountryRowTogether) {
    TObjectBase* unit = AddUnit({"U1", "N", "", "10.0.0.1"});
    // A country code that is not in the table leaves all three fields as they were.
    SetUnitLocaleFields(nullptr, "XX", unit);
    EXPECT_EQ(Texts(unit, LocaleFields), QStringList({"", "", ""}));
    // A null unit is accepted and nothing happens.
    SetUnitLocaleFields(nullptr, "US", nullptr);
    SetUnitLocaleFields(nullptr, "US", unit);
    EXPECT_EQ(Texts(unit, LocaleFields), QStringList({"US", "US915", "D8M"}));
    // A second call replaces the earlier values, so no part of the US row remains.
    SetUnitLocaleFields(nullptr, "EU", unit);
    EXPECT_EQ(Texts(unit, LocaleFields), QStringList({"EU", "EU868", "D8M"}));
}

TEST_F(ProjectNetworkQueriesTest, ANetworksLocaleReachesOnlyItsDifferingD8MUnits) {
    TObjectBase* network = AddNetwork("N1", 3, "US", "10.0.0.0");
    TObjectBase* differs = AddUnit({"U1", "N1", "AU", "10.0.0.1", "255.255.255.0", 3});
    // The locale already agrees and just the network type differs, 2 against 3. That is enough, as
    // the filled radio type and product show.
    TObjectBase* otherType = AddUnit({"U2", "N1", "US", "10.0.0.2", "255.255.255.0", 2});
    // Locale and type both agree, so the unit is skipped and its empty radio type and product stay
    // empty.
    TObjectBase* same = AddUnit({"U3", "N1", "US", "10.0.0.3", "255.255.255.0", 3});
    TObjectBase* elsewhere = AddUnit({"U4", "N2", "AU", "10.0.0.4"});
    // On the right network and with a differing locale, so only its absence from the D8M units
    // keeps it unchanged.
    TObjectBase* notD8M = AddUnit({"U5", "N1", "AU", "10.0.0.5"});
    FNotD8M.insert("U5");
    ApplyNetworkLocaleToUnits(nullptr, nullptr, network);
    EXPECT_EQ(Texts(differs, LocaleFields), QStringList({"US", "US915", "D8M"}));
    EXPECT_EQ(Texts(otherType, LocaleFields), QStringList({"US", "US915", "D8M"}));
    EXPECT_EQ(Texts(same, LocaleFields), QStringList({"US", "", ""}));
    EXPECT_EQ(Texts(elsewhere, LocaleFields), QStringList({"AU", "", ""}));
    EXPECT_EQ(Texts(notD8M, LocaleFields), QStringList({"AU", "", ""}));
}

TEST_F(ProjectNetworkQueriesTest, UpgradingFillsEmptyNetworkLocalesFromTheProjectsCountry) {
    // Type 1 goes with an empty locale; the upgrade fills in the project's AU and moves the type
    // to 2 with it.
    TObjectBase* empty = AddNetwork("N1", 1, "", "10.0.0.0");
    TObjectBase* set = AddNetwork("N2", 3, "US", "10.1.0.0");
    TObjectBase* onEmpty = AddUnit({"U1", "N1", "", "10.0.0.1", "255.255.255.0", 1});
    // Its network already has a locale and is left alone, but the unit still disagrees with it and
    // is brought from AU to US.
    TObjectBase* onSet = AddUnit({"U2", "N2", "AU", "10.1.0.1", "255.255.255.0", 3});
    UpgradeNetworksLocale(nullptr, nullptr, FProject.get(), {empty, set});
    EXPECT_EQ(Texts(empty, {"NetworkType", "Locale"}), QStringList({"2", "AU"}));
    EXPECT_EQ(Texts(set, {"NetworkType", "Locale"}), QStringList({"3", "US"}));
    EXPECT_EQ(Texts(onEmpty, LocaleFields), QStringList({"AU", "AU915", "D8M"}));
    EXPECT_EQ(Texts(onSet, LocaleFields), QStringList({"US", "US915", "D8M"}));
    EXPECT_EQ(GetDefaultLocale(nullptr, FProject.get()), "AU");
}

TEST_F(ProjectNetworkQueriesTest, UnitsByRadioAddressAndTheRadioNetworkOfAUnit) {
    AddUnit({"A", "N", "", "10.0.0.9"});
    AddUnit({"B", "N", "", "10.0.0.5", "255.255.0.0"});
    TObjectBase* c = AddUnit({"C", "N", "", "10.0.0.3"});
    auto units = CreateUnitsByRadioAddressQuery(nullptr, FProject->Units());
    units->Execute(nullptr, nullptr, nullptr);
    QStringList names;
    for (int row = 0; row < units->Count(); ++row)
        names.append(AsObjectBase(units->Item(row))->Name());
    EXPECT_EQ(names, QStringList({"B", "C", "A"}));

    AddNetwork("Wire", 1, "", "10.0.0.0");
    // Has the same address range as Wire but another type and locale, and is left out of the
    // result.
    AddNetwork("Radio", 2, "AU", "10.0.0.0");
    AddNetwork("Far", 1, "", "10.1.0.0", "255.255.0.0");
    AddNetwork("Wide", 1, "", "10.0.0.0", "255.0.0.0");
    auto networks = CreateRadioNetworkOfUnitQuery(nullptr, c);
    networks->Execute(nullptr, nullptr, nullptr);
    ASSERT_EQ(networks->Count(), 2);
    EXPECT_EQ(networks->GetKeyText(0), "Wire");
    EXPECT_EQ(networks->GetKeyText(1), "Wide");
    EXPECT_EQ(networks->ItemFieldByIndex(0, 0)->GetValueStr(), "Wire");
}

TEST_F(ProjectNetworkQueriesTest, ADefaultNetworkIsCreatedWithItsExactValues) {
    // With no country set the network gets type 1 and an empty locale; with US, in the second
    // call, it gets type 3 and that locale.
    FProject->SetCountryCodeDefault({});
    CreateDefaultRadioNetwork(nullptr, FProject.get());
    FProject->SetCountryCodeDefault("US");
    CreateDefaultRadioNetwork(nullptr, FProject.get());
    TNetworkList* list = FProject->GetNetworkList();
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(Texts(AsObjectBase(list->GetItem(0)), NetworkFields),
              QStringList({"RadioNetwork", "1", "", "default", "1", "192.168.50.0", "255.255.255.0"}));
    TObjectBase* second = AsObjectBase(list->GetItem(1));
    EXPECT_EQ(Texts(second, NetworkFields),
              QStringList({"RadioNetwork", "3", "US", "RadNet1", "1", "192.168.50.0", "255.255.255.0"}))
        << "\"default\" is taken: the list gives the second its own ID";
    // The system address is not a fixed value, so its range is checked and then that the project
    // reports the same one. Text that is no number would convert to 0 and fail the lower bound.
    const int address = Text(second, "SystemAddress").toInt();
    EXPECT_GE(address, 1);
    EXPECT_LE(address, 35534);
    EXPECT_EQ(FProject->SystemAddress(), address);
}

// Goes through the failures in the order the assignment meets them, repairing one before each next
// try.
TEST_F(ProjectNetworkQueriesTest, AssigningNeedsBothQueriesAndOneDefaultNetwork) {
    TObjectBase* unit = AddUnit({"U1", "", "", "192.168.2.1"});
    EXPECT_EQ(Assign(unit), "Exception: Internal Error - Could not find Radio Network query");
    AttachPersistentQueries();
    TObject* fallback = FProject->GetViews(TProject::DefaultRadioNetworkQueryName).value(0);
    // FQueries still owns the query, so this just hides it from the project and it can be
    // registered again below.
    FProject->UnregisterView(fallback);
    EXPECT_EQ(Assign(unit), "Exception: Internal Error - Could not find Default Radio Network Query");
    FProject->RegisterView(fallback);
    // A network exists but is not marked as default. The assignment then asks the user to choose,
    // whereas with an empty list it creates a default network itself.
    AddNetwork("N1", 2, "AU", "10.0.0.0");
    EXPECT_EQ(Assign(unit),
              "Exception: No Default System Radio Network selected !\r\n\r\nSelect or create a new "
              "default Radio Network on the System Radio Networks page");
    // The failed attempts left the unit without a network.
    EXPECT_EQ(Text(unit, "RadioNetworkID"), "");
}

TEST_F(ProjectNetworkQueriesTest, AUnitGoesOnTheDefaultNetworkWithAFreeAddress) {
    AttachPersistentQueries();
    // Uses the first address of the default network under the ID that network will get, so .1 is
    // taken once it exists.
    AddUnit({"Other", "default", "AU", "192.168.50.1"});
    AddUnit({"Elsewhere", "N9", "AU", "192.168.50.2"});
    TObjectBase* unit = AddUnit({"New", "", "", "192.168.2.1"});
    FNotD8M.insert("Plain");
    TObjectBase* plain = AddUnit({"Plain", "", "", "192.168.2.1"});
    AssignUnitToDefaultRadioNetwork(nullptr, plain);
    // A unit that is not a D8M is passed over before a default network is created for it.
    EXPECT_EQ(FProject->GetNetworkList()->Count(), 0);

    AssignUnitToDefaultRadioNetwork(nullptr, unit);
    ASSERT_EQ(FProject->GetNetworkList()->Count(), 1);
    EXPECT_EQ(Text(AsObjectBase(FProject->GetNetworkList()->GetItem(0)), "Locale"), "AU");
    // The unit takes its locale fields, address and mask from the new network; .1 is used by
    // Other, so it gets .2.
    EXPECT_EQ(Texts(unit, {"RadioNetworkID", "ID_Locale", "IDRadioType", "ID_ProductName",
                           "EthDevs/IPRadio0/IPAddress", "EthDevs/IPRadio0/IPNetworkMask"}),
              QStringList({"default", "AU", "AU915", "D8M", "192.168.50.2", "255.255.255.0"}));
    EXPECT_EQ(FProject->GetDefaultRadioNetwork(), FProject->GetNetworkList()->GetItem(0));
}

TEST_F(ProjectNetworkQueriesTest, AFullDefaultNetworkNamesItself) {
    AttachPersistentQueries();
    AddNetwork("Small", 2, "AU", "10.0.0.0", "255.255.255.252", true);
    AddUnit({"A", "Small", "AU", "10.0.0.1"});
    AddUnit({"B", "Small", "AU", "10.0.0.2"});
    TObjectBase* unit = AddUnit({"C", "", "", "192.168.2.1"});
    // The message shows the network's name, "Net Small", and not its ID.
    EXPECT_EQ(Assign(unit), "Exception: No more available Radio IP Addresses for Network 'Net Small'");
    // The network ID is already on the unit when the address search fails, while the old address
    // is kept.
    EXPECT_EQ(Text(unit, "RadioNetworkID"), "Small");
    EXPECT_EQ(Text(unit, "EthDevs/IPRadio0/IPAddress"), "192.168.2.1");
}
