/*
 * Runs JavaScript text against classes, functions and constants that the program registers with
 * Pascal-style declarations. Registering only records entries; Compile builds a new TRuntime,
 * which installs the parent's entries and then the engine's own into a fresh QJSEngine and checks
 * the syntax. A script call goes from a shim function through the bridge to TRuntime::Call, which
 * unpacks the arguments, converts them to the declared types, runs the handler and converts the
 * result back. Program exceptions travel through the script as JavaScript errors and come out as
 * the original exception. Running needs a successful Compile first, and entries added later take
 * effect at the next Compile.
 */
#include "ScriptEngine.h"

#include "platform/PointerList.h"
#include "platform/SysUtils.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QJSValue>
#include <QObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThread>

#include <cmath>
#include <map>

T_DEFINE_CLASS(EScriptError, Exception)
T_DEFINE_CLASS(EScriptCompileError, EScriptError)
T_DEFINE_CLASS(EScriptRuntimeError, EScriptError)

EScriptClassException::EScriptClassException(const TClassRef& raisedClass, QString message)
    : Exception(std::move(message)), FClass(&raisedClass) {}

const TClassRef& EScriptClassException::ClassRef() {
    static const TClassRef ref(QStringLiteral("EScriptClassException"), &Exception::ClassRef());
    return ref;
}

// A class with a factory gives an exception of its real C++ type, so catch clauses for that type
// match. Without a factory, or when the factory returns null, the class reference travels inside
// EScriptClassException instead.
void RaiseExceptionOfClass(const TClassRef& exceptionClass, const QString& message) {
    if (const auto* factory = exceptionClass.Factory<std::exception_ptr(QString)>())
        if (std::exception_ptr raised = (*factory)(message))
            std::rethrow_exception(raised);
    throw EScriptClassException(exceptionClass, message);
}

// ---- values -------------------------------------------------------------------------------------------

TScriptValue TScriptValue::Object(TObject* object) {
    TScriptValue v;
    v.FValue = TObjectRef(object);
    return v;
}

TScriptValue TScriptValue::Class(const TClassRef* classRef) {
    TScriptValue v;
    v.FValue = classRef;
    return v;
}

TScriptValue TScriptValue::Array(TArray elements) {
    TScriptValue v;
    v.FValue = std::move(elements);
    return v;
}

// Each kind has its own null: a Null Variant, an object reference without an object, and a nil
// class. An array is not null, even when it is empty.
bool TScriptValue::IsNull() const {
    if (const auto* v = std::get_if<Variant>(&FValue))
        return v->IsNull();
    if (IsObject())
        return AsObject() == nullptr;
    if (IsClass())
        return AsClass() == nullptr;
    return false;
}

TObject* TScriptValue::AsObject() const {
    const auto* ref = std::get_if<TObjectRef>(&FValue);
    return ref ? ref->Get() : nullptr;
}

const TClassRef* TScriptValue::AsClass() const {
    const auto* c = std::get_if<const TClassRef*>(&FValue);
    return c ? *c : nullptr;
}

const TScriptValue::TArray& TScriptValue::AsArray() const {
    // A static array lets the method return a reference that stays valid when the value is of
    // another kind.
    static const TArray empty;
    const auto* a = std::get_if<TArray>(&FValue);
    return a ? *a : empty;
}

// Arrays convert element by element, nested ones included. Objects and classes have no Variant
// form and become Null, so callers that care must test the kind first.
Variant TScriptValue::AsVariant() const {
    if (const auto* v = std::get_if<Variant>(&FValue))
        return *v;
    if (const auto* a = std::get_if<TArray>(&FValue)) {
        QList<Variant> elements;
        for (const TScriptValue& e : *a)
            elements.append(e.AsVariant());
        return Variant::Array(elements);
    }
    return Variant::Null();
}

// ---- declarations -------------------------------------------------------------------------------------

namespace {

[[noreturn]] void BadDeclaration(const QString& text) {
    throw EScriptError("Invalid script declaration: " + text);
}

// Turns the text after "=" in a parameter into a value. A text that is none of the forms below
// gives Null instead of an error.
TScriptValue ParseDefault(const QString& text) {
    const QString t = Trim(text);
    if (SameText(t, "nil"))
        return TScriptValue::Object(nullptr);
    if (SameText(t, "True"))
        return true;
    if (SameText(t, "False"))
        return false;
    // The length test keeps a single quote mark, which both starts and ends with a quote, from
    // passing as a string. Doubled quotes inside stand for one: 'it''s' gives it's.
    if (t.size() >= 2 && t.startsWith('\'') && t.endsWith('\''))
        return t.mid(1, t.size() - 2).replace("''", "'");
    int number = 0;
    if (TryStrToInt(t, number))
        return number;
    return Variant::Null();
}

} // namespace

