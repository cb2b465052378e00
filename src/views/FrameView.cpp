/*
 * Builds frames that view one object or a list of them, optionally shaped by a definition, and
 * connects them to their queries. The static builders make a bare frame from its class reference,
 * run one of the Create steps on it and then AfterConstruction. Create makes the helpers for
 * selection, view registration and watching, which later steps rely on. BindQueryViews then
 * collects the queries from the definition, the parent views and the project; owned ones sit in
 * smart pointers, borrowed ones in object references. The functions at the end handle arrays of
 * controls that may be deleted elsewhere.
 */
#include "FrameView.h"

#include "ChildViewHandler.h"
#include "FormBubbleHint.h"
#include "ViewBuilder.h"
#include "ViewSelectionObject.h"
#include "definitions/XMLReferenceFrameView.h"
#include "definitions/XMLReferenceQuery.h"
#include "definitions/XMLReferenceScriptInterface.h"
#include "foundation/SafeFree.h"
#include "foundation/ViewRegisterObject.h"
#include "objectmodel/BaseObject.h"
#include "platform/Exception.h"

#include <QWidget>

namespace {

const QString kRevertNote = QStringLiteral("\n\nPress ESC to revert to the current value.");

TXMLReferenceGUIViewBaseWithOverride* AsFrameDefinition(TObject* object) {
    return dynamic_cast<TXMLReferenceGUIViewBaseWithOverride*>(object);
}

} // namespace

const TClassRef& TFrame_View::ClassRef() {
    static const TClassRef ref(QStringLiteral("TFrame_View"), &TFrame_Base::ClassRef());
    // The static's initializer runs once, on the first call, so the makers are registered before
    // anyone can get the reference.
    static const bool hasMakers = [] {
        ref.SetFactory<TFrameViewInstanceMaker>(
            std::function<TFrameViewInstanceMaker>([]() -> TFrame_View* { return new TFrame_View; }));
        ref.SetFactory<TFrameViewMaker>(
            std::function<TFrameViewMaker>([](const TFrameViewRequest& request) -> QObject* {
                return BuildOfClassForObject(request.ViewClass, request.Owner, request.Object);
            }));
        // A definition of another type becomes null in the cast, and the frame is then built
        // without one.
        ref.SetFactory<TFrameViewObjectsMaker>(
            std::function<TFrameViewObjectsMaker>([](const TFrameViewObjectsRequest& request) -> QObject* {
                return BuildOfClassForObjects(request.ViewClass, request.Owner, request.Objects,
                                              request.Object, AsFrameDefinition(request.Definition));
            }));
        return true;
    }();
    (void)hasMakers;
    return ref;
}

// Leaves the frame bare: the helpers do not exist until one of the Create functions has run.
TFrame_View::TFrame_View() : TFrame_Base(nullptr, nullptr) {}

// Watches go first because the owned table query may be among the watched objects and
// FreeQueryViews deletes it. Each step has its own Quietly call.
TFrame_View::~TFrame_View() {
    SetUpdating(true);
    Quietly([this] { TFrame_View::UnregisterViewedObjects(); });
    Quietly([this] { TFrame_View::FreeQueryViews(); });
    Quietly([this] { FViewRegister.reset(); });
    Quietly([this] { FRegistrationManager.reset(); });
    Quietly([this] { FSelection.reset(); });
}

// ---- construction ----

TFrame_View* TFrame_View::Construct(TFrame_View* bare, const std::function<void(TFrame_View&)>& step) {
    // The smart pointer deletes the frame if the step or AfterConstruction throws. On success the
    // caller receives the bare pointer.
    std::unique_ptr<TFrame_View> frame(bare);
    step(*frame);
    frame->AfterConstruction();
    return frame.release();
}

TFrame_View* TFrame_View::NewOfClass(const TClassRef& classRef) {
    // Throws when the class does not descend from TFrame_View or has no instance maker, so callers
    // never get null from this check.
    const auto* maker = classRef.Factory<TFrameViewInstanceMaker>();
    if (!classRef.InheritsFrom(TFrame_View::ClassRef()) || !maker)
        throw Exception("Frame class '" + classRef.ClassName() + "' cannot be created");
    return (*maker)();
}

