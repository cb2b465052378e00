// The base of every frame that shows configuration objects as a view definition describes: TFrame_View.
#pragma once

#include "FrameBase.h"
#include "definitions/QueryView.h"
#include "foundation/ViewInterface.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class IChildViewHandler;
class TFrame_View;
class TObjectBasic;
class TViewRegisterObject;
class TViewSelectionObject;
class TViewerRegistrationManager;
class TXMLReferenceGUIViewBaseWithOverride;
class TXMLReferenceSelector;

// The bare instance of a frame view class, before its construction steps ran; each class has its own
// (T_DEFINE_FRAME_VIEW_CLASS).
using TFrameViewInstanceMaker = TFrame_View*();

// Build mode of the views that make their controls from a definition.
enum : std::uint8_t { bmOneObject = 0, bmSeveralObjects = 1, bmNewObject = 2 };

// A frame over a viewed object (or several), described by a view definition. The C++ constructor leaves
// a bare instance; the constructor shapes are virtual steps that the builders (Build...) run, followed by
// the base's AfterConstruction. The frame binds the queries its definition asks for, borrows queries of
// the views above it, evaluates its selectors and is told of the changes of the objects and queries it
// watches through ViewNotify. An interface it lacks is asked of the controls above it.
class TFrame_View : public TFrame_Base,
                    public IObjectViewRegistration,
                    public IConfigObjViewSelection,
                    public IQueryViewProvider,
                    public IConfigObjView {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_View)
