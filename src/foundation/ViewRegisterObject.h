// The register of views and watchers of one object or document.
#pragma once

#include "ViewInterface.h"

#include <deque>
#include <memory>
#include <vector>

class TFieldLookupManager;

// The register of the receivers (views and watchers) of one object, document or query result. The
// newest registrant is served first. Deliveries are synchronous and re-entrant: each works on its own
// snapshot, receivers registered during a delivery wait for the next one, receivers unregistered during
// it are not served after their removal, and a receiver freed during it is never called.
class TViewRegisterObject : public TObject {
    T_DECLARE_CLASS(TViewRegisterObject)
public:
    explicit TViewRegisterObject(TObject* owner);
    ~TViewRegisterObject() override;
    TViewRegisterObject(const TViewRegisterObject&) = delete;
    TViewRegisterObject& operator=(const TViewRegisterObject&) = delete;

    TObject* Owner() const { return FOwner; }
    int Count() const { return int(FItems.size()); }
    // The receiver at the index, newest first; nil when it has been freed.
    TObject* Items(int index) const;

    // Moves the receiver to the front (adds it when absent).
    void ViewRegister(TObject* receiver);
    // Removes the receiver from the register and from every running delivery.
    void ViewUnRegister(TObject* receiver);
    // Delivers (Kind, Obj = sender) to every receiver but except.
    void Notify(TObject* sender, std::int32_t kind, TObject* except);
    // Delivers a copy of the record to every receiver but except. A receiver's application exception is
    // shown in an error box and the others are still served; any other exception ends the delivery.
    void NotifyRecord(const TViewNotification& record, TObject* except);
    // The registered views (IConfigObjView) with exactly this name; all of them for an empty name.
    TObjectArray GetViewersByName(const QString& name) const;

private:
    using TInterimList = std::deque<TObjectRef>;

    TObject* FOwner;
    std::vector<TObjectRef> FItems;
    std::vector<TInterimList*> FRunning;

    static void Serve(TObject* receiver, const TViewNotification& record, TObject* except);
};

// Keeps one receiver registered with one register for as long as it lives. It never touches a register
// that has been freed.
class TViewRegistration {
public:
    TViewRegistration() = default;
    TViewRegistration(TViewRegisterObject& reg, TObject* receiver);
    TViewRegistration(TViewRegistration&& other) noexcept;
    TViewRegistration& operator=(TViewRegistration&& other) noexcept;
    ~TViewRegistration();

    void Reset();

private:
    TViewRegisterObject* FRegister = nullptr;
    std::uint64_t FRegisterId = 0;
    TObject* FReceiver = nullptr;
};

// A watcher that model code registers like a view. While Active it hands every record to OnViewNotify,
// which by default forwards it to Target.
class TObjectViewNotificationManager : public TObject {
    T_DECLARE_CLASS(TObjectViewNotificationManager)
public:
    using TViewNotifyEvent = std::function<void(TObjectViewNotificationManager* manager,
                                                const TViewNotification& record, TObject* except)>;

    TObjectViewNotificationManager(TFieldLookupManager* lookupManager, TObject* target);
    TObjectViewNotificationManager(const TObjectViewNotificationManager&) = delete;
    TObjectViewNotificationManager& operator=(const TObjectViewNotificationManager&) = delete;

    // Construct and run AfterCreate.
    template <class T = TObjectViewNotificationManager, class... A>
    static std::unique_ptr<T> Create(TFieldLookupManager* lookupManager, TObject* target, A&&... more) {
        auto manager = std::make_unique<T>(lookupManager, target, std::forward<A>(more)...);
        manager->AfterCreate();
        return manager;
    }
    template <class T = TObjectViewNotificationManager>
    static std::unique_ptr<T> CreateForTarget(TObject* target) {
        return Create<T>(nullptr, target);
    }

    // The default handler: serves Target unless it is except.
    virtual void ForwardToTarget(TObjectViewNotificationManager* manager, const TViewNotification& record,
                                 TObject* except);
    virtual void AfterCreate() {}
    // Target's view name when Target is a view, else current unchanged.
    virtual QString GetViewName(const QString& current) const;
    virtual void Notify(const TViewNotification& record, TObject* except);

    bool Active = false;
    TObject* Target = nullptr;
    TFieldLookupManager* LookupManager = nullptr;
    TViewNotifyEvent OnViewNotify;
};

// The model objects that one viewer has registered itself with, in order of registration.
class TViewedObjList {
public:
    explicit TViewedObjList(TObject* owner) : FOwner(owner) {}

    TObject* Owner() const { return FOwner; }
    int Count() const { return int(FItems.size()); }
    // Nil when the object has been freed.
    TObject* Items(int index) const;
    int IndexOf(const TObject* object) const;
    int AddIfAbsent(TObject* object);
    TObjectRef Take(int index);

private:
    TObject* FOwner;
    std::vector<TObjectRef> FItems;
};

// The registrations of one viewer. Freeing the manager unwatches everything still alive, so no model
// keeps a pointer to a freed view.
class TViewerRegistrationManager : public TObject {
    T_DECLARE_CLASS(TViewerRegistrationManager)
public:
    explicit TViewerRegistrationManager(TObject* viewer);
    ~TViewerRegistrationManager() override;
    TViewerRegistrationManager(const TViewerRegistrationManager&) = delete;
    TViewerRegistrationManager& operator=(const TViewerRegistrationManager&) = delete;

    TObject* Viewer() const { return FViewer; }
    const TViewedObjList& ViewedObjList() const { return FList; }

    bool IsWatching(const TObject* obj) const;
    // Adds obj when absent, then registers the viewer with it.
    void Watch(TObject* obj);
    // Adds obj when absent and registers the viewer with its parts.
    void WatchDeep(TObject* obj, bool flag);
    void WatchAll(const TObjectArray& objects);
    // The object is only compared, so a freed one can be passed too.
    void Unwatch(const TObject* obj);
    // From the last entry to the first: remove it, then unregister the viewer from it.
    void UnwatchAll();

    // The same for a manager that may be nil.
    static bool IsWatching(const TViewerRegistrationManager* manager, const TObject* obj);
    static void Unwatch(TViewerRegistrationManager* manager, const TObject* obj);
    static void UnwatchAll(TViewerRegistrationManager* manager);

private:
    TObject* FViewer;
    TViewedObjList FList;
};
