/*
 * Checks route tables and their entries as they are built from XML definitions. The first half
 * uses small fixture definitions to show which fields a route binds and how it finds its table.
 * The second half builds a unit of type D8M, fills its routing table with two routes and sends
 * them through the project file and the module configuration. Both round trips write from one
 * unit, read into a fresh one and compare the rows as text.
 */
#include "project/InterfaceRouteObject.h"

#include "ProjectFixtures.h"
#include "ProjectTestSupport.h"

#include "definitions/ClassListRegisterer.h"
#include "definitions/XMLReferenceConfigObject.h"
#include "objectmodel/AddressFields.h"
#include "objectmodel/BooleanField.h"
#include "objectmodel/DataBaseCommon.h"
#include "objectmodel/EnumFields.h"
#include "objectmodel/TextFields.h"
#include "project/XMLConfig.h"

#include "common/Fixtures.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// The order matters: BoundFields collects its names in this order and Rows uses it for its cells,
// so both can be compared as plain lists.
const QStringList AllRouteFields{"Name",      "Destination", "Interface",  "Netmask",
                                 "NetworkID", "AutoCreated", "GWIPLookup", "Enabled"};

// The names of the fields the route bound, each as the field it is bound to calls itself.
QStringList BoundFields(const TInterfaceRouteEntry& route) {
    const TFieldDynamic* fields[] = {
        route.NameField(),      route.DestinationField(), route.InterfaceField(),  route.NetmaskField(),
        route.NetworkIDField(), route.AutoCreatedField(), route.GWIPLookupField(), route.EnabledField()};
    QStringList names;
    // A field the route did not bind is null and is skipped, so a missing binding shows up as a
    // missing name.
    for (const TFieldDynamic* field : fields)
        if (field)
            names.append(field->FieldName());
    return names;
}

// The result is null when the table's items are not routes, so callers that need one check it
// first.
TInterfaceRouteEntry* AddRoute(TObjectListBase& table) {
    return AsInterfaceRouteEntry(table.AddObject(table.CreateItem(), false));
}

// Route tables of tests/fixtures/definitions/InterfaceRoutes.xml with the program's registrations.
class InterfaceRouteTest : public testing::Test {
protected:
    InterfaceRouteTest() {
        // The definitions must be loaded before the Object element can be looked up, and the unit
        // is built from that element.
        FApp.LoadFromFile(FixturesFolder() + QStringLiteral("/definitions/InterfaceRoutes.xml"));
        FApp.CreateReferenceManager();
        auto* definition =
            FApp.Definitions()->FindOrCreateByPath<TXMLReferenceBaseObject>(QStringLiteral("Object"), true);
        FUnit = TObjectBasic::BuildFromDefinition<TObjectBase>(nullptr, definition, &FApp, &FApp);
    }
    TObjectListBase& Table(const char* id) const {
        return *AsObjectListBase(FUnit->FindObjectBase(QLatin1String(id)));
    }

    // Members are destroyed in reverse order, so the unit goes before the application that holds
    // its definition, and the context outlives both.
    TApplicationContext FContext;
    TXMLApp FApp{nullptr};
    std::unique_ptr<TObjectBase> FUnit;
};

} // namespace

TEST_F(InterfaceRouteTest, TheDefinitionsBuildBothClasses) {
    EXPECT_EQ(FindObjectClass("TInterfaceRouteTable"), &TInterfaceRouteTable::ClassRef());
    EXPECT_EQ(FindObjectClass("TInterfaceRouteEntry"), &TInterfaceRouteEntry::ClassRef());
    TObjectListBase& table = Table("Full");
    EXPECT_EQ(AsInterfaceRouteTable(&table), &table);
    TInterfaceRouteEntry* route = AddRoute(table);
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(AsInterfaceRouteEntry(route), route);
    EXPECT_EQ(AsInterfaceRouteTable(route), nullptr);
    EXPECT_EQ(AsInterfaceRouteEntry(&table), nullptr);
    EXPECT_EQ(AsInterfaceRouteTable(nullptr), nullptr);
    EXPECT_EQ(AsInterfaceRouteEntry(nullptr), nullptr);
}

TEST_F(InterfaceRouteTest, RoutesBindTheFieldsOfTheirNameAndKind) {
    // The expected names keep the order of AllRouteFields with the unbound ones left out.
    // NoGateway binds seven of the eight, all but GWIPLookup, and OtherKinds keeps just two. A
    // field left unbound does not stop the route from being created.
    const std::pair<const char*, QStringList> cases[] = {
        {"Full", AllRouteFields},
        {"NoGateway", {"Name", "Destination", "Interface", "Netmask", "NetworkID", "AutoCreated", "Enabled"}},
        {"PlainNetmask",
         {"Name", "Destination", "Interface", "NetworkID", "AutoCreated", "GWIPLookup", "Enabled"}},
        {"OtherKinds", {"Destination", "Enabled"}},
    };
    for (const auto& [table, bound] : cases)
        EXPECT_EQ(BoundFields(*AddRoute(Table(table))), bound) << table;
}

