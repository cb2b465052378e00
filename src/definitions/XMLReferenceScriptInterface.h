// The script definitions, their includes and the script wrapper that calls definition scripts.
#pragma once

#include "ScriptEngine.h"
#include "XMLReferenceBaseObject.h"

#include <QStringList>

#include <functional>
#include <memory>

class TScriptInterface;

// What a script wrapper needs of its script definition.
class IScriptDefinition {
public:
    virtual ~IScriptDefinition() = default;
    // The definition's node path, the head of its compile error messages.
    virtual QString ScriptNodePath() const = 0;
    // The script text (empty when there is none or its file cannot be read).
    virtual QString LoadScriptSource() const = 0;
    // Above 1, run-time errors reach the caller.
    virtual int DebugMode() const = 0;
    // "OnExecute" opens the script window on every call.
    virtual QString SourceForm() const = 0;
    // Registers the definition's includes into the engine, in document order.
    virtual void RegisterIncludes(TScriptEngine& engine) const = 0;
};

// The script window as the script interface drives it. It is owned by the component it was opened for;
// the interface only keeps a checked reference to it.
class TScriptDebugger : public TObject {
public:
    // Works on the interface's engine from now on and shows itself (not modally).
    virtual void AttachScript(TScriptInterface& script) = 0;
    virtual void ShowCompileResult(bool compiled) = 0;
    virtual void MarkRunning() = 0;
    virtual void MarkException() = 0;
};

// Creates the script window for a component (the window's owner); nil when there is none.
using TScriptDebuggerFactory = std::function<TScriptDebugger*(TObject* component)>;

// Adds a compile error to the error list of the error-list owner (the system object).
using TScriptErrorReporter = std::function<void(TObject* owner, const Exception& error, const QString& text)>;

// What the include items of a script definition do to an engine.
// "Module": the export module of that name registers all its items; nothing when there is none.
void RegisterModuleInclude(TScriptEngine& engine, const QString& moduleName);
// "Class": the registered class of that name, with its members when the module exports it, else bare;
// nothing when the class is unknown or the ancestor name empty.
void RegisterClassInclude(TScriptEngine& engine, const QString& moduleName, const QString& className,
                          const QString& ancestorName);
// "RTTI": the engine's standard class library.
void RegisterRTTIInclude(TScriptEngine& engine);
// "FS_Global": the script sees the global unit; nothing for the global unit itself.
void RegisterGlobalUnitInclude(TScriptEngine& engine);

// One engine per script definition: compiles the definition's script on first use and calls its
// functions. The argument arrays and the by-reference convention are TScriptEngine's.
class TScriptInterface : public TObject {
    T_DECLARE_CLASS(TScriptInterface)
public:
    explicit TScriptInterface(IScriptDefinition& definition);
    ~TScriptInterface() override;

    // Creates the wrapper of the class (TScriptInterface or a descendant) for the definition.
    static std::unique_ptr<TScriptInterface> Create(const TClassRef& wrapperClass,
                                                    IScriptDefinition& definition);

    IScriptDefinition& Definition() const { return FDefinition; }
    TScriptEngine& Engine() const { return *FEngine; }

    // Registers the definition's includes into the engine.
    virtual void AddIncludes();
    bool IsCompiled() const { return FCompiled; }
    // Compiles when forced or not compiled yet; the compiled state.
    bool EnsureCompiled(bool force = false);
    // The script window's recompile: compiles the given text instead of the definition's.
    bool CompileText(const QString& text);

    // Calls the function by value; Null when there is no such function or it returns nothing. A name
    // that begins with "+" calls the rest of the name in debug mode (the script window opens).
    TScriptValue RunFunction(TObject* component, const QString& name, const TScriptArgs& args);
    // The same; the arguments with a name in names are passed by reference and written back.
    TScriptValue RunFunctionVar(TObject* component, const QString& name, TScriptArgs& args,
                                const QStringList& names);
    [[noreturn]] void RaiseCompileError() const;
    void ShowDebugger(TObject* component);

