/*
 * Delivers the change notifications of a model object to the views and watchers registered with
 * it, and keeps both sides of a registration in step. A delivery copies the register into an
 * interim list, works it off from the front and serves each receiver through the interface it
 * implements, while ViewUnRegister also strikes the receiver from the lists of deliveries still
 * running. On the receiver's side, TViewRegistration and the viewer's registration manager
 * withdraw registrations when they are destroyed. A receiver may free other receivers or the
 * register itself, so the delivery checks both for life as it goes.
 */
#include "ViewRegisterObject.h"

#include "ExceptionGuard.h"
#include "platform/Exception.h"

#include <QScopeGuard>

#include <algorithm>

T_DEFINE_CLASS(TViewRegisterObject, TObject)
T_DEFINE_CLASS(TObjectViewNotificationManager, TObject)
T_DEFINE_CLASS(TViewerRegistrationManager, TObject)

namespace {

// Matches the stored address without asking whether the object is alive, so the entry of a freed
// object can be removed too.
template <class C> void EraseObject(C& items, const TObject* object) {
    items.erase(std::remove_if(items.begin(), items.end(),
                               [object](const TObjectRef& r) { return r.Address() == object; }),
                items.end());
}

// The object while it is alive, else nil.
// Unregisters the viewer from the watched object unless that has been freed.
void UnregisterViewer(const TObjectRef& watched, TObject* viewer) {
    if (auto* registration = dynamic_cast<IObjectViewRegistration*>(watched.Get()))
        registration->UnregisterView(viewer);
}

} // namespace

TViewRegisterObject::TViewRegisterObject(TObject* owner) : FOwner(owner) {}

TViewRegisterObject::~TViewRegisterObject() = default;

TObject* TViewRegisterObject::Items(int index) const {
    return FItems.at(std::size_t(index)).Get();
}

void TViewRegisterObject::ViewRegister(TObject* receiver) {
    // Erasing first keeps one entry per receiver: registering twice does not deliver twice, and
    // one ViewUnRegister is enough.
    EraseObject(FItems, receiver);
    FItems.insert(FItems.begin(), TObjectRef(receiver));
}

void TViewRegisterObject::ViewUnRegister(TObject* receiver) {
    EraseObject(FItems, receiver);
    for (TInterimList* interim : FRunning)
        EraseObject(*interim, receiver);
}

void TViewRegisterObject::Notify(TObject* sender, std::int32_t kind, TObject* except) {
    NotifyRecord(MakeViewNotification(kind, sender, TViewNotification{}.Value), except);
}

void TViewRegisterObject::NotifyRecord(const TViewNotification& record, TObject* except) {
    const TViewNotification copy = record;
    TInterimList interim(FItems.begin(), FItems.end());
    // Lets the loop and the guard below find out that a receiver has freed this register, after
    // which no member may be touched.
    const TObjectRef self(this);
    const TNotificationDeliveryScope delivery;
    FRunning.push_back(&interim);
    // Leaves the running list on every way out, unless a receiver has freed the register.
    const auto running = qScopeGuard([&] {
        if (self.IsAlive())
            std::erase(FRunning, &interim);
    });
    while (!interim.empty()) {
        // The entry is copied and taken off before the call, because the receiver may unregister
        // others and so change this list while it runs.
        const TObjectRef next = interim.front();
        interim.pop_front();
        if (!next.IsAlive() || next.Address() == except)
            continue;
        try {
            Serve(next.Get(), copy, except);
        } catch (const Exception& e) {
            ShowException(e);
        }
        if (!self.IsAlive())
            return;
    }
}

void TViewRegisterObject::Serve(TObject* receiver, const TViewNotification& record, TObject* except) {
    // The first matching branch decides. A manager that is not Active falls through to the
    // interface tests, and an object that is both a view and an INotificationReceiver is served as
    // a view only, even when its routine is empty.
    if (auto* manager = dynamic_cast<TObjectViewNotificationManager*>(receiver); manager && manager->Active) {
        manager->Notify(record, except);
    } else if (auto* view = dynamic_cast<IConfigObjView*>(receiver)) {
        if (const TViewNotifyRoutine routine = view->GetNotifyRoutine())
            routine(receiver, record);
    } else if (auto* handler = dynamic_cast<INotificationReceiver*>(receiver)) {
        if (const TNotificationHandler routine = handler->GetNotificationHandler())
            routine(receiver, record, except);
    }
}

TObjectArray TViewRegisterObject::GetViewersByName(const QString& name) const {
    TObjectArray result;
    for (const TObjectRef& ref : FItems) {
        // A freed receiver gives nil here, fails the cast and so drops out of the result.
        TObject* object = ref.Get();
        const auto* view = dynamic_cast<const IConfigObjView*>(object);
        if (view && (name.isEmpty() || view->GetViewName() == name))
            result.append(object);
    }
    return result;
}

TViewRegistration::TViewRegistration(TViewRegisterObject& reg, TObject* receiver)
    : FRegister(&reg), FRegisterId(reg.InstanceId()), FReceiver(receiver) {
    reg.ViewRegister(receiver);
}

TViewRegistration::TViewRegistration(TViewRegistration&& other) noexcept
    : FRegister(std::exchange(other.FRegister, nullptr)), FRegisterId(other.FRegisterId),
      FReceiver(std::exchange(other.FReceiver, nullptr)) {}

TViewRegistration& TViewRegistration::operator=(TViewRegistration&& other) noexcept {
    if (this != &other) {
        // Withdraws the registration held so far before taking over the other one, which would
        // otherwise stay in its register.
        Reset();
        FRegister = std::exchange(other.FRegister, nullptr);
        FRegisterId = other.FRegisterId;
        FReceiver = std::exchange(other.FReceiver, nullptr);
    }
    return *this;
}

