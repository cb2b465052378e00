/*
 * Checks what scripts can do with the objects that the program's export modules publish: casts,
 * property access, list selection, exception reporting and queries made inside a script. A test
 * writes a script as text, has the named modules registered in a new engine, and calls the
 * script's function F with C++ objects as arguments. Several findings are usually joined into one
 * string, so one comparison covers them all and shows which position differs. The engine stays in
 * the fixture after the call, so a test can go on to call another function of the same script.
 */
#include "QueryTestObjects.h"

#include "definitions/BaseViews.h"
#include "definitions/ClassListRegisterer.h"
#include "definitions/ClassListRegistererCommon.h"
#include "definitions/ProjectModelFunctions.h"
#include "definitions/QueryParameters.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLBase.h"
#include "objectmodel/FloatFields.h"

#include "common/Fixtures.h"
#include "common/Printers.h"
#include "common/Raised.h"

namespace {

// A script engine that sees the standard classes and the named modules of the program's registry.
class ScriptExportsTest : public QueryTest {
protected:
    // Replaces the engine of an earlier run, so script globals never carry over from one Run to
    // the next. Each module name must be known to the registry, because the found module is used
    // at once. A compile failure is only recorded with the engine's message, and F is called all
    // the same.
    TScriptValue Run(const QStringList& modules, const QString& text, TScriptArgs args = {}) {
        FEngine = std::make_unique<TScriptEngine>();
        FEngine->AddRTTI();
        for (const QString& name : modules)
            FContext.ScriptExports().FindModule(name)->Register({FEngine.get(), nullptr}, IncludeMask);
        FEngine->SetLines(text);
        EXPECT_TRUE(FEngine->Compile()) << FEngine->ErrorMsg().toStdString();
        return FEngine->CallFunction("F", args);
    }
    QString RunText(const QStringList& modules, const QString& text, TScriptArgs args = {}) {
        return Run(modules, text, std::move(args)).AsVariant().ToString();
    }

    // Outlives Run so that a later call can look at the script's globals, as the test of kept
    // queries does with G.
    std::unique_ptr<TScriptEngine> FEngine;
};

} // namespace

// A TFieldIntegerID passes as a TFieldInteger and comes back as the identical script object. A
// string field gives null instead of raising, and so does null itself.
TEST_F(ScriptExportsTest, CastsAnswerTheObjectOnlyForItsClassOrADescendant) {
    TQTObject* unit = FUnits->AddItem("U0", 1);
    auto* id = unit->AddField<TFieldIntegerID>("ID", "4");
    auto* text = unit->AddField<TFieldString>("S", "x");
    const QString script =
        "function F(a, b) { return [GetTFieldInteger(a) === a, GetTFieldInteger(b) === null,"
        " GetTFieldInteger(null) === null].join(); }";
    EXPECT_EQ(RunText({"Fields"}, script, {TScriptValue::Object(id), TScriptValue::Object(text)}),
              "true,true,true");
}

TEST_F(ScriptExportsTest, PublishedPropertiesReadAndWrite) {
    TQTObject* unit = FUnits->AddItem("U0", 1);
    auto* real = unit->AddField<TFieldDouble>("D", "0");
    const QString script =
        "function F(f, u) { f.ValueStr = '2.5'; return [f.ValueUsrStr, f.Calculated,"
        " f.Parent === u, f.ParentConfigObject === u, u.FieldList.FieldObjectByFieldName('D')"
        " === f, GetTObjectListBase(u.Parent) !== null].join('|'); }";
    const QString result =
        RunText({"Fields", "ConfigObjs"}, script, {TScriptValue::Object(real), TScriptValue::Object(unit)});
    // The expected text is built after the script has run, so GetValueUsrStr() already shows the
    // written 2.5. The next check reads the C++ field directly to prove that the write went
    // through.
    EXPECT_EQ(result, real->GetValueUsrStr() + "|false|true|true|true|true");
    EXPECT_EQ(real->GetValueStr(), "2.5");
}

