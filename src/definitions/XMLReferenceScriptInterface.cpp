/*
 * Runs scripts described by XML definitions. A TXMLRefScriptInterface reads the source, the debug
 * settings and the includes, then creates a TScriptInterface wrapper that owns an engine and calls
 * back into the definition for source and includes. Compilation waits until the first call, and
 * the Call helpers go through Run, which compiles if needed, executes the script and calls the
 * named function. Main form, debugger factory and error reporter are shared by all wrappers
 * through one set of hooks. Include items register modules, classes, RTTI or the global unit in an
 * engine before each compile.
 */
#include "XMLReferenceScriptInterface.h"

#include "ClassListRegisterer.h"
#include "ScriptExports.h"

#include "foundation/MSXMLFunctions.h"
#include "foundation/XMLBase.h"
#include "platform/AnsiCodec.h"

#include <QDebug>

T_DEFINE_CLASS(TScriptInterface, TObject)
T_DEFINE_CLASS(TScriptObjectViewInterface, TScriptInterface)
T_DEFINE_CLASS(TScriptObjectGridViewInterface, TScriptObjectViewInterface)
T_DEFINE_CLASS(TScriptObjectInterface, TScriptInterface)
T_DEFINE_REFERENCE_CLASS(TXMLRefScriptInclude, TXMLReferenceObject)
T_DEFINE_REFERENCE_CLASS(TXMLRefScriptInclude_Module, TXMLRefScriptInclude)
T_DEFINE_REFERENCE_CLASS(TXMLRefScriptIncludedClass, TXMLRefScriptInclude)
T_DEFINE_REFERENCE_CLASS(TXMLRefScriptIncludeRTTI, TXMLRefScriptInclude)
T_DEFINE_REFERENCE_CLASS(TXMLRefScriptInclude_fsGlobalUnit, TXMLRefScriptInclude)
T_DEFINE_REFERENCE_CLASS(TXMLRefScriptIncludes, TXMLReferenceObject)
T_DEFINE_REFERENCE_CLASS(TXMLRefScriptGlobalIncludes, TXMLRefScriptIncludes)
T_DEFINE_REFERENCE_CLASS(TXMLRefScriptInterface, TXMLReferenceObject)
T_DEFINE_REFERENCE_CLASS(TXMLRefScriptObjectView, TXMLRefScriptInterface)
T_DEFINE_REFERENCE_CLASS(TXMLRefScriptGridView, TXMLRefScriptObjectView)
T_DEFINE_REFERENCE_CLASS(TXMLRefScriptConfigObject, TXMLRefScriptInterface)
T_DEFINE_REFERENCE_CLASS(TXMLRefScriptGlobalObject, TXMLRefScriptInterface)

namespace {

// State shared by every wrapper in the program. ResetHooks replaces the whole struct, so a member
// added here is reset with the others.
struct TProgramHooks {
    TObjectRef MainForm;
    TScriptDebuggerFactory DebuggerFactory;
    TObjectRef ErrorListOwner;
    TScriptErrorReporter ErrorReporter;
};

// The local static is built on first use, so the setters also work during static initialisation
// elsewhere. Later access takes no lock.
TProgramHooks& Hooks() {
    static TProgramHooks hooks;
    return hooks;
}

// A script result as a Boolean; Null and non-values keep the default.
bool ResultToBool(const TScriptValue& result, bool defaultValue) {
    return result.IsVariant() && !result.IsNull() ? result.AsVariant().ToBoolean() : defaultValue;
}

} // namespace

// Keeps a reference to the definition, not a copy, so the definition must outlive the wrapper.
// TXMLRefScriptInterface meets this by passing itself and holding the wrapper as a member.
TScriptInterface::TScriptInterface(IScriptDefinition& definition)
    : FDefinition(definition), FEngine(std::make_unique<TScriptEngine>()) {}

TScriptInterface::~TScriptInterface() = default;

