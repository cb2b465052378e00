// The query binder of non-visual views: TQueryModule.
#pragma once

#include "QueryView.h"

class TViewerRegistrationManager;
class TXMLReferenceGUIViewBaseWithOverride;

// Binds the queries a view definition names for an object that acts as a view without being a control:
// its own definition query, a query of an enclosing provider, a project query and a table query.
class TQueryModule : public TObject {
    T_DECLARE_CLASS(TQueryModule)
public:
    // A nil component becomes the component resolved from the owner list.
    TQueryModule(TObject* ownerList, TObject* object, TObject* owner, TObject* project, QObject* component,
                 TXMLReferenceGUIViewBaseWithOverride* definition);
    // Stops watching, then frees the own queries.
    ~TQueryModule() override;
    TQueryModule(const TQueryModule&) = delete;
    TQueryModule& operator=(const TQueryModule&) = delete;

    void Bind();
    // The table query's first row object; nil without a table query or rows.
    TObject* GetFirstObject() const;
    // The own queries when the ID is empty or theirs; else nil.
    TQueryViewBase* FindTableQueryByID(const QString& id) const;
    TQueryViewBase* FindDefinitionQueryByID(const QString& id) const;
    void ExecuteTableQuery();
    void EnsureTableQueryExecuted();

    TQueryViewBase* OverrideProjectQuery() const { return FOverrideProjectQuery; }
    TQueryViewBase* TableQuery() const { return FTableQuery; }
    TQueryViewBase* DefinitionQuery() const { return FOwnDefinitionQuery.get(); }
    TQueryViewBase* ProjectQuery() const { return FProjectQuery; }
    TQueryViewBase* NamedQuery() const { return FNamedQuery; }
    QObject* Component() const { return FComponent; }
    TViewerRegistrationManager& Watcher() const { return *FWatcher; }

    TQueryViewBase::TQueryChangeEvent OnChange;

private:
    // Asks the owner's provider chain, nearest first, until one answers.
    TQueryViewBase* AskProviders(const std::function<TQueryViewBase*(IQueryProvider&)>& ask) const;
    std::unique_ptr<TQueryViewBase> MakeQuery(TXMLReferenceQueryList* list) const;
    TQueryViewBase* FirstProjectView(const QString& name) const;
    void Watch(TQueryViewBase* query);

    TQueryViewBase* FOverrideProjectQuery = nullptr;
    std::unique_ptr<TQueryViewBase> FOwnTableQuery;
    TQueryViewBase* FFoundTableQuery = nullptr;
    TQueryViewBase* FTableQuery = nullptr;
    std::unique_ptr<TQueryViewBase> FOwnDefinitionQuery;
    TQueryViewBase* FProjectQuery = nullptr;
    TQueryViewBase* FNamedQuery = nullptr;
    TObject* FObject;
    TXMLReferenceGUIViewBaseWithOverride* FDefinition;
    QObject* FComponent;
    TObject* FOwner;
    TObject* FOwnerList;
    TObject* FProject;
    std::unique_ptr<TViewerRegistrationManager> FWatcher;
};
