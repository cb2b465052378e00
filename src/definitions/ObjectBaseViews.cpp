/*
 * Gives views of configuration objects that are no controls but still bind and run the queries of
 * a view definition. Build makes the object and then calls Create, which stores the owner links,
 * resolves the object, makes the query module and binds it, in that order. Because this happens
 * after construction, the virtual ResolveObject and Initialize reach the derived class's versions.
 * Later query calls go on to the module, while the owner chain supplies the component, the parent
 * view and the query provider.
 */
#include "ObjectBaseViews.h"

#include "ClassListRegisterer.h"
#include "XMLReferenceGUIViewBase.h"
#include "objectmodel/BaseObject.h"

#include <QObject>

T_DEFINE_CLASS(TViewObjectBasic, TObject)
T_DEFINE_CLASS_WITH_MAKER(TViewObjectBase, TViewObjectBasic, TViewObjectMaker,
                          [](TObject* owner, TObject* object, TObject* definition) {
                              return std::unique_ptr<TViewObjectBasic>(
                                  TViewObjectBasic::Build<TViewObjectBase>(owner, object, definition));
                          })
T_DEFINE_CLASS_WITH_MAKER(TViewObjectListBase, TViewObjectBase, TViewObjectMaker,
                          [](TObject* owner, TObject* object, TObject* definition) {
                              return std::unique_ptr<TViewObjectBasic>(
                                  TViewObjectBasic::Build<TViewObjectListBase>(owner, object, definition));
                          })

TViewObjectBasic::TViewObjectBasic() = default;

TViewObjectBasic::~TViewObjectBasic() {
    // FModule is the first member declared and would be destroyed last; here it goes while the
    // other fields are still alive.
    FModule.reset();
}

void TViewObjectBasic::Create(TObject* owner, TObject* object, TObject* definition) {
    FOwner = owner;
    FOwnerComponent = dynamic_cast<QObject*>(owner);
    FParentViewObject = dynamic_cast<TViewObjectBasic*>(owner);
    FObject = object;
    FDefinition = definition;
    FViewDefinition = dynamic_cast<TXMLReferenceGUIViewBaseWithOverride*>(definition);
    ResolveObject();
    // ResolveObject must have run, since it sets FProject, and the owner fields must be set, since
    // GetComponent walks them.
    FModule =
        std::make_unique<TQueryModule>(FOwner, FObject, FOwner, FProject, GetComponent(), FViewDefinition);
    Initialize();
}

void TViewObjectBasic::Initialize() {
    Bind();
}

void TViewObjectBasic::ResolveObject() {
    FShownObject = AsObjectBase(FObject);
    if (FShownObject)
        FProject = FShownObject->GetProject();
}

void TViewObjectBasic::EnsureExecuted() {
    FModule->EnsureTableQueryExecuted();
}

void TViewObjectBasic::ExecuteTableQuery() {
    FModule->ExecuteTableQuery();
}

TObject* TViewObjectBasic::GetFirstObject() const {
    return FModule->GetFirstObject();
}

void TViewObjectBasic::Refresh() {
    EnsureExecuted();
    FUpdated = true;
}

void TViewObjectBasic::Bind() {
    FModule->Bind();
}

TQueryViewBase* TViewObjectBasic::FindTableQueryByID(const QString& id) {
    // FModule stays null until Create has made it, so a lookup during ResolveObject or the
    // module's own construction finds nothing.
    return FModule ? FModule->FindTableQueryByID(id) : nullptr;
}

TQueryViewBase* TViewObjectBasic::FindDefinitionQueryByID(const QString& id) {
    return FModule ? FModule->FindDefinitionQueryByID(id) : nullptr;
}

TObject* TViewObjectBasic::GetInterfaceProvider(const std::type_info& type) {
    if (type != typeid(IQueryProvider))
        return nullptr;
    // A parent view object is FOwner itself, so this one cast covers it and other owners alike.
    return dynamic_cast<IQueryProvider*>(FOwner) ? FOwner : nullptr;
}

QObject* TViewObjectBasic::GetComponent() const {
    // With view C owned by view B and B owned by a widget, the walk from C stops at B and returns
    // the widget. The result is null when the top owner is no QObject.
    const TViewObjectBasic* top = this;
    while (top->FParentViewObject)
        top = top->FParentViewObject;
    return top->FOwnerComponent;
}

IConfigObjView* TViewObjectBasic::GetParentView() const {
    if (FParentViewObject)
        return FParentViewObject;
    if (auto* view = dynamic_cast<IConfigObjView*>(FOwner))
        return view;
    return FindConfigObjView(FOwnerComponent);
}

void TViewObjectBasic::RegisterWithObject() {
    if (FShownObject)
        FShownObject->RegisterView(this);
}

void TViewObjectBasic::UnregisterFromObject() {
    if (FShownObject)
        FShownObject->UnregisterView(this);
}

void TViewObjectBase::ResolveObject() {
    TViewObjectBasic::ResolveObject();
    FObjectBase = AsObjectBase(Object());
}

void TViewObjectListBase::ResolveObject() {
    TViewObjectBase::ResolveObject();
    FObjectList = AsObjectListBase(Object());
}

std::unique_ptr<TViewObjectBasic> BuildViewObjectOfClass(const QString& className, TObject* owner,
                                                         TObject* object, TObject* definition) {
    return BuildViewObjectOfClass(FindRegisteredClass(className), owner, object, definition);
}

std::unique_ptr<TViewObjectBasic> BuildViewObjectOfClass(const TClassRef* classRef, TObject* owner,
                                                         TObject* object, TObject* definition) {
    const auto* maker = classRef ? classRef->Factory<TViewObjectMaker>() : nullptr;
    // Two tests: the class may carry no factory, or an empty one.
    return maker && *maker ? (*maker)(owner, object, definition) : nullptr;
}