TViewRegistration::~TViewRegistration() {
    Reset();
}

void TViewRegistration::Reset() {
    // The address alone could by now belong to a later object, so the instance number taken at
    // registration is compared as well.
    if (FRegister && LiveInstances::IsAlive(FRegister, FRegisterId))
        FRegister->ViewUnRegister(FReceiver);
    FRegister = nullptr;
    FReceiver = nullptr;
}

TObjectViewNotificationManager::TObjectViewNotificationManager(TFieldLookupManager* lookupManager,
                                                               TObject* target)
    : Target(target), LookupManager(lookupManager) {
    // The lambda calls the virtual ForwardToTarget, so an override in a derived class takes
    // effect. It holds this, which is one reason the class must not be copied.
    OnViewNotify = [this](TObjectViewNotificationManager* manager, const TViewNotification& record,
                          TObject* except) { ForwardToTarget(manager, record, except); };
}

void TObjectViewNotificationManager::ForwardToTarget(TObjectViewNotificationManager*,
                                                     const TViewNotification& record, TObject* except) {
    // Target is a plain pointer with no check for life, so it has to outlive the manager or be
    // cleared before it is freed.
    if (!Target || Target == except)
        return;
    // Unlike TViewRegisterObject::Serve, a view without a routine is still tried as an
    // INotificationReceiver.
    if (auto* view = dynamic_cast<IConfigObjView*>(Target)) {
        if (const TViewNotifyRoutine routine = view->GetNotifyRoutine()) {
            routine(Target, record);
            return;
        }
    }
    if (auto* receiver = dynamic_cast<INotificationReceiver*>(Target))
        if (const TNotificationHandler routine = receiver->GetNotificationHandler())
            routine(Target, record, except);
}

QString TObjectViewNotificationManager::GetViewName(const QString& current) const {
    if (const auto* view = dynamic_cast<const IConfigObjView*>(Target))
        return view->GetViewName();
    return current;
}

void TObjectViewNotificationManager::Notify(const TViewNotification& record, TObject* except) {
    const TViewNotification copy = record;
    // Called through a local copy, so a handler that replaces OnViewNotify does not destroy the
    // function it is running in.
    if (const TViewNotifyEvent handler = OnViewNotify)
        handler(this, copy, except);
}

TObject* TViewedObjList::Items(int index) const {
    return FItems.at(std::size_t(index)).Get();
}

int TViewedObjList::IndexOf(const TObject* object) const {
    const auto it = std::find_if(FItems.begin(), FItems.end(),
                                 [object](const TObjectRef& r) { return r.Address() == object; });
    return it == FItems.end() ? -1 : int(it - FItems.begin());
}

int TViewedObjList::AddIfAbsent(TObject* object) {
    const int index = IndexOf(object);
    if (index >= 0)
        return index;
    FItems.push_back(TObjectRef(object));
    return Count() - 1;
}

TObjectRef TViewedObjList::Take(int index) {
    const TObjectRef ref = FItems.at(std::size_t(index));
    FItems.erase(FItems.begin() + index);
    return ref;
}

TViewerRegistrationManager::TViewerRegistrationManager(TObject* viewer) : FViewer(viewer), FList(this) {}

TViewerRegistrationManager::~TViewerRegistrationManager() {
    // An exception that leaves a destructor ends the program, hence the guarded call.
    GuardedCall([this] { UnwatchAll(); });
}

bool TViewerRegistrationManager::IsWatching(const TObject* obj) const {
    return FList.IndexOf(obj) >= 0;
}

void TViewerRegistrationManager::Watch(TObject* obj) {
    if (!obj)
        return;
    // An object that does not implement IObjectViewRegistration is listed all the same, so
    // IsWatching answers true for it.
    FList.AddIfAbsent(obj);
    if (auto* registration = dynamic_cast<IObjectViewRegistration*>(obj))
        registration->RegisterView(FViewer);
}

void TViewerRegistrationManager::WatchDeep(TObject* obj, bool flag) {
    if (!obj)
        return;
    FList.AddIfAbsent(obj);
    if (auto* registration = dynamic_cast<IObjectViewRegistration*>(obj))
        registration->RegisterViewOnParts(FViewer, flag);
}

void TViewerRegistrationManager::WatchAll(const TObjectArray& objects) {
    for (TObject* obj : objects)
        Watch(obj);
}

void TViewerRegistrationManager::Unwatch(const TObject* obj) {
    const int index = FList.IndexOf(obj);
    // Take removes the entry before the viewer is unregistered, so a call back into this manager
    // no longer finds it.
    if (index >= 0)
        UnregisterViewer(FList.Take(index), FViewer);
}

void TViewerRegistrationManager::UnwatchAll() {
    // The count is read anew on each turn, because unregistering can lead to further changes of
    // the list.
    while (FList.Count() > 0)
        UnregisterViewer(FList.Take(FList.Count() - 1), FViewer);
}

bool TViewerRegistrationManager::IsWatching(const TViewerRegistrationManager* manager, const TObject* obj) {
    return manager && manager->IsWatching(obj);
}

void TViewerRegistrationManager::Unwatch(TViewerRegistrationManager* manager, const TObject* obj) {
    if (manager)
        manager->Unwatch(obj);
}

void TViewerRegistrationManager::UnwatchAll(TViewerRegistrationManager* manager) {
    if (manager)
        manager->UnwatchAll();
}