// The items hold A = 1, 2 and 3. Inverting '2' keeps two items, a plain '2' keeps one, '3' in the
// object list finds one, and inverting '1' over the list keeps two. A field that no item has gives
// 0 even when inverted, so an item without the field is never selected.
TEST_F(ScriptExportsTest, SelectByFieldNameAndValueOverEverySource) {
    FUnits->AddItem("U0", 1);
    FUnits->AddItem("U1", 2);
    FUnits->AddItem("U2", 3);
    TShortListItems list;
    for (int i = 0; i < 3; ++i)
        list.Add(FUnits->Item(i));
    // The source: the list called on, an object list's items, or (any other object) the list called on.
    const QString script = "function F(l, objList, other) {"
                           " var inverted = l.SelectByFieldNameAndValue('A', '2', true);"
                           " return [inverted.Count, GetTShortListItems(inverted) === inverted,"
                           " l.SelectByFieldNameAndValue('A', '2').Count,"
                           " l.SelectByFieldNameAndValue('A', '3', false, objList).Count,"
                           " l.SelectByFieldNameAndValue('A', '1', true, other).Count,"
                           " l.SelectByFieldNameAndValue('Missing', '1', true).Count].join(); }";
    const TScriptArgs args{TScriptValue::Object(&list), TScriptValue::Object(FUnits),
                           TScriptValue::Object(FRoot.get())};
    EXPECT_EQ(RunText({"ConfigViews"}, script, args), "2,true,1,1,2,0");
    EXPECT_EQ(RunText({"ConfigObjs"}, script, args), "2,true,1,1,2,0");
    // Registering ConfigViews alone does not bring in the query functions; the script sees the
    // name as undefined.
    EXPECT_EQ(RunText({"ConfigViews"}, "function F() { return typeof CreateObjectListQuery; }"), "undefined");
}

TEST_F(ScriptExportsTest, RecordedExceptionsReachTheScriptsCatch) {
    // The hook throws whatever it is given, so the null arguments in the script do not matter. The
    // exception has to cross from C++ into the script's catch with its class and message intact.
    ProjectModel().Table().FindFreeIPAddress = [](TQueryViewBase*, TFieldIPAddress*,
                                                  TFieldIPAddress*) -> QString {
        throw ENoFreeIPAddress::Create();
    };
    const QString script =
        "function F() { try { IPAddressNextAvailable(null, null, null); return 'none'; }"
        " catch (e) { return [ExceptionInheritsFromENoFreeIPAddress(), ExceptionMsg()].join('|'); } }";
    EXPECT_EQ(RunText({"Common", "NetworkObject"}, script), "true|" + ENoFreeIPAddress::Create().Message());
    ProjectModel().Reset();

    TQTObject* unit = FUnits->AddItem("U0", 1);
    TFieldValueList values;
    // Field A is numeric, so this text makes ViewFieldsSet fail inside the script.
    values.AddValue("A", Variant(QStringLiteral("not a number")));
    const QString set = "function F(u, l) { try { u.ViewFieldsSet(null, l); return 'set'; }"
                        " catch (e) { return String(ExceptionMsg().length > 0); } }";
    EXPECT_EQ(
        RunText({"Common", "ConfigObjs"}, set, {TScriptValue::Object(unit), TScriptValue::Object(&values)}),
        "true");
    // The record belongs to the context's registry and not to the engine, so it can still be read
    // after the script has ended.
    EXPECT_TRUE(FContext.ScriptExports().ExceptionFeature().Record().ExceptionClass()->InheritsFrom(
        EDataBase::ClassRef()));
    // The failed set leaves the value that AddItem gave the field.
    EXPECT_EQ(unit->FindField("A")->GetValueStr(), "1");
    EXPECT_EQ(RunText({"NetworkObject"},
                      "function F() { return [IPAddressInSameSubnet('10.0.0.1', '255.0.0.0', '10.9.9.9'),"
                      " IPAddressInSameSubnet('10.0.0.1', '255.0.0.0', '11.0.0.1')].join(); }"),
              "true,false");
}

