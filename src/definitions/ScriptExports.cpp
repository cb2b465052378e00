/*
 * Builds a tree of script exports and walks it to register them with a script engine. The registry
 * holds modules, a module can hold classes, functions and constants, and a class holds its methods
 * and properties. Register carries a target and a mask down the tree: an item tests the mask,
 * registers itself and hands the same target to its children, while a class replaces the engine
 * target with its own class registration. A walk sees only the children present at that moment, so
 * the tree must be filled first. One process-wide pointer names the registry that
 * RunRecordingExceptions reports to.
 */
#include "ScriptExports.h"

T_DEFINE_CLASS(TListSelfDestruct, TList)
T_DEFINE_CLASS(TExportNode, TListSelfDestruct)
T_DEFINE_CLASS(TItemExport, TExportNode)
T_DEFINE_CLASS(TModuleExport, TItemExport)
T_DEFINE_CLASS(TCallExport, TItemExport)
T_DEFINE_CLASS(TFunctionExport, TCallExport)
T_DEFINE_CLASS(TCallMethodExport, TCallExport)
T_DEFINE_CLASS(TClassFunctionExport, TCallMethodExport)
T_DEFINE_CLASS(TClassProcedureExport, TCallMethodExport)
T_DEFINE_CLASS(TGetObjectAsClassExport, TFunctionExport)
T_DEFINE_CLASS(TClassPropertyExport, TItemExport)
T_DEFINE_CLASS(TConstantExport, TItemExport)
T_DEFINE_CLASS(TClassExport, TItemExport)
T_DEFINE_CLASS(TExportListRegistry, TListSelfDestruct)

TListSelfDestruct::~TListSelfDestruct() {
    for (int i = Count() - 1; i >= 0; --i) {
        try {
            delete Items(i);
        } catch (...) {
        }
    }
    // The pointers are dangling after the loop, so they are dropped before the base list's
    // destructor runs.
    RawItems().clear();
}

namespace {

// Hands the item to the list, which frees it.
template <class T> T* Adopt(TList& list, std::unique_ptr<T> item) {
    // The pointer is read before release() empties the unique_ptr. It keeps the concrete type T,
    // so callers can go on adding members to the result without a cast.
    T* added = item.get();
    list.Add(item.release());
    return added;
}

} // namespace

// ---- nodes --------------------------------------------------------------------------------------------

TExportNode::TExportNode(TExportNode* owner) : FOwner(owner) {}

// A module made by AddModule has a null owner; the cast of null gives null, so its ParentItem is
// nil as well.
TItemExport* TExportNode::ParentItem() const {
    return dynamic_cast<TItemExport*>(FOwner);
}

void TExportNode::RegisterChildren(const TExportTarget& target, std::uint8_t mask) {
    for (TObject* item : *this)
        if (auto* node = dynamic_cast<TExportNode*>(item))
            node->Register(target, mask);
}

// Does nothing by default, which suits nodes such as modules that only pass the target on to their
// children.
void TExportNode::RegisterSelf(const TExportTarget&, std::uint8_t) {}

// A plain node has no flags, so it tests nothing and leaves the decision to each child.
void TExportNode::Register(const TExportTarget& target, std::uint8_t mask) {
    RegisterChildren(target, mask);
}

TItemExport::TItemExport(TExportNode* owner, std::uint8_t flags) : TExportNode(owner), FFlags(flags) {}

void TItemExport::Register(const TExportTarget& target, std::uint8_t mask) {
    // A refused item cuts off its whole subtree. With flags 0xF0, mask 0x02 gives 0 and the item
    // is skipped; with flags 0xF2 it gives 0x02 and the item registers. Modules override Admits,
    // so their children are still judged one by one.
    if (!Admits(mask))
        return;
    RegisterSelf(target, mask);
    RegisterChildren(target, mask);
}

TClassExport* TItemExport::AddClassExport(std::uint8_t, const TClassRef&, const QString&, const TClassRef*) {
    return nullptr;
}

TItemExport* TItemExport::AddFunctionExport(std::uint8_t, const QString&, TScriptHandler) {
    return nullptr;
}

// The item is freed when the parameter is destroyed, because nothing takes it over; a caller that
// kept a raw pointer to it must not use it after a nil result.
TItemExport* TItemExport::AddItem(std::unique_ptr<TItemExport>) {
    return nullptr;
}

// ---- modules ------------------------------------------------------------------------------------------

TModuleExport::TModuleExport(TExportNode* owner, std::uint8_t flags, QString name)
    : TItemExport(owner, flags), FName(std::move(name)) {}

