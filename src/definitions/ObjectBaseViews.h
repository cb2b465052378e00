// The base of the non-visual views: TViewObjectBasic.
#pragma once

#include "QueryModuleUnit.h"

class TObjectBase;
class TObjectBasic;
class TXMLReferenceGUIViewBaseWithOverride;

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
    IConfigObjView* GetParentView() const;
    void RegisterWithObject();
    void UnregisterFromObject();
    TViewNotifyRoutine GetNotifyRoutine() override { return {}; }
    QString GetViewName() const override { return {}; }
    std::uint8_t GetEditMode() const { return FEditMode; }
    bool CommitFieldEdit() { return true; }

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
    std::uint8_t FEditMode = 0;
    QObject* FOwnerComponent = nullptr;
    TObject* FOwner = nullptr;
    TObjectBasic* FProject = nullptr;
    TViewObjectBasic* FParentViewObject = nullptr;
    TObject* FObject = nullptr;
    TObjectBase* FShownObject = nullptr;
    TObject* FDefinition = nullptr;
    TXMLReferenceGUIViewBaseWithOverride* FViewDefinition = nullptr;
};
