/*
 * Checks how the first free host address of a network is found, where an address belongs in a list
 * of rows, and which listed network overlaps a given one. A test fills a project with units or
 * networks, runs an XML query over it and hands the result to the search under test, so the data
 * has to be in place before the query is executed. The fixture holds the project and the queries
 * for the length of a test. The last two tests reach the address search through the project model
 * and through the assignment of a new unit to its network.
 */
#include "project/QueryIPAddressFunctions.h"

#include "UnitTestSupport.h"

#include "definitions/ProjectModelFunctions.h"
#include "definitions/QueryConfigObjList.h"
#include "definitions/QueryNetworkFunctions.h"
#include "definitions/XMLReferenceQuery.h"
#include "foundation/Exceptions.h"
#include "foundation/IPAddressUtils.h"
#include "objectmodel/AddressFields.h"
#include "objectmodel/DataBaseCommon.h"
#include "project/NetworkObject.h"

#include "common/Raised.h"

#include <vector>

// The searches run over the results of real queries of a project whose "D8M" units are test units with
// a radio interface and whose "D8B" units have none.

namespace {

// The OrderBy on the radio address matters: the free address search walks the rows once and takes
// the first gap, so it needs them in ascending order.
constexpr const char* RadioQuery = R"(<ObjQuery StructRefID="/Units"><OrderBy>)"
                                   R"(<Field Name="EthDevs/IPRadio0/IPAddress"></Field></OrderBy>)"
                                   R"(<ListObjects>EthDevs/IPRadio0</ListObjects></ObjQuery>)";
// The units in list order, so that a unit without radio can stand between others.
constexpr const char* UnsortedRadioQuery =
    R"(<ObjQuery StructRefID="/Units"><ListObjects>EthDevs/IPRadio0</ListObjects></ObjQuery>)";

// Call AddUnits or AddNetwork first and Run afterwards. A test may keep several results of Run at
// once, because the vector holds pointers: when it grows, the pointers move and the query objects
// stay where they are.
class IPAddressSearchTest : public UnitTest {
protected:
    IPAddressSearchTest() : FProject(NewProject(QStringLiteral("Searches"))) {}
    // The queries were built on the raw project pointer, so they are dropped while the project
    // still exists.
    ~IPAddressSearchTest() override {
        FQueries.clear();
        FProject.reset();
    }

    // A unit per address, added without writing the file: a test unit whose radio has the address, or for
    // an empty text a broadcast group, which has no radio.
    void AddUnits(const QStringList& addresses) {
        TUnits& units = *FProject->Units();
        for (const QString& address : addresses) {
            std::unique_ptr<TUnitBase> unit = units.CreateUnit(address.isEmpty() ? "D8B" : "D8M");
            if (!address.isEmpty())
                TestUnit(unit.get())->Radio()->SetIPAddressValue(ParseIPAddress(address));
            // The release hands the unit over to the item list; until then the unique_ptr frees it
            // if setting the address throws.
            units.Items().Add(unit.release());
        }
    }
    // Radio units at base + 1 ... base + count.
    void AddUnitRange(const char* base, int count) {
        QStringList addresses;
        for (int i = 1; i <= count; ++i)
            addresses.append(IPAddressToStr(ParseIPAddress(QLatin1String(base)) + i));
        AddUnits(addresses);
    }
    TConfigObjListQuery& Run(const char* xml) {
        FQueries.push_back(TQueryViewBase::BuildFromXML<TConfigObjListQuery>(nullptr, FProject.get(),
                                                                             QString::fromUtf8(xml)));
        FQueries.back()->Execute(nullptr, nullptr, nullptr);
        // The cast needs no check, since the element just added was built as a
        // TConfigObjListQuery. The reference is valid as long as FQueries holds the query.
        return static_cast<TConfigObjListQuery&>(*FQueries.back());
    }
    // The values go in as text under their field names; the tests later find the address and mask
    // fields by these same names.
    TObjectBase* AddNetwork(const char* id, const char* address, const char* mask, bool isDefault = false) {
        TFieldValueList values;
        values.AddValue(QStringLiteral("NetworkID"), Variant(QLatin1String(id)));
        values.AddValue(QStringLiteral("NetworkName"), Variant("Net " + QLatin1String(id)));
        values.AddValue(QStringLiteral("NetworkAddress"), Variant(QLatin1String(address)));
        values.AddValue(QStringLiteral("NetworkAddressMask"), Variant(QLatin1String(mask)));
        values.AddValue(QStringLiteral("default"), Variant(isDefault ? 1 : 0));
        return FProject->GetNetworkList()->AddItemWithValueList(nullptr, values, true);
    }
    // Returns the row of the first overlapping network at or after start, or -1 if there is none.
    static int Overlapping(const TQueryViewBase& query, const char* address, const char* mask,
                           int start = 0) {
        return FindOverlappingNetwork(query, ParseIPAddress(QLatin1String(address)),
                                      ParseIPAddress(QLatin1String(mask)), start);
    }