std::unique_ptr<TScriptInterface> TScriptInterface::Create(const TClassRef& wrapperClass,
                                                           IScriptDefinition& definition) {
    // The most derived class has to be tested first. A grid view class also inherits from the
    // object view class, so with the tests swapped it would get a plain object view wrapper.
    // Classes that match none of the tests get the base wrapper.
    if (wrapperClass.InheritsFrom(TScriptObjectGridViewInterface::ClassRef()))
        return std::make_unique<TScriptObjectGridViewInterface>(definition);
    if (wrapperClass.InheritsFrom(TScriptObjectViewInterface::ClassRef()))
        return std::make_unique<TScriptObjectViewInterface>(definition);
    if (wrapperClass.InheritsFrom(TScriptObjectInterface::ClassRef()))
        return std::make_unique<TScriptObjectInterface>(definition);
    return std::make_unique<TScriptInterface>(definition);
}

void TScriptInterface::AddIncludes() {
    FDefinition.RegisterIncludes(*FEngine);
}

// Returns false on a compile error instead of throwing; Run does the throwing. As FCompiled then
// stays false, the next call loads the source and tries again. After a success the source is read
// again only with force.
bool TScriptInterface::EnsureCompiled(bool force) {
    if (force || !FCompiled)
        CompileText(FDefinition.LoadScriptSource());
    return FCompiled;
}

// Clear empties the engine first, so the includes have to be registered anew on each compile, and
// before Compile so that the script can use them. Text passed in directly stays in force: once it
// compiles, EnsureCompiled sees FCompiled set and does not load the definition's own source unless
// forced.
bool TScriptInterface::CompileText(const QString& text) {
    FEngine->Clear();
    AddIncludes();
    FEngine->SetLines(text);
    FCompiled = FEngine->Compile();
    return FCompiled;
}

void TScriptInterface::RaiseCompileError() const {
    throw EScriptCompileError(FDefinition.ScriptNodePath() + "\r\n\r\n" + FEngine->ErrorMsg() + " (" +
                              FEngine->ErrorPos() + ")");
}

TScriptDebugger* TScriptInterface::Debugger() const {
    return static_cast<TScriptDebugger*>(FDebugger.Get());
}

// Creates a debugger only when there is none yet, but attaches this script on every call. Without
// a factory and an existing debugger it does nothing.
void TScriptInterface::ShowDebugger(TObject* component) {
    TScriptDebugger* debugger = Debugger();
    if (!debugger && Hooks().DebuggerFactory) {
        debugger = Hooks().DebuggerFactory(component);
        FDebugger = TObjectRef(debugger);
    }
    if (debugger)
        debugger->AttachScript(*this);
}

TScriptValue TScriptInterface::RunFunction(TObject* component, const QString& name, const TScriptArgs& args) {
    // Run may write to its arguments, so it gets a copy and the caller's array stays as it was.
    // Use RunFunctionVar to get changed values back.
    TScriptArgs copy = args;
    return Run(component, name, copy, {});
}

TScriptValue TScriptInterface::RunFunctionVar(TObject* component, const QString& name, TScriptArgs& args,
                                              const QStringList& names) {
    // Passes the caller's own array on, so values the script changes are read back from the same
    // positions.
    return Run(component, name, args, names);
}

