/*
 * Runs object-list queries built from XML over small lists of units and checks their rows, order,
 * texts, failures and reaction to changes. A test fills FUnits, builds a query whose base is an
 * object or a list, and runs it through Names or Execute; conditions compare the fields of each
 * candidate with a constant, a parameter or a field of the base. A query keeps its rows until a
 * watched object reports a change, after which it has to be executed again. The ShippedQueries
 * tests do the same with the program's own query and object definitions.
 */
#include "QueryTestObjects.h"

#include "definitions/ClassListRegisterer.h"
#include "definitions/ConfigObjectTableView.h"
#include "definitions/QueryParameters.h"
#include "definitions/RawDataObject.h"
#include "definitions/ScriptEngine.h"
#include "definitions/XMLApp.h"
#include "definitions/XMLReferenceConfigObject.h"
#include "definitions/XMLReferenceObjectManagerObject.h"
#include "definitions/XMLReferenceQuery.h"
#include "definitions/XMLReferenceScriptInterface.h"
#include "foundation/Exceptions.h"

#include "common/Printers.h"
#include "common/Raised.h"

namespace {

// The attributes go into the start tag and the inner text between the tags, so an empty inner text
// gives a query without any condition.
QString ObjQuery(const QString& inner, const QString& attributes = {}) {
    return R"(<ObjQuery Type="TConfigObjListQuery" StructRefID="Units" )" + attributes + ">" + inner +
           "</ObjQuery>";
}

} // namespace