// Splits a heading into name, parameters and result type. For example "function Find(const a, b
// :Integer; c :Boolean = True) :String;" gives the name Find, the result type String and three
// parameters, of which only c has a default. The parameter list must stand on one line, because
// the dot in the pattern does not match a line break.
TScriptDeclaration TScriptDeclaration::Parse(const QString& text) {
    static const QRegularExpression head(
        QStringLiteral(
            R"(^\s*(function|procedure)\s+([A-Za-z_][A-Za-z0-9_]*)\s*(\((.*)\))?\s*(:\s*([A-Za-z_][A-Za-z0-9_]*))?\s*;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = head.match(text);
    if (!m.hasMatch())
        BadDeclaration(text);
    TScriptDeclaration d;
    d.IsFunction = SameText(m.captured(1), "function");
    d.Name = m.captured(2);
    d.ResultType = m.captured(6);
    // Rejects both mismatches in one test: a function without a result type (true == true) and a
    // procedure with one (false == false).
    if (d.IsFunction == d.ResultType.isEmpty())
        BadDeclaration(text);
    QString params = Trim(m.captured(4));
    // A separator after the last parameter is allowed ("(a :Integer;)").
    if (params.endsWith(';'))
        params = Trim(params.chopped(1));
    if (params.isEmpty())
        return d;
    static const QRegularExpression modifier(QStringLiteral(R"(^(const|var|out)\s+)"),
                                             QRegularExpression::CaseInsensitiveOption);
    for (QString group : params.split(';')) {
        // The modifier is dropped and not recorded, so const, var and out parameters look alike
        // afterwards. The pattern needs white space after the word, so a parameter named
        // "constant" keeps its name.
        group = Trim(group).remove(modifier);
        QString defaultText;
        // The default is cut off before the colon is looked for, so a colon inside a quoted
        // default is not taken for the one before the type.
        const qsizetype eq = group.indexOf('=');
        if (eq >= 0) {
            defaultText = group.mid(eq + 1);
            group.truncate(eq);
        }
        const qsizetype colon = group.indexOf(':');
        if (colon < 0)
            BadDeclaration(text);
        const QString typeName = Trim(group.mid(colon + 1));
        // All names of a group share its type and default: "a, b :Integer = 5" gives two Integer
        // parameters that both default to 5.
        for (const QString& name : group.left(colon).split(',')) {
            TScriptParam p;
            p.Name = Trim(name);
            p.TypeName = typeName;
            p.HasDefault = eq >= 0;
            if (p.HasDefault)
                p.Default = ParseDefault(defaultText);
            // Catches an empty name, as between the commas of "a,,b", and a colon with no type
            // after it.
            if (p.Name.isEmpty() || p.TypeName.isEmpty())
                BadDeclaration(text);
            d.Params.push_back(std::move(p));
        }
    }
    return d;
}

// ---- class registrations ------------------------------------------------------------------------------

TScriptClassRegistration::TScriptClassRegistration(const TClassRef& classRef, QString ancestorName)
    : FClass(&classRef), FAncestorName(std::move(ancestorName)) {}

// The declaration is parsed at registration, so a malformed one throws here and adds nothing.
void TScriptClassRegistration::AddMethod(const QString& declaration, TScriptHandler handler) {
    FMethods.push_back({TScriptDeclaration::Parse(declaration), std::move(handler)});
}

// An empty setter makes the property read-only; InstallClass then gives the script no way to
// assign it.
void TScriptClassRegistration::AddProperty(const QString& name, const QString& typeName, TScriptGetter getter,
                                           TScriptSetter setter) {
    FProperties.push_back({name, typeName, std::move(getter), std::move(setter)});
}

// ---- the JavaScript side ------------------------------------------------------------------------------

namespace {

// Helpers evaluated into every engine before anything else; the script cannot reach them. Values cross
// to the program packed as [kind, value]: 0 a plain value, 1 an object handle, 2 a class handle, 3 an
// array of packed values.
const char* const ShimSource = R"JS(
(function (bridge) {
    "use strict";
    const handles = new WeakMap();
    const raised = new WeakMap();
    function pack(v) {
        if (v !== null && typeof v === "object") {
            const h = handles.get(v);
            if (h !== undefined)
                return h;
            if (Array.isArray(v))
                return [3, v.map(pack)];
        }
        return [0, v];
    }
    function call(n, self, args) {
        return bridge.Call(n, pack(self), Array.prototype.map.call(args, pack));
    }
    return {
        pack: pack,
        handle: function (kind, index, proto, name) {
            const h = Object.create(proto);
            if (name !== undefined)
                Object.defineProperty(h, "ClassName", { value: name });
            handles.set(h, [kind, index]);
            return Object.freeze(h);
        },
        proto: function () { return Object.create(Object.prototype); },
        inherit: function (proto, parent) { Object.setPrototypeOf(proto, parent); },
        method: function (target, name, n) {
            Object.defineProperty(target, name, {
                value: function () { return call(n, this, arguments); }, configurable: true, writable: true
            });
        },
        property: function (proto, name, getter, setter) {
            const d = { get: function () { return call(getter, this, []); }, configurable: true };
            if (setter >= 0)
                d.set = function (v) { call(setter, this, [v]); };
            Object.defineProperty(proto, name, d);
        },
        constant: function (target, name, value) {
            Object.defineProperty(target, name, { value: value, configurable: true });
        },
        invoke: function (fn, args) {
            try {
                return [true, fn.apply(undefined, args)];
            } catch (e) {
                return [false, e];
            }
        },
        markRaised: function (e, index) { raised.set(e, index); },
        raisedIndex: function (e) {
            const i = (e !== null && typeof e === "object") ? raised.get(e) : undefined;
            return i === undefined ? -1 : i;
        }
    };
})
)JS";

// Int64 is left out on purpose of the match: ConvertTo handles it apart, because ToInteger would
// narrow it. The narrower types are treated as plain integers and their own ranges are not
// enforced.
bool IsIntegerType(const QString& t) {
    for (const char* n :
         {"Integer", "Byte", "Word", "Cardinal", "SmallInt", "ShortInt", "LongInt", "LongWord"})
        if (SameText(t, n))
            return true;
    return false;
}

bool IsStringType(const QString& t) {
    for (const char* n : {"String", "AnsiString", "WideString", "UnicodeString", "Char"})
        if (SameText(t, n))
            return true;
    return false;
}

// TDateTime counts as real, so a date reaches handlers and scripts as its number.
bool IsRealType(const QString& t) {
    for (const char* n : {"Double", "Extended", "Single", "Real", "Currency", "TDateTime"})
        if (SameText(t, n))
            return true;
    return false;
}

// A value as the declared type wants it; objects, classes, arrays and Null pass unchanged.
TScriptValue ConvertTo(const QString& typeName, const TScriptValue& value) {
    if (!value.IsVariant() || value.IsNull())
        return value;
    const Variant v = value.AsVariant();
    if (IsIntegerType(typeName))
        return Variant(v.ToInteger());
    if (SameText(typeName, "Int64"))
        return Variant(static_cast<long long>(v.ToInt64()));
    if (SameText(typeName, "Boolean"))
        return Variant(v.ToBoolean());
    if (IsStringType(typeName))
        return Variant(v.ToString());
    if (IsRealType(typeName))
        return Variant(v.ToDouble());
    // Type names outside the groups above, such as a class name, leave the value as it is.
    return value;
}

} // namespace

// The engine's bridge object: the only program object the JavaScript side can call.
class TScriptBridge : public QObject {
    Q_OBJECT
public:
    using TCall = std::function<QJSValue(int index, const QJSValue& self, const QJSValue& args)>;
    explicit TScriptBridge(TCall call) : FCall(std::move(call)) {}
    // The index counts into the runtime's FCallables; self and each element of args arrive already
    // packed by the shim as [kind, value].
    Q_INVOKABLE QJSValue Call(int index, const QJSValue& self, const QJSValue& args) {
        return FCall(index, self, args);
    }

private:
    TCall FCall;
};

// One JavaScript engine together with the tables that its script-side functions and handles refer
// to by number. It copies the registered declarations and handlers when it is built, so it does
// not see later registrations. The owner must outlive it, since the text, the line hook and the
// error fields are used through FOwner.
class TScriptEngine::TRuntime {
public:
    explicit TRuntime(TScriptEngine& owner);
    ~TRuntime();

    // Checks the owner's text; fills the owner's error message and position on failure.
    bool CheckSyntax();
    // Whether the text parses; the engine's message and "line:column" when not.
    bool Parses(const QString& text, QString* message = nullptr, QString* position = nullptr);
    void RunMain(const QString& text);
    TScriptValue CallFunction(const QString& name, TScriptArgs& args, const QStringList& names);
    TScriptValue Evaluate(const QString& expression);
    // Script errors carry an index into this list, so it may be emptied only when no outer run can
    // still be handling such an error. Callers check for a run depth of 1 first.
    void ForgetRaised() { FRaised.clear(); }
    QJSValue Call(int index, const QJSValue& self, const QJSValue& args);

private:
    enum class TKind { Function, Method, Getter, Setter, ClassName };
    // The kind decides which fields count: functions and methods use Declaration and Handler,
    // getters use Getter and TypeName, setters use Setter and TypeName. Class is the class an
    // instance must inherit from, and is null for functions and for the built-in ClassName.
    struct TCallable {
        TKind Kind = TKind::Function;
        const TClassRef* Class = nullptr;
        TScriptDeclaration Declaration;
        TScriptHandler Handler;
        TScriptGetter Getter;
        TScriptSetter Setter;
        QString TypeName;
    };
    // Pairs the reference to the program object with the JavaScript handle made for it, so that
    // the same handle can be given out again.
    struct THandle {
        TObjectRef Ref;
        QJSValue Value;
    };

    void Install(const TScriptEngine& engine);
    void InstallLineHook();
    void InstallClass(const TScriptClassRegistration& c);
    // The class's prototype; on first sight the given one (else a new one) is recorded with the ancestor
    // name and the class becomes a script constant.
    QJSValue Prototype(const TClassRef& classRef, const QString& ancestorName, const QJSValue& given = {});
    void LinkPrototypes();
    int AddCallable(TCallable callable);
    static TCallable Callable(TKind kind, const TClassRef* cls) {
        TCallable c;
        c.Kind = kind;
        c.Class = cls;
        return c;
    }
    QJSValue ShimCall(const char* name, const QJSValueList& args);

    QJSValue ToJS(const TScriptValue& value);
    QJSValue ObjectHandle(TObject* object);
    QJSValue ClassHandle(const TClassRef* classRef);
    QJSValue PrototypeOf(const TClassRef& classRef);
    TScriptValue FromPacked(const QJSValue& packed) const;
    TScriptValue FromJS(const QJSValue& value);
    // The script error as a program exception: a program exception raised inside is raised again.
    [[noreturn]] void RaiseScriptError(const QJSValue& error, const QStringList& trace);
    QJSValue ThrowIntoScript(std::exception_ptr error, const QString& className, const QString& message);
    TObject* Instance(const TCallable& callable, const TScriptValue& self);
    TScriptArgs ConvertArgs(const TScriptDeclaration& declaration, const TScriptArgs& args) const;

    TScriptEngine& FOwner;
    // Declared before FJs, so that the engine is destroyed first and does not outlive the bridge
    // its wrapper points to.
    std::unique_ptr<TScriptBridge> FBridge;
    std::unique_ptr<QJSEngine> FJs;
    QJSValue FShim;
    // The end of the prototype chain for object handles. It carries ClassName, and objects whose
    // classes are all unregistered use it directly.
    QJSValue FBaseProto;
    // The position of an entry is the number fixed in the script function that calls it, so
    // entries must not be removed or reordered.
    std::vector<TCallable> FCallables;
    // Handles keep their position in this list as their number, so entries stay in place for the
    // life of the runtime, even after the object is gone.
    std::vector<THandle> FHandles;
    // Keyed by address and instance ID together, so that a new object at the address of a freed
    // one does not receive the old handle.
    std::map<std::pair<const TObject*, std::uint64_t>, int> FHandleIndex;
    std::vector<const TClassRef*> FClassList;
    std::map<const TClassRef*, QJSValue> FClassHandles;
    std::map<const TClassRef*, QJSValue> FProtos;
    std::map<const TClassRef*, QString> FAncestors;
    std::map<QString, const TClassRef*> FClassesByName;
    // Exceptions that passed into the script, kept so that RaiseScriptError can throw the original
    // again if the script does not handle it.
    std::vector<std::exception_ptr> FRaised;
};

TScriptEngine::TRuntime::TRuntime(TScriptEngine& owner)
    : FOwner(owner),
      FBridge(std::make_unique<TScriptBridge>(
          [this](int index, const QJSValue& self, const QJSValue& args) { return Call(index, self, args); })),
      FJs(std::make_unique<QJSEngine>()) {
    // The unique_ptr owns the bridge; without this the JavaScript garbage collector could delete
    // it as well.
    QJSEngine::setObjectOwnership(FBridge.get(), QJSEngine::CppOwnership);
    // The shim source evaluates to a function. Calling it with the bridge leaves the bridge
    // visible only inside the shim's closure and not as a global name.
    FShim = FJs->evaluate(QString::fromUtf8(ShimSource)).call({FJs->newQObject(FBridge.get())});
    FBaseProto = ShimCall("proto", {});
    // This must be the first entry, because the next line ties ClassName to the literal index 0.
    FCallables.push_back(Callable(TKind::ClassName, nullptr));
    ShimCall("method", {FBaseProto, QStringLiteral("ClassName"), 0});
    InstallLineHook();
    // The parent goes first, so that the engine's own functions and constants of the same name
    // replace the parent's. For a class registered in both, the members add up on one prototype.
    // Only the direct parent is installed, not the parent's parent.
    if (owner.FParent)
        Install(*owner.FParent);
    Install(owner);
    // Linking waits until every class is known, so a class may be registered before its ancestor.
    LinkPrototypes();
}

TScriptEngine::TRuntime::~TRuntime() {
    // These values belong to the JavaScript engine and are released while it still exists; the
    // members are destroyed only after this body.
    FHandles.clear();
    FClassHandles.clear();
    FProtos.clear();
    FBaseProto = QJSValue();
    FShim = QJSValue();
}

QJSValue TScriptEngine::TRuntime::ShimCall(const char* name, const QJSValueList& args) {
    return FShim.property(QString::fromLatin1(name)).call(args);
}

int TScriptEngine::TRuntime::AddCallable(TCallable callable) {
    FCallables.push_back(std::move(callable));
    return static_cast<int>(FCallables.size()) - 1;
}

void TScriptEngine::TRuntime::Install(const TScriptEngine& engine) {
    QJSValue global = FJs->globalObject();
    if (engine.FRtti) {
        // TObject takes the base prototype itself, so members registered for TObject are inherited
        // by the prototypes linked below it.
        Prototype(TObject::ClassRef(), QString(), FBaseProto);
        for (const TClassRef* c : {&TList::ClassRef(), &Exception::ClassRef()})
            Prototype(*c, QStringLiteral("TObject"));
    }
    for (const auto& c : engine.FClasses)
        InstallClass(*c);
    for (const TFunction& f : engine.FFunctions) {
        TCallable callable = Callable(TKind::Function, nullptr);
        callable.Declaration = f.Declaration;
        callable.Handler = f.Handler;
        const int n = AddCallable(std::move(callable));
        ShimCall("method", {global, f.Declaration.Name, n});
    }
    // Constants are converted once, while the runtime is built; a later change of the registered
    // value does not reach this runtime.
    for (const TConstant& c : engine.FConstants)
        ShimCall("constant", {global, c.Name, ToJS(ConvertTo(c.TypeName, c.Value))});
}

QJSValue TScriptEngine::TRuntime::Prototype(const TClassRef& classRef, const QString& ancestorName,
                                            const QJSValue& given) {
    // The first registration decides the ancestor: a later call for the same class returns the
    // known prototype and ignores the ancestor name it was given.
    const auto known = FProtos.find(&classRef);
    if (known != FProtos.end())
        return known->second;
    const QJSValue proto = given.isUndefined() ? ShimCall("proto", {}) : given;
    FProtos[&classRef] = proto;
    FAncestors[&classRef] = ancestorName;
    FClassesByName[classRef.ClassName()] = &classRef;
    ShimCall("constant", {FJs->globalObject(), classRef.ClassName(), ClassHandle(&classRef)});
    return proto;
}

// The hook function is installed in every runtime, with or without a stepped run, so that one
// compiled runtime serves both Execute and ExecuteStepped.
void TScriptEngine::TRuntime::InstallLineHook() {
    TCallable hook = Callable(TKind::Function, nullptr);
    hook.Declaration = TScriptDeclaration::Parse("Procedure " + RunLineHookName() + "(Line :Integer)");
    // FLineHook is read at the moment of the call, so a hook set after Compile works, and without
    // one the call does nothing. Args[0] exists even if the script passes no argument, because
    // ConvertArgs fills one entry for each declared parameter.
    hook.Handler = [this](TScriptCall& call) {
        if (FOwner.FLineHook)
            FOwner.FLineHook(call.Args[0].AsVariant().ToInteger());
        return TScriptValue();
    };
    ShimCall("method", {FJs->globalObject(), RunLineHookName(), AddCallable(std::move(hook))});
}

void TScriptEngine::TRuntime::InstallClass(const TScriptClassRegistration& c) {
    const TClassRef* cls = &c.ClassRef();
    const QJSValue proto = Prototype(*cls, c.AncestorName());
    for (const auto& m : c.Methods()) {
        TCallable callable = Callable(TKind::Method, cls);
        callable.Declaration = m.Declaration;
        callable.Handler = m.Handler;
        const int n = AddCallable(std::move(callable));
        ShimCall("method", {proto, m.Declaration.Name, n});
    }
    for (const auto& p : c.Properties()) {
        TCallable get = Callable(TKind::Getter, cls);
        get.Getter = p.Getter;
        get.TypeName = p.TypeName;
        const int getter = AddCallable(std::move(get));
        // A negative number tells the shim to define no setter. Assigning to the property is then
        // ignored, or is a TypeError in strict code.
        int setter = -1;
        if (p.Setter) {
            TCallable set = Callable(TKind::Setter, cls);
            set.Setter = p.Setter;
            set.TypeName = p.TypeName;
            setter = AddCallable(std::move(set));
        }
        // The accessor sits on the prototype, so assignment reaches the setter although the
        // handles themselves are frozen.
        ShimCall("property", {proto, p.Name, getter, setter});
    }
}

// Sets the script-side inheritance from the recorded ancestor names. A class whose ancestor is
// unknown or empty goes directly below the base prototype.
void TScriptEngine::TRuntime::LinkPrototypes() {
    for (const auto& [cls, proto] : FProtos) {
        // The base prototype cannot be linked to itself, as JavaScript refuses a cycle.
        if (proto.strictlyEquals(FBaseProto))
            continue;
        const auto ancestor = FClassesByName.find(FAncestors[cls]);
        // A class that names itself as its ancestor is treated as having none, again to avoid a
        // cycle.
        const bool known = ancestor != FClassesByName.end() && ancestor->second != cls;
        ShimCall("inherit", {proto, known ? FProtos[ancestor->second] : FBaseProto});
    }
}

// Walks up the program's own class hierarchy, so an object of an unregistered class gets the
// members of its nearest registered ancestor.
QJSValue TScriptEngine::TRuntime::PrototypeOf(const TClassRef& classRef) {
    for (const TClassRef* c = &classRef; c; c = c->ClassParent()) {
        const auto it = FProtos.find(c);
        if (it != FProtos.end())
            return it->second;
    }
    return FBaseProto;
}

// The same live object yields the same handle, so === in a script compares object identity.
QJSValue TScriptEngine::TRuntime::ObjectHandle(TObject* object) {
    if (!object)
        return QJSValue(QJSValue::NullValue);
    const auto key = std::make_pair(static_cast<const TObject*>(object), object->InstanceId());
    const auto it = FHandleIndex.find(key);
    if (it != FHandleIndex.end())
        return FHandles[it->second].Value;
    // The number is taken before the entry is added and is sealed into the handle, so the
    // push_back below must put the entry at exactly this position.
    const int index = static_cast<int>(FHandles.size());
    QJSValue h = ShimCall("handle", {1, index, PrototypeOf(object->ClassType())});
    FHandles.push_back({TObjectRef(object), h});
    FHandleIndex[key] = index;
    return h;
}

QJSValue TScriptEngine::TRuntime::ClassHandle(const TClassRef* classRef) {
    if (!classRef)
        return QJSValue(QJSValue::NullValue);
    const auto it = FClassHandles.find(classRef);
    if (it != FClassHandles.end())
        return it->second;
    const int index = static_cast<int>(FClassList.size());
    FClassList.push_back(classRef);
    // Class handles get an empty object as prototype, so they offer their ClassName but none of
    // the instance members.
    QJSValue h = ShimCall("handle", {2, index, FJs->newObject(), classRef->ClassName()});
    FClassHandles[classRef] = h;
    return h;
}

// Converts a program value for the script. Arrays are copied, so a script that changes an element
// does not change the program's array.
QJSValue TScriptEngine::TRuntime::ToJS(const TScriptValue& value) {
    if (value.IsObject())
        return ObjectHandle(value.AsObject());
    if (value.IsClass())
        return ClassHandle(value.AsClass());
    if (value.IsArray()) {
        const auto& elements = value.AsArray();
        QJSValue a = FJs->newArray(static_cast<uint>(elements.size()));
        for (int i = 0; i < elements.size(); ++i)
            a.setProperty(static_cast<quint32>(i), ToJS(elements[i]));
        return a;
    }
    const Variant v = value.AsVariant();
    switch (v.VarType()) {
    // Empty and Null stay distinct on the way in: Empty becomes undefined and Null becomes null.
    case varEmpty:
        return QJSValue(QJSValue::UndefinedValue);
    case varNull:
        return QJSValue(QJSValue::NullValue);
    case varBoolean:
        return QJSValue(v.ToBoolean());
    case varSmallint:
    case varInteger:
        return QJSValue(v.ToInteger());
    // JavaScript numbers are doubles, so a 64-bit integer beyond 2 to the power of 53 can lose its
    // last digits here. Dates cross as their plain number.
    case varInt64:
    case varDouble:
    case varDate:
        return QJSValue(v.ToDouble());
    case varString:
    case varUString:
        return QJSValue(v.ToString());
    default:
        break;
    }
    if (v.IsArray()) {
        QJSValue a = FJs->newArray(static_cast<uint>(v.ArrayCount()));
        for (int i = 0; i < v.ArrayCount(); ++i)
            a.setProperty(static_cast<quint32>(i), ToJS(v.Element(i)));
        return a;
    }
    return QJSValue(QJSValue::NullValue);
}

// Reads the shim's [kind, value] pair: [0, 5] gives the integer 5, [1, 2] the object of
// FHandles[2], and [3, [[0, 1], [0, 2]]] an array of 1 and 2. A handle number out of range gives a
// nil object or class.
TScriptValue TScriptEngine::TRuntime::FromPacked(const QJSValue& packed) const {
    const int kind = packed.property(0).toInt();
    const QJSValue value = packed.property(1);
    if (kind == 1) {
        const int index = value.toInt();
        return index >= 0 && index < static_cast<int>(FHandles.size())
                   ? TScriptValue::Object(FHandles[index].Ref.Get())
                   : TScriptValue::Object(nullptr);
    }
    if (kind == 2) {
        const int index = value.toInt();
        return TScriptValue::Class(
            index >= 0 && index < static_cast<int>(FClassList.size()) ? FClassList[index] : nullptr);
    }
    if (kind == 3) {
        TScriptValue::TArray elements;
        const int count = value.property("length").toInt();
        for (int i = 0; i < count; ++i)
            elements.append(FromPacked(value.property(static_cast<quint32>(i))));
        return TScriptValue::Array(elements);
    }
    if (value.isBool())
        return value.toBool();
    if (value.isNumber()) {
        const double d = value.toNumber();
        // Scripts do not tell integers from floats, so whole numbers take the smallest fitting
        // type: 5.0 becomes the integer 5, 2147483648 an Int64, and 2.5 stays a double. NaN and
        // infinities also stay doubles.
        if (std::isfinite(d) && d == std::trunc(d)) {
            if (d >= -2147483648.0 && d <= 2147483647.0)
                return Variant(static_cast<int>(d));
            // This bound is 2 to the power of 53, up to which a double holds every whole number
            // exactly. Larger values stay doubles.
            if (std::fabs(d) <= 9007199254740992.0)
                return Variant(static_cast<long long>(d));
        }
        return Variant(d);
    }
    if (value.isString())
        return value.toString();
    // Null, undefined, functions and plain objects that are not program handles all arrive as
    // Null.
    return Variant::Null();
}

// The value has to pass through the shim first, because only its weak map knows which number
// belongs to a handle.
TScriptValue TScriptEngine::TRuntime::FromJS(const QJSValue& value) {
    return FromPacked(ShimCall("pack", {value}));
}

void TScriptEngine::TRuntime::RaiseScriptError(const QJSValue& error, const QStringList& trace) {
    // An error that began as a program exception is thrown again as that exception, so its class
    // and data survive the trip through the script. The index is -1 for errors the script raised
    // itself.
    const int raised = ShimCall("raisedIndex", {error}).toInt();
    if (raised >= 0 && raised < static_cast<int>(FRaised.size()))
        std::rethrow_exception(FRaised[raised]);
    QString text = error.toString();
    // Error objects know their line. For other thrown values, such as a string, the line comes
    // from the first trace entry, whose second part is the line: "f:12:5:" adds " (12)".
    const int line = error.isError() ? error.property("lineNumber").toInt() : 0;
    if (line > 0)
        text += " (" + QString::number(line) + ")";
    else if (!trace.isEmpty())
        text += " (" + trace.first().section(':', 1, 1) + ")";
    throw EScriptRuntimeError(text);
}

// Turns a caught program exception into a JavaScript error that the script can catch and inspect
// through name, ClassName and message.
QJSValue TScriptEngine::TRuntime::ThrowIntoScript(std::exception_ptr error, const QString& className,
                                                  const QString& message) {
    QJSValue e = FJs->newErrorObject(QJSValue::GenericError, message);
    e.setProperty("name", className);
    e.setProperty("ClassName", className);
    // Stored before marking, because the mark is the index of the last entry.
    FRaised.push_back(std::move(error));
    ShimCall("markRaised", {e, static_cast<int>(FRaised.size()) - 1});
    // The error takes effect in the script once the bridge call returns, so the value returned
    // below is ignored.
    FJs->throwError(e);
    return QJSValue();
}

// Null has two meanings: for a function no instance is needed, while for the other kinds a script
// error is already pending and the caller must return at once.
TObject* TScriptEngine::TRuntime::Instance(const TCallable& callable, const TScriptValue& self) {
    if (callable.Kind == TKind::Function)
        return nullptr;
    TObject* object = self.AsObject();
    if (!object) {
        // A handle still counts as an object value after its object is gone, which separates the
        // first message from the one for a value that was never a program object.
        FJs->throwError(QJSValue::TypeError, self.IsObject() ? QStringLiteral("Object has been freed")
                                                             : QStringLiteral("Not a program object"));
        return nullptr;
    }
    return object;
}

// Returns exactly one entry for each declared parameter, so handlers may index Args without
// checking the count. With "(a :Integer; b :Integer = 5)", a call with 3 gives 3 and 5. Surplus
// arguments are dropped, and a missing one without a default becomes an empty TScriptValue.
TScriptArgs TScriptEngine::TRuntime::ConvertArgs(const TScriptDeclaration& declaration,
                                                 const TScriptArgs& args) const {
    TScriptArgs result;
    for (std::size_t i = 0; i < declaration.Params.size(); ++i) {
        const TScriptParam& p = declaration.Params[i];
        const int index = static_cast<int>(i);
        if (index < args.size() && !(args[index].IsVariant() && args[index].AsVariant().IsEmpty()))
            result.append(ConvertTo(p.TypeName, args[index]));
        else
            result.append(p.HasDefault ? p.Default : TScriptValue());
    }
    return result;
}

// The single entry from script to program. Handlers may throw, but the C++ exception must not
// unwind through the JavaScript engine's frames, so it is caught here and handed over as a script
// error.
QJSValue TScriptEngine::TRuntime::Call(int index, const QJSValue& self, const QJSValue& args) {
    if (index < 0 || index >= static_cast<int>(FCallables.size()))
        return QJSValue(QJSValue::UndefinedValue);
    // The reference stays valid while handlers run nested scripts, because FCallables grows only
    // while the runtime is being built.
    const TCallable& callable = FCallables[index];
    try {
        const TScriptValue selfValue = FromPacked(self);
        TScriptArgs packedArgs;
        const int count = args.property("length").toInt();
        for (int i = 0; i < count; ++i)
            packedArgs.append(FromPacked(args.property(static_cast<quint32>(i))));
        TObject* instance = Instance(callable, selfValue);
        if (callable.Kind != TKind::Function && !instance)
            return QJSValue();
        // A script can borrow a method and call it on another object, and handlers rely on their
        // class. Such a call gives null without running the handler and without an error.
        if (instance && callable.Class && !instance->InheritsFrom(*callable.Class))
            return QJSValue(QJSValue::NullValue);
        switch (callable.Kind) {
        case TKind::ClassName:
            return QJSValue(instance->ClassName());
        case TKind::Getter:
            return ToJS(ConvertTo(callable.TypeName, callable.Getter(instance)));
        case TKind::Setter:
            callable.Setter(instance, ConvertTo(callable.TypeName, packedArgs.value(0)));
            return QJSValue(QJSValue::UndefinedValue);
        default:
            break;
        }
        // The handler sees its name in upper case however it was declared, so a handler shared by
        // several names can compare without regard to case.
        TScriptCall call{instance, callable.Declaration.Name.toUpper(),
                         ConvertArgs(callable.Declaration, packedArgs)};
        const TScriptValue result = callable.Handler(call);
        // What a procedure's handler returns is dropped, and the script sees undefined.
        if (!callable.Declaration.IsFunction)
            return QJSValue(QJSValue::UndefinedValue);
        return ToJS(ConvertTo(callable.Declaration.ResultType, result));
    } catch (const Exception& e) {
        return ThrowIntoScript(std::current_exception(), e.ClassName(), e.Message());
    } catch (const std::exception& e) {
        // A standard exception has no program class name, so the script sees it under the name
        // "Exception".
        return ThrowIntoScript(std::current_exception(), QStringLiteral("Exception"),
                               QString::fromUtf8(e.what()));
    }
}

bool TScriptEngine::TRuntime::CheckSyntax() {
    return Parses(FOwner.FLines, &FOwner.FErrorMsg, &FOwner.FErrorPos);
}

bool TScriptEngine::TRuntime::Parses(const QString& text, QString* message, QString* position) {
    // Nothing runs: the text is parsed whole before the leading throw is reached.
    QStringList trace;
    const QJSValue r = FJs->evaluate("throw null;\n" + text, QString(), 0, &trace);
    // The thrown null is not an error object, so reaching it proves that the whole text parsed.
    if (!r.isError() || r.errorType() != QJSValue::SyntaxError)
        return true;
    const QString where = trace.value(0);
    if (message)
        *message = r.property("message").toString();
    if (position)
        *position = where.section(':', 1, 1) + ":" + where.section(':', 2, 2);
    return false;
}

void TScriptEngine::TRuntime::RunMain(const QString& text) {
    QStringList trace;
    const QJSValue r = FJs->evaluate(text, QString(), 1, &trace);
    // The trace, not the result, tells whether the script threw: a script may throw any value, and
    // a script may also end with an error object as its normal result.
    if (!trace.isEmpty())
        RaiseScriptError(r, trace);
}

// Calls a global script function; a name that is not callable gives Null without an error.
// Arguments with an entry in names are passed by reference as properties of one object that
// follows the plain arguments. For example, args 1 and 2 with names "" and "Total" call f(1,
// {Total: 2}), and afterwards args[1] holds the object's Total.
TScriptValue TScriptEngine::TRuntime::CallFunction(const QString& name, TScriptArgs& args,
                                                   const QStringList& names) {
    const QJSValue fn = FJs->globalObject().property(name);
    if (!fn.isCallable())
        return Variant::Null();
    QJSValue jsArgs = FJs->newArray();
    QJSValue byRef = FJs->newObject();
    quint32 position = 0;
    bool anyByRef = false;
    for (int i = 0; i < args.size(); ++i) {
        // Names beyond the end of the list read as empty, so those arguments are passed by
        // position.
        const QString refName = names.value(i);
        if (refName.isEmpty()) {
            jsArgs.setProperty(position++, ToJS(args[i]));
        } else {
            byRef.setProperty(refName, ToJS(args[i]));
            anyByRef = true;
        }
    }
    if (anyByRef)
        jsArgs.setProperty(position, byRef);
    // The shim catches what the function throws and returns it as [false, value], which keeps a
    // thrown value apart from a returned one.
    const QJSValue r = ShimCall("invoke", {fn, jsArgs});
    if (!r.property(0).toBool())
        RaiseScriptError(r.property(1), {});
    // Reached only when the function returned normally; after a script error the caller's
    // arguments keep their old values.
    for (int i = 0; i < args.size(); ++i)
        if (!names.value(i).isEmpty())
            args[i] = FromJS(byRef.property(names.value(i)));
    const QJSValue result = r.property(1);
    // Undefined is handled here because FromJS would turn it into Null, which callers could not
    // tell from a function that returned null.
    return result.isUndefined() ? TScriptValue() : FromJS(result);
}

TScriptValue TScriptEngine::TRuntime::Evaluate(const QString& expression) {
    QStringList trace;
    const QJSValue r = FJs->evaluate(expression, QString(), 1, &trace);
    if (!trace.isEmpty())
        RaiseScriptError(r, trace);
    return r.isUndefined() ? TScriptValue() : FromJS(r);
}

// ---- the engine ---------------------------------------------------------------------------------------

namespace {

// Objects that scripts made; freed when the outermost run of any engine returns.
struct TScriptOwnedObjects {
    // Counts the running scripts of all engines together, while each engine's FRunDepth counts
    // only its own.
    int Depth = 0;
    std::vector<std::unique_ptr<TObject>> Objects;
};

TScriptOwnedObjects& ScriptOwned() {
    static TScriptOwnedObjects owned;
    return owned;
}

// Counts a run, so that nothing frees the JavaScript engine under a running script; the outermost run of
// any engine frees the objects that scripts made.
class TRunScope {
public:
    explicit TRunScope(int& depth) : FDepth(depth) {
        ++FDepth;
        ++ScriptOwned().Depth;
    }
    ~TRunScope() {
        --FDepth;
        TScriptOwnedObjects& owned = ScriptOwned();
        if (--owned.Depth == 0)
            while (!owned.Objects.empty()) {
                // The object leaves the list before it is destroyed at the end of the loop body,
                // so its destructor finds the list in a consistent state. The objects made last go
                // first.
                const std::unique_ptr<TObject> last = std::move(owned.Objects.back());
                owned.Objects.pop_back();
            }
    }
    // A copy would lower both counters a second time.
    TRunScope(const TRunScope&) = delete;
    TRunScope& operator=(const TRunScope&) = delete;

private:
    int& FDepth;
};

// The JavaScript engine belongs to the GUI thread.
void CheckGuiThread() {
    // Without an application object there is no GUI thread to compare with, and the check passes.
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread())
        throw EScriptError(QStringLiteral("Scripts run in the GUI thread only"));
}

} // namespace