public:
    TFrame_View();
    // Updating flag set, unwatch everything, free the own queries, then the view register, the
    // registration manager and the selection object; a failing step does not stop the next.
    ~TFrame_View() override;

    // ---- builders of the constructor shapes; the frame belongs to its Qt parent, else to the caller ----
    template <class T> static T* Build(QObject* owner) {
        return static_cast<T*>(Construct(new T, [&](TFrame_View& f) { f.Create(owner); }));
    }
    template <class T> static T* BuildForObject(QObject* parent, TObject* object) {
        return static_cast<T*>(Construct(new T, [&](TFrame_View& f) { f.CreateForObject(parent, object); }));
    }
    template <class T>
    static T* BuildForObjects(QObject* parent, const TObjectArray& objects, TObject* object) {
        return static_cast<T*>(
            Construct(new T, [&](TFrame_View& f) { f.CreateForObjects(parent, objects, object); }));
    }
    template <class T>
    static T* BuildForDefinition(QObject* parent, TObject* container, TObject* object,
                                 TXMLReferenceGUIViewBaseWithOverride* definition) {
        return static_cast<T*>(Construct(
            new T, [&](TFrame_View& f) { f.CreateForDefinition(parent, container, object, definition); }));
    }
    // The same through a class reference; a class without its own instance maker raises.
    static TFrame_View* BuildOfClassForObject(const TClassRef& classRef, QObject* parent, TObject* object);
    // The objects shape the model calls: CreateForObjects, and with a definition the definition steps of
    // CreateForDefinition.
    static TFrame_View* BuildOfClassForObjects(const TClassRef& classRef, QObject* parent,
                                               const TObjectArray& objects, TObject* object,
                                               TXMLReferenceGUIViewBaseWithOverride* definition);
    static TFrame_View* BuildOfClassForDefinition(const TClassRef& classRef, QObject* parent,
                                                  TObject* container, TObject* object,
                                                  TXMLReferenceGUIViewBaseWithOverride* definition);

    // ---- virtual operations, in slot order ----
    virtual void BindQueryViews();
    virtual void ExecuteDefinitionQuery();
    virtual void ExecuteTableQuery();
    virtual void DefinitionQueryChanged() {}
    virtual void RefreshAll() {}
    virtual void RunOnRefreshPost();
    void NoOperation() override {}
    TViewEditMode GetEditMode() const override { return FEditMode; }
    virtual TObjectBasic* GetViewedObjectBasic() const;
    virtual void ObjectAssigned() {}
    virtual void ResolveDefinition();
    virtual void FreeQueryViews();
    virtual bool HasTableQuery() const { return TableQuery() != nullptr; }
    TObject* GetSelectorExtraObject() const override { return nullptr; }
    TObject* GetTableQueryFirstObject() const override;
    TObject* GetViewedObject() const override;
    virtual void BeforeBuild() {}
    virtual void BuildFromDefinition();
    virtual void AfterBuild() {}
    virtual void SetDefinition(TXMLReferenceGUIViewBaseWithOverride* /*definition*/) {}
    virtual bool MatchesSelector(const TXMLReferenceSelector* selector);
    virtual bool IsSelected();
    virtual void BuildLayout() {}
    bool CommitFieldEdit() override { return true; }
    void ViewNotify(const TViewNotification& /*record*/) override {}
    void ParentNotify(TObject* /*sender*/, const TViewNotification& /*record*/) override {}
    virtual void RegisterViewedObject();
    void UnregisterViewedObjects() override;
    void LoadFromObject() override {}
    virtual void RefreshAllUpdating();
    virtual void SetCaptions() {}
    virtual bool ValidateInput(bool /*showMessages*/) { return true; }
    virtual bool ApplyInput() { return true; }
    // Binds a frame made with Create alone (placed at design time) to its definition and object. An edit
    // mode of 3 keeps the frame's default, ImmediateEdit.
    virtual void BindDefinition(TXMLReferenceGUIViewBaseWithOverride* definition, TObject* object,
                                QObject* ownerComponent, TObject* container, TViewEditMode editMode);
    virtual void SetObject(TObject* object);

    bool CommitPendingEdit() override { return CommitFieldEdit(); }

    // ---- the faces ----
    void RegisterView(TObject* view) override;
    void UnregisterView(TObject* view) override;
    QObject* GetOwner() const override { return Owner(); }
    TQueryViewBase* FindQueryByID(const QString& id) override;
    TQueryViewBase* FindTableQueryByID(const QString& id) override;
    // The next object up the Parent chain, which is asked in turn.
    TObject* GetInterfaceProvider(const std::type_info& type) override;
    TViewNotifyRoutine GetNotifyRoutine() override;
    void RegisterViewedObjects() override { RegisterViewedObject(); }
    void RefreshUpdating() override { RefreshAllUpdating(); }
    // The definition query when its ID is the name.
    TObject* FindDefinitionQuery(const QString& name) override;
    // The own table query when its ID is the name or the name is empty; a borrowed one is not offered on.
    TObject* FindTableQuery(const QString& name) override;
    QString GetViewName() const override { return {}; }
    IConfigObjView* GetParentView() const override;

    // ---- other operations ----
    // The viewed object when it is of the class, else nil.
    TObject* GetViewedObjectOfClass(const TClassRef& classRef) const;
    // Visible when the viewed object is selected (or is no configuration object) and IsSelected.
    void UpdateVisibility();
    // Shows the program's bubble below the control with the text (and, when editable, how to revert),
    // then gives the control the focus.
    void ShowBubbleHint(const QString& text, bool editable, int height, int width, QWidget* control);

    TObject* Obj() const { return FObj; }
    TObject* Container() const { return FContainer; }
    const TObjectArray& Objects() const { return FObjects; }
    QObject* OwnerComponent() const { return FOwnerComponent; }
    IChildViewHandler* ParentHandler() const;
    bool RefreshedOnce() const { return FRefreshedOnce; }
    void ClearRefreshed() { FRefreshedOnce = false; }
    TXMLReferenceGUIViewBaseWithOverride* Definition() const { return FDefinition; }
    TXMLReferenceGUIViewBaseWithOverride* EffectiveDefinition() const { return FEffectiveDefinition; }
    TQueryViewBase* DefinitionQuery() const { return FDefinitionQuery.get(); }
    TQueryViewBase* NamedQuery() const { return AsQueryViewBase(FNamedQuery.Get()); }
    TQueryViewBase* ProjectQuery() const { return AsQueryViewBase(FProjectQuery.Get()); }
    TQueryViewBase* OwnedTableQuery() const { return FOwnedTableQuery.get(); }
    TQueryViewBase* BorrowedTableQuery() const { return AsQueryViewBase(FBorrowedTableQuery.Get()); }
    // The effective table query: the own one, else the borrowed one.
    TQueryViewBase* TableQuery() const;
    TQueryViewBase* OverrideProjectQuery() const { return AsQueryViewBase(FOverrideProjectQuery.Get()); }
    TViewSelectionObject& SelectionObject() const { return *FSelection; }
    TViewRegisterObject& ViewRegister() const { return *FViewRegister; }
    TViewerRegistrationManager& RegistrationManager() const { return *FRegistrationManager; }
    std::uint8_t BuildMode() const { return FBuildMode; }
    void SetBuildMode(std::uint8_t mode) { FBuildMode = mode; }