TEST_F(QueryTest, ConditionsCombineOwnTestAndAnyChildSiblingsAreAlternatives) {
    FUnits->AddItem("U0", 1, 2, 0);
    FUnits->AddItem("U1", 1, 0, 3);
    FUnits->AddItem("U2", 1, 0, 0);
    FUnits->AddItem("U3", 2, 2, 3);
    FUnits->AddItem("U4", 9, 0, 0);
    // The numbers of an item are its fields A, B and C, and Limit is a field of the base with the
    // value 2. In the first case U2 passes the outer test but neither child, and U3 has a fitting
    // child but fails the outer test. With Not, the combined result is reversed: only U4 has
    // neither A = 1 nor A = 2. The value 10 shows a numeric comparison, as 9 is smaller than 10
    // only as a number.
    const struct {
        const char* Where;
        QStringList Expected;
    } cases[] = {
        {R"(<Cond Field1="A" Value="1"><Cond Field1="B" Value="2"/><Cond Field1="C" Value="3"/></Cond>)",
         {"U0", "U1"}},
        {R"(<Cond Field1="A" Value="1"/><Cond Field1="A" Value="9"/>)", {"U0", "U1", "U2", "U4"}},
        {R"(<Cond Not="1"><Cond Field1="A" Value="1"/><Cond Field1="A" Value="2"/></Cond>)", {"U4"}},
        {R"(<Cond Field1="A" Value="10" Cond="s"/>)", {"U0", "U1", "U2", "U3", "U4"}},
        {R"(<Cond Field1="A" Value="2" Cond="great xyz"/>)", {"U4"}},
        {R"(<Cond Field1="A" Value="1" Not="yes"/>)", {"U3", "U4"}},
        {R"(<Cond Field1="A" Field2="Limit"/>)", {"U3"}},
        {R"(<Cond Field1="A" Field2="Limit" Cond="&lt;"/>)", {"U0", "U1", "U2"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        auto query = Query(ObjQuery(QStringLiteral("<Where>%1</Where>").arg(c.Where)));
        EXPECT_EQ(Names(*query), c.Expected) << c.Where;
    }
    // Without a Where element every item is a row, while the empty Where in the last case above
    // gives none.
    EXPECT_EQ(Names(*Query(ObjQuery({}))), QStringList({"U0", "U1", "U2", "U3", "U4"}));
}

TEST_F(QueryTest, ACandidateWithoutTheConditionsFieldIsNoMatch) {
    FUnits->AddItem("U0", 1);
    FUnits->AddItem("U1", 2);
    FUnits->AddItem("U2", 1)->AddField<TFieldIPAddress>("Radio", "10.0.0.1");
    // Only U2 has "Radio": the others are no match, with or without Not, and raise nothing.
    EXPECT_EQ(Names(*Query(ObjQuery(R"(<Where><Cond Field1="Radio" Value="10.0.0.1"/></Where>)"))),
              QStringList({"U2"}));
    EXPECT_EQ(Names(*Query(ObjQuery(R"(<Where><Cond Field1="Radio" Value="10.0.0.9" Not="1"/></Where>)"))),
              QStringList({"U2"}));
    // The missing field fails only its own condition; U1 still gets in through the alternative A =
    // 2.
    EXPECT_EQ(Names(*Query(ObjQuery(
                  R"(<Where><Cond Field1="Radio" Value="10.0.0.1"/><Cond Field1="A" Value="2"/></Where>)"))),
              QStringList({"U1", "U2"}));
}

TEST_F(QueryTest, ParametersByNameAndByIndex) {
    FUnits->AddItem("U0", 1);
    FUnits->AddItem("U1", 2);
    TQueryParams params;
    params.Add("Wanted", "2");
    params.Add("Other", "1");
    // By name, "Other" supplies 1 and finds U0. The index counts from 0, so index 0 is "Wanted"
    // with 2 and finds U1.
    EXPECT_EQ(Names(*Query(ObjQuery(R"(<Where><Cond Field1="A" ParamName="Other"/></Where>)")), &params),
              QStringList({"U0"}));
    EXPECT_EQ(Names(*Query(ObjQuery(R"(<Where><Cond Field1="A" ParamIndex="0"/></Where>)")), &params),
              QStringList({"U1"}));
    // Anything but a parameter list counts as none.
    TObject notParams;
    EXPECT_EQ(RaisedText([&] {
                  Names(*Query(ObjQuery(R"(<Where><Cond Field1="A" ParamName="Wanted"/></Where>)")),
                        &notParams);
              }),
              "EXMLRefCond: Query condition requires missing parameters.");
}

TEST_F(QueryTest, EveryFailureTextNamesTheConditionsNode) {
    FUnits->AddItem("U0", 1);
    TQueryParams params;
    params.Add("P", "1");
    const QString path = "\r\n//ObjQuery/Where/Cond";
    // Most texts end with the path of the condition's node, but the one for an unknown function
    // does not. With a single parameter, index 1 is already out of bounds. Limit exists in the
    // base but is no address field, and it is reported with the same text as a field that is
    // missing.
    const struct {
        const char* Cond;
        QString Text;
    } cases[] = {
        {R"(Field1="Nope" Value="1")", "Field not found 'Nope'" + path},
        {R"(Field1="A" Field2="Nope")", "Field 'Nope' not found!" + path},
        {R"(Field1="A" ParamName="Q")", "Parameter Name 'Q' not found!" + path},
        {R"(Field1="A" ParamIndex="1")", "Parameter Index '1' outside bounds!" + path},
        {R"(Field1="A" Value="1" Cond="less")", "Invalid query condition!" + path},
        {R"(Func="Nearest")", "Query condition: unrecognized function 'Nearest'"},
        {R"(Func="IPAddressInSubNet" Field3="Nope")", "Field 'Nope' not found!" + path},
        {R"(Func="IPAddressInSubNet" Field3="Limit")", "Field 'Limit' not found!" + path},
    };
    for (const auto& c : cases) {
        auto query = Query(ObjQuery(QStringLiteral("<Where><Cond %1/></Where>").arg(c.Cond)));
        EXPECT_EQ(RaisedText([&] { query->Execute(nullptr, nullptr, &params); }).toStdString(),
                  ("EXMLRefCond: " + c.Text).toStdString())
            << c.Cond;
    }
    // The function is recognized in lower case too, and the message repeats the name as the
    // definition spells it. With no Field3 and no Value the address has to come from a parameter,
    // and none is passed.
    auto query = Query(ObjQuery(R"(<Where><Cond Func="ipaddressinsubnet"/></Where>)"));
    EXPECT_EQ(RaisedText([&] { query->Execute(nullptr, nullptr, nullptr); }),
              "EXMLRefCond: Query condition: function 'ipaddressinsubnet' requires parameter.");
}

TEST_F(QueryTest, AddressInSubnetFromBaseFieldValueOrParameter) {
    for (const auto& [name, network, mask] :
         {std::tuple{"N0", "10.0.0.0", "255.0.0.0"}, {"N1", "192.168.1.0", "255.255.255.0"}}) {
        TQTObject* item = FUnits->AddItem(name, 0);
        item->AddField<TFieldIPAddress>("Net", network);
        item->AddField<TFieldIPAddressMask>("Mask", mask);
    }
    FRoot->AddField<TFieldIPAddress>("Probe", "192.168.1.77");
    const QString cond = R"(<Where><Cond Func="IPAddressInSubNet" Field1="Net" Field2="Mask" %1/></Where>)";
    EXPECT_EQ(Names(*Query(ObjQuery(cond.arg(R"(Field3="Probe")")))), QStringList({"N1"}));
    EXPECT_EQ(Names(*Query(ObjQuery(cond.arg(R"(Value="10.1.2.3")")))), QStringList({"N0"}));
    EXPECT_EQ(Names(*Query(ObjQuery(cond.arg(R"(Value="10.1.2.3" Not="1")")))), QStringList({"N1"}));
    TQueryParams params;
    // The parameter has no name and the condition asks for none, yet its value is used as the
    // address.
    params.Add({}, "192.168.1.1");
    EXPECT_EQ(Names(*Query(ObjQuery(cond.arg(QString()))), &params), QStringList({"N1"}));
    // Fields of other kinds never match.
    EXPECT_EQ(Names(*Query(ObjQuery(R"(<Where><Cond Func="IPAddressInSubNet" Field1="A" Field2="Mask" )"
                                    R"(Value="10.1.2.3"/></Where>)"))),
              QStringList());
}

TEST_F(QueryTest, OrderByFieldsLastToFirstWithStableResorts) {
    FUnits->AddItem("U0", 2, 1);
    FUnits->AddItem("U1", 1, 1);
    FUnits->AddItem("U2", 2, 0);
    FUnits->AddItem("U3", 1, 2);
    // Sorting by B first gives U2, U0, U1, U3. The sort by A then keeps that order among equals,
    // which puts U1 and U3 with A = 1 before U2 and U0 with A = 2.
    EXPECT_EQ(Names(*Query(ObjQuery(R"(<OrderBy><Field Name="A"/><Field Name="B"/></OrderBy>)"))),
              QStringList({"U1", "U3", "U2", "U0"}));
    // Reversing A leaves the order by B within equal values of A as it was, so U2 still comes
    // before U0.
    EXPECT_EQ(
        Names(*Query(ObjQuery(R"(<OrderBy><Field Name="A" Asscending="no"/><Field Name="B"/></OrderBy>)"))),
        QStringList({"U2", "U0", "U1", "U3"}));
    // A sort key that no row has keeps the order.
    EXPECT_EQ(Names(*Query(ObjQuery(R"(<OrderBy><Field Name="Nope"/></OrderBy>)"))),
              QStringList({"U0", "U1", "U2", "U3"}));
}

TEST_F(QueryTest, ScriptFilterAndCompareRunAsJavaScript) {
    for (int i = 0; i < 4; ++i)
        FUnits->AddItem("U" + QString::number(i), i);
    TScriptEngine::GlobalUnit().AddFunction(
        "Function ValueOfA(Row :TObject) :Integer;", [](TScriptCall& call) {
            // The argument may be a row view or the object itself, so both are reduced to the
            // object before A is read; without an object the result is -1.
            auto* row = dynamic_cast<TRowViewObject*>(call.Args[0].AsObject());
            auto* object = AsObjectBasic(row ? row->GetObject() : call.Args[0].AsObject());
            return TScriptValue(object ? int(object->FindField("A")->GetAsVariant().ToInteger()) : -1);
        });
    const QString script = R"(<Script><Code><![CDATA[
function Keep(Sender, Obj) { if (ValueOfA(Obj) == 2) return false; if (ValueOfA(Obj) == 3) return; return true; }
function Odd(Sender, A, B, X, Y) { return (ValueOfA(A) % 2) - (ValueOfA(B) % 2); }
]]></Code><Includes><FS_Global/></Includes></Script>)";
    auto query =
        Query(ObjQuery(script + R"(<OrderBy><Field OnCompare="Odd"/></OrderBy>)", R"(OnFilterItem="Keep")"));
    EXPECT_EQ(Names(*query), QStringList({"U0", "U1", "U3"})); // no result keeps U3; odd after even
    auto descending =
        Query(ObjQuery(script + R"(<OrderBy><Field OnCompare="Odd" Asscending="no"/></OrderBy>)"));
    // This query has no filter, so U2 is back. Odd values come first, and within each group the
    // list order stays.
    EXPECT_EQ(Names(*descending), QStringList({"U1", "U3", "U0", "U2"}));
    // The function was added to a unit shared by the whole process, so it is cleared before
    // another test runs.
    TScriptEngine::GlobalUnit().Clear();
}