    // The call shapes of the script events.
    bool CallBoolFunction(TObject* component, const QString& name, TObject* object, bool defaultValue);
    bool CallBoolFunction2(TObject* component, const QString& name, TObject* object1, TObject* object2,
                           bool defaultValue);
    int CallCompareFunction(TObject* component, const QString& name, TObject* object, TObject* item1,
                            TObject* item2, int value1, int value2);
    // A nil component becomes the main form.
    void CallProcedure(TObject* component, const QString& name, TObject* control);
    // The script sees Var.Allow.
    void CallAllowChange(TObject* component, const QString& name, TObject* fieldFrame, bool& allow);
    // The script sees Var.Delete and Var.Confirm.
    void CallAllowDelete(TObject* component, const QString& name, TObject* object, TObject* item,
                         bool& deleteItem, bool& confirm);
    // The function's result (Null when none) for the calculation arguments (the script gets a copy).
    void CallCalculate(TObject* component, const QString& name, TScriptValue& result,
                       const TScriptArgs& args);

    // The component that stands in for a nil component (the main form).
    static void SetMainForm(TObject* mainForm);
    static TObject* MainForm();
    static void SetDebuggerFactory(TScriptDebuggerFactory factory);

    // The system object whose error list receives compile errors.
    static void SetErrorListOwner(TObject* systemObject);
    static bool HasErrorListOwner();
    static void SetErrorReporter(TScriptErrorReporter reporter);
    // Forgets the main form, the debugger factory, the error-list owner and the error reporter.
    static void ResetHooks();
    // Adds the exception to the error-list owner's list; whether it did.
    static bool ReportScriptError(const Exception& error, const QString& text = QString());

private:
    TScriptValue Run(TObject* component, QString name, TScriptArgs& args, const QStringList& names);
    TScriptDebugger* Debugger() const;

    IScriptDefinition& FDefinition;
    std::unique_ptr<TScriptEngine> FEngine;
    bool FCompiled = false;
    TObjectRef FDebugger;
};

// The wrapper of a view definition's script.
class TScriptObjectViewInterface : public TScriptInterface {
    T_DECLARE_CLASS(TScriptObjectViewInterface)
public:
    using TScriptInterface::TScriptInterface;
};

// The wrapper of a grid description's script.
class TScriptObjectGridViewInterface : public TScriptObjectViewInterface {
    T_DECLARE_CLASS(TScriptObjectGridViewInterface)
public:
    using TScriptObjectViewInterface::TScriptObjectViewInterface;
    // "OnGridViewShowRow" (component, grid item, row object); true for Null.
    bool GridViewShowRow(TObject* component, TObject* gridItem, TObject* rowObject);
};

// The wrapper of an object definition's script.
class TScriptObjectInterface : public TScriptInterface {
    T_DECLARE_CLASS(TScriptObjectInterface)
public:
    using TScriptInterface::TScriptInterface;
};

// ---- script definitions -------------------------------------------------------------------------------

// An item of a script's "Includes" or "GlobalIncludes".
class TXMLRefScriptInclude : public TXMLReferenceObject {
    T_DECLARE_CLASS(TXMLRefScriptInclude)
public:
    using TXMLReferenceObject::TXMLReferenceObject;
    virtual void RegisterInto(TScriptEngine& engine);
};

// "Module" with its "Name".
class TXMLRefScriptInclude_Module : public TXMLRefScriptInclude {
    T_DECLARE_CLASS(TXMLRefScriptInclude_Module)
public:
    using TXMLRefScriptInclude::TXMLRefScriptInclude;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;
    void RegisterInto(TScriptEngine& engine) override;
    const QString& ModuleName() const { return FModuleName; }

private:
    QString FModuleName;
};

// "Class" with its "Module" and the child texts "Name" and "Ancestor".
class TXMLRefScriptIncludedClass : public TXMLRefScriptInclude {
    T_DECLARE_CLASS(TXMLRefScriptIncludedClass)
public:
    using TXMLRefScriptInclude::TXMLRefScriptInclude;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;
    void RegisterInto(TScriptEngine& engine) override;

private:
    QString FModuleName;
    QString FClassName;
    QString FAncestorName;
};

// "RTTI": the engine's standard class library.
class TXMLRefScriptIncludeRTTI : public TXMLRefScriptInclude {
    T_DECLARE_CLASS(TXMLRefScriptIncludeRTTI)
public:
    using TXMLRefScriptInclude::TXMLRefScriptInclude;
    void RegisterInto(TScriptEngine& engine) override;
};

