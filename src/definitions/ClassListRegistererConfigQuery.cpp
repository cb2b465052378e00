/*
 * Fills a script module with the row and query classes, the query methods and two functions that
 * make queries. Registration only stores handlers; the work happens later, when a script calls
 * one. The query handlers narrow call.Instance to TQueryViewBase, read call.Args by position and
 * forward to the query. The two maker functions use no instance: they ask a root routine for a
 * definition tree, build a TConfigObjListQuery from it and hand that to TScriptEngine.
 */
#include "ClassListRegistererConfigQuery.h"

#include "BaseViews.h"
#include "ConfigObjectTableView.h"
#include "QueryConfigObjList.h"
#include "QueryParameters.h"
#include "ScriptExports.h"
#include "XMLReferenceBaseObject.h"
#include "objectmodel/FieldDynamic.h"

namespace {

constexpr std::uint8_t Flags = 0xF8;

// Positions count from 0 in the order of the declaration: for ItemFieldByIndex(row, field),
// position 0 is the row and position 1 the field.
int Index(const TScriptCall& call, int index) {
    return call.Args.value(index).AsVariant().ToInteger();
}

// ExecuteQuery and ExecuteQueryP; on another object nothing happens.
TScriptHandler QueryExecute(bool withParams) {
    // The flag is captured by value because the handler outlives this function.
    return [withParams](TScriptCall& call) {
        if (auto* query = dynamic_cast<TQueryViewBase*>(call.Instance)) {
            // Only ExecuteQueryP declares a third argument, so position 2 is read just for that
            // form; ExecuteQuery passes null parameters.
            TObject* params = withParams ? AsQueryParams(call.Args.value(2).AsObject()) : nullptr;
            query->Execute(call.Args.value(0).AsObject(), call.Args.value(1).AsObject(), params);
        }
        return TScriptValue();
    };
}

using TQueryItem = TObject* (*)(TQueryViewBase& query, const TScriptCall& call);

// A row accessor of the query; on another object it gives nil.
TScriptHandler QueryItem(TQueryItem item) {
    // The handler keeps a copy of the function pointer, so it stays valid after the table in
    // AddQueryViewBase is gone.
    return [item](TScriptCall& call) {
        auto* query = dynamic_cast<TQueryViewBase*>(call.Instance);
        return TScriptValue::Object(query ? item(*query, call) : nullptr);
    };
}

void AddQueryViewBase(TModuleExport& module) {
    TClassExport* base = module.AddClassExport(Flags, TQueryViewBase::ClassRef(), "TObject");
    base->AddPropertyExport(Flags, "Count", "Integer", [](TObject* o) {
        const auto* query = dynamic_cast<TQueryViewBase*>(o);
        // Another object gives an empty value, which differs from the count 0 of a query without
        // rows.
        return query ? TScriptValue(query->Count()) : TScriptValue();
    });
    base->AddProcedureExport(Flags, "Procedure ExecuteQuery(AOwner :TComponent; Sender :TObject)",
                             QueryExecute(false));
    base->AddProcedureExport(
        Flags, "Procedure ExecuteQueryP(AOwner :TComponent; Sender :TObject; queryParams :TQueryParams;)",
        QueryExecute(true));
    // Pairs each declaration with its accessor. The parameter order in the text must agree with
    // the positions given to Index, since nothing else ties them together. The lambdas must
    // capture nothing, or they would not convert to the plain pointer TQueryItem.
    const std::pair<const char*, TQueryItem> items[] = {
        {"Function Item(i :Integer) :TObject",
         [](TQueryViewBase& q, const TScriptCall& c) -> TObject* { return q.Item(Index(c, 0)); }},
        {"Function ItemView(i :Integer) :TRowViewObject",
         [](TQueryViewBase& q, const TScriptCall& c) -> TObject* { return q.ItemView(Index(c, 0)); }},
        {"Function ItemFieldByIndex(row, field :Integer) :TObject",
         [](TQueryViewBase& q, const TScriptCall& c) -> TObject* {
             return q.ItemFieldByIndex(Index(c, 0), Index(c, 1));
         }},
        {"Function ItemFieldViewByIndex(row, field :Integer) :TRowItemViewObject",
         [](TQueryViewBase& q, const TScriptCall& c) -> TObject* {
             return q.ItemFieldViewByIndex(Index(c, 0), Index(c, 1));
         }},
        {"Function ItemResultObjectByIndex(row, index :Integer) :TObject;",
         [](TQueryViewBase& q, const TScriptCall& c) -> TObject* {
             return q.ItemResultObjectByIndex(Index(c, 0), Index(c, 1));
         }},
    };
    for (const auto& [declaration, item] : items)
        base->AddMethodExport(Flags, QString::fromLatin1(declaration), QueryItem(item));
}

// A new, unexecuted query from the definition at the path below the root; the running script owns it.
TScriptHandler QueryMaker(TDefinitionRootRoutine root) {
    return [root = std::move(root)](TScriptCall& call) {
        // The root is asked for at each call, not at registration, so a tree loaded later is still
        // found. An empty routine and a missing tree both give the script nil.
        TXMLReferenceBase* definitions = root ? root() : nullptr;
        if (!definitions)
            return TScriptValue::Object(nullptr);
        std::unique_ptr<TConfigObjListQuery> query = TQueryViewBase::BuildFromPath<TConfigObjListQuery>(
            call.Args.value(0).AsObject(), definitions, definitions->Node(),
            call.Args.value(1).AsVariant().ToString());
        return TScriptValue::Object(TScriptEngine::KeepForOutermostRun(std::move(query)));
    };
}

} // namespace

void AddConfigQueryExports(TModuleExport& configQuery, TDefinitionRootRoutine viewRoot,
                           TDefinitionRootRoutine objectRoot) {
    // Parents are given by name, and those exported here come before the classes that name them,
    // as TTableRowData does before TConfigObjTableView.
    configQuery.AddClassExport(Flags, TTableRowData::ClassRef(), "TListBase");
    configQuery.AddClassExport(Flags, TConfigObjTableView::ClassRef(), "TTableRowData");
    configQuery.AddClassExport(Flags, TRowItemViewObject::ClassRef(), "TObject");
    configQuery.AddClassExport(Flags, TSourceObjectList::ClassRef(), "TList");
    configQuery.AddClassExport(Flags, TRowViewObject::ClassRef(), "TList");
    AddQueryViewBase(configQuery);
    configQuery.AddClassExport(Flags, TConfigObjListQuery::ClassRef(), "TQueryViewBase");
    configQuery.AddFunctionExport(
        Flags, "Function CreateObjectListQuery(localObject :TObject; xPath :String) :TConfigObjListQuery;",
        QueryMaker(std::move(viewRoot)));
    configQuery.AddFunctionExport(
        Flags, "Function CreateObjectListQuery2(localObject :TObject; xPath :String) :TConfigObjListQuery;",
        QueryMaker(std::move(objectRoot)));
}