// The one path by which script functions are called. A leading plus sign on the name asks for the
// debugger and is removed before the call: "+OnShow" calls OnShow with the debugger shown. The
// component is used here only to create a debugger; a script that needs it must also get it among
// the arguments.
TScriptValue TScriptInterface::Run(TObject* component, QString name, TScriptArgs& args,
                                   const QStringList& names) {
    TScriptValue result;
    const bool debugMode = name.startsWith('+');
    if (debugMode)
        name.remove(0, 1);
    try {
        // Stands inside the try so that an error while loading the source is handled like one
        // raised by the script.
        EnsureCompiled();
        const bool watched = debugMode || FDefinition.SourceForm() == "OnExecute";
        if (watched)
            ShowDebugger(component);
        // Asks for the debugger whether or not this call is watched, so one opened by an earlier
        // call also learns the compile result. It must come before the throw below, or a failed
        // compile would not be shown.
        if (TScriptDebugger* debugger = Debugger())
            debugger->ShowCompileResult(FCompiled);
        if (!FCompiled)
            RaiseCompileError();
        // Looks the debugger up again for each mark instead of keeping a pointer while the script
        // runs. Does nothing for a call that is not watched.
        const auto tell = [&](void (TScriptDebugger::*mark)()) {
            if (TScriptDebugger* debugger = watched ? Debugger() : nullptr)
                (debugger->*mark)();
        };
        tell(&TScriptDebugger::MarkRunning);
        try {
            // Execute precedes every CallFunction, not just the first after a compile, so whatever
            // it does in the script happens again on each call.
            FEngine->Execute();
            tell(&TScriptDebugger::MarkRunning);
            result = FEngine->CallFunction(name, args, names);
        } catch (...) {
            tell(&TScriptDebugger::MarkException);
            throw;
        }
        tell(&TScriptDebugger::MarkException);
    } catch (const EScriptCompileError& e) {
        // Compile errors are rethrown whatever the debug mode, and whether or not a reporter took
        // them. Callers must expect this exception even where run-time errors are only logged.
        ReportScriptError(e);
        throw;
    } catch (const std::exception& e) {
        // With a DebugMode of 0 or 1 the error ends here as a warning and the caller gets the
        // default-constructed result; from 2 up it reaches the caller. An exception not derived
        // from std::exception matches neither handler and passes through.
        if (FDefinition.DebugMode() > 1)
            throw;
        qWarning().noquote() << "Script error in" << FDefinition.ScriptNodePath() << "calling" << name << ":"
                             << QString::fromUtf8(e.what());
    }
    return result;
}

bool TScriptInterface::CallBoolFunction(TObject* component, const QString& name, TObject* object,
                                        bool defaultValue) {
    const TScriptValue r =
        RunFunction(component, name, {TScriptValue::Object(component), TScriptValue::Object(object)});
    return ResultToBool(r, defaultValue);
}

// Unlike CallBoolFunction, it does not pass the component to the script; the two objects are the
// only arguments.
bool TScriptInterface::CallBoolFunction2(TObject* component, const QString& name, TObject* object1,
                                         TObject* object2, bool defaultValue) {
    const TScriptValue r =
        RunFunction(component, name, {TScriptValue::Object(object1), TScriptValue::Object(object2)});
    return ResultToBool(r, defaultValue);
}

int TScriptInterface::CallCompareFunction(TObject* component, const QString& name, TObject* object,
                                          TObject* item1, TObject* item2, int value1, int value2) {
    const TScriptValue r = RunFunction(component, name,
                                       {TScriptValue::Object(object), TScriptValue::Object(item1),
                                        TScriptValue::Object(item2), value1, value2});
    // A Null or non-variant result counts as 0, which a comparison takes as equal.
    return r.IsVariant() && !r.IsNull() ? r.AsVariant().ToInteger() : 0;
}

void TScriptInterface::CallProcedure(TObject* component, const QString& name, TObject* control) {
    // The main form stands in for a missing component, both as the context of the call and as the
    // script's first argument. It can itself be null if none was set.
    TObject* owner = component ? component : MainForm();
    RunFunction(owner, name, {TScriptValue::Object(owner), TScriptValue::Object(control)});
}

void TScriptInterface::CallAllowChange(TObject* component, const QString& name, TObject* fieldFrame,
                                       bool& allow) {
    // The names list runs parallel to the arguments, with an empty string for those that are not
    // read back. Allow is third in both, hence args[2] below. A Null there leaves the caller's
    // value unchanged.
    TScriptArgs args{TScriptValue::Object(component), TScriptValue::Object(fieldFrame), allow};
    RunFunctionVar(component, name, args, {QString(), QString(), QStringLiteral("Allow")});
    allow = ResultToBool(args[2], allow);
}

