/*
 * Builds forms over configuration objects in two phases: a bare instance comes from a class's
 * maker, then Construct runs one of the virtual creation steps and AfterConstruction on it. The
 * creation steps store the viewed object, the object list and the container, and call
 * ObjectAssigned once these are set. Shapes with a definition resolve it before that and bind the
 * title, name and queries after it. The form owns its definition and table queries but only refers
 * to the project query, which belongs to the project's views. The makers on the class reference
 * let code that knows only a class reference build and run these forms.
 */
#include "FormView.h"

#include "ViewBuilder.h"
#include "definitions/XMLReferenceFrameView.h"
#include "definitions/XMLReferenceQuery.h"
#include "definitions/XMLReferenceScriptInterface.h"
#include "foundation/SafeFree.h"
#include "foundation/ViewRegisterObject.h"
#include "objectmodel/BaseObject.h"
#include "platform/Exception.h"

namespace {

TXMLReferenceGUIViewBaseWithOverride* AsFormDefinition(TObject* object) {
    return dynamic_cast<TXMLReferenceGUIViewBaseWithOverride*>(object);
}

// Accepts a missing list, so a definition without queries gives null here.
TXMLReferenceQuery* MainQueryOf(const TXMLReferenceQueryList* list) {
    return list ? list->MainQuery() : nullptr;
}

} // namespace

const TClassRef& TForm_View::ClassRef() {
    static const TClassRef ref(QStringLiteral("TForm_View"), &TForm_Base::ClassRef());
    // The static's initialiser registers the makers once, on the first call; later calls only
    // return the reference.
    static const bool hasMakers = [] {
        ref.SetFactory<TFormViewInstanceMaker>(
            std::function<TFormViewInstanceMaker>([]() -> TForm_View* { return new TForm_View; }));
        ref.SetFactory<TFormViewMaker>(
            std::function<TFormViewMaker>([](const TFormViewRequest& request) -> QObject* {
                return BuildOfClassForObject(request.ViewClass, request.Owner, request.Object);
            }));
        // The definition arrives as a plain object. If it is null or of another class the cast
        // gives null, and the form is built without the definition steps.
        ref.SetFactory<TFormViewObjectsMaker>(
            std::function<TFormViewObjectsMaker>([](const TFormViewObjectsRequest& request) -> QObject* {
                return BuildOfClassForObjects(request.ViewClass, request.Owner, request.Objects,
                                              request.Object, AsFormDefinition(request.Definition));
            }));
        // An add form has no object yet: it gets null for it and the list as its container.
        ref.SetFactory<TAddFormMaker>(
            std::function<TAddFormMaker>([](const TAddFormRequest& request) -> QObject* {
                return BuildOfClassOwned(request.FormClass, request.Owner, nullptr, request.List);
            }));
        // Returns 0 without showing anything when the object is not a form view.
        ref.SetFactory<TFormModalRunner>(std::function<TFormModalRunner>([](QObject* form) {
            auto* view = qobject_cast<TForm_View*>(form);
            return view ? view->ShowModal() : 0;
        }));
        return true;
    }();
    (void)hasMakers;
    return ref;
}

TForm_View::TForm_View()
    : TForm_Base(nullptr), FRegistrationManager(std::make_unique<TViewerRegistrationManager>(this)) {}

TForm_View::~TForm_View() {
    // The explicit order matters: left to member destruction, the registration manager would go
    // first, being declared last, while the queries it watches still existed. The call is
    // qualified because overrides in descendants are already out of reach in this destructor.
    Quietly([this] { TForm_View::FreeQueryViews(); });
    Quietly([this] { FViewRegister.reset(); });
    Quietly([this] { FRegistrationManager.reset(); });
}

// ---- construction ----

TForm_View* TForm_View::Construct(TForm_View* bare, const std::function<void(TForm_View&)>& step) {
    // Holds the form until both steps are done, so an exception in either deletes it. After
    // release the raw pointer is the caller's.
    std::unique_ptr<TForm_View> form(bare);
    step(*form);
    form->AfterConstruction();
    return form.release();
}