    std::unique_ptr<TProject> FProject;
    std::vector<std::unique_ptr<TQueryViewBase>> FQueries;
};

// RaisedText gives the exception's class name, a colon and its message, so a comparison with this
// text checks the type as well.
const QString NoFreeAddress = QStringLiteral("ENoFreeIPAddress: No more available Radio IP Addresses");

// The free address, or what the search raised.
QString FreeAddress(const TQueryViewBase& query, const char* base, const char* mask) {
    // If the search raises, the assignment never takes place and the address stays empty, which is
    // how the return below tells the two outcomes apart.
    QString address;
    const QString raised = RaisedText([&] {
        address = FindFreeIPAddress(&query, ParseIPAddress(QLatin1String(base)),
                                    ParseIPAddress(QLatin1String(mask)));
    });
    return address.isEmpty() ? raised : address;
}

} // namespace

TEST_F(IPAddressSearchTest, TheFreeAddressIsTheFirstGapOfTheNetwork) {
    struct TCase {
        const char* Name;
        QStringList Units;
        const char* Base;
        const char* Mask;
        QString Expected;
    };
    const TCase cases[] = {
        {"a gap",
         {"192.168.50.1", "192.168.50.2", "192.168.50.4"},
         "192.168.50.0",
         "255.255.255.0",
         "192.168.50.3"},
        {"no units", {}, "192.168.50.0", "255.255.255.0", "192.168.50.1"},
        {"a far lower address",
         {"10.0.0.1", "192.168.50.1"},
         "192.168.50.0",
         "255.255.255.0",
         "192.168.50.2"},
        {"an address of another network above",
         {"192.168.50.1", "192.168.51.1"},
         "192.168.50.0",
         "255.255.255.0",
         "192.168.50.2"},
        {"the last network of all", {}, "255.255.255.255", "255.255.255.255", NoFreeAddress},
        {"no host in the network", {}, "10.0.0.4", "255.255.255.254", NoFreeAddress},
    };
    for (const TCase& c : cases) {
        FProject = NewProject(QString::fromLatin1(c.Name));
        AddUnits(c.Units);
        EXPECT_EQ(FreeAddress(Run(RadioQuery), c.Base, c.Mask), c.Expected) << c.Name;
    }
}

TEST_F(IPAddressSearchTest, TheBroadcastAddressIsNeverOffered) {
    // Hosts .1 to .253 are taken, which leaves .254 as the last one below the broadcast address
    // .255. Once .254 is used too, the search has to raise and not return .255.
    AddUnitRange("192.168.50.0", 253);
    EXPECT_EQ(FreeAddress(Run(RadioQuery), "192.168.50.0", "255.255.255.0"), "192.168.50.254");
    AddUnits({"192.168.50.254"});
    EXPECT_EQ(FreeAddress(Run(RadioQuery), "192.168.50.0", "255.255.255.0"), NoFreeAddress);
}

TEST_F(IPAddressSearchTest, ARowWithoutInterfaceMakesTheCandidateFree) {
    AddUnits({"192.168.50.1", "", "192.168.50.2"});
    // The unsorted query keeps the unit without radio at row 1. Row 0 moves the candidate from .1
    // to .2, then row 1 has no device and ends the walk, so .2 is returned although row 2 holds
    // it.
    const TConfigObjListQuery& query = Run(UnsortedRadioQuery);
    ASSERT_EQ(query.Count(), 3);
    EXPECT_NE(QueryRowDevice(query, 0), nullptr);
    EXPECT_EQ(QueryRowDevice(query, 1), nullptr);
    EXPECT_EQ(FreeAddress(query, "192.168.50.0", "255.255.255.0"), "192.168.50.2")
        << "the walk stops at the row without interface; the rows after it are not read";
    EXPECT_EQ(FindFreeIPAddress(nullptr, ParseIPAddress("192.168.50.0"), ParseIPAddress("255.255.255.0")),
              "192.168.50.1")
        << "no query, no rows";
}

