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

int Index(const TScriptCall& call, int index) {
    return call.Args.value(index).AsVariant().ToInteger();
}

// The query methods, dispatched by the called name; another name gives 0, another object nothing.
TScriptValue QueryMethod(TScriptCall& call) {
    auto* query = dynamic_cast<TQueryViewBase*>(call.Instance);
    const QString& name = call.CalledName;
    if (name == QStringLiteral("EXECUTEQUERY") || name == QStringLiteral("EXECUTEQUERYP")) {
        if (query) {
            TObject* params = name == QStringLiteral("EXECUTEQUERYP")
                                  ? AsQueryParams(call.Args.value(2).AsObject())
                                  : nullptr;
            query->Execute(call.Args.value(0).AsObject(), call.Args.value(1).AsObject(), params);
        }
        return TScriptValue();
    }
    if (name == QStringLiteral("ITEM"))
        return TScriptValue::Object(query ? query->Item(Index(call, 0)) : nullptr);
    if (name == QStringLiteral("ITEMVIEW"))
        return TScriptValue::Object(query ? query->ItemView(Index(call, 0)) : nullptr);
    if (name == QStringLiteral("ITEMFIELDBYINDEX"))
        return TScriptValue::Object(query ? query->ItemFieldByIndex(Index(call, 0), Index(call, 1))
                                          : nullptr);
    if (name == QStringLiteral("ITEMFIELDVIEWBYINDEX"))
        return TScriptValue::Object(query ? query->ItemFieldViewByIndex(Index(call, 0), Index(call, 1))
                                          : nullptr);
    if (name == QStringLiteral("ITEMRESULTOBJECTBYINDEX"))
        return TScriptValue::Object(query ? query->ItemResultObjectByIndex(Index(call, 0), Index(call, 1))
                                          : nullptr);
    return TScriptValue(0);
}

void AddQueryViewBase(TModuleExport& module) {
    TClassExport* base = module.AddClassExport(Flags, TQueryViewBase::ClassRef(), "TObject");
    base->AddPropertyExport(Flags, "Count", "Integer", [](TObject* o) {
        const auto* query = dynamic_cast<TQueryViewBase*>(o);
        return query ? TScriptValue(query->Count()) : TScriptValue();
    });
    for (const char* declaration :
         {"Procedure ExecuteQuery(AOwner :TComponent; Sender :TObject)",
          "Procedure ExecuteQueryP(AOwner :TComponent; Sender :TObject; queryParams :TQueryParams;)"})
        base->AddProcedureExport(Flags, QString::fromLatin1(declaration), QueryMethod);
    for (const char* declaration :
         {"Function Item(i :Integer) :TObject", "Function ItemView(i :Integer) :TRowViewObject",
          "Function ItemFieldByIndex(row, field :Integer) :TObject",
          "Function ItemFieldViewByIndex(row, field :Integer) :TRowItemViewObject",
          "Function ItemResultObjectByIndex(row, index :Integer) :TObject;"})
        base->AddMethodExport(Flags, QString::fromLatin1(declaration), QueryMethod);
}

// A new, unexecuted query from the definition at the path below the root; the running script owns it.
TScriptHandler QueryMaker(TDefinitionRootRoutine root) {
    return [root = std::move(root)](TScriptCall& call) {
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