TForm_View* TForm_View::NewOfClass(const TClassRef& classRef) {
    const auto* maker = classRef.Factory<TFormViewInstanceMaker>();
    // Both conditions must hold: the class descends from TForm_View and has an instance maker.
    // Otherwise this raises before anything is created.
    if (!classRef.InheritsFrom(TForm_View::ClassRef()) || !maker)
        throw Exception("Form class '" + classRef.ClassName() + "' cannot be created");
    return (*maker)();
}

TForm_View* TForm_View::BuildOfClassForObject(const TClassRef& classRef, QObject* parent, TObject* object) {
    return Construct(NewOfClass(classRef), [&](TForm_View& f) { f.CreateForObject(parent, object); });
}

TForm_View* TForm_View::BuildOfClassForObjectAndDefinition(const TClassRef& classRef, QObject* parent,
                                                           TObject* object,
                                                           TXMLReferenceGUIViewBaseWithOverride* definition) {
    return Construct(NewOfClass(classRef),
                     [&](TForm_View& f) { f.CreateForObjectAndDefinition(parent, object, definition); });
}

TForm_View* TForm_View::BuildOfClassForObjects(const TClassRef& classRef, QObject* parent,
                                               const TObjectArray& objects, TObject* object,
                                               TXMLReferenceGUIViewBaseWithOverride* definition) {
    return Construct(NewOfClass(classRef), [&](TForm_View& f) {
        // The definition is taken first so that ObjectAssigned can already see the effective one.
        // Without a definition, neither BuildFromDefinition nor AfterCreate runs.
        if (definition)
            f.TakeDefinition(definition);
        f.CreateForObjects(parent, objects, object, nullptr);
        if (definition)
            f.FinishDefinitionSteps();
    });
}

TForm_View*
TForm_View::BuildOfClassForObjectsAndDefinition(const TClassRef& classRef, QObject* parent,
                                                const TObjectArray& objects, TObject* container,
                                                TXMLReferenceGUIViewBaseWithOverride* definition) {
    return Construct(NewOfClass(classRef), [&](TForm_View& f) {
        f.CreateForObjectsAndDefinition(parent, objects, container, definition);
    });
}

TForm_View* TForm_View::BuildOfClassOwned(const TClassRef& classRef, QObject* owner, TObject* object,
                                          TObject* container) {
    return Construct(NewOfClass(classRef), [&](TForm_View& f) { f.CreateOwned(owner, object, container); });
}

// The step that creates the view register; shapes that go through it accept view registrations.
void TForm_View::Create(QObject* owner) {
    SetOwner(owner);
    FViewRegister = std::make_unique<TViewRegisterObject>(this);
}

void TForm_View::CreateForObject(QObject* parent, TObject* object) {
    SetCreatedForView(true);
    Create(parent);
    FObj = object;
    FObjs.clear();
    ObjectAssigned();
}

// The fields are filled before ObjectAssigned, so an override of it can read the object, the list
// and the container.
void TForm_View::CreateForObjects(QObject* parent, const TObjectArray& objects, TObject* object,
                                  TObject* container) {
    SetCreatedForView(true);
    Create(parent);
    FContainer = container;
    FObj = object;
    FObjs = objects;
    ObjectAssigned();
}

void TForm_View::CreateOwned(QObject* owner, TObject* object, TObject* container) {
    SetCreatedForView(true);
    // Sets the owner directly instead of calling Create, which leaves the view register null and
    // makes RegisterView and UnregisterView do nothing.
    SetOwner(owner);
    FContainer = container;
    FObj = object;
    FObjs.clear();
    ObjectAssigned();
}

