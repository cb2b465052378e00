// The base of every form that shows configuration objects as a view definition describes: TForm_View.
#pragma once

#include "FormBase.h"
#include "definitions/QueryView.h"
#include "foundation/ViewInterface.h"

#include <QString>

#include <functional>
#include <memory>

class TForm_View;
class TViewRegisterObject;
class TViewerRegistrationManager;
class TXMLReferenceGUIViewBaseWithOverride;

// The bare instance of a form view class, before its construction steps ran; each class has its own
// (T_DEFINE_FORM_VIEW_CLASS).
using TFormViewInstanceMaker = TForm_View*();

// A form over a viewed object, several objects or a container, described by a view definition. The C++
// constructor leaves a bare instance; the constructor shapes are virtual steps that the builders
// (Build...) run. Forms edit a working copy. A form made by CreateOwned has no view register: views
// registering with it are ignored. The form's registrations with queries go when it does.
class TForm_View : public TForm_Base,
                   public IObjectViewRegistration,
                   public IQueryViewProvider,
                   public IConfigObjView {
    Q_OBJECT
    T_DECLARE_CLASS(TForm_View)
public:
    TForm_View();
    // Frees the queries, the view register and the registrations.
    ~TForm_View() override;

    // ---- builders of the constructor shapes; the form belongs to its owner's window, else the caller ----
    template <class T> static T* Build(QObject* owner) {
        return static_cast<T*>(Construct(new T, [&](TForm_View& f) { f.Create(owner); }));
    }
    template <class T> static T* BuildForObject(QObject* parent, TObject* object) {
        return static_cast<T*>(Construct(new T, [&](TForm_View& f) { f.CreateForObject(parent, object); }));
    }
    template <class T>
    static T* BuildForObjects(QObject* parent, const TObjectArray& objects, TObject* object,
                              TObject* container) {
        return static_cast<T*>(
            Construct(new T, [&](TForm_View& f) { f.CreateForObjects(parent, objects, object, container); }));
    }
    template <class T> static T* BuildOwned(QObject* owner, TObject* object, TObject* container) {
        return static_cast<T*>(
            Construct(new T, [&](TForm_View& f) { f.CreateOwned(owner, object, container); }));
    }
    template <class T>
    static T* BuildForObjectAndDefinition(QObject* parent, TObject* object,
                                          TXMLReferenceGUIViewBaseWithOverride* definition) {
        return static_cast<T*>(Construct(
            new T, [&](TForm_View& f) { f.CreateForObjectAndDefinition(parent, object, definition); }));
    }
    template <class T>
    static T* BuildOwnedForDefinition(QObject* owner, TObject* object, TObject* container,
                                      TXMLReferenceGUIViewBaseWithOverride* definition) {
        return static_cast<T*>(Construct(
            new T, [&](TForm_View& f) { f.CreateOwnedForDefinition(owner, object, container, definition); }));
    }
    template <class T>
    static T* BuildForObjectsAndDefinition(QObject* parent, const TObjectArray& objects, TObject* container,
                                           TXMLReferenceGUIViewBaseWithOverride* definition) {
        return static_cast<T*>(Construct(new T, [&](TForm_View& f) {
            f.CreateForObjectsAndDefinition(parent, objects, container, definition);
        }));
    }
    // The same through a class reference; a class without its own instance maker raises.
    static TForm_View* BuildOfClassForObject(const TClassRef& classRef, QObject* parent, TObject* object);
    // CreateForObjectAndDefinition through a class reference.
    static TForm_View* BuildOfClassForObjectAndDefinition(const TClassRef& classRef, QObject* parent,
                                                          TObject* object,
                                                          TXMLReferenceGUIViewBaseWithOverride* definition);
    // The objects shape the model calls: CreateForObjects, and with a definition the definition steps of
    // CreateForObjectsAndDefinition.
    static TForm_View* BuildOfClassForObjects(const TClassRef& classRef, QObject* parent,
                                              const TObjectArray& objects, TObject* object,
                                              TXMLReferenceGUIViewBaseWithOverride* definition);
    // The shape of the add and edit dialogs of a list: CreateForObjectsAndDefinition (parent, the objects,
    // the list as container, the definition).
    static TForm_View* BuildOfClassForObjectsAndDefinition(const TClassRef& classRef, QObject* parent,
                                                           const TObjectArray& objects, TObject* container,
                                                           TXMLReferenceGUIViewBaseWithOverride* definition);
    // A list's add form: CreateOwned (owner, no object, the list).
    static TForm_View* BuildOfClassOwned(const TClassRef& classRef, QObject* owner, TObject* object,
                                         TObject* container);

    // ---- virtual operations, in slot order ----
    virtual void RefreshForm() {}
    void NoOperation() override {}
    TViewEditMode GetEditMode() const override { return emWorkingCopy; }
    virtual void ResolveDefinition();
    virtual void BuildFromDefinition();
    virtual void AfterCreate() {}
    virtual void BindQueryViews();
    virtual void ExecuteQueryViews();
    virtual void DefinitionQueryChanged() {}
    virtual void FreeQueryViews();
    virtual void ObjectAssigned() {}
    bool CommitFieldEdit() override { return true; }
    void ViewNotify(const TViewNotification& /*record*/) override {}
    void ParentNotify(TObject* /*sender*/, const TViewNotification& /*record*/) override {}
    void RegisterViewedObjects() override {}
    // The form stops being a viewer of the project query.
    void UnregisterViewedObjects() override;
    void LoadFromObject() override {}
    virtual void RefreshFormUpdating();
    virtual bool ValidateInput(bool /*showMessages*/) { return true; }
    virtual bool ApplyInput() { return true; }
    // The construction steps that need the complete form; the builders run them after the constructor
    // shape. Descendants add theirs after the inherited ones.
    virtual void AfterConstruction() {}

    // ---- the faces ----
    void RegisterView(TObject* view) override;
    void UnregisterView(TObject* view) override;
    TQueryViewBase* FindQueryByID(const QString& id) override;
    TQueryViewBase* FindTableQueryByID(const QString& id) override;
    // The next object of the Parent chain, else the owner, which is asked in turn.
    TObject* GetInterfaceProvider(const std::type_info& type) override;
    TViewNotifyRoutine GetNotifyRoutine() override;
    void RefreshUpdating() override { RefreshFormUpdating(); }
    TObject* FindDefinitionQuery(const QString& name) override;
    TObject* FindTableQuery(const QString& name) override;
    QString GetViewName() const override { return {}; }
    IConfigObjView* GetParentView() const override;

    // ---- other operations ----
    // Runs the definition's OnCreatePost script routine with (Owner, the form).
    void RunOnCreatePost();
    // The minimum size becomes the current size.
    void FixSizeConstraints();
    // Obj, else the first of Objs, when it is of the class; else nil.
    TObject* GetViewedObjectOfClass(const TClassRef& classRef) const;

    TObject* Obj() const { return FObj; }
    const TObjectArray& Objs() const { return FObjs; }
    TObject* Container() const { return FContainer; }
    TXMLReferenceGUIViewBaseWithOverride* Definition() const { return FDefinition; }
    TXMLReferenceGUIViewBaseWithOverride* EffectiveDefinition() const { return FEffectiveDefinition; }
    TQueryViewBase* DefinitionQuery() const { return FDefinitionQuery.get(); }
    TQueryViewBase* ProjectQuery() const { return AsQueryViewBase(FProjectQuery.Get()); }
    TQueryViewBase* TableQuery() const { return FTableQuery.get(); }
    // Nil for a form made by CreateOwned.
    TViewRegisterObject* ViewRegister() const { return FViewRegister.get(); }
    TViewerRegistrationManager& RegistrationManager() const { return *FRegistrationManager; }

protected:
    // ---- the constructor steps ----
    virtual void Create(QObject* owner);
    virtual void CreateForObject(QObject* parent, TObject* object);
    virtual void CreateForObjectAndDefinition(QObject* parent, TObject* object,
                                              TXMLReferenceGUIViewBaseWithOverride* definition);
    virtual void CreateOwnedForDefinition(QObject* owner, TObject* object, TObject* container,
                                          TXMLReferenceGUIViewBaseWithOverride* definition);
    virtual void CreateForObjectsAndDefinition(QObject* parent, const TObjectArray& objects,
                                               TObject* container,
                                               TXMLReferenceGUIViewBaseWithOverride* definition);
    virtual void CreateOwned(QObject* owner, TObject* object, TObject* container);
    virtual void CreateForObjects(QObject* parent, const TObjectArray& objects, TObject* object,
                                  TObject* container);

    void SetEffectiveDefinition(TXMLReferenceGUIViewBaseWithOverride* definition) {
        FEffectiveDefinition = definition;
    }
    void SetObj(TObject* object) { FObj = object; }
    void SetObjs(const TObjectArray& objects) { FObjs = objects; }

private:
    // Runs the step on the bare form, then AfterConstruction; the form is freed when a step raises.
    static TForm_View* Construct(TForm_View* bare, const std::function<void(TForm_View&)>& step);
    static TForm_View* NewOfClass(const TClassRef& classRef);
    // The raw definition and the effective one resolved from it.
    void TakeDefinition(TXMLReferenceGUIViewBaseWithOverride* definition);
    void FinishDefinitionSteps();
    void Watch(TQueryViewBase* query);

    TObject* FObj = nullptr;
    TObjectArray FObjs;
    TObject* FContainer = nullptr;
    TXMLReferenceGUIViewBaseWithOverride* FDefinition = nullptr;
    TXMLReferenceGUIViewBaseWithOverride* FEffectiveDefinition = nullptr;
    std::unique_ptr<TQueryViewBase> FDefinitionQuery;
    TObjectRef FProjectQuery;
    std::unique_ptr<TQueryViewBase> FTableQuery;
    std::unique_ptr<TViewRegisterObject> FViewRegister;
    std::unique_ptr<TViewerRegistrationManager> FRegistrationManager;
};

// Defines the metaclass of a form view class together with its instance maker (pair with
// T_DECLARE_CLASS); the model's makers on TForm_View's metaclass build the class through it.
#define T_DEFINE_FORM_VIEW_CLASS(Class, Parent)                                                              \
    T_DEFINE_CLASS_WITH_MAKER(Class, Parent, TFormViewInstanceMaker,                                         \
                              []() -> TForm_View* { return new Class; })

TForm_View* AsFormView(TObject* object);
