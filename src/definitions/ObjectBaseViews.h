// The base of the non-visual views, TViewObjectBasic, and the views that the script references make:
// TViewObjectBase and TViewObjectListBase.
#pragma once

#include "QueryModuleUnit.h"

class TFieldDynamic;
class TObjectBase;
class TObjectBasic;
class TObjectListBase;
class TXMLReferenceGUIViewBaseWithOverride;

class TViewObjectBasic;

// The factory a view object class carries on its metaclass: a view of the object for the owner and
// definition, its constructor steps run. The view layer sets it on the classes it builds.
using TViewObjectMaker = std::unique_ptr<TViewObjectBasic>(TObject* owner, TObject* object,
                                                           TObject* definition);

// An object that acts as a view of a configuration object without being a control; it binds the queries
// of its view definition through its TQueryModule. The constructor steps run in the builder.
class TViewObjectBasic : public TObject,
                         public IOwnerComponent,
                         public IQueryProvider,
                         public IConfigObjView {
    T_DECLARE_CLASS(TViewObjectBasic)
public:
    TViewObjectBasic();
    ~TViewObjectBasic() override;
    TViewObjectBasic(const TViewObjectBasic&) = delete;
    TViewObjectBasic& operator=(const TViewObjectBasic&) = delete;

    template <class T> static std::unique_ptr<T> Build(TObject* owner, TObject* object, TObject* definition) {
        auto view = std::make_unique<T>();
        static_cast<TViewObjectBasic*>(view.get())->Create(owner, object, definition);
        return view;
    }

    // ---- virtual operations, in slot order ----
    virtual void Initialize();
    virtual void ResolveObject();
    virtual void EnsureExecuted();
    virtual void ExecuteTableQuery();
    virtual TObject* GetFirstObject() const;
    virtual void Refresh();

    void Bind();
    TQueryViewBase* FindTableQueryByID(const QString& id) override;
    TQueryViewBase* FindDefinitionQueryByID(const QString& id);
    TQueryViewBase* FindQueryByID(const QString& id) override { return FindDefinitionQueryByID(id); }
    // The parent view object when it offers the interface, else the owner when it does.
    TObject* GetInterfaceProvider(const std::type_info& type) override;
    void ClearUpdated() { FUpdated = false; }
    // The component of the topmost parent view object, else the own owner as component.
    QObject* GetComponent() const;
    QObject* GetOwnerComponent() const override { return GetComponent(); }
    // The nearest view up the owner chain.
    IConfigObjView* GetParentView() const override;
    void RegisterWithObject();
    void UnregisterFromObject();
    TViewNotifyRoutine GetNotifyRoutine() override { return {}; }
    QString GetViewName() const override { return {}; }
    TViewEditMode GetEditMode() const override { return FEditMode; }
    bool CommitFieldEdit() override { return true; }
    void RegisterViewedObjects() override { RegisterWithObject(); }
    void UnregisterViewedObjects() override { UnregisterFromObject(); }
    void RefreshUpdating() override { Refresh(); }
    TObject* FindDefinitionQuery(const QString& name) override { return FindDefinitionQueryByID(name); }
    TObject* FindTableQuery(const QString& name) override { return FindTableQueryByID(name); }

    TQueryModule* Module() const { return FModule.get(); }
    bool Updated() const { return FUpdated; }
    TObject* Owner() const { return FOwner; }
    TObjectBasic* Project() const { return FProject; }
    TViewObjectBasic* ParentViewObject() const { return FParentViewObject; }
    TObject* Object() const { return FObject; }
    TObjectBase* ShownObject() const { return FShownObject; }
    TXMLReferenceGUIViewBaseWithOverride* ViewDefinition() const { return FViewDefinition; }

protected:
    // The constructor step.
    virtual void Create(TObject* owner, TObject* object, TObject* definition);

private:
    std::unique_ptr<TQueryModule> FModule;
    bool FUpdated = false;
    TViewEditMode FEditMode = emReadOnly;
    QObject* FOwnerComponent = nullptr;
    TObject* FOwner = nullptr;
    TObjectBasic* FProject = nullptr;
    TViewObjectBasic* FParentViewObject = nullptr;
    TObject* FObject = nullptr;
    TObjectBase* FShownObject = nullptr;
    TObject* FDefinition = nullptr;
    TXMLReferenceGUIViewBaseWithOverride* FViewDefinition = nullptr;
};

// The view that a script reference to an object makes for its object; it also holds the object as a
// TObjectBase.
class TViewObjectBase : public TViewObjectBasic {
    T_DECLARE_CLASS(TViewObjectBase)
public:
    void ResolveObject() override;
    // Nil when the object is no TObjectBase.
    TObjectBase* ObjectBase() const { return FObjectBase; }

private:
    TObjectBase* FObjectBase = nullptr;
};

// The same for a reference to an object list; it also holds the object as a TObjectListBase.
class TViewObjectListBase : public TViewObjectBase {
    T_DECLARE_CLASS(TViewObjectListBase)
public:
    void ResolveObject() override;
    // Nil when the object is no TObjectListBase.
    TObjectListBase* ObjectList() const { return FObjectList; }

private:
    TObjectListBase* FObjectList = nullptr;
};

// A non-visual view of one field that shows another field in its place (the override source).
class IFieldSourceView {
public:
    virtual ~IFieldSourceView() = default;
    // The field the view was made for.
    virtual TFieldDynamic* GetViewField() = 0;
    // The field shown in its place; nil when the view has none.
    virtual TFieldDynamic* GetSourceField() = 0;
};

// A view of the class made through the factory on its metaclass; nil without a class or factory.
std::unique_ptr<TViewObjectBasic> BuildViewObjectOfClass(const TClassRef* classRef, TObject* owner,
                                                         TObject* object, TObject* definition);
// The same for the class registered under the name.
std::unique_ptr<TViewObjectBasic> BuildViewObjectOfClass(const QString& className, TObject* owner,
                                                         TObject* object, TObject* definition);
