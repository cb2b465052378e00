/*
 * Checks how query definitions are read from XML and turned into queries. The QueryDefinitions
 * tests load one document, look up a view by ID and walk from its query list down to conditions,
 * sort fields and scripts. The QueryWords tests run text helpers over tables of inputs and need no
 * document. The QueryTest tests work on the object tree under FRoot and cover parameters, failed
 * construction, and queries attached to an object.
 */
#include "DefinitionDocumentTest.h"
#include "QueryTestObjects.h"

#include "definitions/BaseView.h"
#include "definitions/QueryParameters.h"
#include "definitions/XMLReferenceField.h"
#include "definitions/XMLReferenceFrameView.h"
#include "definitions/XMLReferenceQuery.h"
#include "definitions/XMLReferenceScriptInterface.h"
#include "foundation/XMLBase.h"

#include "common/Raised.h"

namespace {

class QueryDefinitions : public DefinitionDocumentTest {
protected:
    QueryDefinitions() { Load("definitions/Queries.xml"); }
    TXMLReferenceGUIViewBaseWithOverride* View(const QString& id) {
        return Definition<TXMLReferenceGUIViewBaseWithOverride>("View", id);
    }
    // Gives null when the entry is of another type, so a caller that dereferences the result
    // relies on the entry being a condition.
    static TXMLRefCond* Cond(const TXMLReferenceObjectArray& items, int index) {
        return dynamic_cast<TXMLRefCond*>(items.value(index));
    }
};

} // namespace

// Sizes and pointers use ASSERT where later lines index or dereference them, so a missing element
// ends the test instead of crashing it.
TEST_F(QueryDefinitions, ObjQueryWordsInReadingOrder) {
    TXMLReferenceQueryList* list = View("Full")->ObjQueries();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Queries().size(), 2);
    TXMLReferenceQuery* main = list->MainQuery();
    ASSERT_EQ(main, list->Queries().first());
    EXPECT_EQ(main->ID(), "Main");
    EXPECT_EQ(main->QueryClass(), &TConfigObjListQuery::ClassRef());
    EXPECT_EQ(main->StructRefID(), "Units/*/IOs");
    EXPECT_EQ(main->OnFilterItem(), "Keep");
    // Compares pointers, not contents: the query must refer to the very script object found under
    // the shared path. ScriptNode is null in this case, whereas the "Bare" view's query has both a
    // script and a node of its own.
    EXPECT_EQ(main->Script(), FRoot->FindOrCreateByPath<TXMLRefScriptInterface>(
                                  R"(/TessoraDef/Scripts/Script[@ID="Shared"])", false));
    EXPECT_TRUE(main->ScriptNode().IsNull());
    EXPECT_EQ(main->ListObjects(), QStringList({"Extra", "Other"}));
    EXPECT_EQ(main->SelectFields(), QStringList({"ID"}));
    EXPECT_EQ(main->ListFields(), QStringList({"Name", "Address"}));
    EXPECT_TRUE(main->ViewRegister());

    const auto& fields = main->OrderBy()->Fields();
    ASSERT_EQ(fields.size(), 2);
    auto* name = dynamic_cast<TXMLRefOrderByField*>(fields[0]);
    auto* address = dynamic_cast<TXMLRefOrderByField*>(fields[1]);
    EXPECT_EQ(name->Name(), "Name");
    EXPECT_TRUE(name->Asscending());
    EXPECT_EQ(address->Asscending(), false);
    EXPECT_EQ(address->OnCompare(), "ByAddress");

    const auto& conditions = main->Where()->Conditions();
    ASSERT_EQ(conditions.size(), 2);
    const TXMLRefCond* first = Cond(conditions, 0);
    EXPECT_EQ(first->Field1(), "A");
    EXPECT_EQ(first->Field2(), "B");
    EXPECT_EQ(first->Field3(), "C");
    EXPECT_EQ(first->Value(), "1");
    EXPECT_EQ(first->ParamName(), "P");
    EXPECT_EQ(first->ParamIndex(), 0);
    EXPECT_TRUE(first->Not());
    EXPECT_EQ(first->Compare(), TQueryCompare::Greater);
    EXPECT_EQ(first->Func(), "IPAddressInSubNet");
    // Conditions nest: the first one holds one child, which in turn holds one more. The second
    // condition is a sibling of the first, not part of that chain.
    ASSERT_EQ(first->Conditions().size(), 1);
    EXPECT_EQ(Cond(first->Conditions(), 0)->Conditions().size(), 1);
    const TXMLRefCond* second = Cond(conditions, 1);
    EXPECT_EQ(second->Compare(), TQueryCompare::Equal);
    // The first condition has parameter index 0, so 0 is a real position and -1 is the value that
    // differs from it.
    EXPECT_EQ(second->ParamIndex(), -1);
    EXPECT_FALSE(second->Not());
    // The list begins with Field2 and Field3 of the first condition, "B" and "C"; its Field1, "A",
    // does not appear.
    EXPECT_EQ(GetQueryConditionFieldNames(main), QStringList({"B", "C", "E", "F"}));
}