TClassExport* TModuleExport::AddClassExport(std::uint8_t flags, const TClassRef& exportedClass,
                                            const QString& ancestorName, const TClassRef* ancestorClass) {
    // Adopt is called directly rather than through AddItem, which would reduce the result to a
    // TItemExport. Duplicates are not checked: a second export of the same class is appended
    // behind the first.
    return Adopt(*this,
                 std::make_unique<TClassExport>(this, flags, exportedClass, ancestorName, ancestorClass));
}

TItemExport* TModuleExport::AddFunctionExport(std::uint8_t flags, const QString& declaration,
                                              TScriptHandler handler) {
    return AddItem(std::make_unique<TFunctionExport>(this, flags, declaration, std::move(handler)));
}

TItemExport* TModuleExport::AddItem(std::unique_ptr<TItemExport> item) {
    return Adopt(*this, std::move(item));
}

TClassExport* TModuleExport::FindClassExport(const TClassRef& exportedClass) const {
    // Class references are compared by address, so an export of an ancestor or descendant does not
    // match. Only direct children of the module are searched.
    for (TObject* item : *this)
        if (auto* e = dynamic_cast<TClassExport*>(item); e && &e->ExportedClass() == &exportedClass)
            return e;
    return nullptr;
}

// ---- routines -----------------------------------------------------------------------------------------

TCallExport::TCallExport(TExportNode* owner, std::uint8_t flags, QString declaration, TScriptHandler handler)
    : TItemExport(owner, flags), FDeclaration(std::move(declaration)),
      FName(TScriptDeclaration::Parse(FDeclaration).Name), FNameUpper(FName.toUpper()),
      FHandler(std::move(handler)) {}

// Wraps the handler with a name check. The wrapper holds copies of the name and handler, so it
// does not depend on this node staying alive. The comparison is case-sensitive, so CalledName must
// arrive in upper case; an empty handler gives Null instead of being called.
TScriptHandler TCallExport::Handler() const {
    return [nameUpper = FNameUpper, handler = FHandler](TScriptCall& call) {
        return call.CalledName == nameUpper && handler ? handler(call) : TScriptValue();
    };
}

void TFunctionExport::RegisterSelf(const TExportTarget& target, std::uint8_t) {
    // A target that carries only a class registration has no engine, so a global function placed
    // under a class registers nothing.
    if (target.Engine)
        target.Engine->AddFunction(Declaration(), Handler());
}

void TCallMethodExport::RegisterSelf(const TExportTarget& target, std::uint8_t) {
    if (target.Class)
        target.Class->AddMethod(Declaration(), Handler());
}

namespace {

// For a class named TFieldDate this gives "Function GetTFieldDate(obj :TObject):TFieldDate;".
// TCallExport parses the function's name back out of this text.
QString CastDeclaration(const TClassRef& c) {
    return "Function Get" + c.ClassName() + "(obj :TObject):" + c.ClassName() + ";";
}

TScriptHandler CastHandler(const TClassRef& c) {
    // Keeps the address of the class reference, which must therefore outlive the handler. The
    // object is tested for null before InheritsFrom is called on it.
    return [cls = &c](TScriptCall& call) {
        TObject* object = call.Args.value(0).AsObject();
        return TScriptValue::Object(object && object->InheritsFrom(*cls) ? object : nullptr);
    };
}

} // namespace

TGetObjectAsClassExport::TGetObjectAsClassExport(TExportNode* owner, std::uint8_t flags,
                                                 const TClassRef& castClass)
    : TFunctionExport(owner, flags, CastDeclaration(castClass), CastHandler(castClass)),
      FCastClass(&castClass) {}

TClassPropertyExport::TClassPropertyExport(TExportNode* owner, std::uint8_t flags, QString name,
                                           QString typeName, TScriptGetter getter, TScriptSetter setter)
    : TItemExport(owner, flags), FName(std::move(name)), FTypeName(std::move(typeName)),
      FGetter(std::move(getter)), FSetter(std::move(setter)) {}

void TClassPropertyExport::RegisterSelf(const TExportTarget& target, std::uint8_t) {
    // Takes effect only below a class that was newly added to the engine; the setter is passed on
    // even when it is empty.
    if (target.Class)
        target.Class->AddProperty(FName, FTypeName, FGetter, FSetter);
}

TConstantExport::TConstantExport(TExportNode* owner, std::uint8_t flags, QString name, QString typeName,
                                 TScriptValue value)
    : TItemExport(owner, flags), FName(std::move(name)), FTypeName(std::move(typeName)),
      FValue(std::move(value)) {}

void TConstantExport::RegisterSelf(const TExportTarget& target, std::uint8_t) {
    if (target.Engine)
        target.Engine->AddConstant(FName, FTypeName, FValue);
}