void TScriptInterface::CallAllowDelete(TObject* component, const QString& name, TObject* object,
                                       TObject* item, bool& deleteItem, bool& confirm) {
    // Delete and Confirm are the fourth and fifth arguments, read back as args[3] and args[4].
    // Inserting an argument before them means moving the names and both indexes as well.
    TScriptArgs args{TScriptValue::Object(component), TScriptValue::Object(object),
                     TScriptValue::Object(item), deleteItem, confirm};
    RunFunctionVar(component, name, args,
                   {QString(), QString(), QString(), QStringLiteral("Delete"), QStringLiteral("Confirm")});
    deleteItem = ResultToBool(args[3], deleteItem);
    confirm = ResultToBool(args[4], confirm);
}

void TScriptInterface::CallCalculate(TObject* component, const QString& name, TScriptValue& result,
                                     const TScriptArgs& args) {
    // Overwrites the caller's value even when Run has logged an error and returned a default
    // result.
    result = RunFunction(component, name, args);
}

bool TScriptObjectGridViewInterface::GridViewShowRow(TObject* component, TObject* gridItem,
                                                     TObject* rowObject) {
    const TScriptValue r = RunFunction(
        component, QStringLiteral("OnGridViewShowRow"),
        {TScriptValue::Object(component), TScriptValue::Object(gridItem), TScriptValue::Object(rowObject)});
    // The default is true, so a row stays visible when the script returns no usable value.
    return ResultToBool(r, true);
}

// ---- program-wide -------------------------------------------------------------------------------------

void TScriptInterface::SetMainForm(TObject* mainForm) {
    Hooks().MainForm = TObjectRef(mainForm);
}

TObject* TScriptInterface::MainForm() {
    return Hooks().MainForm.Get();
}

void TScriptInterface::SetDebuggerFactory(TScriptDebuggerFactory factory) {
    Hooks().DebuggerFactory = std::move(factory);
}

void TScriptInterface::SetErrorListOwner(TObject* systemObject) {
    Hooks().ErrorListOwner = TObjectRef(systemObject);
}

bool TScriptInterface::HasErrorListOwner() {
    return Hooks().ErrorListOwner.Get() != nullptr;
}

void TScriptInterface::SetErrorReporter(TScriptErrorReporter reporter) {
    Hooks().ErrorReporter = std::move(reporter);
}

void TScriptInterface::ResetHooks() {
    Hooks() = TProgramHooks();
}

// Needs both an owner and a reporter; with either one unset it returns false and the error goes
// nowhere from here. Run ignores the answer and rethrows in both cases.
bool TScriptInterface::ReportScriptError(const Exception& error, const QString& text) {
    TObject* owner = Hooks().ErrorListOwner.Get();
    if (!owner || !Hooks().ErrorReporter)
        return false;
    Hooks().ErrorReporter(owner, error, text);
    return true;
}

// ---- include items ------------------------------------------------------------------------------------

void RegisterModuleInclude(TScriptEngine& engine, const QString& moduleName) {
    // A missing registry or an unknown module name is passed over silently, so a misspelt name
    // shows up only when the script uses what the module should have supplied.
    const TExportListRegistry* registry = TExportListRegistry::Instance();
    if (TModuleExport* module = registry ? registry->FindModule(moduleName) : nullptr)
        module->Register({&engine, nullptr}, IncludeMask);
}

void RegisterClassInclude(TScriptEngine& engine, const QString& moduleName, const QString& className,
                          const QString& ancestorName) {
    // An unregistered class or an empty ancestor registers nothing and raises no error. A class
    // without an export of its own in the module is still added, but through the engine's plain
    // AddClass.
    const TClassRef* classRef = FindRegisteredClass(className);
    if (!classRef || ancestorName.isEmpty())
        return;
    const TExportListRegistry* registry = TExportListRegistry::Instance();
    if (TClassExport* e = registry ? registry->FindClassExport(moduleName, *classRef) : nullptr)
        e->RegisterClass(&engine, IncludeMask, ancestorName);
    else
        engine.AddClass(*classRef, ancestorName);
}

void RegisterRTTIInclude(TScriptEngine& engine) {
    engine.AddRTTI();
}

void RegisterGlobalUnitInclude(TScriptEngine& engine) {
    // The global unit must not become its own parent. That case can arise because
    // RegisterGlobalIncludes runs include items against the global unit itself.
    if (&engine != &TScriptEngine::GlobalUnit())
        engine.SetParent(&TScriptEngine::GlobalUnit());
}

