// The export tree that offers program classes, functions and constants to scripts, by module.
#pragma once

#include "ScriptEngine.h"

#include "platform/PointerList.h"

#include <cstdint>
#include <functional>
#include <memory>

// A pointer list that owns its items: destroying it frees them, the last first; a failure while freeing
// one item is swallowed and the next one is freed.
class TListSelfDestruct : public TList {
    T_DECLARE_CLASS(TListSelfDestruct)
public:
    TListSelfDestruct() = default;
    ~TListSelfDestruct() override;
};

// Where an export registers: a script engine (modules, classes, global functions, constants) or the
// registration of a class just added (member functions and properties).
struct TExportTarget {
    TScriptEngine* Engine = nullptr;
    TScriptClassRegistration* Class = nullptr;
};

// Flags and masks: an item registers only when the mask shares a bit with its flags. Includes register
// with IncludeMask, which every item contains.
constexpr std::uint8_t IncludeMask = 0xF0;

class TItemExport;
class TClassExport;

// A node of the export tree; its list items are its children, which it owns.
class TExportNode : public TListSelfDestruct {
    T_DECLARE_CLASS(TExportNode)
public:
    explicit TExportNode(TExportNode* owner);

    TExportNode* Owner() const { return FOwner; }
    // The owner when it is an item export, else nil.
    TItemExport* ParentItem() const;

    // Every child that is an export node registers into the target.
    virtual void RegisterChildren(const TExportTarget& target, std::uint8_t mask);
    virtual void RegisterSelf(const TExportTarget& target, std::uint8_t mask);
    virtual void Register(const TExportTarget& target, std::uint8_t mask);

private:
    TExportNode* FOwner;
};

class TItemExport : public TExportNode {
    T_DECLARE_CLASS(TItemExport)
public:
    TItemExport(TExportNode* owner, std::uint8_t flags);

    std::uint8_t Flags() const { return FFlags; }
    // When the mask admits this item: RegisterSelf, then RegisterChildren.
    void Register(const TExportTarget& target, std::uint8_t mask) override;

    // Factories of the module: construct an export owned by this item and append it; nil elsewhere.
    virtual TClassExport* AddClassExport(std::uint8_t flags, const TClassRef& exportedClass,
                                         const QString& ancestorName,
                                         const TClassRef* ancestorClass = nullptr);
    virtual TItemExport* AddFunctionExport(std::uint8_t flags, const QString& declaration,
                                           TScriptHandler handler);
    virtual TItemExport* AddItem(std::unique_ptr<TItemExport> item);

protected:
    virtual bool Admits(std::uint8_t mask) const { return (mask & FFlags) != 0; }

private:
    std::uint8_t FFlags;
};

// A named group of exports that a script's includes select.
class TModuleExport : public TItemExport {
    T_DECLARE_CLASS(TModuleExport)
public:
    TModuleExport(TExportNode* owner, std::uint8_t flags, QString name);

    const QString& Name() const { return FName; }
    TClassExport* AddClassExport(std::uint8_t flags, const TClassRef& exportedClass,
                                 const QString& ancestorName,
                                 const TClassRef* ancestorClass = nullptr) override;
    TItemExport* AddFunctionExport(std::uint8_t flags, const QString& declaration,
                                   TScriptHandler handler) override;
    TItemExport* AddItem(std::unique_ptr<TItemExport> item) override;
    // The first class export of the class; nil when none.
    TClassExport* FindClassExport(const TClassRef& exportedClass) const;

protected:
    // A module only needs a mask that is not 0.
    bool Admits(std::uint8_t mask) const override { return mask != 0; }

private:
    QString FName;
};

// A routine: its declaration text, its name and the name in upper case, and its handler. The handler
// runs only for its own name; another called name leaves the result Null.
class TCallExport : public TItemExport {
    T_DECLARE_CLASS(TCallExport)
public:
    TCallExport(TExportNode* owner, std::uint8_t flags, QString declaration, TScriptHandler handler);

    const QString& Declaration() const { return FDeclaration; }
    const QString& Name() const { return FName; }
    const QString& NameUpper() const { return FNameUpper; }

protected:
    TScriptHandler Handler() const;

private:
    QString FDeclaration;
    QString FName;
    QString FNameUpper;
    TScriptHandler FHandler;
};

// A global function of the script engine.
class TFunctionExport : public TCallExport {
    T_DECLARE_CLASS(TFunctionExport)
public:
    using TCallExport::TCallExport;
    void RegisterSelf(const TExportTarget& target, std::uint8_t mask) override;
};