TEST_F(InterfaceRouteTest, TheInterfaceReadsItsIDText) {
    TInterfaceRouteEntry* route = AddRoute(Table("Full"));
    EXPECT_EQ(route->InterfaceField()->GetIDText(), "Radio");
    route->InterfaceField()->SetByIDText(QStringLiteral("Ethernet"));
    EXPECT_EQ(route->InterfaceField()->GetIDText(), "Ethernet");
}

TEST_F(InterfaceRouteTest, TheRouteTableIsTheParentTableOnEveryCall) {
    TObjectListBase& table = Table("Full");
    TInterfaceRouteEntry* first = AddRoute(table);
    TInterfaceRouteEntry* second = AddRoute(table);
    EXPECT_EQ(first->GetRouteTable(), &table);
    // Asking the same route again must give the same table as the first call, and the second route
    // must find it too.
    EXPECT_EQ(first->GetRouteTable(), &table);
    EXPECT_EQ(second->GetRouteTable(), &table);

    // The entry is still a route here, but its parent list is not a route table, so there is
    // nothing to return.
    TInterfaceRouteEntry* plain = AddRoute(Table("Plain"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetRouteTable(), nullptr) << "under a list of another class";
}

// ---- the shipped definitions ----

namespace {

// A unit object of the shipped type "D8M" (only its definition's fields and children).
class ShippedRoutesTest : public ProjectTest {
protected:
    std::unique_ptr<TObjectBase> BuildUnit() {
        auto* definition = FObjects.Definitions()->FindOrCreateByPath<TXMLReferenceBaseObject>(
            QStringLiteral(R"(ConfigTypes/ConfigType[@ID="D8M"])"), true);
        return TObjectBasic::BuildFromDefinition<TObjectBase>(nullptr, definition, &FViews, &FObjects);
    }
    // The path leads through the Networking child to its Routing child; the result is null if that
    // object is not a route table.
    static TInterfaceRouteTable* Routes(TObjectBase& unit) {
        return AsInterfaceRouteTable(unit.FindObjectBase(QStringLiteral("Networking/Routing")));
    }
    // Two routes: one as the automatic routing makes them, one of the user's.
    static void AddTwoRoutes(TInterfaceRouteTable& table) {
        const std::pair<const char*, Variant> routes[2][8] = {
            {{"Name", Variant(QStringLiteral("Path to 192.168.1.0"))},
             {"Destination", Variant(QStringLiteral("192.168.1.0"))},
             {"Netmask", Variant(QStringLiteral("255.255.255.0"))},
             {"Interface", Variant(QStringLiteral("Radio"))},
             {"NetworkID", Variant(QString())},
             {"AutoCreated", Variant(true)},
             {"GWIPLookup", Variant(QString())},
             {"Enabled", Variant(true)}},
            {{"Name", Variant(QStringLiteral("Office"))},
             {"Destination", Variant(QStringLiteral("10.20.0.0"))},
             {"Netmask", Variant(QStringLiteral("255.255.0.0"))},
             {"Interface", Variant(QStringLiteral("Ethernet"))},
             {"NetworkID", Variant(QStringLiteral("N1"))},
             {"AutoCreated", Variant(false)},
             {"GWIPLookup", Variant(QStringLiteral("10.1.1.254"))},
             {"Enabled", Variant(false)}},
        };
        for (const auto& route : routes) {
            // The values are gathered for the whole route first, so the item is added with all
            // eight fields in one call. They are matched by name, which is why their order here
            // may differ from AllRouteFields.
            TFieldValueArray values;
            for (const auto& [field, value] : route)
                AddFieldValue(values, QLatin1String(field), value, {});
            table.AddItemWithValues(nullptr, values, false);
        }
    }
    // One line per route: the eight values, the interface as its ID text.
    static QStringList Rows(TInterfaceRouteTable& table) {
        QStringList rows;
        for (int i = 0; i < table.Count(); ++i) {
            TInterfaceRouteEntry* route = AsInterfaceRouteEntry(table.GetItem(i));
            QStringList cells;
            // The interface is written as its ID text, such as Radio, and the other fields as
            // their value strings, where a Boolean reads 1 or 0 and an empty value leaves an empty
            // cell.
            for (const QString& name : AllRouteFields)
                cells.append(name == u"Interface" ? route->InterfaceField()->GetIDText()
                                                  : route->FindField(name)->GetValueStr());
            rows.append(cells.join('|'));
        }
        return rows;
    }

    // The cells follow AllRouteFields, so the first route reads name, destination, Radio, netmask,
    // an empty network ID, 1 for AutoCreated, an empty gateway lookup and 1 for Enabled. The
    // interface stands before the netmask, unlike in AddTwoRoutes.
    const QStringList FTwoRoutes{"Path to 192.168.1.0|192.168.1.0|Radio|255.255.255.0||1||1",
                                 "Office|10.20.0.0|Ethernet|255.255.0.0|N1|0|10.1.1.254|0"};
};

// A module configuration document with its root group "D8Config".
class TRouteConfigDocument : public TXMLConfig {
public:
    TRouteConfigDocument() : TXMLConfig(nullptr) {
        // The root group has to exist before a unit writes its content, because the test passes
        // Root() as the node to write into.
        SetDocumentElement(CreateNamedElement(QStringLiteral("group"), QStringLiteral("D8Config")));
    }
    TXmlNode Root() const { return DocumentElement(); }
};

} // namespace

TEST_F(ShippedRoutesTest, TheD8MTypeHasAnEmptyRouteTableOfEightFieldRoutes) {
    const std::unique_ptr<TObjectBase> unit = BuildUnit();
    TInterfaceRouteTable* table = Routes(*unit);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Count(), 0);
    EXPECT_EQ(table->MaxCount(), 16);
    TInterfaceRouteEntry* route = AddRoute(*table);
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->GetRouteTable(), table);
    EXPECT_EQ(BoundFields(*route), AllRouteFields);
    // A new route is not blank: it starts with a destination, a netmask and Radio, is enabled and
    // is not marked as created automatically.
    EXPECT_EQ(Rows(*table), QStringList({"|192.168.1.0|Radio|255.255.255.0||0||1"})) << "the defaults";
    // An empty cell in the row cannot tell a null value from an empty string, so null is checked
    // on the field itself.
    EXPECT_TRUE(route->GWIPLookupField()->IsNull());
}

