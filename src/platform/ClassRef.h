// The metaclass facility, the root object and the live-instance registry.
#pragma once

#include <QString>

#include <any>
#include <cstdint>
#include <functional>
#include <typeindex>
#include <unordered_map>

class TObject;

// The metaclass of a program class: its exact name, its parent and the factory functions of the shapes
// that its family needs. One instance per class, reached through the class's ClassRef().
class TClassRef {
public:
    TClassRef(QString name, const TClassRef* parent);
    TClassRef(const TClassRef&) = delete;
    TClassRef& operator=(const TClassRef&) = delete;

    const QString& ClassName() const { return FName; }
    const TClassRef* ClassParent() const { return FParent; }
    // True for this class and every descendant.
    bool InheritsFrom(const TClassRef& ancestor) const;
    bool InheritsFrom(const TClassRef* ancestor) const { return ancestor && InheritsFrom(*ancestor); }

    // A factory of the signature Sig (e.g. TObject*(TObject* owner)); one per signature.
    template <class Sig> void SetFactory(std::function<Sig> factory) const {
        FFactories[std::type_index(typeid(Sig))] = std::move(factory);
    }
    template <class Sig> const std::function<Sig>* Factory() const {
        const auto it = FFactories.find(std::type_index(typeid(Sig)));
        return it == FFactories.end() ? nullptr : std::any_cast<std::function<Sig>>(&it->second);
    }
    // The first factory of the signature found on this class or its ancestors.
    template <class Sig> const std::function<Sig>* InheritedFactory() const {
        for (const TClassRef* c = this; c; c = c->FParent)
            if (const auto* f = c->Factory<Sig>())
                return f;
        return nullptr;
    }

private:
    QString FName;
    const TClassRef* FParent;
    mutable std::unordered_map<std::type_index, std::any> FFactories;
};

// The root of every program object that needs a class at run time or a liveness check.
class TObject {
public:
    TObject();
    TObject(const TObject&);
    TObject& operator=(const TObject&) { return *this; }
    virtual ~TObject();

    static const TClassRef& ClassRef();
    virtual const TClassRef& ClassType() const { return ClassRef(); }
    QString ClassName() const { return ClassType().ClassName(); }
    bool InheritsFrom(const TClassRef& c) const { return ClassType().InheritsFrom(c); }
    template <class T> bool Is() const { return InheritsFrom(T::ClassRef()); }

    // Unique over the program's run; an address can be reused, an instance id cannot.
    std::uint64_t InstanceId() const { return FInstanceId; }

private:
    std::uint64_t FInstanceId;
};

// Answers whether an object is still alive, so that no code has to read freed memory to find out.
namespace LiveInstances {
bool IsAlive(const TObject* object);
bool IsAlive(const TObject* object, std::uint64_t instanceId);
} // namespace LiveInstances

// A reference that knows whether its object is still alive: Get gives nil once the object is freed,
// Address the pointer it was made from (for identity only, never to be dereferenced).
class TObjectRef {
public:
    TObjectRef() = default;
    explicit TObjectRef(TObject* object);
    TObject* Get() const;
    bool IsAlive() const { return Get() != nullptr; }
    const TObject* Address() const { return FObject; }

private:
    TObject* FObject = nullptr;
    std::uint64_t FInstanceId = 0;
};

// Dynamic cast that accepts null.
template <class T, class U> T* AsClassOrNull(U* object) {
    return dynamic_cast<T*>(object);
}

// Declares the metaclass of a class (in the class body).
#define T_DECLARE_CLASS(Class)                                                                               \
public:                                                                                                      \
    static const TClassRef& ClassRef();                                                                      \
    const TClassRef& ClassType() const override {                                                            \
        return ClassRef();                                                                                   \
    }                                                                                                        \
                                                                                                             \
private:

// Defines the metaclass of a class (in its source file).
#define T_DEFINE_CLASS(Class, Parent)                                                                        \
    const TClassRef& Class::ClassRef() {                                                                     \
        static const TClassRef ref(QStringLiteral(#Class), &Parent::ClassRef());                             \
        return ref;                                                                                          \
    }

// Defines the metaclass of a class with a maker of the given signature; the maker is set once, on first use.
#define T_DEFINE_CLASS_WITH_MAKER(Class, Parent, MakerType, ...)                                             \
    const TClassRef& Class::ClassRef() {                                                                     \
        static const TClassRef ref(QStringLiteral(#Class), &Parent::ClassRef());                             \
        static const bool hasMaker = [] {                                                                    \
            ref.SetFactory<MakerType>(std::function<MakerType>(__VA_ARGS__));                                \
            return true;                                                                                     \
        }();                                                                                                 \
        (void)hasMaker;                                                                                      \
        return ref;                                                                                          \
    }