// A member of a class registration.
class TCallMethodExport : public TCallExport {
    T_DECLARE_CLASS(TCallMethodExport)
public:
    using TCallExport::TCallExport;
    void RegisterSelf(const TExportTarget& target, std::uint8_t mask) override;
};

class TClassFunctionExport : public TCallMethodExport {
    T_DECLARE_CLASS(TClassFunctionExport)
public:
    using TCallMethodExport::TCallMethodExport;
};

class TClassProcedureExport : public TCallMethodExport {
    T_DECLARE_CLASS(TClassProcedureExport)
public:
    using TCallMethodExport::TCallMethodExport;
};

// The cast function of a class export: "Function Get<class>(obj :TObject):<class>;" gives its argument
// when it is an instance of the class or a descendant, else nil.
class TGetObjectAsClassExport : public TFunctionExport {
    T_DECLARE_CLASS(TGetObjectAsClassExport)
public:
    TGetObjectAsClassExport(TExportNode* owner, std::uint8_t flags, const TClassRef& castClass);
    const TClassRef& CastClass() const { return *FCastClass; }

private:
    const TClassRef* FCastClass;
};

// A property of a class registration.
class TClassPropertyExport : public TItemExport {
    T_DECLARE_CLASS(TClassPropertyExport)
public:
    TClassPropertyExport(TExportNode* owner, std::uint8_t flags, QString name, QString typeName,
                         TScriptGetter getter, TScriptSetter setter = {});
    void RegisterSelf(const TExportTarget& target, std::uint8_t mask) override;

private:
    QString FName;
    QString FTypeName;
    TScriptGetter FGetter;
    TScriptSetter FSetter;
};

// A constant of the script engine.
class TConstantExport : public TItemExport {
    T_DECLARE_CLASS(TConstantExport)
public:
    TConstantExport(TExportNode* owner, std::uint8_t flags, QString name, QString typeName,
                    TScriptValue value);
    void RegisterSelf(const TExportTarget& target, std::uint8_t mask) override;

private:
    QString FName;
    QString FTypeName;
    TScriptValue FValue;
};

// A class as scripts see it: its ancestor, its members (the children) and its cast function.
class TClassExport : public TItemExport {
    T_DECLARE_CLASS(TClassExport)
public:
    TClassExport(TExportNode* owner, std::uint8_t flags, const TClassRef& exportedClass);
    TClassExport(TExportNode* owner, std::uint8_t flags, const TClassRef& exportedClass, QString ancestorName,
                 const TClassRef* ancestorClass = nullptr);
    ~TClassExport() override;

    const TClassRef& ExportedClass() const { return *FClass; }
    const TClassRef* AncestorClass() const { return FAncestorClass; }
    const QString& AncestorName() const { return FAncestorName; }
    TGetObjectAsClassExport& CastFunction() const { return *FCastFunction; }

    // Into a script engine, when the mask admits the class: adds the class under the ancestor name, adds
    // the cast function, then registers the members into the new class registration (none when the
    // engine knew the class already).
    void RegisterClass(TScriptEngine* engine, std::uint8_t mask, const QString& ancestorName);
    void Register(const TExportTarget& target, std::uint8_t mask) override;

    TItemExport* AddMethodExport(std::uint8_t flags, const QString& declaration, TScriptHandler handler);
    TItemExport* AddProcedureExport(std::uint8_t flags, const QString& declaration, TScriptHandler handler);
    TItemExport* AddPropertyExport(std::uint8_t flags, const QString& name, const QString& typeName,
                                   TScriptGetter getter, TScriptSetter setter = {});

private:
    const TClassRef* FClass;
    const TClassRef* FAncestorClass;
    QString FAncestorName;
    std::unique_ptr<TGetObjectAsClassExport> FCastFunction;
};

// The export tree's root: its items are the modules.
class TExportListRegistry : public TListSelfDestruct {
    T_DECLARE_CLASS(TExportListRegistry)
public:
    TExportListRegistry() = default;

    TModuleExport* AddModule(const QString& name, std::uint8_t flags);
    // The first module of that exact name; nil when none.
    TModuleExport* FindModule(const QString& name) const;
    // In the first module of that name, the first class export of the class; nil when either is missing.
    TClassExport* FindClassExport(const QString& moduleName, const TClassRef& exportedClass) const;
    // Told about an exception that a handler raises again; nothing in the base.
    virtual void HandleException(const Exception& error);

    // The program-wide registry (nil while none exists).
    static TExportListRegistry* Instance();
    static void SetInstance(TExportListRegistry* registry);
};

// Runs a handler's work; a program exception is handed to the program-wide registry's HandleException
// and raised again, so that a script's exception handler can inspect it.
TScriptValue RunRecordingExceptions(const std::function<TScriptValue()>& work);