TEST_F(QueryDefinitions, DefaultsInlineScriptsAndLists) {
    // The type is checked before the static_cast, and an entry of another class becomes null,
    // which the ASSERT below catches.
    TXMLReferenceQuery* second =
        View("Full")->ObjQueries()->Queries().at(1)->Is<TXMLReferenceQuery>()
            ? static_cast<TXMLReferenceQuery*>(View("Full")->ObjQueries()->Queries().at(1))
            : nullptr;
    ASSERT_NE(second, nullptr);
    // A query without these parts returns null for them, while the "Bare" query further down has a
    // Where object with no conditions. Callers therefore have to handle both null and empty.
    EXPECT_EQ(second->OrderBy(), nullptr);
    EXPECT_EQ(second->Where(), nullptr);
    EXPECT_EQ(second->Script(), nullptr);
    EXPECT_FALSE(second->ViewRegister());
    EXPECT_TRUE(second->ListFields().isEmpty());
    EXPECT_TRUE(GetQueryConditionFieldNames(second).isEmpty());

    TXMLReferenceQuery* plain = View("Bare")->ObjQueries()->MainQuery();
    EXPECT_EQ(plain->QueryClass(), nullptr);
    ASSERT_NE(plain->Where(), nullptr);
    EXPECT_TRUE(plain->Where()->Conditions().isEmpty());
    ASSERT_NE(plain->Script(), nullptr);
    EXPECT_FALSE(plain->ScriptNode().IsNull());
    // This definition has no query class, and creation answers with null instead of raising.
    EXPECT_EQ(CreateQueryFromDefinition(nullptr, plain), nullptr);

    // Absence shows up at three levels: a query whose Script is null, a list that exists but has
    // no main query, and a view with no list at all.
    TXMLReferenceQuery* emptyPath = View("EmptyScriptPath")->ObjQueries()->MainQuery();
    EXPECT_EQ(emptyPath->Script(), nullptr);
    EXPECT_EQ(View("EmptyList")->ObjQueries()->MainQuery(), nullptr);
    EXPECT_EQ(View("NoQueries")->ObjQueries(), nullptr);
    EXPECT_EQ(LoadQueryList(View("NoQueries"), QString()), nullptr);

    auto* kind = Definition<TXMLRefIDRefType>("IDRefType", "U");
    ASSERT_NE(kind->ObjQueries(), nullptr);
    EXPECT_EQ(kind->ObjQueries()->MainQuery()->ID(), "Candidates");
}

