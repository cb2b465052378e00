// The generic script engine over QJSEngine: values, declarations, units and calls.
#pragma once

#include "foundation/Variant.h"
#include "platform/Exception.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

// Any failure of a definition script.
T_DECLARE_EXCEPTION(EScriptError, Exception)
// A script text that does not compile.
T_DECLARE_EXCEPTION(EScriptCompileError, EScriptError)
// A script failure while running that is not a program exception (the engine's error text).
T_DECLARE_EXCEPTION(EScriptRuntimeError, EScriptError)

// An exception that reports the class it was raised as: scripts raise exceptions by class, and a class
// known only by its metaclass is raised through this.
class EScriptClassException : public Exception {
public:
    EScriptClassException(const TClassRef& raisedClass, QString message);
    static const TClassRef& ClassRef();
    const TClassRef& ClassType() const override { return *FClass; }

private:
    const TClassRef* FClass;
};

// Raises an exception of the class with the message: the class's own exception when it registered a
// factory of the shape std::exception_ptr(QString), else an EScriptClassException reporting the class.
[[noreturn]] void RaiseExceptionOfClass(const TClassRef& exceptionClass, const QString& message);

// A value crossing between the program and a script: a variant, an object (a checked handle on the
// script side), a class, or an array of such values.
class TScriptValue {
public:
    using TArray = QList<TScriptValue>;

    TScriptValue() : FValue(Variant::Null()) {}
    TScriptValue(Variant value) : FValue(std::move(value)) {}
    TScriptValue(bool value) : FValue(Variant(value)) {}
    TScriptValue(int value) : FValue(Variant(value)) {}
    TScriptValue(const QString& value) : FValue(Variant(value)) {}
    TScriptValue(const char* utf8) : FValue(Variant(utf8)) {}
    static TScriptValue Object(TObject* object);
    static TScriptValue Class(const TClassRef* classRef);
    static TScriptValue Array(TArray elements);

    bool IsObject() const { return std::holds_alternative<TObjectRef>(FValue); }
    bool IsClass() const { return std::holds_alternative<const TClassRef*>(FValue); }
    bool IsArray() const { return std::holds_alternative<TArray>(FValue); }
    bool IsVariant() const { return std::holds_alternative<Variant>(FValue); }
    // Null: a Null variant, a nil or freed object, or a nil class.
    bool IsNull() const;

    // The object while it lives; nil for a freed object and every other kind.
    TObject* AsObject() const;
    const TClassRef* AsClass() const;
    const TArray& AsArray() const;
    // The variant; objects and classes give Null, arrays a variant array of their elements.
    Variant AsVariant() const;

private:
    std::variant<Variant, TObjectRef, const TClassRef*, TArray> FValue;
};

using TScriptArgs = QList<TScriptValue>;

// One parameter of a declaration: "name :Type = default", with "Const" or "Var" before it.
struct TScriptParam {
    QString Name;
    QString TypeName;
    bool HasDefault = false;
    TScriptValue Default;
};

// A routine declaration in the export notation, e.g. "Function RandomInt(range :Integer) :Integer".
struct TScriptDeclaration {
    bool IsFunction = false;
    QString Name;
    std::vector<TScriptParam> Params;
    QString ResultType;

    // Raises EScriptError for a text that is not a declaration.
    static TScriptDeclaration Parse(const QString& text);
};

// What a handler receives: the instance of a member call (nil for global routines), the called name in
// upper case and the arguments, converted to the declared parameter types, defaults filled in.
struct TScriptCall {
    TObject* Instance = nullptr;
    QString CalledName;
    TScriptArgs Args;
};

// Called with the line number (from 1) where a stepped run reaches a statement.
using TScriptLineHook = std::function<void(int line)>;

// A handler's result; Null means "no result".
using TScriptHandler = std::function<TScriptValue(TScriptCall& call)>;
using TScriptGetter = std::function<TScriptValue(TObject* instance)>;
using TScriptSetter = std::function<void(TObject* instance, const TScriptValue& value)>;

// A class as added to a script engine: its member functions and properties.
class TScriptClassRegistration {
public:
    struct TMethod {
        TScriptDeclaration Declaration;
        TScriptHandler Handler;
    };
    struct TProperty {
        QString Name;
        QString TypeName;
        TScriptGetter Getter;
        TScriptSetter Setter;
    };

    TScriptClassRegistration(const TClassRef& classRef, QString ancestorName);

    const TClassRef& ClassRef() const { return *FClass; }
    const QString& AncestorName() const { return FAncestorName; }
    void AddMethod(const QString& declaration, TScriptHandler handler);
    void AddProperty(const QString& name, const QString& typeName, TScriptGetter getter,
                     TScriptSetter setter = {});
    const std::vector<TMethod>& Methods() const { return FMethods; }
    const std::vector<TProperty>& Properties() const { return FProperties; }

private:
    const TClassRef* FClass;
    QString FAncestorName;
    std::vector<TMethod> FMethods;
    std::vector<TProperty> FProperties;
};

