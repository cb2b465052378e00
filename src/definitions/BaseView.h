// The base of the non-visual views over one configuration object, and the list column captions.
#pragma once

#include "foundation/ViewInterface.h"

#include <memory>

class TViewRegisterObject;

// A view over one configuration object without a control (the configuration analysers descend from it).
// The constructor steps run in the builder.
class TBaseView : public TObject, public IObjectViewRegistration {
    T_DECLARE_CLASS(TBaseView)
public:
    TBaseView();
    // Runs BeforeDestroy, then frees the view register.
    ~TBaseView() override;
    TBaseView(const TBaseView&) = delete;
    TBaseView& operator=(const TBaseView&) = delete;

    template <class T> static std::unique_ptr<T> Build(TObject* frameView, TObject* object) {
        auto view = std::make_unique<T>();
        static_cast<TBaseView*>(view.get())->Create(frameView, object);
        return view;
    }

    // ---- virtual operations, in slot order ----
    virtual void Initialize();
    virtual void ClearObject();
    virtual void CreateRegister();
    virtual void SetName();
    virtual void ClearFlag();
    virtual void AfterCreate();
    virtual void BeforeDestroy();
    // A hook: the analysers' estimate.
    virtual void Analyse();
    virtual void Notify(const TViewNotification& record);
    // A hook: a notification passed on by another route.
    virtual void NotifyOther();

    // 1101 and 1102 to the registered viewers, the view as sender.
    void NotifyChanged();
    void NotifyDeleted();
    void AddViewer(TObject* viewer);
    void RemoveViewer(TObject* viewer);
    const QString& GetName() const { return FName; }
    // Passes a record to Notify when the receiver is a TBaseView.
    TViewNotifyRoutine GetNotificationHandler();
    // Viewers register with the view itself (AddViewer, RemoveViewer).
    void RegisterView(TObject* view) override { AddViewer(view); }
    void UnregisterView(TObject* view) override { RemoveViewer(view); }

    TObject* Object() const { return FObject; }
    bool Flag() const { return FFlag; }
    TViewRegisterObject* ViewRegister() const { return FViewRegister.get(); }
    TObject* FrameView() const { return FFrameView; }

protected:
    // The constructor step: SetName, CreateRegister, keeps the frame view and the object, Initialize and
    // AfterCreate.
    virtual void Create(TObject* frameView, TObject* object);
    void SetNameText(const QString& name) { FName = name; }
    void SetFlag(bool value) { FFlag = value; }

private:
    TObject* FObject = nullptr;
    QString FName;
    bool FFlag = false;
    std::unique_ptr<TViewRegisterObject> FViewRegister;
    TObject* FFrameView = nullptr;
};

// The caption of a list column kind, chosen by its low seven bits; empty for kinds without one.
QString GetColumnCaption(int columnKind);
