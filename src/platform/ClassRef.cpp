#include "ClassRef.h"

#include <atomic>
#include <mutex>

TClassRef::TClassRef(QString name, const TClassRef* parent) : FName(std::move(name)), FParent(parent) {}

bool TClassRef::InheritsFrom(const TClassRef& ancestor) const {
    for (const TClassRef* c = this; c; c = c->FParent)
        if (c == &ancestor)
            return true;
    return false;
}

namespace {

struct LiveRegistry {
    std::mutex lock;
    std::unordered_map<const TObject*, std::uint64_t> objects;
};

LiveRegistry& Registry() {
    static LiveRegistry registry;
    return registry;
}

std::uint64_t NextInstanceId() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

void Enter(const TObject* object, std::uint64_t id) {
    LiveRegistry& r = Registry();
    const std::lock_guard guard(r.lock);
    r.objects[object] = id;
}

} // namespace

TObject::TObject() : FInstanceId(NextInstanceId()) {
    Enter(this, FInstanceId);
}

TObject::TObject(const TObject&) : FInstanceId(NextInstanceId()) {
    Enter(this, FInstanceId);
}

TObject::~TObject() {
    LiveRegistry& r = Registry();
    const std::lock_guard guard(r.lock);
    r.objects.erase(this);
}

const TClassRef& TObject::ClassRef() {
    static const TClassRef ref(QStringLiteral("TObject"), nullptr);
    return ref;
}

bool LiveInstances::IsAlive(const TObject* object) {
    LiveRegistry& r = Registry();
    const std::lock_guard guard(r.lock);
    return object && r.objects.count(object) != 0;
}

TObjectRef::TObjectRef(TObject* object) : FObject(object), FInstanceId(object ? object->InstanceId() : 0) {}

TObject* TObjectRef::Get() const {
    return FObject && LiveInstances::IsAlive(FObject, FInstanceId) ? FObject : nullptr;
}

bool LiveInstances::IsAlive(const TObject* object, std::uint64_t instanceId) {
    LiveRegistry& r = Registry();
    const std::lock_guard guard(r.lock);
    const auto it = r.objects.find(object);
    return it != r.objects.end() && it->second == instanceId;
}