// Case and surrounding blanks are ignored, as " e " and "SMALLER" show. Matching is not by first
// letter alone: "great xyz" counts as Greater, yet "ee" is Invalid. Unknown words such as "less"
// give Invalid instead of falling back to Equal.
TEST(QueryWords, ComparisonTexts) {
    const struct {
        const char* Text;
        TQueryCompare Expected;
    } cases[] = {
        {"", TQueryCompare::Equal},          {"=", TQueryCompare::Equal},
        {" e ", TQueryCompare::Equal},       {"Equals", TQueryCompare::Equal},
        {"s", TQueryCompare::Smaller},       {"<", TQueryCompare::Smaller},
        {"SMALLER", TQueryCompare::Smaller}, {"g", TQueryCompare::Greater},
        {">", TQueryCompare::Greater},       {"great xyz", TQueryCompare::Greater},
        {"less", TQueryCompare::Invalid},    {"ee", TQueryCompare::Invalid},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QueryCompareFromText(c.Text), c.Expected) << c.Text;
}

// A leading "!" or "/" is a head by itself. Otherwise the path is cut at its first slash, which is
// dropped: "A/B/C" gives "A" and "B/C".
TEST(QueryWords, PathHelpers) {
    const struct {
        const char* Path;
        const char* Head;
        const char* Rest;
    } heads[] = {{"!Unit/IOs", "!", "Unit/IOs"},
                 {"/Project/Units", "/", "Project/Units"},
                 {"A/B/C", "A", "B/C"},
                 {"Name", "Name", ""},
                 {"", "", ""}};
    for (const auto& h : heads) {
        QString head;
        QString rest;
        SplitPathHead(h.Path, head, rest);
        EXPECT_EQ(head, h.Head) << h.Path;
        EXPECT_EQ(rest, h.Rest) << h.Path;
    }
    EXPECT_EQ(SplitStructRefLevels("Units/*/IOs"), QStringList({"Units", "IOs"}));
    EXPECT_EQ(SplitStructRefLevels(""), QStringList({""}));
    EXPECT_EQ(SplitStructRefLevels("A/B"), QStringList({"A/B"}));
    EXPECT_EQ(LastPathComponent("A/B/C"), "C");
    EXPECT_EQ(LastPathComponent("C"), "C");
    EXPECT_TRUE(IsAbsoluteOrAncestorPath("!Unit"));
    EXPECT_TRUE(IsAbsoluteOrAncestorPath("/A"));
    // Only the start of the path decides; a "!" further in does not count.
    EXPECT_FALSE(IsAbsoluteOrAncestorPath("A/!"));
}