TScriptEngine::TScriptEngine() = default;
// Defined here because destroying the runtime needs the complete TRuntime type.
TScriptEngine::~TScriptEngine() = default;

TScriptEngine& TScriptEngine::GlobalUnit() {
    static TScriptEngine unit;
    return unit;
}

void TScriptEngine::Clear() {
    // Dropping the runtime would destroy the JavaScript engine while its own code is still on the
    // stack.
    if (FRunDepth > 0)
        throw EScriptError(QStringLiteral("A running script cannot be cleared"));
    FRuntime.reset();
    FClasses.clear();
    FFunctions.clear();
    FConstants.clear();
    FParent = nullptr;
    FLines.clear();
    FErrorMsg.clear();
    FErrorPos.clear();
}

// Compares the addresses of the class references, not their names, and looks only at this engine's
// classes, not the parent's.
bool TScriptEngine::KnowsClass(const TClassRef& classRef) const {
    for (const auto& c : FClasses)
        if (&c->ClassRef() == &classRef)
            return true;
    return false;
}

// Returns null when the class is already registered, so callers must check before adding members.
// Otherwise the pointer stays valid while more classes are added, because each registration has
// its own allocation, and ends with Clear.
TScriptClassRegistration* TScriptEngine::AddClass(const TClassRef& classRef, const QString& ancestorName) {
    if (KnowsClass(classRef))
        return nullptr;
    FClasses.push_back(std::make_unique<TScriptClassRegistration>(classRef, ancestorName));
    return FClasses.back().get();
}