// One script: the registrations it sees, its text, its compile state, and the JavaScript engine
// (QJSEngine, GUI thread only) that runs it.
//
// The text is JavaScript. Its top-level statements are the main block, which runs before every call;
// top-level variables therefore keep their values between calls only when declared without an
// initialiser (`var counter; counter = (counter || 0) + 1;`). Top-level function declarations are the
// functions that the program calls by name (exact case).
//
// Objects reach the script as handles: opaque objects whose methods and properties are those of the most
// derived registered class of the object. A handle never exposes an address; it is checked against the
// live-instance registry on every use, so a handle of a freed object passes as null and calling a member
// on it raises a script exception.
//
// By-reference arguments (CallFunction with named arguments): the function receives the unnamed
// arguments in order, by value, and then one object holding each named argument as a field of that name.
// The script sets the fields; the caller reads them back after the call:
//   function OnChangeAllow(Sender, Frame, Var) { Var.Allow = false; }
class TScriptEngine {
public:
    TScriptEngine();
    ~TScriptEngine();
    TScriptEngine(const TScriptEngine&) = delete;
    TScriptEngine& operator=(const TScriptEngine&) = delete;

    // The program-wide global unit: only holds registrations that scripts see through SetParent.
    static TScriptEngine& GlobalUnit();

    // Forgets everything registered (the standard class library stays), the parent, the compiled script
    // and the last error. Raises EScriptError while the script is running.
    void Clear();
    // Adds a class under the ancestor name; nil when the engine knows the class already.
    TScriptClassRegistration* AddClass(const TClassRef& classRef, const QString& ancestorName);
    bool KnowsClass(const TClassRef& classRef) const;
    void AddFunction(const QString& declaration, TScriptHandler handler);
    void AddConstant(const QString& name, const QString& typeName, TScriptValue value);
    // The standard class library: the classes TObject, TList and Exception.
    void AddRTTI();
    // The script also sees everything registered in the parent (the global unit).
    void SetParent(TScriptEngine* parent);
    TScriptEngine* Parent() const { return FParent; }

    void SetLines(QString text);
    const QString& Lines() const { return FLines; }
    // Checks the text without running any of it; false with ErrorMsg and ErrorPos ("line:column").
    bool Compile();
    bool IsCompiled() const;
    const QString& ErrorMsg() const { return FErrorMsg; }
    const QString& ErrorPos() const { return FErrorPos; }

    // Runs the main block. A program exception raised inside propagates with its class; any other
    // failure raises EScriptRuntimeError with the engine's text.
    void Execute();
    // Calls a top-level function; Null when the script has no function of that name or it returns
    // nothing. Named arguments are passed by reference (see above) and written back. Failures as Execute.
    TScriptValue CallFunction(const QString& name, TScriptArgs& args, const QStringList& names = {});
    // Evaluates an expression in the script's global scope.
    TScriptValue Evaluate(const QString& expression);

    // Keeps an object that a script made until the outermost run of any engine returns, then frees it
    // (scripts cannot free objects). Outside every run the object is freed at once and nil returned.
    static TObject* KeepForOutermostRun(std::unique_ptr<TObject> object);

    // The routine that an instrumented copy of the text calls with the line number before a statement;
    // outside a stepped run it does nothing.
    static QString RunLineHookName();
    // A stepped run: runs the instrumented copy as the main block in the compiled script's scope, the hook
    // called wherever the copy calls RunLineHookName. False when the copy does not compile (nothing ran).
    // Failures as Execute.
    bool ExecuteStepped(const QString& instrumented, TScriptLineHook hook);

private:
    struct TFunction {
        TScriptDeclaration Declaration;
        TScriptHandler Handler;
    };
    struct TConstant {
        QString Name;
        QString TypeName;
        TScriptValue Value;
    };
    class TRuntime;
    friend class TRuntime;

    // Runs one step on the compiled script, on the GUI thread, counting the run depth around it.
    template <class Step> auto Run(Step&& step);

    std::vector<std::unique_ptr<TScriptClassRegistration>> FClasses;
    std::vector<TFunction> FFunctions;
    std::vector<TConstant> FConstants;
    bool FRtti = false;
    TScriptEngine* FParent = nullptr;
    QString FLines;
    QString FErrorMsg;
    QString FErrorPos;
    std::unique_ptr<TRuntime> FRuntime;
    int FRunDepth = 0;
    TScriptLineHook FLineHook;
};