TFrame_View* TFrame_View::BuildOfClassForObject(const TClassRef& classRef, QObject* parent, TObject* object) {
    return Construct(NewOfClass(classRef), [&](TFrame_View& f) { f.CreateForObject(parent, object); });
}

TFrame_View* TFrame_View::BuildOfClassForObjects(const TClassRef& classRef, QObject* parent,
                                                 const TObjectArray& objects, TObject* object,
                                                 TXMLReferenceGUIViewBaseWithOverride* definition) {
    // The definition is taken before the create step so that ObjectAssigned can already read it.
    // The build steps must wait until after, as watching queries needs the registration manager
    // that Create makes.
    return Construct(NewOfClass(classRef), [&](TFrame_View& f) {
        if (definition)
            f.TakeDefinition(definition);
        f.CreateForObjects(parent, objects, object);
        if (definition)
            f.BuildDefinitionSteps();
    });
}

TFrame_View* TFrame_View::BuildOfClassForDefinition(const TClassRef& classRef, QObject* parent,
                                                    TObject* container, TObject* object,
                                                    TXMLReferenceGUIViewBaseWithOverride* definition) {
    return Construct(NewOfClass(classRef),
                     [&](TFrame_View& f) { f.CreateForDefinition(parent, container, object, definition); });
}

// An existing view register is kept together with its registrations, while the selection and the
// registration manager are made anew.
void TFrame_View::Create(QObject* owner) {
    FSelection = std::make_unique<TViewSelectionObject>(this);
    if (!FViewRegister)
        FViewRegister = std::make_unique<TViewRegisterObject>(this);
    FRegistrationManager = std::make_unique<TViewerRegistrationManager>(this);
    SetOwner(owner);
    RunBaseConstructor();
    CacheParentHandler(owner);
}

// The object is stored before Create, and ObjectAssigned follows it, so an override can use the
// helpers.
void TFrame_View::CreateForObject(QObject* parent, TObject* object) {
    SetUpdating(false);
    FObj = object;
    FObjects.clear();
    Create(parent);
    ObjectAssigned();
    CacheParentHandler(parent);
    PlaceInParent(parent);
    SetCreatedForView(true);
    FEditMode = emImmediateEdit;
}

void TFrame_View::CreateForObjects(QObject* parent, const TObjectArray& objects, TObject* object) {
    SetUpdating(false);
    FObj = object;
    FObjects = objects;
    // Here ObjectAssigned runs before Create, unlike in CreateForObject, so an override must not
    // count on the selection or the registration manager yet.
    ObjectAssigned();
    Create(parent);
    PlaceInParent(parent);
    SetCreatedForView(true);
    FEditMode = emImmediateEdit;
}

void TFrame_View::CreateForDefinition(QObject* parent, TObject* container, TObject* object,
                                      TXMLReferenceGUIViewBaseWithOverride* definition) {
    // Container and definition are set first because ObjectAssigned runs inside CreateForObject
    // and may need them.
    FContainer = container;
    TakeDefinition(definition);
    CreateForObject(parent, object);
    BuildDefinitionSteps();
}

void TFrame_View::TakeDefinition(TXMLReferenceGUIViewBaseWithOverride* definition) {
    FDefinition = definition;
    FEffectiveDefinition = AsXMLReferenceFrameView(definition);
}

void TFrame_View::BuildDefinitionSteps() {
    ResolveDefinition();
    BeforeBuild();
    BuildFromDefinition();
    AfterBuild();
    update();
}

// The interface pointer alone can't tell whether its object still exists, so a reference to the
// object is kept beside it; ParentHandler() asks that reference before handing the pointer out.
void TFrame_View::CacheParentHandler(QObject* component) {
    auto* object = dynamic_cast<TObject*>(component);
    FParentHandler = GetInterfaceVia<IChildViewHandler>(object);
    FParentHandlerObject = TObjectRef(object);
}

IChildViewHandler* TFrame_View::ParentHandler() const {
    return FParentHandlerObject.IsAlive() ? FParentHandler : nullptr;
}

// A parent that is no widget leaves the frame where it is. setParent hides a widget in Qt, so it
// has to be made visible again afterwards.
void TFrame_View::PlaceInParent(QObject* parent) {
    auto* control = qobject_cast<QWidget*>(parent);
    if (!control)
        return;
    setParent(control);
    setVisible(true);
    SetKeepSizeMode(true);
}