// Bit 7 is masked off before the lookup: 132 is 128 + 4 and gets the caption of kind 4, and 128 +
// 23 gets that of kind 23.
TEST(QueryWords, ColumnCaptionsUseTheLowSevenBits) {
    const struct {
        int Kind;
        const char* Caption;
    } cases[] = {{0, "#"},
                 {1, ""},
                 {3, "Name"},
                 {21, "Name"},
                 {4, "IP Address"},
                 {132, "IP Address"},
                 {16, "IP Address"},
                 {18, "Subnet Mask"},
                 {17, "Network Address"},
                 {15, "Device Type"},
                 {22, "Address"},
                 {9, "RadioIP"},
                 {12, "Eth0"},
                 {19, ""},
                 {20, "Default Name"},
                 {23, "VTQ Address"},
                 {128 + 23, "VTQ Address"},
                 {24, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(GetColumnCaption(c.Kind), c.Caption) << c.Kind;
}

// Adding a name twice keeps both entries, and IndexOf returns the first, here 0. Names are
// case-sensitive, so "a" is not found.
TEST_F(QueryTest, ParametersKeepOrderAndFieldValues) {
    TQueryParams params;
    params.Add("A", "1");
    TFieldDynamic* limit = FRoot->FindField("Limit");
    params.AddObject("Limit", limit);
    params.Add("A", "2");
    EXPECT_EQ(params.IndexOf("A"), 0);
    EXPECT_EQ(params.IndexOf("a"), -1);
    // Item 1 is the "Limit" entry, not the second "A". Its value comes from the field, and the
    // entry still points to that field.
    EXPECT_EQ(params.GetItem(1)->Value, "2");
    EXPECT_EQ(params.GetItem(1)->FieldDynamic(), limit);
    EXPECT_EQ(AsQueryParams(&params), &params);
    EXPECT_EQ(AsQueryParams(FRoot.get()), nullptr);
    // Three entries occupy indexes 0 to 2, so 3 is the first one out of range. Any exception
    // satisfies this check.
    EXPECT_NE(RaisedText([&] { params.GetItem(3); }), "no exception");
}

TEST_F(QueryTest, ConstructionFailuresOwnNothing) {
    EXPECT_EQ(
        RaisedText([&] { TQueryViewBase::BuildFromDefinition<TConfigObjListQuery>(FRoot.get(), nullptr); }),
        "EQueryViewXMLRefError: No query defined");
    // Neither a class outside the query family nor the query base class itself can be built, and
    // the message names the class that was asked for.
    for (const TClassRef* notAQuery : {&TObject::ClassRef(), &TQueryViewBase::ClassRef()})
        EXPECT_EQ(
            RaisedText([&] { TQueryViewBase::BuildOfClassFromDefinition(*notAQuery, FRoot.get(), nullptr); }),
            "EQueryViewBase: Query class '" + notAQuery->ClassName() + "' cannot be created");
    EXPECT_EQ(RaisedText([] { TConfigObjListQueryModule(nullptr).GetCandidate(0); }),
              "EQueryConfigObjListIndexOutOfBounds: Query List Index out of bounds");
    // Mismatched tags and empty text both raise; neither yields a query without a definition.
    EXPECT_NE(RaisedText([&] { Query("<ObjQuery><Where></ObjQuery>"); }), "no exception");
    EXPECT_NE(RaisedText([&] { Query(""); }), "no exception");
    auto query = Query(R"(<ObjQuery ID="Literal" StructRefID="Units"/>)");
    // A query built from literal text keeps its own definition alive, and its view name is taken
    // from the definition's ID.
    EXPECT_TRUE(query->OwnsDefinition());
    EXPECT_EQ(query->GetViewName(), "Literal");
    EXPECT_EQ(AsQueryViewBase(query.get()), query.get());
    EXPECT_EQ(query->FindQueryByID({}), nullptr);
    EXPECT_EQ(query->GetInterfaceProvider(typeid(IQueryProvider)), nullptr);
}

TEST_F(QueryTest, AttachedQueriesBelongToTheCallerAndWatchingOnesAreViews) {
    const QString text = R"(<ObjQueries>
        <ObjQuery ID="Watching" Type="TConfigObjListQuery" StructRefID="Units" ViewRegister="1"/>
        <ObjQuery ID="Quiet" Type="TConfigObjListQuery" StructRefID="Units"/>
        <ObjQuery ID="NoClass" StructRefID="Units"/></ObjQueries>)";
    // Locals are destroyed in reverse order, so the queries go first, then the list, then the
    // document they were built from. Keep the declarations in this order.
    TXMLBase document(nullptr);
    document.LoadFromText(text);
    auto list = TXMLReferenceObject::NewInstance(TXMLReferenceQueryList::ClassRef(), nullptr, &document,
                                                 document.DocumentElement(), {});
    auto queries = AttachDefinitionQueries(FRoot.get(), AsXMLReferenceQueryList(list.get()));
    // Three definitions give two queries, because "NoClass" has no Type and is skipped.
    ASSERT_EQ(queries.size(), 2u);
    // Only the query with ViewRegister="1" is entered among the root's views, under its ID.
    // "Quiet" is built and returned as well, but the root does not list it.
    EXPECT_EQ(FRoot->GetViews("Watching"), TObjectArray{static_cast<TObject*>(queries[0].get())});
    EXPECT_TRUE(FRoot->GetViews("Quiet").isEmpty());
    // The last viewer leaving stops the watching query's registrations.
    TCountingView viewer;
    queries[0]->RegisterView(&viewer);
    queries[0]->Execute(nullptr, nullptr, nullptr);
    EXPECT_EQ(WatchedBy(queries[0].get()), QStringList({"Root", "Units"}));
    queries[0]->UnregisterView(&viewer);
    // Only the registration on Units ends with the last viewer; the one on Root remains.
    EXPECT_EQ(WatchedBy(queries[0].get()), QStringList({"Root"}));
}