// ---- include definitions ------------------------------------------------------------------------------

namespace {

// The definition class of an include item element; nil for other names.
const TClassRef* IncludeItemClass(const QString& elementName) {
    // The comparison is case-sensitive: "Module" is recognised, while "module" gives nullptr and
    // the element is skipped.
    if (elementName == "Module")
        return &TXMLRefScriptInclude_Module::ClassRef();
    if (elementName == "Class")
        return &TXMLRefScriptIncludedClass::ClassRef();
    if (elementName == "RTTI")
        return &TXMLRefScriptIncludeRTTI::ClassRef();
    if (elementName == "FS_Global")
        return &TXMLRefScriptInclude_fsGlobalUnit::ClassRef();
    return nullptr;
}

} // namespace

// The base item registers nothing; each derived include supplies its own registration.
void TXMLRefScriptInclude::RegisterInto(TScriptEngine&) {}

void TXMLRefScriptInclude_Module::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLRefScriptInclude::Create(document, node, xpath);
    ReadAttribute(Node(), QStringLiteral("Name"), FModuleName);
}

void TXMLRefScriptInclude_Module::RegisterInto(TScriptEngine& engine) {
    RegisterModuleInclude(engine, FModuleName);
}

void TXMLRefScriptIncludedClass::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLRefScriptInclude::Create(document, node, xpath);
    ReadAttribute(Node(), QStringLiteral("Module"), FModuleName);
    FClassName = ReadTextOrDefault(Node(), QStringLiteral("Name"), QString());
    FAncestorName = ReadTextOrDefault(Node(), QStringLiteral("Ancestor"), QString());
}

void TXMLRefScriptIncludedClass::RegisterInto(TScriptEngine& engine) {
    RegisterClassInclude(engine, FModuleName, FClassName, FAncestorName);
}

void TXMLRefScriptIncludeRTTI::RegisterInto(TScriptEngine& engine) {
    RegisterRTTIInclude(engine);
}

void TXMLRefScriptInclude_fsGlobalUnit::RegisterInto(TScriptEngine& engine) {
    RegisterGlobalUnitInclude(engine);
}

void TXMLRefScriptIncludes::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceObject::Create(document, node, xpath);
    if (!Node())
        return;
    // Takes elements in document order, which is the order they are added as children. Comments,
    // text and elements of unknown name are left out without an error.
    for (const TXmlNode& child : Node().ChildNodes())
        if (child.NodeType() == ntElement)
            if (const TClassRef* itemClass = IncludeItemClass(child.NodeName()))
                if (auto item = CreateReference(*itemClass, Document(), child, {}))
                    AddChild(std::move(item));
}

void TXMLRefScriptIncludes::RegisterInto(TScriptEngine& engine) {
    // RTTI and the global unit are registered at most once per call: for RTTI, Module, RTTI the
    // second RTTI is skipped. Repeated modules and classes are not filtered. The flags are local,
    // so the next compile registers everything again, as it must after the engine was cleared.
    bool rtti = false;
    bool globalUnit = false;
    for (TXMLReferenceObject* child : GetItems()) {
        auto* item = dynamic_cast<TXMLRefScriptInclude*>(child);
        if (!item)
            continue;
        bool* once = item->Is<TXMLRefScriptIncludeRTTI>()            ? &rtti
                     : item->Is<TXMLRefScriptInclude_fsGlobalUnit>() ? &globalUnit
                                                                     : nullptr;
        if (once && *once)
            continue;
        if (once)
            *once = true;
        item->RegisterInto(engine);
    }
}

// ---- script definitions -------------------------------------------------------------------------------

TXMLRefScriptInterface::~TXMLRefScriptInterface() = default;

