/*
 * Implements the common base of the queries: how one is constructed, how it passes on
 * notifications and how queries are made from XML definitions. A builder makes a bare instance and
 * runs one Create step on it; each of these steps ends in CreateFromDefinition, which sets the
 * fields, creates the view register and the watcher, and then calls the hooks ResolveSource and
 * AfterCreate. Until that has run, the register and the watcher are null, so a query must not be
 * used or notified earlier. The data methods here give empty results for derived classes to
 * replace.
 */
#include "QueryView.h"

#include "XMLReferenceQuery.h"
#include "foundation/ViewRegisterObject.h"
#include "foundation/XMLBase.h"
#include "objectmodel/BaseObject.h"

#include <QObject>

T_DEFINE_CLASS(EQueryViewBase, Exception)
T_DEFINE_CLASS(EQueryViewXMLRefError, EQueryViewBase)
T_DEFINE_CLASS(EQueryViewConfigObjList, EQueryViewBase)
T_DEFINE_CLASS(EQueryConfigObjListNil, EQueryViewConfigObjList)
T_DEFINE_CLASS(EQueryConfigObjListIndexOutOfBounds, EQueryViewConfigObjList)
T_DEFINE_CLASS(TQueryViewBase, TObject)

namespace {

std::unique_ptr<TQueryViewBase> NewOfClass(const TClassRef& classRef) {
    const auto* maker = classRef.Factory<TQueryViewMaker>();
    // Both checks are needed: a class may be a query class and still have no maker, as
    // TQueryViewBase itself, which is abstract and is defined without one.
    if (!classRef.InheritsFrom(TQueryViewBase::ClassRef()) || !maker)
        throw EQueryViewBase("Query class '" + classRef.ClassName() + "' cannot be created");
    return (*maker)();
}

// The definition's class when it is a query class, else nil.
const TClassRef* QueryClassOf(const TXMLReferenceQuery* definition) {
    // A null definition gives null here, so the CreateQuery functions return nullptr for it,
    // whereas the builders raise EQueryViewXMLRefError.
    const TClassRef* queryClass = definition ? definition->QueryClass() : nullptr;
    return queryClass && queryClass->InheritsFrom(TQueryViewBase::ClassRef()) ? queryClass : nullptr;
}

} // namespace

TQueryViewBase::TQueryViewBase() = default;

TQueryViewBase::~TQueryViewBase() {
    // The parts go in a fixed order while the query's other members still exist. The definition
    // was made from the document's root element, so it is released before the document.
    FWatcher.reset();
    FViewRegister.reset();
    FOwnedDefinition.reset();
    FPrivateDocument.reset();
}

std::unique_ptr<TQueryViewBase> TQueryViewBase::BuildOfClassFromDefinition(const TClassRef& classRef,
                                                                           TObject* baseObject,
                                                                           TXMLReferenceQuery* definition) {
    // The instance is held by a unique_ptr from the start, so an exception in the Create step
    // frees it.
    auto query = NewOfClass(classRef);
    query->CreateFromDefinition(baseObject, definition);
    return query;
}

std::unique_ptr<TQueryViewBase> TQueryViewBase::BuildOfClassForComponent(const TClassRef& classRef,
                                                                         TObject* owner, TObject* baseObject,
                                                                         TXMLReferenceQuery* definition) {
    auto query = NewOfClass(classRef);
    query->CreateForComponent(owner, baseObject, definition);
    return query;
}

// The last step of each construction path. The definition is borrowed here; CreateFromXML has
// already stored its own one in FOwnedDefinition.
void TQueryViewBase::CreateFromDefinition(TObject* baseObject, TXMLReferenceQuery* definition) {
    if (!definition)
        throw EQueryViewXMLRefError(QStringLiteral("No query defined"));
    FBaseObject = baseObject;
    FDefinition = definition;
    FID = definition->ID();
    FViewRegisterFlag = definition->ViewRegister();
    // Comes before the two hooks so that overrides of them find the register and the watcher in
    // place. ResolveSource also relies on FBaseObject being set above.
    CreateInternals();
    ResolveSource();
    AfterCreate();
}

void TQueryViewBase::CreateFromXML(TObject* owner, TObject* baseObject, const QString& xmlText) {
    SetOwner(owner);
    auto document = std::make_unique<TXMLBase>(owner);
    document->LoadFromText(xmlText);
    auto made = TXMLReferenceObject::NewInstance(TXMLReferenceQuery::ClassRef(), this, document.get(),
                                                 document->DocumentElement(), QString());
    // The cast relies on the class reference passed to NewInstance. Definition and document both
    // become members before CreateFromDefinition runs, so they live as long as the query and are
    // freed if that step raises.
    FOwnedDefinition.reset(static_cast<TXMLReferenceQuery*>(made.release()));
    FPrivateDocument = std::move(document);
    FOwnsDefinition = true;
    CreateFromDefinition(baseObject, FOwnedDefinition.get());
}

// A null root, or a found object that is no query definition, becomes a null definition and so
// raises in CreateFromDefinition. This path sets no owner, so Component stays null.
void TQueryViewBase::CreateFromPath(TObject* baseObject, TXMLReferenceBase* root, const TXmlNode& node,
                                    const QString& xpath) {
    TXMLReferenceObject* found =
        root ? root->FindOrCreateChild(TXMLReferenceQuery::ClassRef(), node, xpath, true) : nullptr;
    CreateFromDefinition(baseObject, dynamic_cast<TXMLReferenceQuery*>(found));
}