protected:
    // ---- the constructor steps ----
    virtual void Create(QObject* owner);
    virtual void CreateForObject(QObject* parent, TObject* object);
    virtual void CreateForObjects(QObject* parent, const TObjectArray& objects, TObject* object);
    virtual void CreateForDefinition(QObject* parent, TObject* container, TObject* object,
                                     TXMLReferenceGUIViewBaseWithOverride* definition);

    void SetEditMode(TViewEditMode mode) { FEditMode = mode; }
    void SetRefreshed() { FRefreshedOnce = true; }
    void SetEffectiveDefinition(TXMLReferenceGUIViewBaseWithOverride* definition) {
        FEffectiveDefinition = definition;
    }
    void SetOwnerComponent(QObject* component) { FOwnerComponent = component; }
    void SetObj(TObject* object) { FObj = object; }
    void SetObjects(const TObjectArray& objects) { FObjects = objects; }
    void SetContainerObject(TObject* container) { FContainer = container; }

    // Runs the step on the bare frame, then AfterConstruction; the frame is freed when a step raises.
    static TFrame_View* Construct(TFrame_View* bare, const std::function<void(TFrame_View&)>& step);
    // The bare instance of a frame view class; a class that has no instance maker raises.
    static TFrame_View* NewOfClass(const TClassRef& classRef);

private:
    // The raw definition and the effective one taken from it as a frame view definition.
    void TakeDefinition(TXMLReferenceGUIViewBaseWithOverride* definition);
    // The definition steps of CreateForDefinition after the object steps.
    void BuildDefinitionSteps();
    void CacheParentHandler(QObject* component);
    // Parent := the parent control and keep-size mode, when the parent is a control.
    void PlaceInParent(QObject* parent);
    std::unique_ptr<TQueryViewBase> MakeQuery(TXMLReferenceQueryList* list);
    // The first answer of the views above this one, nearest first.
    TQueryViewBase* AskParentViews(const std::function<TObject*(IConfigObjView&)>& ask) const;
    TQueryViewBase* FirstProjectView(const QString& name) const;
    void Watch(TQueryViewBase* query);

    TObject* FObj = nullptr;
    TObject* FContainer = nullptr;
    TObjectArray FObjects;
    QPointer<QObject> FOwnerComponent;
    IChildViewHandler* FParentHandler = nullptr;
    TObjectRef FParentHandlerObject;
    TViewEditMode FEditMode = emReadOnly;
    bool FRefreshedOnce = false;
    TXMLReferenceGUIViewBaseWithOverride* FDefinition = nullptr;
    TXMLReferenceGUIViewBaseWithOverride* FEffectiveDefinition = nullptr;
    std::unique_ptr<TQueryViewBase> FDefinitionQuery;
    TObjectRef FNamedQuery;
    TObjectRef FProjectQuery;
    std::unique_ptr<TQueryViewBase> FOwnedTableQuery;
    TObjectRef FBorrowedTableQuery;
    TObjectRef FOverrideProjectQuery;
    std::unique_ptr<TViewSelectionObject> FSelection;
    std::unique_ptr<TViewRegisterObject> FViewRegister;
    std::unique_ptr<TViewerRegistrationManager> FRegistrationManager;
    std::uint8_t FBuildMode = bmOneObject;
};

// Defines the metaclass of a frame view class together with its instance maker (pair with
// T_DECLARE_CLASS); the model's makers on TFrame_View's metaclass build the class through it.
#define T_DEFINE_FRAME_VIEW_CLASS(Class, Parent)                                                             \
    T_DEFINE_CLASS_WITH_MAKER(Class, Parent, TFrameViewInstanceMaker,                                        \
                              []() -> TFrame_View* { return new Class; })

TFrame_View* AsFrameView(TObject* object);

// ---- arrays of controls that the view builder fills; a control freed elsewhere leaves a null entry ----
using TWinControlArray = QList<QPointer<QWidget>>;

void AppendControl(TWinControlArray& controls, QWidget* control);
// Appends when the index is negative or beyond the end.
void InsertControl(TWinControlArray& controls, QWidget* control, int index);
// Nil for an empty array.
QWidget* LastControl(const TWinControlArray& controls);
TWinControlArray VisibleControls(const TWinControlArray& controls);
// Frees every control and empties the array.
void FreeControls(TWinControlArray& controls);
// A frame of the class made with CreateForObjects; nil when the class is no frame view class.
TFrame_View* CreateFrameOfClass(const TClassRef& frameClass, QWidget* parent, TObject* object,
                                const TObjectArray& objects);
QWidget* AsWinControl(TObject* object);
// The object itself when it is a component, else the component it belongs to.
QObject* AsComponent(TObject* object);
