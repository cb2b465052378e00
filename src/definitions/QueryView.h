// The query base TQueryViewBase, the query provider interface and the query engine's exceptions.
#pragma once

#include "foundation/ViewInterface.h"
#include "platform/Exception.h"
#include "platform/XmlDom.h"

#include <QString>

#include <functional>
#include <memory>

class QObject;
class TFieldDynamic;
class TRawDataTable;
class TRowItemViewObject;
class TRowViewObject;
class TViewRegisterObject;
class TViewerRegistrationManager;
class TXMLBase;
class TXMLReferenceBase;
class TXMLReferenceQuery;
class TXMLReferenceQueryList;
class TQueryViewBase;

T_DECLARE_EXCEPTION(EQueryViewBase, Exception)
T_DECLARE_EXCEPTION(EQueryViewXMLRefError, EQueryViewBase)
T_DECLARE_EXCEPTION(EQueryViewConfigObjList, EQueryViewBase)
T_DECLARE_EXCEPTION(EQueryConfigObjListNil, EQueryViewConfigObjList)
T_DECLARE_EXCEPTION(EQueryConfigObjListIndexOutOfBounds, EQueryViewConfigObjList)

// Offers definition and table queries to the views below it, by ID. The provider's GetInterfaceProvider
// names the next provider up its chain.
class IQueryProvider : public IInterfaceBase {
public:
    virtual TQueryViewBase* FindQueryByID(const QString& id) = 0;
    virtual TQueryViewBase* FindTableQueryByID(const QString& id) = 0;
};
// The same face under the view framework's name.
using IQueryViewProvider = IQueryProvider;

// The bare instance of a query class, before its constructor steps ran.
using TQueryViewMaker = std::unique_ptr<TQueryViewBase>();