// Queries created by a script are released when the call returns, even if a script global still
// refers to one.
TEST_F(ScriptExportsTest, ScriptQueriesLiveUntilTheCallReturns) {
    TQTObject* first = FUnits->AddItem("U0", 1);
    TQTObject* extra = first->AddChild("Extra", TObjectBasic::BuildWithParent<TQTObject>(first));
    FUnits->AddItem("U1", 2);
    TXMLBase objects(nullptr);
    TXMLBase views(nullptr);
    SetApplicationDefinitionDocuments(&objects, &views);
    for (TXMLBase* document : {&objects, &views}) {
        document->SetReadOnly(true);
        document->SetFileName(FixturesFolder() + QStringLiteral("/definitions/ScriptQueries.xml"));
        document->Load();
        document->CreateReferenceManager();
    }
    TQueryParams params;
    params.Add("Wanted", "2");
    // An object that is no parameter list: passing it to ExecuteQueryP must still run the query,
    // which then finds both units.
    TObject notParams;
    const QString script =
        "var kept; function F(root, p, o, extra) {"
        " var a = CreateObjectListQuery(root, '/TessoraDef/Queries/ObjQuery[@ID=\"Every\"]');"
        " var b = CreateObjectListQuery2(root, '/TessoraDef/Queries/ObjQuery[@ID=\"Every\"]');"
        " a.ExecuteQueryP(null, null, o); b.ExecuteQuery(null, null); kept = a;"
        " var c = CreateObjectListQuery2(root, '/TessoraDef/Queries/ObjQuery[@ID=\"AllUnits\"]');"
        " c.ExecuteQueryP(null, null, p);"
        " return [a.Count, b.Count, a.Item(2) === null, a.ItemResultObjectByIndex(0, 0) === extra,"
        " c.Count].join(); }"
        " function G() { return Assigned(kept); }";
    // Two units give 2 rows for a and b, so Item(2) is past the end and null. With Wanted set to
    // 2, the last query finds one row.
    EXPECT_EQ(RunText({"Common", "ConfigQuery"}, script,
                      {TScriptValue::Object(FRoot.get()), TScriptValue::Object(&params),
                       TScriptValue::Object(&notParams), TScriptValue::Object(extra)}),
              "2,2,true,true,1");
    TScriptArgs none;
    // Runs in the same engine, where the global variable kept still exists but no longer counts as
    // assigned.
    EXPECT_EQ(FEngine->CallFunction("G", none).AsVariant(), Variant(false));
    // The released queries must leave nothing behind: no watcher, and no view registered on a
    // unit.
    EXPECT_TRUE(WatchedBy(nullptr).isEmpty());
    for (int i = 0; i < FUnits->Count(); ++i)
        EXPECT_EQ(FUnits->Item(i)->ViewRegister().Count(), 0);
    // The two documents are locals of this test, so the program must stop referring to them before
    // they go.
    SetApplicationDefinitionDocuments(nullptr, nullptr);
}

TEST_F(ScriptExportsTest, ScriptsReachTheRowsViewsAndFieldsOfAnExecutedQuery) {
    FUnits->AddItem("U0", 7, 8, 9);
    FUnits->AddItem("U1", 4, 5, 6);
    // The selected field comes first and the listed ones follow, which makes A, B and C the
    // columns 0, 1 and 2.
    auto query = Query(R"(<ObjQuery Type="TConfigObjListQuery" StructRefID="Units">)"
                       "<SelectFields>A</SelectFields><ListFields>B,C</ListFields></ObjQuery>");
    query->Execute(nullptr, nullptr, nullptr);
    // Checked first so that the identity comparisons in the script cannot succeed by comparing
    // null with null.
    ASSERT_NE(query->ItemView(1), nullptr);
    ASSERT_NE(query->ItemFieldViewByIndex(1, 2), nullptr);
    const QString script =
        "function F(q, view, field, fieldView) { return [q.ItemView(1) === view,"
        " GetTRowViewObject(q.ItemView(0)) !== null, q.ItemView(2) === null, q.ItemView(-1) === null,"
        " q.ItemFieldByIndex(1, 2) === field, q.ItemFieldByIndex(1, 3) === null,"
        " q.ItemFieldViewByIndex(1, 2) === fieldView, q.ItemFieldViewByIndex(5, 0) === null].join(); }";
    // Row 2, row -1, row 5 and column 3 lie outside the two rows and three columns, and each
    // answers null instead of raising.
    EXPECT_EQ(RunText({"ConfigQuery"}, script,
                      {TScriptValue::Object(query.get()), TScriptValue::Object(query->ItemView(1)),
                       TScriptValue::Object(FUnits->Item(1)->FindField("C")),
                       TScriptValue::Object(query->ItemFieldViewByIndex(1, 2))}),
              "true,true,true,true,true,true,true,true");
}