TEST_F(QueryTest, TwoLevelPathListsSubListAfterSubList) {
    for (int i = 0; i < 3; ++i) {
        TQTObject* unit = FUnits->AddItem("U" + QString::number(i), i);
        if (i == 1)
            continue; // a unit without IOs adds nothing
        auto* ios = unit->AddChild("IOs", TObjectBasic::BuildWithParent<TQTList>(unit));
        ios->AddItem(QStringLiteral("IO%1a").arg(i), 1);
        ios->AddItem(QStringLiteral("IO%1b").arg(i), 2);
    }
    auto query = TQueryViewBase::BuildFromXML<TConfigObjListQuery>(
        nullptr, FRoot.get(), R"(<ObjQuery Type="TConfigObjListQuery" StructRefID="Units/*/IOs"/>)");
    EXPECT_EQ(Names(*query), QStringList({"IO0a", "IO0b", "IO2a", "IO2b"}));
    // There is one sub-list for each unit that has IOs, so U1 leaves no empty one behind.
    EXPECT_EQ(query->SubLists().size(), 2);
}

TEST_F(QueryTest, RowsCarryKeyTextListTextFieldsAndRelatedObjects) {
    TQTObject* u0 = FUnits->AddItem("U0", 7, 12345, 3);
    FUnits->AddItem("U1", 42, 6, 100);
    auto* extra = u0->AddChild("Extra", TObjectBasic::BuildWithParent<TQTObject>(u0));
    auto query = Query(ObjQuery("<ListObjects>Extra</ListObjects><SelectFields>A,B</SelectFields>"
                                "<ListFields>B,C</ListFields>"));
    query->Execute(nullptr, nullptr, nullptr);
    // The key joins the SelectFields values without a separator: 7 and 12345 give "712345", 42 and
    // 6 give "426". Part of a key finds nothing.
    EXPECT_EQ(query->GetKeyText(0), "712345");
    EXPECT_EQ(query->IndexOfKey("426"), 1);
    EXPECT_EQ(query->IndexOfKey("42"), -1);
    // Each column is padded to its widest value, five characters for B and three for C, with one
    // space between columns and a line break between rows.
    EXPECT_EQ(query->GetListText(), "12345 3  \r\n6     100");
    // The field index runs through SelectFields and then ListFields, so B is counted twice: A, B,
    // B, C are 0 to 3, and 4 is past the end.
    EXPECT_EQ(query->ItemFieldByIndex(1, 0), FUnits->Item(1)->FindField("A"));
    EXPECT_EQ(query->ItemFieldByIndex(1, 3), FUnits->Item(1)->FindField("C"));
    EXPECT_EQ(query->ItemFieldByIndex(1, 4), nullptr);
    // The first index is the row and the second the position in ListObjects. A row without the
    // related object and a position past the list both give null.
    EXPECT_EQ(query->ItemResultObjectByIndex(0, 0), extra);
    EXPECT_EQ(query->ItemResultObjectByIndex(1, 0), nullptr);
    EXPECT_EQ(query->ItemResultObjectByIndex(0, 1), nullptr);
    EXPECT_EQ(query->ItemView(2), nullptr);
    // Missing fields of both lists are gathered into one message, which changes to the singular
    // when there is just one.
    auto missing = Query(ObjQuery("<SelectFields>A,X</SelectFields><ListFields>Y</ListFields>"));
    EXPECT_EQ(RaisedText([&] { missing->Execute(nullptr, nullptr, nullptr); }),
              "Exception: Query could not find fields 'X', 'Y'");
    auto oneMissing = Query(ObjQuery("<SelectFields>A</SelectFields><ListFields>X</ListFields>"));
    EXPECT_EQ(RaisedText([&] { oneMissing->Execute(nullptr, nullptr, nullptr); }),
              "Exception: Query could not find field 'X'");
}

TEST_F(QueryTest, RawDataTableHoldsTheListFieldsOnceExecuted) {
    FUnits->AddItem("U0", 1, 2, 3);
    auto query = Query(ObjQuery("<SelectFields>A</SelectFields><ListFields>B,C</ListFields>"));
    auto before = query->AsRawDataTable();
    // Before the first execution the table has no columns and a row count of -1, which sets it
    // apart from a result with no rows.
    EXPECT_EQ(before->Columns(), nullptr);
    EXPECT_EQ(before->GetRowCount(), -1);
    query->Execute(nullptr, nullptr, nullptr);
    auto table = query->AsRawDataTable();
    EXPECT_EQ(table->FieldNames(), "B\r\nC");
    ASSERT_EQ(table->GetRowCount(), 1);
    EXPECT_EQ(table->FieldText("C"), "3");
}

TEST_F(QueryTest, AFailingExecutionLeavesNoPartialRows) {
    FUnits->AddItem("U0", 1);
    FUnits->AddItem("U1", 2);
    FUnits->AddItem("U2", 1);
    auto query = Query(ObjQuery(R"(<Where><Cond Field1="A" Value="1"><Cond Field1="B" Value="0" )"
                                R"(Cond="bad"/></Cond><Cond Field1="A" Value="2"/></Where>)"));
    auto* first = static_cast<TFieldInteger*>(FUnits->Item(0)->FindField("A"));
    // With A changed to 2, U0 fails the outer test A = 1, as U1 does, and both match the second
    // alternative. The invalid child condition is due only at U2, when two rows have already
    // matched, and those must not remain.
    first->SetAsInteger(2);
    EXPECT_EQ(RaisedText([&] { query->Execute(nullptr, nullptr, nullptr); }),
              "EXMLRefCond: Invalid query condition!\r\n//ObjQuery/Where/Cond/Cond");
    EXPECT_EQ(query->Count(), 0);
    EXPECT_FALSE(query->Executed());
}

TEST_F(QueryTest, StalenessWithARegisteredViewer) {
    FUnits->AddItem("U0", 1);
    FUnits->AddItem("U1", 3);
    FUnits->Item(0)->AddChild("IOs", TObjectBasic::BuildWithParent<TQTList>(FUnits->Item(0)));
    auto query = TQueryViewBase::BuildFromXML<TConfigObjListQuery>(
        nullptr, FRoot.get(),
        R"(<ObjQuery Type="TConfigObjListQuery" StructRefID="Units/*/IOs" ViewRegister="1"/>)");
    auto flat = Query(
        ObjQuery(R"(<Where><Cond Field1="A" Field2="Limit" Cond="s"/></Where>)", R"(ViewRegister="1")"));
    // The compared base field is watched as soon as the query is built, before there is a viewer
    // or a result.
    EXPECT_EQ(WatchedBy(flat.get()), QStringList({"Limit"}));
    TCountingView viewer;
    flat->RegisterView(&viewer);
    EXPECT_EQ(Names(*flat), QStringList({"U0"}));
    // With a viewer and a result, the list and the row objects are watched as well. U1 is not,
    // because its A of 3 is not below the limit of 2.
    EXPECT_EQ(WatchedBy(flat.get()), QStringList({"Units", "Limit", "U0"}));

    // A row object's value change keeps the result.
    FUnits->Item(0)->Notify(FUnits->Item(0), vnValueChanged, nullptr);
    EXPECT_TRUE(flat->Executed());
    EXPECT_TRUE(viewer.Kinds.isEmpty());
    // A change of a compared base field, a list change and another change of a row object reset it.
    const struct {
        TObjectBasic* Sender;
        int Kind;
    } resets[] = {{FRoot->FindField("Limit"), vnValueChanged},
                  {FUnits, vnListItemAdded},
                  {FUnits->Item(0), vnObjectDiscarding}};
    // Each change clears the rows, so the query is executed again first, and the recorded kinds
    // are emptied so that only the notification of this change is counted.
    for (const auto& r : resets) {
        flat->Execute(nullptr, nullptr, nullptr);
        viewer.Kinds.clear();
        r.Sender->Notify(r.Sender, r.Kind, nullptr);
        EXPECT_FALSE(flat->Executed()) << r.Kind;
        EXPECT_EQ(flat->Count(), 0);
        EXPECT_EQ(viewer.Kinds, QList<int>({vnValueChanged})) << r.Kind;
    }
    // With the limit at 4 both 1 and 3 are below it. Names has to run the query again, as the
    // commit made the old result stale.
    static_cast<TFieldInteger*>(FRoot->FindField("Limit"))->SetAsInteger(4);
    FRoot->FindField("Limit")->CommitChange(nullptr);
    EXPECT_EQ(Names(*flat), QStringList({"U0", "U1"}));

    // A sub-list add resets the two-level query.
    TCountingView other;
    query->RegisterView(&other);
    query->Execute(nullptr, nullptr, nullptr);
    // U1 has no IOs list, so only the sub-list of U0 is watched next to the unit list.
    EXPECT_EQ(WatchedBy(query.get()), QStringList({"Units", "U0/IOs"}));
    auto* ios = static_cast<TQTList*>(FUnits->Item(0)->FindObject("IOs"));
    ios->Notify(ios, vnListItemAdded, nullptr);
    EXPECT_EQ(other.Kinds, QList<int>({vnValueChanged}));
    EXPECT_FALSE(query->Executed());

    // The last viewer leaving ends every registration.
    flat->Execute(nullptr, nullptr, nullptr);
    flat->UnregisterView(&viewer);
    // Even Limit, which was watched before the first viewer came, is released.
    EXPECT_EQ(WatchedBy(flat.get()), QStringList());
    query->UnregisterView(&other);
    EXPECT_EQ(WatchedBy(query.get()), QStringList());
}