TEST_F(IPAddressSearchTest, TheFieldsGiveTheNetwork) {
    AddUnits({"10.0.0.1", "10.0.0.2"});
    TObjectBase* network = AddNetwork("N1", "10.0.0.0", "255.255.255.252");
    auto* address = AsFieldIPAddress(network->FindField(QStringLiteral("NetworkAddress")));
    auto* mask = AsFieldIPAddress(network->FindField(QStringLiteral("NetworkAddressMask")));
    const TConfigObjListQuery& query = Run(RadioQuery);
    EXPECT_EQ(RaisedText([&] { FindFreeIPAddress(&query, address, mask); }), NoFreeAddress);
    // The same query is searched again with only the mask field changed: .3 is now an ordinary
    // host and is the first one free.
    mask->SetValueStr(QStringLiteral("255.255.255.0"));
    EXPECT_EQ(FindFreeIPAddress(&query, address, mask), "10.0.0.3");
    EXPECT_EQ(RaisedText([&] { FindFreeIPAddress(&query, address, nullptr); }),
              "Exception: FindFreeIPAddress: no network address or mask field");
}

TEST_F(IPAddressSearchTest, AddressPositions) {
    AddUnits({"10.0.0.10", "10.0.0.20", "10.0.0.30", "10.0.0.40"});
    const TConfigObjListQuery& query = Run(RadioQuery);
    struct TCase {
        const char* Address;
        int Start;
        bool Insert;
        int Expected;
    };
    // Rows 0 to 3 hold .10, .20, .30 and .40. With Insert the result is the first row from Start
    // whose address is equal or higher, so .35 gives row 3; without it only an equal address
    // counts. Searching .10 from row 1 for insertion gives 1, because row 0 is not looked at and
    // .20 is already higher. A result of -1 with Insert means that no row from Start on is equal
    // or higher.
    const TCase cases[] = {
        {"10.0.0.35", 0, true, 3},  {"10.0.0.35", 0, false, -1}, // between rows 2 and 3
        {"10.0.0.50", 0, true, -1}, {"10.0.0.50", 0, false, -1}, // above every row
        {"10.0.0.20", 0, false, 1}, {"10.0.0.10", 1, true, 1},   // equal; the start row honoured
        {"10.0.0.5", 0, false, -1}, {"10.0.0.5", 0, true, 0},    // below every row
        {"10.0.0.10", 4, true, -1},                              // the start row at the count
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FindAddressPosition(query, ParseIPAddress(QLatin1String(c.Address)), c.Start, c.Insert),
                  c.Expected)
            << c.Address << " from " << c.Start << (c.Insert ? " inserting" : "");
}

TEST_F(IPAddressSearchTest, ARowWithoutInterfaceIsItsOwnPosition) {
    AddUnits({"10.0.0.10", "", "10.0.0.30"});
    const TConfigObjListQuery& query = Run(UnsortedRadioQuery);
    // Row 1 has no address to compare, yet it ends the search and is returned even though an exact
    // match was asked for. The equal address in row 2 is found only when the search starts behind
    // row 1.
    EXPECT_EQ(FindAddressPosition(query, ParseIPAddress("10.0.0.30"), 0, false), 1);
    EXPECT_EQ(FindAddressPosition(query, ParseIPAddress("10.0.0.30"), 2, false), 2);
}