// Binds a frame that Create has already set up, since FSelection is used at once. emInherit is
// replaced by immediate editing, and the selection is cleared before ObjectAssigned announces the
// new object. BeforeBuild and AfterBuild are not called on this path.
void TFrame_View::BindDefinition(TXMLReferenceGUIViewBaseWithOverride* definition, TObject* object,
                                 QObject* ownerComponent, TObject* container, TViewEditMode editMode) {
    FEditMode = editMode == emInherit ? TViewEditMode(emImmediateEdit) : editMode;
    TakeDefinition(definition);
    FObj = object;
    FContainer = container;
    FOwnerComponent = ownerComponent;
    FSelection->Clear();
    ResolveDefinition();
    ObjectAssigned();
    BuildFromDefinition();
}

// Switches to a single object and drops the list. The queries are not bound again here; that is
// done by BuildFromDefinition.
void TFrame_View::SetObject(TObject* object) {
    FEditMode = emImmediateEdit;
    SetUpdating(false);
    FObj = object;
    FObjects.clear();
    FSelection->Clear();
    ObjectAssigned();
}

// ---- definition and queries ----

void TFrame_View::ResolveDefinition() {
    FEffectiveDefinition = AsXMLReferenceFrameView(FDefinition);
}

void TFrame_View::BuildFromDefinition() {
    BindQueryViews();
    NameControlFromDefinition(this, FEffectiveDefinition);
}

std::unique_ptr<TQueryViewBase> TFrame_View::MakeQuery(TXMLReferenceQueryList* list) {
    return CreateQueryForComponent(this, FObj, list ? list->MainQuery() : nullptr);
}

// Walks outward from the nearest parent view, and the first one that answers with a query wins.
// The frame's own queries are not asked.
TQueryViewBase* TFrame_View::AskParentViews(const std::function<TObject*(IConfigObjView&)>& ask) const {
    for (IConfigObjView* view = GetParentView(); view; view = view->GetParentView())
        if (TQueryViewBase* query = AsQueryViewBase(ask(*view)))
            return query;
    return nullptr;
}

// Gives null when the object is not a TObjectBasic, has no project, or the project has no view of
// that name.
TQueryViewBase* TFrame_View::FirstProjectView(const QString& name) const {
    TObjectBasic* object = AsObjectBasic(FObj);
    TObjectBasic* project = object ? object->GetProject() : nullptr;
    const TObjectArray views = project ? project->GetViews(name) : TObjectArray();
    return views.isEmpty() ? nullptr : AsQueryViewBase(views.first());
}

void TFrame_View::Watch(TQueryViewBase* query) {
    if (query)
        FRegistrationManager->Watch(query);
}

// Old references are dropped first, so a frame without a definition ends up with no definition,
// named or project query. The definition query reports through OnChange, while the named, table
// and project queries are watched through the registration manager.
void TFrame_View::BindQueryViews() {
    FDefinitionQuery.reset();
    FNamedQuery = TObjectRef();
    FProjectQuery = TObjectRef();
    TXMLReferenceGUIViewBaseWithOverride* definition = FEffectiveDefinition;
    if (!definition)
        return;
    FDefinitionQuery = MakeQuery(definition->ObjQueries());
    if (FDefinitionQuery)
        FDefinitionQuery->OnChange = [this](TQueryViewBase*) { DefinitionQueryChanged(); };
    if (const QString& id = definition->QueryRefID(); !id.isEmpty()) {
        TQueryViewBase* named =
            AskParentViews([&id](IConfigObjView& view) { return view.FindDefinitionQuery(id); });
        FNamedQuery = TObjectRef(named);
        Watch(named);
    }
    TXMLReferenceGUIViewBaseOverride* override = definition->ViewOverride();
    if (override) {
        FOwnedTableQuery = MakeQuery(override->ObjQueries());
        // Parents are asked only when the override makes no query of its own. The empty name
        // matches whichever table query a parent frame owns, as FindTableQuery shows.
        FBorrowedTableQuery =
            TObjectRef(FOwnedTableQuery ? nullptr : AskParentViews([](IConfigObjView& view) {
                return view.FindTableQuery(QString());
            }));
        Watch(TableQuery());
    }
    // Project queries are reached through the viewed object, so without a TObjectBasic there is
    // nothing more to bind.
    if (!AsObjectBasic(FObj))
        return;
    if (!definition->ProjectQueryRefID().isEmpty()) {
        TQueryViewBase* project = FirstProjectView(definition->ProjectQueryRefID());
        FProjectQuery = TObjectRef(project);
        Watch(project);
    }
    if (override && !override->ProjectQueryRefID().isEmpty())
        FOverrideProjectQuery = TObjectRef(FirstProjectView(override->ProjectQueryRefID()));
}