void TScriptEngine::AddFunction(const QString& declaration, TScriptHandler handler) {
    FFunctions.push_back({TScriptDeclaration::Parse(declaration), std::move(handler)});
}

// The value is stored as given; the conversion to the type named here happens when a runtime is
// built.
void TScriptEngine::AddConstant(const QString& name, const QString& typeName, TScriptValue value) {
    FConstants.push_back({name, typeName, std::move(value)});
}

void TScriptEngine::AddRTTI() {
    FRtti = true;
}

// An engine set as its own parent gets none, as its entries would otherwise be installed twice.
// The parent is not owned and must still exist at each Compile.
void TScriptEngine::SetParent(TScriptEngine* parent) {
    FParent = parent == this ? nullptr : parent;
}

// An existing runtime is kept: Execute then runs the new text in it, without the syntax check that
// Compile makes.
void TScriptEngine::SetLines(QString text) {
    FLines = std::move(text);
}

bool TScriptEngine::Compile() {
    CheckGuiThread();
    if (FRunDepth > 0)
        throw EScriptError(QStringLiteral("A running script cannot be compiled"));
    // The old runtime goes first, so after a failed Compile the engine counts as not compiled and
    // cannot run the earlier script.
    FRuntime.reset();
    FErrorMsg.clear();
    FErrorPos.clear();
    auto runtime = std::make_unique<TRuntime>(*this);
    // The syntax check has filled the error message and position by now, and the new runtime is
    // discarded.
    if (!runtime->CheckSyntax())
        return false;
    FRuntime = std::move(runtime);
    return true;
}