TEST_F(IPAddressSearchTest, OverlappingNetworks) {
    AddNetwork("A", "192.168.2.0", "255.255.255.0");
    AddNetwork("B", "10.1.2.0", "255.255.255.0");
    AddNetwork("C", "10.0.0.0", "255.255.255.252");
    // The order of the selected fields counts: the search reads the address from the first column
    // and the mask from the second. Rows 0, 1 and 2 are networks A, B and C.
    const TConfigObjListQuery& query = Run(R"(<ObjQuery StructRefID="/SystemNetworks/NetworkList">)"
                                           R"(<SelectFields>NetworkAddress,NetworkAddressMask</SelectFields>)"
                                           R"(</ObjQuery>)");
    EXPECT_EQ(Overlapping(query, "10.0.0.0", "255.0.0.0"), 1);
    EXPECT_EQ(Overlapping(query, "10.0.0.0", "255.0.0.0", 2), 2) << "from the start row";
    EXPECT_EQ(Overlapping(query, "10.0.0.0", "255.0.0.0", 3), -1);
    EXPECT_EQ(Overlapping(query, "192.168.1.0", "255.255.255.0"), -1);
    // Overlap also holds when the range asked for lies wholly inside a row: .128 to .255 is the
    // upper half of network A.
    EXPECT_EQ(Overlapping(query, "192.168.2.128", "255.255.255.128"), 0);
    // The range runs from .5 upwards, while network C ends at .3. Masking the start would give .0
    // and hit row 2.
    EXPECT_EQ(Overlapping(query, "10.0.0.5", "255.255.255.0"), -1) << "the start address is not masked";

    const TConfigObjListQuery& plain = Run(R"(<ObjQuery StructRefID="/SystemNetworks/NetworkList">)"
                                           R"(<SelectFields>NetworkAddress,NetworkAddress</SelectFields>)"
                                           R"(</ObjQuery>)");
    EXPECT_EQ(Overlapping(plain, "10.0.0.0", "255.0.0.0"), -1) << "a plain address is no mask";
    const TConfigObjListQuery& single = Run(R"(<ObjQuery StructRefID="/SystemNetworks/NetworkList">)"
                                            R"(<SelectFields>NetworkAddress</SelectFields></ObjQuery>)");
    EXPECT_EQ(Overlapping(single, "10.0.0.0", "255.0.0.0"), -1) << "no second column";
}

// ---- the program's entries ----

TEST_F(IPAddressSearchTest, TheProjectModelAnswersWithTheSearch) {
    // Both entries are tried on the same rows, one with the network's fields and one with plain
    // numbers, and have to agree on the gap between .1 and .3.
    AddUnits({"192.168.50.1", "192.168.50.3"});
    TObjectBase* network = AddNetwork("N1", "192.168.50.0", "255.255.255.0");
    TQueryViewBase& query = Run(RadioQuery);
    EXPECT_EQ(ProjectModel().FindFreeIPAddress(
                  &query, AsFieldIPAddress(network->FindField(QStringLiteral("NetworkAddress"))),
                  AsFieldIPAddress(network->FindField(QStringLiteral("NetworkAddressMask")))),
              "192.168.50.2");
    EXPECT_EQ(ProjectModel().FindFreeIPAddressInNetwork(&query, ParseIPAddress("192.168.50.0"),
                                                        ParseIPAddress("255.255.255.0")),
              "192.168.50.2");
}

TEST_F(IPAddressSearchTest, ANewRadioUnitGetsTheFirstFreeAddressOfItsNetwork) {
    TProjectModelFunctionTable& table = ProjectModel().Table();
    // The function table is shared beyond this test, so it is copied before two entries are
    // replaced and put back at the end. The checks in between are EXPECTs, because a failed ASSERT
    // would return before the table is restored.
    const TProjectModelFunctionTable saved = table;
    table.AsUnitD8M = [](TObject* object) -> TObjectBase* { return TestUnit(object); };
    table.IsRadioUnit = [](TObject* object) { return TestUnit(object) != nullptr; };
    auto* list = FViews.Definitions()->FindOrCreateByPath<TXMLReferenceQueryList>(
        QStringLiteral(R"(Views[@ID="Global"]/ProjectViews/ObjQueries[@ID="Persistent"])"), true);
    // Keeping the attached queries in FQueries keeps them alive during the assignment and lets the
    // destructor drop them before the project.
    FQueries = AttachDefinitionQueries(FProject.get(), list);
    AddNetwork("default", "192.168.50.0", "255.255.255.0", true);
    // On network default .1, .2 and .4 are taken, so .3 is the first gap. The unit on N9 holds
    // just that address; if it were counted, the result would be .5.
    const std::pair<const char*, const char*> others[] = {{"default", "192.168.50.1"},
                                                          {"default", "192.168.50.2"},
                                                          {"N9", "192.168.50.3"},
                                                          {"default", "192.168.50.4"}};
    for (const auto& [network, address] : others) {
        TTestUnit* unit = TestUnit(AddUnit(*FProject, QStringLiteral("D8M"), QString()));
        unit->SetRadioNetworkID(QLatin1String(network));
        unit->Radio()->SetIPAddressValue(ParseIPAddress(QLatin1String(address)));
    }
    TTestUnit* added = TestUnit(AddUnit(*FProject, QStringLiteral("D8M"), QStringLiteral("New")));
    AssignUnitToDefaultRadioNetwork(nullptr, added);
    EXPECT_EQ(added->RadioNetworkID(), "default");
    EXPECT_EQ(added->Radio()->GetIPAddressStr(), "192.168.50.3")
        << "the unit on another network does not count";
    table = saved;
}
