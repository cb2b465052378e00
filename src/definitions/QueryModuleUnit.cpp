/*
 * Binds the queries that a view definition names to an object and keeps them ready for its
 * callers. Bind builds the object's own definition and table queries, looks up the named query
 * through the owner's providers and takes project queries from the project's views. Queries built
 * here are owned through unique_ptr, while the others are plain pointers that are not freed here.
 * Callers set OnChange, call Bind, and then execute the table query before they read rows through
 * GetFirstObject.
 */
#include "QueryModuleUnit.h"

#include "XMLReferenceGUIViewBase.h"
#include "XMLReferenceQuery.h"
#include "foundation/ViewRegisterObject.h"

#include <QObject>

T_DEFINE_CLASS(TQueryModule, TObject)

TQueryModule::TQueryModule(TObject* ownerList, TObject* object, TObject* owner, TObject* project,
                           QObject* component, TXMLReferenceGUIViewBaseWithOverride* definition)
    : FObject(object), FDefinition(definition),
      FComponent(component ? component : ResolveComponent(ownerList)), FOwner(owner), FOwnerList(ownerList),
      FProject(project), FWatcher(std::make_unique<TViewerRegistrationManager>(owner)) {}

// Bind may have registered the own table query with the watcher, so watching ends while that query
// still exists.
TQueryModule::~TQueryModule() {
    FWatcher->UnwatchAll();
    FOwnTableQuery.reset();
    FOwnDefinitionQuery.reset();
    FWatcher.reset();
}

std::unique_ptr<TQueryViewBase> TQueryModule::MakeQuery(TXMLReferenceQueryList* list) const {
    return CreateQueryForComponent(FOwner, FObject, list ? list->MainQuery() : nullptr);
}

TQueryViewBase* TQueryModule::AskProviders(const std::function<TQueryViewBase*(IQueryProvider&)>& ask) const {
    IQueryProvider* provider = GetInterfaceVia<IQueryProvider>(FOwner);
    TQueryViewBase* found = provider ? ask(*provider) : nullptr;
    // Each provider names the next one up the chain; the dynamic_cast yields nil at its end, which
    // stops the loop with no answer.
    while (!found && provider) {
        provider = dynamic_cast<IQueryProvider*>(provider->GetInterfaceProvider(typeid(IQueryProvider)));
        found = provider ? ask(*provider) : nullptr;
    }
    return found;
}

TQueryViewBase* TQueryModule::FirstProjectView(const QString& name) const {
    const auto* views = dynamic_cast<const IObjectViewList*>(FProject);
    // A project that is nil or offers no view list counts as having no views.
    const TObjectArray found = views ? views->GetViews(name) : TObjectArray();
    return found.isEmpty() ? nullptr : AsQueryViewBase(found.first());
}

void TQueryModule::Watch(TQueryViewBase* query) {
    if (query && FOwner)
        FWatcher->Watch(query);
}

void TQueryModule::Bind() {
    FOwnDefinitionQuery.reset();
    FProjectQuery = nullptr;
    FNamedQuery = nullptr;
    if (!FDefinition)
        return;
    FOwnDefinitionQuery = MakeQuery(FDefinition->ObjQueries());
    // The handler is copied at this moment, so one assigned to the module after Bind does not
    // reach the query.
    if (FOwnDefinitionQuery)
        FOwnDefinitionQuery->OnChange = OnChange;
    if (const QString id = FDefinition->QueryRefID(); !id.isEmpty()) {
        FNamedQuery = AskProviders([&id](IQueryProvider& p) { return p.FindQueryByID(id); });
        Watch(FNamedQuery);
    }
    if (TXMLReferenceGUIViewBaseOverride* override = FDefinition->ViewOverride()) {
        FOwnTableQuery = MakeQuery(override->ObjQueries());
        if (FOwnTableQuery) {
            // FTableQuery points at whichever query was chosen, own or found, so the execute and
            // row methods need not know who owns it.
            FTableQuery = FOwnTableQuery.get();
        } else {
            FFoundTableQuery =
                AskProviders([](IQueryProvider& p) { return p.FindTableQueryByID(QString()); });
            FTableQuery = FFoundTableQuery;
        }
        Watch(FTableQuery);
    }
    if (!FProject)
        return;
    if (!FDefinition->ProjectQueryRefID().isEmpty()) {
        FProjectQuery = FirstProjectView(FDefinition->ProjectQueryRefID());
        Watch(FProjectQuery);
    }
    if (const TXMLReferenceGUIViewBaseOverride* override = FDefinition->ViewOverride();
        override && !override->ProjectQueryRefID().isEmpty())
        FOverrideProjectQuery = FirstProjectView(override->ProjectQueryRefID());
}

TObject* TQueryModule::GetFirstObject() const {
    return FTableQuery && FTableQuery->GetCount() > 0 ? FTableQuery->Item(0) : nullptr;
}

TQueryViewBase* TQueryModule::FindTableQueryByID(const QString& id) const {
    return FOwnTableQuery && (id.isEmpty() || FOwnTableQuery->GetID() == id) ? FOwnTableQuery.get() : nullptr;
}

TQueryViewBase* TQueryModule::FindDefinitionQueryByID(const QString& id) const {
    return FOwnDefinitionQuery && (id.isEmpty() || FOwnDefinitionQuery->GetID() == id)
               ? FOwnDefinitionQuery.get()
               : nullptr;
}

void TQueryModule::ExecuteTableQuery() {
    if (FTableQuery)
        FTableQuery->Execute(FComponent ? dynamic_cast<TObject*>(FComponent) : nullptr, nullptr, nullptr);
}

void TQueryModule::EnsureTableQueryExecuted() {
    // Unlike ExecuteTableQuery, this keeps a result that is already there, and it passes the
    // module as sender.
    if (FTableQuery && !FTableQuery->Executed())
        FTableQuery->Execute(FComponent ? dynamic_cast<TObject*>(FComponent) : nullptr, this, nullptr);
}