bool TScriptEngine::IsCompiled() const {
    return FRuntime != nullptr;
}

// The common gate for everything that runs script code: it checks the thread and the compiled
// state, and counts the run until the step returns or throws.
template <class Step> auto TScriptEngine::Run(Step&& step) {
    CheckGuiThread();
    if (!FRuntime)
        throw EScriptError(QStringLiteral("Script is not compiled"));
    // Counted before the step starts, so a step sees a depth of 1 when it is the outermost run of
    // this engine.
    const TRunScope scope(FRunDepth);
    return step(*FRuntime);
}

void TScriptEngine::Execute() {
    Run([this](TRuntime& runtime) {
        // In a nested run the outer script may still hold errors that point into the list, so only
        // the outermost run empties it.
        if (FRunDepth == 1)
            runtime.ForgetRaised();
        runtime.RunMain(FLines);
    });
}

TScriptValue TScriptEngine::CallFunction(const QString& name, TScriptArgs& args, const QStringList& names) {
    return Run([&](TRuntime& runtime) { return runtime.CallFunction(name, args, names); });
}

TScriptValue TScriptEngine::Evaluate(const QString& expression) {
    return Run([&](TRuntime& runtime) { return runtime.Evaluate(expression); });
}

// Passes an object made for a script to the list that is emptied when the outermost run ends.
// Outside a run nothing would free it in time, so the object is destroyed at once and the result
// is null; callers must use the returned pointer.
TObject* TScriptEngine::KeepForOutermostRun(std::unique_ptr<TObject> object) {
    TObject* kept = object.get();
    if (ScriptOwned().Depth == 0)
        return nullptr;
    ScriptOwned().Objects.push_back(std::move(object));
    return kept;
}

// Instrumented text calls this function with a line number, which reaches the hook given to
// ExecuteStepped.
QString TScriptEngine::RunLineHookName() {
    return QStringLiteral("__RunLine");
}

bool TScriptEngine::ExecuteStepped(const QString& instrumented, TScriptLineHook hook) {
    return Run([&](TRuntime& runtime) {
        // Returns false before any of the text has run. The engine's own error message and
        // position stay as they were, because no targets are passed for them.
        if (!runtime.Parses(instrumented))
            return false;
        if (FRunDepth == 1)
            runtime.ForgetRaised();
        // The hook lasts as long as this run, also when it fails.
        std::swap(FLineHook, hook);
        // After the first swap the local variable holds the previous hook, so swapping again
        // restores it. A nested stepped run thus gives the outer run its own hook back.
        const auto restore = qScopeGuard([&] { std::swap(FLineHook, hook); });
        runtime.RunMain(instrumented);
        return true;
    });
}

#include "ScriptEngine.moc"