TEST_F(ShippedRoutesTest, RoutesRoundTripThroughTheProjectFile) {
    TTextDocument document("<Unit/>");
    const std::unique_ptr<TObjectBase> unit = BuildUnit();
    // The document is attached before saving, since SaveToProject is given no target of its own.
    unit->AttachXML(&document, document.Root());
    AddTwoRoutes(*Routes(*unit));
    unit->SaveToProject(true, false);
    EXPECT_EQ(Rows(*Routes(*unit)), FTwoRoutes);
    const QString text = document.Text();
    const TXmlNode routing = TXMLBase::FindChildByName(
        TXMLBase::FindChildByName(document.Root(), QStringLiteral("networking"), true, 0),
        QStringLiteral("Routing"), true, 0);
    EXPECT_EQ(TXMLBase::GetChildElementsByName(routing, QStringLiteral("tr"), true, 0).size(), 2)
        << text.toStdString();

    // The saved text is parsed into a new document and read by a new unit, so the rows compared at
    // the end can come from the text alone.
    TTextDocument reopened(text.toUtf8().constData());
    const std::unique_ptr<TObjectBase> read = BuildUnit();
    read->AttachXML(&reopened, reopened.Root());
    read->LoadFromProject(true);
    EXPECT_EQ(Rows(*Routes(*read)), FTwoRoutes);
}

TEST_F(ShippedRoutesTest, RoutesRoundTripThroughTheModuleConfiguration) {
    const std::unique_ptr<TObjectBase> unit = BuildUnit();
    AddTwoRoutes(*Routes(*unit));
    TXMLConfigFormat format;
    format.Valid = true;
    format.Version = 257;
    TRouteConfigDocument document;
    unit->WriteCfgContent(&document, document.Root(), true, format);
    const TXmlNode table = TXMLBase::FindNamedChild(
        TXMLBase::FindNamedChild(document.Root(), "group", true, true, 0, "networking"), "table", true, true,
        0, "Routing");
    ASSERT_TRUE(table) << document.Root().Xml().toStdString();
    // The table element describes itself: eight columns for the eight fields, and a row limit of
    // 16 that equals the table's MaxCount.
    EXPECT_EQ(table.AttributeValue(QStringLiteral("lock")), "replace");
    EXPECT_EQ(table.AttributeValue(QStringLiteral("ncols")), "8");
    EXPECT_EQ(table.AttributeValue(QStringLiteral("maxrows")), "16");
    const auto rows = TXMLBase::GetChildElementsByName(table, QStringLiteral("tr"), true, 0);
    // The size is asserted, not just expected, because the next check takes the first row by
    // index.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(TXMLBase::GetChildElementsByName(rows[0], QStringLiteral("val"), true, 0).size(), 8);

    // A fresh unit starts with an empty route table, so both rows must come from the
    // configuration. It reads with the same format the other unit wrote with.
    const std::unique_ptr<TObjectBase> read = BuildUnit();
    read->ReadCfgContent(&document, document.Root(), true, format);
    EXPECT_EQ(Rows(*Routes(*read)), FTwoRoutes);
}
