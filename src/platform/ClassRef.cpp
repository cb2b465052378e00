#include "ClassRef.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_set>

TClassRef::TClassRef(QString name, const TClassRef* parent) : FName(std::move(name)), FParent(parent) {}

bool TClassRef::InheritsFrom(const TClassRef& ancestor) const {
    for (const TClassRef* c = this; c; c = c->FParent)
        if (c == &ancestor)
            return true;
    return false;
}

namespace {

// Which addresses hold a live TObject: one bit per 8-byte slot of the address space, in 1 KB leaves of
// 64 KB of memory each, found through two levels of tables made on first use. Entering or leaving an
// object never rehashes or moves anything, and the registry costs about 1/64 of the memory it covers.
// An object's instance id is read from the object itself, which is safe while its bit is set: the bit
// is cleared under the same lock before the memory goes.
class LiveRegistry {
public:
    void Enter(const TObject* object) {
        const std::lock_guard guard(FLock);
        std::uint64_t* word = Word(object, true);
        if (word)
            *word |= Bit(object);
        else
            FOutside.insert(object);
    }
    void Leave(const TObject* object) {
        const std::lock_guard guard(FLock);
        if (std::uint64_t* word = Word(object, false))
            *word &= ~Bit(object);
        else
            FOutside.erase(object);
    }
    bool IsAlive(const TObject* object) {
        const std::lock_guard guard(FLock);
        return Holds(object);
    }
    bool IsAlive(const TObject* object, std::uint64_t instanceId) {
        const std::lock_guard guard(FLock);
        return Holds(object) && object->InstanceId() == instanceId;
    }

private:
    static constexpr int SlotBits = 3;
    static constexpr int LeafBits = 16;
    static constexpr int MiddleBits = 16;
    static constexpr int TopBits = 16;
    static constexpr std::size_t LeafWords = (std::size_t(1) << (LeafBits - SlotBits)) / 64;
    using TLeaf = std::array<std::uint64_t, LeafWords>;
    using TMiddle = std::array<std::unique_ptr<TLeaf>, std::size_t(1) << MiddleBits>;

    static std::uintptr_t Address(const TObject* object) { return reinterpret_cast<std::uintptr_t>(object); }
    static std::uint64_t Bit(const TObject* object) {
        return std::uint64_t(1) << ((Address(object) >> SlotBits) % 64);
    }
    static bool Covered(const TObject* object) {
        const std::uintptr_t address = Address(object);
        return address % (std::uintptr_t(1) << SlotBits) == 0 &&
               address >> (LeafBits + MiddleBits + TopBits) == 0;
    }

    // The word that holds the object's bit; nil outside the covered range, or when absent and not made.
    std::uint64_t* Word(const TObject* object, bool make) {
        if (!Covered(object))
            return nullptr;
        const std::uintptr_t address = Address(object);
        std::unique_ptr<TMiddle>& middle = FTop[address >> (LeafBits + MiddleBits)];
        if (!middle && !make)
            return nullptr;
        if (!middle)
            middle = std::make_unique<TMiddle>();
        std::unique_ptr<TLeaf>& leaf = (*middle)[(address >> LeafBits) % (std::uintptr_t(1) << MiddleBits)];
        if (!leaf && !make)
            return nullptr;
        if (!leaf)
            leaf = std::make_unique<TLeaf>();
        return &(*leaf)[(address % (std::uintptr_t(1) << LeafBits)) >> SlotBits >> 6];
    }
    bool Holds(const TObject* object) {
        if (!object)
            return false;
        if (const std::uint64_t* word = Word(object, false))
            return *word & Bit(object);
        return !Covered(object) && FOutside.count(object) != 0;
    }

    std::mutex FLock;
    std::array<std::unique_ptr<TMiddle>, std::size_t(1) << TopBits> FTop;
    std::unordered_set<const TObject*> FOutside;
};

LiveRegistry& Registry() {
    // Never freed: objects that outlive the other statics still leave it.
    static LiveRegistry* registry = new LiveRegistry;
    return *registry;
}

std::uint64_t NextInstanceId() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

TObject::TObject() : FInstanceId(NextInstanceId()) {
    Registry().Enter(this);
}

TObject::TObject(const TObject&) : FInstanceId(NextInstanceId()) {
    Registry().Enter(this);
}

TObject::~TObject() {
    Registry().Leave(this);
}

const TClassRef& TObject::ClassRef() {
    static const TClassRef ref(QStringLiteral("TObject"), nullptr);
    return ref;
}

bool LiveInstances::IsAlive(const TObject* object) {
    return Registry().IsAlive(object);
}

TObjectRef::TObjectRef(TObject* object) : FObject(object), FInstanceId(object ? object->InstanceId() : 0) {}

TObject* TObjectRef::Get() const {
    return FObject && LiveInstances::IsAlive(FObject, FInstanceId) ? FObject : nullptr;
}

bool LiveInstances::IsAlive(const TObject* object, std::uint64_t instanceId) {
    return object && Registry().IsAlive(object, instanceId);
}