void TForm_View::CreateForObjectAndDefinition(QObject* parent, TObject* object,
                                              TXMLReferenceGUIViewBaseWithOverride* definition) {
    // The same three stages serve each shape with a definition: resolve, create, then build.
    // Building binds queries to the viewed object, so it has to follow the creation step.
    TakeDefinition(definition);
    CreateForObject(parent, object);
    FinishDefinitionSteps();
}

void TForm_View::CreateOwnedForDefinition(QObject* owner, TObject* object, TObject* container,
                                          TXMLReferenceGUIViewBaseWithOverride* definition) {
    TakeDefinition(definition);
    CreateOwned(owner, object, container);
    FinishDefinitionSteps();
}

void TForm_View::CreateForObjectsAndDefinition(QObject* parent, const TObjectArray& objects,
                                               TObject* container,
                                               TXMLReferenceGUIViewBaseWithOverride* definition) {
    TakeDefinition(definition);
    // No single object is passed, so FObj stays null and code that needs one has to look in the
    // list.
    CreateForObjects(parent, objects, nullptr, container);
    FinishDefinitionSteps();
}

void TForm_View::TakeDefinition(TXMLReferenceGUIViewBaseWithOverride* definition) {
    FDefinition = definition;
    ResolveDefinition();
}

// AfterCreate runs even when no effective definition was resolved and BuildFromDefinition returned
// early.
void TForm_View::FinishDefinitionSteps() {
    BuildFromDefinition();
    AfterCreate();
}

// ---- definition and queries ----

void TForm_View::ResolveDefinition() {
    FEffectiveDefinition = AsXMLReferenceFormView(FDefinition);
}

void TForm_View::BuildFromDefinition() {
    if (!FEffectiveDefinition)
        return;
    setWindowTitle(FEffectiveDefinition->Caption());
    NameControlFromDefinition(this, FEffectiveDefinition);
    BindQueryViews();
}

void TForm_View::Watch(TQueryViewBase* query) {
    if (query)
        FRegistrationManager->Watch(query);
}

void TForm_View::BindQueryViews() {
    // Drops the earlier definition query and project reference first, so a form without an
    // effective definition keeps neither.
    FDefinitionQuery.reset();
    FProjectQuery = TObjectRef();
    const TXMLReferenceGUIViewBaseWithOverride* definition = FEffectiveDefinition;
    if (!definition)
        return;
    FDefinitionQuery = CreateQueryFromDefinition(FObj, MainQueryOf(definition->ObjQueries()));
    if (FDefinitionQuery)
        FDefinitionQuery->OnChange = [this](TQueryViewBase*) { DefinitionQueryChanged(); };
    TObjectBasic* object = AsObjectBasic(FObj);
    TObjectBasic* project = object ? object->GetProject() : nullptr;
    if (project && !definition->ProjectQueryRefID().isEmpty()) {
        // Of the views found under the reference ID only the first is used, and only if it is a
        // query view. The form watches it without owning it.
        const TObjectArray views = project->GetViews(definition->ProjectQueryRefID());
        TQueryViewBase* query = views.isEmpty() ? nullptr : AsQueryViewBase(views.first());
        FProjectQuery = TObjectRef(query);
        Watch(query);
    }
    const TXMLReferenceGUIViewBaseOverride* override = definition->ViewOverride();
    // The table query needs one object to start from. A list with one entry supplies it; with
    // three entries and no FObj the base is null and no table query is created.
    TObject* base = FObj ? FObj : (FObjs.size() == 1 ? FObjs.first() : nullptr);
    if (override && base) {
        FTableQuery = CreateQueryFromDefinition(base, MainQueryOf(override->ObjQueries()));
        Watch(FTableQuery.get());
    }
}

// Runs only the two queries the form owns; the project query is not executed here.
void TForm_View::ExecuteQueryViews() {
    if (FDefinitionQuery)
        FDefinitionQuery->Execute(this, nullptr, nullptr);
    if (FTableQuery)
        FTableQuery->Execute(this, nullptr, nullptr);
}