// The base of the object queries. A query is a view of what it reads, keeps a register of the views that
// watch it and offers itself to views as a provider that offers nothing. The C++ constructor only clears
// the state; the constructor shapes are virtual steps run by the builders (Build...).
class TQueryViewBase : public TObject,
                       public IObjectViewRegistration,
                       public IQueryProvider,
                       public IConfigObjView {
    T_DECLARE_CLASS(TQueryViewBase)
public:
    using TQueryChangeEvent = std::function<void(TQueryViewBase* sender)>;
    using TQueryNotificationHook =
        std::function<void(TQueryViewBase* query, const TViewNotification& record)>;

    TQueryViewBase();
    // Frees the view register and the watcher and, when the query made them, its definition and document.
    ~TQueryViewBase() override;
    TQueryViewBase(const TQueryViewBase&) = delete;
    TQueryViewBase& operator=(const TQueryViewBase&) = delete;

    // ---- builders of the constructor shapes ----
    template <class T>
    static std::unique_ptr<T> BuildFromDefinition(TObject* baseObject, TXMLReferenceQuery* definition) {
        auto query = std::make_unique<T>();
        static_cast<TQueryViewBase*>(query.get())->CreateFromDefinition(baseObject, definition);
        return query;
    }
    template <class T>
    static std::unique_ptr<T> BuildFromXML(TObject* owner, TObject* baseObject, const QString& xmlText) {
        auto query = std::make_unique<T>();
        static_cast<TQueryViewBase*>(query.get())->CreateFromXML(owner, baseObject, xmlText);
        return query;
    }
    template <class T>
    static std::unique_ptr<T> BuildFromPath(TObject* baseObject, TXMLReferenceBase* root,
                                            const TXmlNode& node, const QString& xpath) {
        auto query = std::make_unique<T>();
        static_cast<TQueryViewBase*>(query.get())->CreateFromPath(baseObject, root, node, xpath);
        return query;
    }
    template <class T>
    static std::unique_ptr<T> BuildForComponent(TObject* owner, TObject* baseObject,
                                                TXMLReferenceQuery* definition) {
        auto query = std::make_unique<T>();
        static_cast<TQueryViewBase*>(query.get())->CreateForComponent(owner, baseObject, definition);
        return query;
    }
    // The same through a class reference; the class needs a maker (T_DEFINE_QUERY_CLASS), else raises.
    static std::unique_ptr<TQueryViewBase> BuildOfClassFromDefinition(const TClassRef& classRef,
                                                                      TObject* baseObject,
                                                                      TXMLReferenceQuery* definition);
    static std::unique_ptr<TQueryViewBase> BuildOfClassForComponent(const TClassRef& classRef, TObject* owner,
                                                                    TObject* baseObject,
                                                                    TXMLReferenceQuery* definition);

    // ---- virtual operations, in slot order ----
    virtual int GetCount() const;
    virtual void ResolveSource();
    virtual void AfterCreate();
    virtual void CreateInternals();
    virtual void StartWatching();
    virtual void StopWatching();
    TViewEditMode GetEditMode() const override;
    bool CommitFieldEdit() override;
    void ParentNotify(TObject* sender, const TViewNotification& record) override;
    virtual void Notify(const TViewNotification& record);
    virtual TViewNotifyRoutine GetNotificationHandler();
    void LoadFromObject() override;
    void RefreshUpdating() override;
    virtual QString GetID() const = 0;
    virtual int IndexOfKey(const QString& text) const = 0;
    virtual QString GetKeyText(int row) const = 0;
    virtual QString GetListText() const = 0;
    virtual TObject* Item(int row) const;
    virtual TRowViewObject* ItemView(int row) const;
    virtual TFieldDynamic* ItemFieldByIndex(int row, int fieldIndex) const;
    virtual TRowItemViewObject* ItemFieldViewByIndex(int row, int fieldIndex) const;
    virtual TObject* ItemResultObjectByIndex(int row, int index) const;
    TQueryViewBase* FindQueryByID(const QString& id) override = 0;
    TQueryViewBase* FindTableQueryByID(const QString& id) override = 0;
    // A new table with the result; the caller owns it.
    virtual std::unique_ptr<TRawDataTable> AsRawDataTable() = 0;
    virtual TObjectArray GetItems() const;
    // Runs the query; empty at base.
    virtual void Execute(TObject* owner, TObject* sender, TObject* parameters);
    virtual void Reset();

    // ---- the faces ----
    void RegisterView(TObject* view) override;
    // Stops watching when the last view leaves.
    void UnregisterView(TObject* view) override;
    TViewNotifyRoutine GetNotifyRoutine() override { return GetNotificationHandler(); }
    QString GetViewName() const override { return GetID(); }
    void RegisterViewedObjects() override { StartWatching(); }
    void UnregisterViewedObjects() override { StopWatching(); }
    TObject* FindDefinitionQuery(const QString& name) override { return FindQueryByID(name); }
    TObject* FindTableQuery(const QString& name) override { return FindTableQueryByID(name); }
    // A query names no further provider, so a search for providers ends here.
    TObject* GetInterfaceProvider(const std::type_info&) override { return nullptr; }
    // The nearest view up the owner component's parent chain; nil when none.
    IConfigObjView* GetParentView() const override;

    int Count() const { return GetCount(); }
    TObject* Owner() const { return FOwner; }
    QObject* Component() const { return FComponent; }
    bool Executed() const { return FExecuted; }
    bool ViewRegisterFlag() const { return FViewRegisterFlag; }
    TViewRegisterObject& ViewRegister() const { return *FViewRegister; }
    TViewerRegistrationManager& Watcher() const { return *FWatcher; }
    const QString& ID() const { return FID; }
    TObject* BaseObject() const { return FBaseObject; }
    TQueryViewBase* SourceQuery() const { return FSourceQuery; }
    TXMLReferenceQuery* Definition() const { return FDefinition; }
    bool OwnsDefinition() const { return FOwnsDefinition; }

    TQueryChangeEvent OnChange;
    TQueryNotificationHook NotificationHook;

protected:
    // The constructor steps; each builder runs one of them once and each ends in CreateFromDefinition.
    virtual void CreateFromDefinition(TObject* baseObject, TXMLReferenceQuery* definition);
    virtual void CreateFromXML(TObject* owner, TObject* baseObject, const QString& xmlText);
    virtual void CreateFromPath(TObject* baseObject, TXMLReferenceBase* root, const TXmlNode& node,
                                const QString& xpath);
    virtual void CreateForComponent(TObject* owner, TObject* baseObject, TXMLReferenceQuery* definition);

    void SetExecuted(bool value) { FExecuted = value; }
    // Tells the query's views 1101 with the query as sender.
    void NotifyViewsChanged();

private:
    void SetOwner(TObject* owner);

    TObject* FOwner = nullptr;
    bool FExecuted = false;
    bool FViewRegisterFlag = false;
    std::unique_ptr<TViewRegisterObject> FViewRegister;
    std::unique_ptr<TViewerRegistrationManager> FWatcher;
    QString FID;
    TObject* FBaseObject = nullptr;
    QObject* FComponent = nullptr;
    TQueryViewBase* FSourceQuery = nullptr;
    TXMLReferenceQuery* FDefinition = nullptr;
    bool FOwnsDefinition = false;
    std::unique_ptr<TXMLBase> FPrivateDocument;
    std::unique_ptr<TXMLReferenceQuery> FOwnedDefinition;
};

// Defines the metaclass of a query class together with its maker (pair with T_DECLARE_CLASS).
#define T_DEFINE_QUERY_CLASS(Class, Parent)                                                                  \
    T_DEFINE_CLASS_WITH_MAKER(Class, Parent, TQueryViewMaker,                                                \
                              [] { return std::unique_ptr<TQueryViewBase>(std::make_unique<Class>()); })

// Nil when the definition names no class or one that is no query class.
std::unique_ptr<TQueryViewBase> CreateQueryFromDefinition(TObject* baseObject,
                                                          TXMLReferenceQuery* definition);
// The same for a query owned by a component.
std::unique_ptr<TQueryViewBase> CreateQueryForComponent(TObject* owner, TObject* baseObject,
                                                        TXMLReferenceQuery* definition);
TQueryViewBase* AsQueryViewBase(TObject* object);
// The queries of every "ObjQuery" of the list over the base object, handed to the caller; each that asks
// for ViewRegister is registered as a view of the base object.
std::vector<std::unique_ptr<TQueryViewBase>> AttachDefinitionQueries(TObject* baseObject,
                                                                     TXMLReferenceQueryList* queryList);