// ---- classes ------------------------------------------------------------------------------------------

TClassExport::TClassExport(TExportNode* owner, std::uint8_t flags, const TClassRef& exportedClass)
    : TClassExport(owner, flags, exportedClass, QString()) {}

// An explicit ancestor name wins; an empty one falls back to the name of ancestorClass, and stays
// empty when that is null too. The cast function has this node as owner but is not in the child
// list, so RegisterChildren never reaches it. It shares the class's flags, so a mask that admits
// the class admits it too.
TClassExport::TClassExport(TExportNode* owner, std::uint8_t flags, const TClassRef& exportedClass,
                           QString ancestorName, const TClassRef* ancestorClass)
    : TItemExport(owner, flags), FClass(&exportedClass), FAncestorClass(ancestorClass),
      FAncestorName(ancestorName.isEmpty() && ancestorClass ? ancestorClass->ClassName()
                                                            : std::move(ancestorName)),
      FCastFunction(std::make_unique<TGetObjectAsClassExport>(this, flags, exportedClass)) {}

TClassExport::~TClassExport() = default;

void TClassExport::RegisterClass(TScriptEngine* engine, std::uint8_t mask, const QString& ancestorName) {
    if (!engine || !Admits(mask))
        return;
    TScriptClassRegistration* registration = engine->AddClass(*FClass, ancestorName);
    // The cast function is global and needs the engine, while members need the class registration,
    // hence two different targets. A null registration makes methods and properties skip
    // themselves.
    FCastFunction->Register({engine, nullptr}, mask);
    RegisterChildren({nullptr, registration}, mask);
}

void TClassExport::Register(const TExportTarget& target, std::uint8_t mask) {
    // Only the engine part of the target is used, so a class export reached with a class target
    // does nothing.
    RegisterClass(target.Engine, mask, FAncestorName);
}

TItemExport* TClassExport::AddMethodExport(std::uint8_t flags, const QString& declaration,
                                           TScriptHandler handler) {
    return Adopt(*this, std::make_unique<TClassFunctionExport>(this, flags, declaration, std::move(handler)));
}

TItemExport* TClassExport::AddProcedureExport(std::uint8_t flags, const QString& declaration,
                                              TScriptHandler handler) {
    return Adopt(*this,
                 std::make_unique<TClassProcedureExport>(this, flags, declaration, std::move(handler)));
}

TItemExport* TClassExport::AddPropertyExport(std::uint8_t flags, const QString& name, const QString& typeName,
                                             TScriptGetter getter, TScriptSetter setter) {
    return Adopt(*this, std::make_unique<TClassPropertyExport>(this, flags, name, typeName, std::move(getter),
                                                               std::move(setter)));
}

// ---- registry -----------------------------------------------------------------------------------------

namespace {

TExportListRegistry*& CurrentRegistry() {
    // A function-local static is set up on first use, so the pointer is valid even during static
    // initialization. It does not own the registry: whoever installs one must replace it before
    // freeing it.
    static TExportListRegistry* registry = nullptr;
    return registry;
}

} // namespace

TModuleExport* TExportListRegistry::AddModule(const QString& name, std::uint8_t flags) {
    // The registry is not an export node, so the module gets a null owner. A repeated name adds
    // another module, and FindModule keeps finding the first.
    return Adopt(*this, std::make_unique<TModuleExport>(nullptr, flags, name));
}

TModuleExport* TExportListRegistry::FindModule(const QString& name) const {
    for (TObject* item : *this)
        if (auto* m = dynamic_cast<TModuleExport*>(item); m && m->Name() == name)
            return m;
    return nullptr;
}

TClassExport* TExportListRegistry::FindClassExport(const QString& moduleName,
                                                   const TClassRef& exportedClass) const {
    const TModuleExport* module = FindModule(moduleName);
    return module ? module->FindClassExport(exportedClass) : nullptr;
}

void TExportListRegistry::HandleException(const Exception&) {}

TExportListRegistry* TExportListRegistry::Instance() {
    return CurrentRegistry();
}

void TExportListRegistry::SetInstance(TExportListRegistry* registry) {
    CurrentRegistry() = registry;
}

TScriptValue RunRecordingExceptions(const std::function<TScriptValue()>& work) {
    try {
        return work();
    } catch (const Exception& e) {
        if (TExportListRegistry* registry = TExportListRegistry::Instance())
            registry->HandleException(e);
        // A bare throw raises the original object with its full type; throwing e would cut it down
        // to Exception. Errors of other types pass through without reaching HandleException.
        throw;
    }
}