void TQueryViewBase::CreateForComponent(TObject* owner, TObject* baseObject, TXMLReferenceQuery* definition) {
    SetOwner(owner);
    CreateFromDefinition(baseObject, definition);
}

void TQueryViewBase::SetOwner(TObject* owner) {
    FOwner = owner;
    // Null when the owner is no QObject; GetParentView then starts its search from null.
    FComponent = dynamic_cast<QObject*>(owner);
}

int TQueryViewBase::GetCount() const {
    return 0;
}

void TQueryViewBase::ResolveSource() {
    // A query over another query gets that one as its source; any other base object gives null.
    FSourceQuery = AsQueryViewBase(FBaseObject);
}

void TQueryViewBase::AfterCreate() {}

void TQueryViewBase::CreateInternals() {
    FViewRegister = std::make_unique<TViewRegisterObject>(this);
    FWatcher = std::make_unique<TViewerRegistrationManager>(this);
}

void TQueryViewBase::StartWatching() {}

void TQueryViewBase::StopWatching() {}

TViewEditMode TQueryViewBase::GetEditMode() const {
    return emReadOnly;
}

bool TQueryViewBase::CommitFieldEdit() {
    return true;
}

void TQueryViewBase::ParentNotify(TObject*, const TViewNotification&) {}

void TQueryViewBase::Notify(const TViewNotification& record) {
    // A copy, so that the steps below pass on the same values even if a receiver changes the
    // caller's record. The order is hook, registered views, OnChange, and last the general value
    // change.
    const TViewNotification copy = record;
    if (NotificationHook)
        NotificationHook(this, copy);
    FViewRegister->NotifyRecord(copy, nullptr);
    if (OnChange)
        OnChange(this);
    NotifyViewsChanged();
}

TViewNotifyRoutine TQueryViewBase::GetNotificationHandler() {
    // Captures nothing: the query arrives as the view argument, and a view that is no query is
    // ignored.
    return [](TObject* view, const TViewNotification& record) {
        if (TQueryViewBase* query = AsQueryViewBase(view))
            query->Notify(record);
    };
}

void TQueryViewBase::LoadFromObject() {}

void TQueryViewBase::RefreshUpdating() {}

TObject* TQueryViewBase::Item(int) const {
    return nullptr;
}

TRowViewObject* TQueryViewBase::ItemView(int) const {
    return nullptr;
}

TFieldDynamic* TQueryViewBase::ItemFieldByIndex(int, int) const {
    return nullptr;
}

TRowItemViewObject* TQueryViewBase::ItemFieldViewByIndex(int, int) const {
    return nullptr;
}

TObject* TQueryViewBase::ItemResultObjectByIndex(int, int) const {
    return nullptr;
}

TObjectArray TQueryViewBase::GetItems() const {
    TObjectArray items;
    // GetCount and Item are virtual, so a derived class gets this list by overriding those two. A
    // null item is appended as null.
    for (int i = 0; i < GetCount(); ++i)
        items.append(Item(i));
    return items;
}

void TQueryViewBase::Execute(TObject*, TObject*, TObject*) {}

void TQueryViewBase::Reset() {
    FExecuted = false;
}

void TQueryViewBase::RegisterView(TObject* view) {
    FViewRegister->ViewRegister(view);
}

void TQueryViewBase::UnregisterView(TObject* view) {
    FViewRegister->ViewUnRegister(view);
    // Checked after the removal, so the call that leaves the register empty ends the watching.
    if (FViewRegister->Count() == 0)
        StopWatching();
}

IConfigObjView* TQueryViewBase::GetParentView() const {
    return FindConfigObjView(FComponent);
}

void TQueryViewBase::NotifyViewsChanged() {
    FViewRegister->Notify(this, vnValueChanged, nullptr);
}

std::unique_ptr<TQueryViewBase> CreateQueryFromDefinition(TObject* baseObject,
                                                          TXMLReferenceQuery* definition) {
    const TClassRef* queryClass = QueryClassOf(definition);
    return queryClass ? TQueryViewBase::BuildOfClassFromDefinition(*queryClass, baseObject, definition)
                      : nullptr;
}

std::unique_ptr<TQueryViewBase> CreateQueryForComponent(TObject* owner, TObject* baseObject,
                                                        TXMLReferenceQuery* definition) {
    const TClassRef* queryClass = QueryClassOf(definition);
    return queryClass ? TQueryViewBase::BuildOfClassForComponent(*queryClass, owner, baseObject, definition)
                      : nullptr;
}

TQueryViewBase* AsQueryViewBase(TObject* object) {
    return dynamic_cast<TQueryViewBase*>(object);
}

std::vector<std::unique_ptr<TQueryViewBase>> AttachDefinitionQueries(TObject* baseObject,
                                                                     TXMLReferenceQueryList* queryList) {
    std::vector<std::unique_ptr<TQueryViewBase>> queries;
    if (!queryList)
        return queries;
    // An entry that is no query definition, or names no usable query class, is skipped without an
    // error, so the result can be shorter than the list.
    for (TXMLReferenceObject* item : queryList->Queries()) {
        auto query = CreateQueryFromDefinition(baseObject, dynamic_cast<TXMLReferenceQuery*>(item));
        if (!query)
            continue;
        if (query->ViewRegisterFlag())
            if (TObjectBasic* object = AsObjectBasic(baseObject))
                object->RegisterView(query.get());
        queries.push_back(std::move(query));
    }
    return queries;
}