TEST_F(QueryTest, NoListAtThePathRaises) {
    // The missing list is reported while the query is being built, before any execution.
    EXPECT_EQ(RaisedText([&] {
                  TQueryViewBase::BuildFromXML<TConfigObjListQuery>(
                      nullptr, FRoot.get(), R"(<ObjQuery Type="TConfigObjListQuery" StructRefID="Nope"/>)");
              }),
              "EQueryConfigObjListNil: Can not Query Nil Object List");
    // Without a StructRefID a list base queries itself.
    FUnits->AddItem("U0", 1);
    auto query = TQueryViewBase::BuildFromXML<TConfigObjListQuery>(
        nullptr, FUnits, R"(<ObjQuery Type="TConfigObjListQuery"/>)");
    EXPECT_EQ(Names(*query), QStringList({"U0"}));
}

namespace {

// The shipped view definitions and the shipped "GlobalConfig" built from the object definitions.
class ShippedQueries : public QueryTest {
protected:
    ShippedQueries() {
        FViews.LoadFromFile(QStringLiteral(TESSORA_DATA "/TessoraV.XML"));
        FViewRoot = TXMLReferenceObjectManager::Create(&FViews, &FViews);
        FObjects.LoadFromFile(QStringLiteral(TESSORA_DATA "/TessoraO.XML"));
        FObjects.CreateReferenceManager();
    }
    TXMLReferenceQuery* Shipped(const QString& list, const QString& id) {
        return FViewRoot->FindOrCreateByPath<TXMLReferenceQuery>(
            QStringLiteral(R"(Views[@ID="Global"]/ProjectViews/ObjQueries[@ID="%1"]/ObjQuery[@ID="%2"])")
                .arg(list, id),
            true);
    }
    TXMLReferenceBaseObject* ObjectDefinition(const QString& path) {
        return FObjects.Definitions()->FindOrCreateByPath<TXMLReferenceBaseObject>(path, true);
    }
    // The tree is built from the definitions in FObjects, whose reference manager the constructor
    // must have created.
    std::unique_ptr<TObjectBase> BuildGlobalConfig() {
        return TObjectBasic::BuildFromDefinition<TObjectBase>(nullptr, ObjectDefinition("GlobalConfig"),
                                                              &FObjects, &FObjects);
    }
    // A network built from the shipped network definition, appended to the list.
    TObjectBase* AddNetwork(TObjectListBase& list, const QString& id, bool isDefault,
                            const QString& address) {
        auto network = TObjectBasic::BuildFromDefinition<TObjectBase>(
            &list, ObjectDefinition(R"(GlobalConfig/Group[@ID="SystemNetworks"]/ObjectList/ClassDef)"),
            &FObjects, &FObjects);
        network->SetName(id);
        network->FindField("NetworkID")->SetValueStr(id);
        network->FindField("NetworkName")->SetValueStr("Net " + id);
        network->FindField("default")->SetValueStr(isDefault ? "1" : "0");
        network->FindField("NetworkAddress")->SetValueStr(address);
        // The pointer is taken before release hands the network over to the list, and the caller
        // only borrows it.
        TObjectBase* added = network.get();
        list.Items().Add(network.release());
        return added;
    }
    // A unit on a radio network with its radio interface's address.
    TQTObject* AddUnit(int id, int network, const QString& address) {
        TQTObject* unit = FUnits->AddItem(QStringLiteral("Unit%1").arg(id), 0);
        unit->AddField("UnitID", QString::number(id));
        unit->AddField("RadioNetworkID", QString::number(network));
        auto* devices = unit->AddChild("EthDevs", TObjectBasic::BuildWithParent<TQTObject>(unit));
        auto* radio = devices->AddChild("IPRadio0", TObjectBasic::BuildWithParent<TQTObject>(devices));
        radio->AddField<TFieldIPAddress>("IPAddress", address);
        return unit;
    }