void TXMLRefScriptInterface::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceObject::Create(document, node, xpath);
    FCode = FindChildNodeFrom(Node(), QStringLiteral("Code"), 0, true);
    ReadAttribute(Node(), QStringLiteral("SourceFile"), FSourceFile);
    // Reset first so that a definition without the attribute ends up with 0, the mode in which Run
    // logs run-time errors.
    FDebugMode = 0;
    ReadIntegerAttribute(Node(), QStringLiteral("DebugMode"), FDebugMode);
    ReadAttribute(Node(), QStringLiteral("SourceForm"), FSourceForm);
    TXMLReferenceObject* includes = nullptr;
    if (CreateChildByPath(QStringLiteral("Includes"), TXMLRefScriptIncludes::ClassRef(), includes))
        FIncludes = dynamic_cast<TXMLRefScriptIncludes*>(includes);
    // Must precede CreateWrapper, which reads FWrapperClass. The call is virtual, so a derived
    // definition picks its wrapper by overriding it and needs no Create of its own. Nothing is
    // compiled yet.
    SetWrapperClass();
    CreateWrapper();
}

void TXMLRefScriptInterface::CreateWrapper() {
    FWrapper = TScriptInterface::Create(FWrapperClass ? *FWrapperClass : TScriptInterface::ClassRef(), *this);
}

void TXMLRefScriptInterface::SetWrapperClass() {
    FWrapperClass = &TScriptInterface::ClassRef();
}

QString TXMLRefScriptInterface::ScriptNodePath() const {
    return GetNodePath();
}

// A source file takes precedence, and the Code element is then ignored. With neither, the script
// is empty.
QString TXMLRefScriptInterface::LoadScriptSource() const {
    if (!FSourceFile.isEmpty()) {
        QString text;
        ReadDefinitionTextFile(ResolveFilePath(FSourceFile), text);
        return text;
    }
    // The round trip through ANSI limits embedded code to characters that encoding can hold.
    if (FCode)
        return FromAnsi(ToAnsi(TXMLBase::ReadCDataText(FCode)));
    return QString();
}

void TXMLRefScriptInterface::RegisterIncludes(TScriptEngine& engine) const {
    if (FIncludes)
        FIncludes->RegisterInto(engine);
}

void TXMLRefScriptObjectView::SetWrapperClass() {
    FWrapperClass = &TScriptObjectViewInterface::ClassRef();
}

// Also succeeds for a grid view definition, whose wrapper derives from the object view wrapper.
// Gives nullptr before Create has made the wrapper.
TScriptObjectViewInterface* TXMLRefScriptObjectView::AsScriptObjectViewInterface() const {
    return dynamic_cast<TScriptObjectViewInterface*>(ScriptInterface());
}

void TXMLRefScriptGridView::SetWrapperClass() {
    FWrapperClass = &TScriptObjectGridViewInterface::ClassRef();
}

TScriptObjectGridViewInterface* TXMLRefScriptGridView::ScriptObjectGridViewInterface() const {
    return dynamic_cast<TScriptObjectGridViewInterface*>(ScriptInterface());
}

void TXMLRefScriptConfigObject::SetWrapperClass() {
    FWrapperClass = &TScriptObjectInterface::ClassRef();
}

TScriptObjectInterface* TXMLRefScriptConfigObject::AsScriptObjectInterface() const {
    return dynamic_cast<TScriptObjectInterface*>(ScriptInterface());
}

// GlobalIncludes come on top of the ordinary Includes the base class reads. They are only loaded
// here; RegisterGlobalIncludes has to be called to put them into effect.
void TXMLRefScriptGlobalObject::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLRefScriptInterface::Create(document, node, xpath);
    TXMLReferenceObject* includes = nullptr;
    if (CreateChildByPath(QStringLiteral("GlobalIncludes"), TXMLRefScriptGlobalIncludes::ClassRef(),
                          includes))
        FGlobalIncludes = dynamic_cast<TXMLRefScriptGlobalIncludes*>(includes);
}

// Registers into the shared global unit, not into this script's own engine. Other scripts are
// linked to that unit as their parent through an FS_Global include. Without GlobalIncludes it does
// nothing.
void RegisterGlobalIncludes(TXMLRefScriptGlobalObject& globalScript) {
    if (TXMLRefScriptGlobalIncludes* includes = globalScript.GlobalIncludes())
        includes->RegisterInto(TScriptEngine::GlobalUnit());
}