// "FS_Global": the script sees the global unit.
class TXMLRefScriptInclude_fsGlobalUnit : public TXMLRefScriptInclude {
    T_DECLARE_CLASS(TXMLRefScriptInclude_fsGlobalUnit)
public:
    using TXMLRefScriptInclude::TXMLRefScriptInclude;
    void RegisterInto(TScriptEngine& engine) override;
};

// "Includes": the include items in document order; other child elements are ignored.
class TXMLRefScriptIncludes : public TXMLReferenceObject {
    T_DECLARE_CLASS(TXMLRefScriptIncludes)
public:
    using TXMLReferenceObject::TXMLReferenceObject;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;
    // Every item's RegisterInto in order; only the first "RTTI" and the first "FS_Global" count.
    virtual void RegisterInto(TScriptEngine& engine);
};

// "GlobalIncludes" of a global script.
class TXMLRefScriptGlobalIncludes : public TXMLRefScriptIncludes {
    T_DECLARE_CLASS(TXMLRefScriptGlobalIncludes)
public:
    using TXMLRefScriptIncludes::TXMLRefScriptIncludes;
};

// A "Script" element: its text ("Code" or "@SourceFile"), "@DebugMode", "@SourceForm" and "Includes",
// and the wrapper that compiles and runs it.
class TXMLRefScriptInterface : public TXMLReferenceObject, public IScriptDefinition {
    T_DECLARE_CLASS(TXMLRefScriptInterface)
public:
    using TXMLReferenceObject::TXMLReferenceObject;
    ~TXMLRefScriptInterface() override;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;

    // Creates the wrapper of the fixed class.
    virtual void CreateWrapper();
    // Fixes the wrapper class.
    virtual void SetWrapperClass();

    TScriptInterface* ScriptInterface() const { return FWrapper.get(); }
    const TClassRef* WrapperClass() const { return FWrapperClass; }
    const QString& SourceFile() const { return FSourceFile; }
    TXMLRefScriptIncludes* Includes() const { return FIncludes; }

    QString ScriptNodePath() const override;
    // "@SourceFile" when given (empty when missing or unreadable), else "Code" (its CDATA, else its
    // text), in both cases as 8-bit text of the ANSI code page.
    QString LoadScriptSource() const override;
    int DebugMode() const override { return FDebugMode; }
    QString SourceForm() const override { return FSourceForm; }
    void RegisterIncludes(TScriptEngine& engine) const override;

protected:
    const TClassRef* FWrapperClass = nullptr;

private:
    TXmlNode FCode;
    QString FSourceFile;
    int FDebugMode = 0;
    QString FSourceForm;
    TXMLRefScriptIncludes* FIncludes = nullptr;
    std::unique_ptr<TScriptInterface> FWrapper;
};

// The script of a view definition.
class TXMLRefScriptObjectView : public TXMLRefScriptInterface {
    T_DECLARE_CLASS(TXMLRefScriptObjectView)
public:
    using TXMLRefScriptInterface::TXMLRefScriptInterface;
    void SetWrapperClass() override;
    TScriptObjectViewInterface* AsScriptObjectViewInterface() const;
};

// The script of a grid description.
class TXMLRefScriptGridView : public TXMLRefScriptObjectView {
    T_DECLARE_CLASS(TXMLRefScriptGridView)
public:
    using TXMLRefScriptObjectView::TXMLRefScriptObjectView;
    void SetWrapperClass() override;
    TScriptObjectGridViewInterface* ScriptObjectGridViewInterface() const;
};

// The script of an object definition.
class TXMLRefScriptConfigObject : public TXMLRefScriptInterface {
    T_DECLARE_CLASS(TXMLRefScriptConfigObject)
public:
    using TXMLRefScriptInterface::TXMLRefScriptInterface;
    void SetWrapperClass() override;
    TScriptObjectInterface* AsScriptObjectInterface() const;
};

// A "GlobalScript", with its "GlobalIncludes".
class TXMLRefScriptGlobalObject : public TXMLRefScriptInterface {
    T_DECLARE_CLASS(TXMLRefScriptGlobalObject)
public:
    using TXMLRefScriptInterface::TXMLRefScriptInterface;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;
    TXMLRefScriptGlobalIncludes* GlobalIncludes() const { return FGlobalIncludes; }

private:
    TXMLRefScriptGlobalIncludes* FGlobalIncludes = nullptr;
};

// Registers the global script's "GlobalIncludes" into the global unit.
void RegisterGlobalIncludes(TXMLRefScriptGlobalObject& globalScript);