    // The document is declared before the root built on it, so it is destroyed after it.
    TXmlDocument FViews;
    std::unique_ptr<TXMLReferenceObjectManager> FViewRoot;
    TXMLApp FObjects{nullptr};
};

} // namespace

TEST_F(ShippedQueries, DefaultRadioNetworkQueryListsTheDefaultNetworkAndFollowsChanges) {
    auto global = BuildGlobalConfig();
    TObjectListBase* networks = AsObjectListBase(global->FindObject("SystemNetworks/NetworkList"));
    ASSERT_NE(networks, nullptr);
    AddNetwork(*networks, "1", false, "10.1.0.0");
    AddNetwork(*networks, "2", true, "10.2.0.0");
    AddNetwork(*networks, "3", false, "10.3.0.0");
    auto query = CreateQueryFromDefinition(global.get(), Shipped("Persistent", "DefaultRadioNetworkQuery"));
    ASSERT_NE(query, nullptr);
    TCountingView viewer;
    query->RegisterView(&viewer);
    EXPECT_EQ(Names(*query), QStringList({"2"}));
    EXPECT_EQ(query->GetKeyText(0), "2");
    EXPECT_EQ(query->GetListText(), "Net 2 10.2.0.0 255.255.255.0 ");

    // A changed value of a network reaches the list's views as a change of the list's content.
    AsObjectBase(networks->GetItem(0))->FindField("default")->SetValueStr("1");
    // Setting the field is enough to make the result stale, without a separate commit, and the
    // viewer is told once. The next run then finds networks 1 and 2 in list order.
    EXPECT_FALSE(query->Executed());
    EXPECT_EQ(viewer.Kinds, QList<int>({vnValueChanged}));
    EXPECT_EQ(Names(*query), QStringList({"1", "2"}));
    query->UnregisterView(&viewer);
    // The query was the list's only viewer and must leave it when its own last viewer goes.
    EXPECT_EQ(networks->ViewRegister().Count(), 0);
}

TEST_F(ShippedQueries, RadioListExcludeUnitListsTheOtherUnitsOfTheNetworkByAddress) {
    AddUnit(1, 7, "10.0.0.9");
    TQTObject* base = AddUnit(2, 7, "10.0.0.2");
    AddUnit(3, 8, "10.0.0.3");
    AddUnit(4, 7, "10.0.0.4");
    auto query = CreateQueryFromDefinition(base, Shipped("temporary", "RadioListExcludeUnit"));
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(Names(*query), QStringList({"Unit4", "Unit1"}));
    EXPECT_EQ(query->GetKeyText(0), "10.0.0.4");
    // Row 1 is Unit1, the first item of the list, and its related object is the radio interface
    // that carries the address.
    EXPECT_EQ(query->ItemResultObjectByIndex(1, 0), FUnits->Item(0)->FindObject("EthDevs/IPRadio0"));
}