// An owned query takes precedence over one borrowed from a parent view.
TQueryViewBase* TFrame_View::TableQuery() const {
    return FOwnedTableQuery ? FOwnedTableQuery.get() : BorrowedTableQuery();
}

void TFrame_View::ExecuteDefinitionQuery() {
    if (FDefinitionQuery)
        FDefinitionQuery->Execute(this, nullptr, nullptr);
}

void TFrame_View::ExecuteTableQuery() {
    if (TQueryViewBase* query = TableQuery())
        query->Execute(this, nullptr, nullptr);
}

void TFrame_View::FreeQueryViews() {
    Quietly([this] { FOwnedTableQuery.reset(); });
    Quietly([this] { FDefinitionQuery.reset(); });
}

TObject* TFrame_View::FindDefinitionQuery(const QString& name) {
    return FDefinitionQuery && FDefinitionQuery->GetID() == name ? FDefinitionQuery.get() : nullptr;
}

// An empty name accepts any owned table query, unlike FindDefinitionQuery, which always compares
// the ID. Borrowed queries are not returned.
TObject* TFrame_View::FindTableQuery(const QString& name) {
    return FOwnedTableQuery && (name.isEmpty() || FOwnedTableQuery->GetID() == name) ? FOwnedTableQuery.get()
                                                                                     : nullptr;
}

TQueryViewBase* TFrame_View::FindQueryByID(const QString& id) {
    return AsQueryViewBase(FindDefinitionQuery(id));
}

TQueryViewBase* TFrame_View::FindTableQueryByID(const QString& id) {
    return AsQueryViewBase(FindTableQuery(id));
}

// A non-null script interface implies a non-null definition, which is why the condition tests the
// interface first and then reads the definition.
void TFrame_View::RunOnRefreshPost() {
    const TXMLReferenceGUIViewBaseWithOverride* definition = FEffectiveDefinition;
    TXMLRefScriptObjectView* script = definition ? definition->Script() : nullptr;
    TScriptInterface* scriptInterface = script ? script->ScriptInterface() : nullptr;
    if (scriptInterface && !definition->OnRefreshPost().isEmpty())
        scriptInterface->CallProcedure(this, definition->OnRefreshPost(), this);
}

// ---- objects, selectors and registrations ----

TObjectBasic* TFrame_View::GetViewedObjectBasic() const {
    return AsObjectBasic(FObj);
}

// The single object takes precedence over the list; with neither, the result is null.
TObject* TFrame_View::GetViewedObject() const {
    if (FObj)
        return FObj;
    return FObjects.isEmpty() ? nullptr : FObjects.first();
}

TObject* TFrame_View::GetViewedObjectOfClass(const TClassRef& classRef) const {
    TObject* object = GetViewedObject();
    return object && object->InheritsFrom(classRef) ? object : nullptr;
}

TObject* TFrame_View::GetTableQueryFirstObject() const {
    TQueryViewBase* query = TableQuery();
    return query && query->GetCount() > 0 ? AsObjectBase(query->Item(0)) : nullptr;
}

bool TFrame_View::MatchesSelector(const TXMLReferenceSelector* selector) {
    return FSelection->Matches(selector);
}

// Without a definition the frame counts as selected. Otherwise the call also applies the
// definition's rescale setting, so it is more than a query.
bool TFrame_View::IsSelected() {
    if (!FEffectiveDefinition)
        return true;
    SetRescaleDisable(FEffectiveDefinition->RescaleDisable());
    return MatchesSelector(FEffectiveDefinition->Selector());
}