// The project query is left alone because the form holds just a reference to it.
void TForm_View::FreeQueryViews() {
    Quietly([this] { FTableQuery.reset(); });
    Quietly([this] { FDefinitionQuery.reset(); });
}

void TForm_View::UnregisterViewedObjects() {
    Quietly([this] { FRegistrationManager->Unwatch(FProjectQuery.Get()); });
}

void TForm_View::RefreshFormUpdating() {
    RunUpdating([this] { RefreshForm(); });
}

TObject* TForm_View::FindDefinitionQuery(const QString& name) {
    return FDefinitionQuery && FDefinitionQuery->GetID() == name ? FDefinitionQuery.get() : nullptr;
}

// An empty name matches whatever table query there is, unlike FindDefinitionQuery, which compares
// the ID in each case.
TObject* TForm_View::FindTableQuery(const QString& name) {
    return FTableQuery && (name.isEmpty() || FTableQuery->GetID() == name) ? FTableQuery.get() : nullptr;
}

TQueryViewBase* TForm_View::FindQueryByID(const QString& id) {
    return AsQueryViewBase(FindDefinitionQuery(id));
}

TQueryViewBase* TForm_View::FindTableQueryByID(const QString& id) {
    return AsQueryViewBase(FindTableQuery(id));
}

// ---- registrations and the faces ----

void TForm_View::RegisterView(TObject* view) {
    if (FViewRegister)
        FViewRegister->ViewRegister(view);
}

void TForm_View::UnregisterView(TObject* view) {
    if (FViewRegister)
        FViewRegister->ViewUnRegister(view);
}

TViewNotifyRoutine TForm_View::GetNotifyRoutine() {
    return [](TObject* view, const TViewNotification& record) {
        if (TForm_View* form = AsFormView(view)) {
            // The handler gets its own copy, so it does not depend on the sender's record staying
            // unchanged during the call.
            const TViewNotification copy = record;
            form->ViewNotify(copy);
        }
    };
}

TObject* TForm_View::GetInterfaceProvider(const std::type_info& /*type*/) {
    // An embedded form takes the nearest parent widget that is also a TObject. A top-level window,
    // or a form with no such parent, falls through to its owner.
    if (!isWindow())
        for (QWidget* control = parentWidget(); control; control = control->parentWidget())
            if (auto* object = dynamic_cast<TObject*>(control))
                return object;
    return dynamic_cast<TObject*>(Owner());
}

IConfigObjView* TForm_View::GetParentView() const {
    QObject* above = isWindow() ? Owner() : parentWidget();
    return FindConfigObjView(above);
}

// ---- other operations ----

void TForm_View::RunOnCreatePost() {
    // Each link may be missing: without a definition, a script, its interface or a routine name,
    // nothing is called. A non-null interface implies a definition, so reading OnCreatePost from
    // it is valid.
    const TXMLReferenceGUIViewBaseWithOverride* definition = FEffectiveDefinition;
    TXMLRefScriptObjectView* script = definition ? definition->Script() : nullptr;
    TScriptInterface* scriptInterface = script ? script->ScriptInterface() : nullptr;
    if (scriptInterface && !definition->OnCreatePost().isEmpty())
        scriptInterface->CallProcedure(dynamic_cast<TObject*>(Owner()), definition->OnCreatePost(), this);
}

// Takes the size at the moment of the call, so it belongs after the layout has given the form its
// size.
void TForm_View::FixSizeConstraints() {
    setMinimumSize(width(), height());
}

TObject* TForm_View::GetViewedObjectOfClass(const TClassRef& classRef) const {
    // Only the first list entry is considered: if the second is of the class but the first is not,
    // the result is null.
    TObject* object = FObj ? FObj : (FObjs.isEmpty() ? nullptr : FObjs.first());
    return object && object->InheritsFrom(classRef) ? object : nullptr;
}

TForm_View* AsFormView(TObject* object) {
    return dynamic_cast<TForm_View*>(object);
}