void TFrame_View::UpdateVisibility() {
    TObjectBasic* object = AsObjectBasic(FObj);
    const bool objectSelected = !object || object->IsSelected();
    // IsSelected() is skipped when the object itself is not selected, and the rescale setting is
    // then not applied either.
    setVisible(objectSelected && IsSelected());
}

void TFrame_View::RegisterViewedObject() {
    if (TObjectBasic* object = AsObjectBasic(FObj))
        FRegistrationManager->Watch(object);
}

// The manager is null if the frame is destroyed before Create has run, for example when a create
// step throws early.
void TFrame_View::UnregisterViewedObjects() {
    if (FRegistrationManager)
        FRegistrationManager->UnwatchAll();
}

void TFrame_View::RefreshAllUpdating() {
    RunUpdating([this] { RefreshAll(); });
}

void TFrame_View::RegisterView(TObject* view) {
    FViewRegister->ViewRegister(view);
}

void TFrame_View::UnregisterView(TObject* view) {
    FViewRegister->ViewUnRegister(view);
}

// The routine captures nothing and finds its frame through the view argument, so it does not
// depend on the frame that returned it. Views that are no TFrame_View are ignored.
TViewNotifyRoutine TFrame_View::GetNotifyRoutine() {
    return [](TObject* view, const TViewNotification& record) {
        if (TFrame_View* frame = AsFrameView(view)) {
            const TViewNotification copy = record;
            frame->ViewNotify(copy);
        }
    };
}

// The requested type plays no part: the nearest parent widget that is also a TObject is returned.
TObject* TFrame_View::GetInterfaceProvider(const std::type_info& /*type*/) {
    for (QWidget* control = parentWidget(); control; control = control->parentWidget())
        if (auto* object = dynamic_cast<TObject*>(control))
            return object;
    return nullptr;
}

IConfigObjView* TFrame_View::GetParentView() const {
    return FindConfigObjView(parentWidget());
}

// The bubble is shared, so a new hint replaces the text of the previous one. The control gets the
// focus last, after the bubble is shown, so that typing continues there; it must not be null.
void TFrame_View::ShowBubbleHint(const QString& text, bool editable, int height, int width,
                                 QWidget* control) {
    TForm_BubbleHint* bubble = TForm_BubbleHint::Shared();
    bubble->SetHint(editable ? text + kRevertNote : text, width, height);
    bubble->PlaceNear(control, false);
    bubble->show();
    control->setFocus();
}

TFrame_View* AsFrameView(TObject* object) {
    return dynamic_cast<TFrame_View*>(object);
}

// ---- control arrays ----

void AppendControl(TWinControlArray& controls, QWidget* control) {
    controls.append(control);
}

// With three controls, index 1 inserts before the second one, while -1 and 3 both append.
void InsertControl(TWinControlArray& controls, QWidget* control, int index) {
    if (index < 0 || index >= controls.size())
        controls.append(control);
    else
        controls.insert(index, control);
}

QWidget* LastControl(const TWinControlArray& controls) {
    return controls.isEmpty() ? nullptr : controls.last().data();
}

// Skips controls that were deleted, whose QPointer is null, and those hidden themselves.
// isHidden() keeps the others even while their parent is not on screen.
TWinControlArray VisibleControls(const TWinControlArray& controls) {
    TWinControlArray visible;
    for (const QPointer<QWidget>& control : controls)
        if (control && !control->isHidden())
            visible.append(control);
    return visible;
}

// Deleting one control may also delete a later one that is its child. The QPointer of that one
// then turns null, and deleting null does nothing.
void FreeControls(TWinControlArray& controls) {
    for (QPointer<QWidget>& control : controls)
        Quietly([&control] { delete control.data(); });
    controls.clear();
}

TFrame_View* CreateFrameOfClass(const TClassRef& frameClass, QWidget* parent, TObject* object,
                                const TObjectArray& objects) {
    // An unsuitable class gives null here instead of the exception from NewOfClass, which can
    // still be thrown when a frame class has no maker.
    if (!frameClass.InheritsFrom(TFrame_View::ClassRef()))
        return nullptr;
    return TFrame_View::BuildOfClassForObjects(frameClass, parent, objects, object, nullptr);
}

QWidget* AsWinControl(TObject* object) {
    return dynamic_cast<QWidget*>(object);
}

QObject* AsComponent(TObject* object) {
    return ResolveComponent(object);
}
