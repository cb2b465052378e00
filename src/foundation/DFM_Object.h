// Design-time values of form classes read from their form resources.
#pragma once

#include "foundation/CommonTypesAndConstants.h"
#include "platform/ClassRef.h"
#include "platform/PointerList.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

// Design-time values of form classes, read from their form resources: text files in the form text
// notation, one per class, named by the upper-case class name inside a resource folder (the module).

// The resource folder of the program's own form resources (a .qrc prefix).
inline const QString kDFMProgramModule = QStringLiteral(":/dfm");

// The metaclass of the form (TForm, above this library). Form classes with design resources descend from
// it (T_DEFINE_CLASS(TForm_Base, TFormClass)); the walks over a class's ancestors stop before it.
struct TFormClass {
    static const TClassRef& ClassRef();
};

class TDFMObjectBase : public TObject {
    T_DECLARE_CLASS(TDFMObjectBase)
public:
    TDFMObjectBase(TObject* owner, QString name, QString key);

    TObject* Owner() const { return FOwner; }
    const QString& Name() const { return FName; }
    const QString& Key() const { return FKey; }

protected:
    TObject* FOwner;
    QString FName;
    QString FKey;
};

// One property line (with its continuation lines) of an object.
class TDFMPropertyValue : public TDFMObjectBase {
    T_DECLARE_CLASS(TDFMPropertyValue)
public:
    TDFMPropertyValue(TObject* owner, const QString& name, int lineIndex, QString value);

    int LineIndex() const { return FLineIndex; }
    const QString& Value() const { return FValue; }

private:
    int FLineIndex;
    QString FValue;
};

// A list that owns its nodes: a node deleted from it is freed, a destructor's exception swallowed.
class TDFMObjectBaseList : public TList {
    T_DECLARE_CLASS(TDFMObjectBaseList)
public:
    TDFMObjectBaseList() = default;
    ~TDFMObjectBaseList() override;

    TDFMObjectBase* Items(int index) const { return static_cast<TDFMObjectBase*>(TList::Items(index)); }
    void Add(std::unique_ptr<TDFMObjectBase> node) { TList::Add(node.release()); }
    // The first node at or after start whose Key equals the key (case-sensitive); nullptr when none.
    TDFMObjectBase* FindByKey(const QString& key, int start = 0, int* index = nullptr) const;

protected:
    void Notify(TObject* item, TListNotification action) override;
};

class TDFMObjectDef;

class TDFMObjectDefList : public TDFMObjectBaseList {
    T_DECLARE_CLASS(TDFMObjectDefList)
public:
    TDFMObjectDef* Items(int index) const;
};

class TDFMPropertyValueList : public TDFMObjectBaseList {
    T_DECLARE_CLASS(TDFMPropertyValueList)
public:
    TDFMPropertyValue* Items(int index) const;
};

using TDFMObjectStringList = QStringList;

// One object of a form resource: the root (the resource itself) or a child object.
class TDFMObjectDef : public TDFMObjectBase {
    T_DECLARE_CLASS(TDFMObjectDef)
public:
    TDFMObjectDef(TObject* owner, const QString& name, QString module);

    // Reads and parses the form resource of the class from the module into a new root.
    static std::unique_ptr<TDFMObjectDef> LoadRoot(TObject* owner, const QString& module,
                                                   const QString& className);

    const TDFMObjectStringList& Lines() const { return FLines; }
    const QString& Kind() const { return FKind; }
    const QString& Module() const { return FModule; }
    const QString& DefClassName() const { return FClassName; }
    const TDFMObjectDefList& Children() const { return FChildren; }
    const TDFMPropertyValueList& Properties() const { return FProperties; }

    // The first property whose Key equals the name (case-sensitive); nullptr when none.
    TDFMPropertyValue* FindProperty(const QString& name) const;

private:
    int ParseBody(const TDFMObjectStringList& lines, int start, const QString& rootKey);
    int HandleLine(const TDFMObjectStringList& lines, int index, const QString& rootKey, bool& ended);

    TDFMObjectStringList FLines;
    QString FKind;
    TDFMObjectDefList FChildren;
    TDFMPropertyValueList FProperties;
    QString FModule;
    QString FClassName;
};

// The cache of every form resource read; one program-wide instance (DFMObjectManager()).
class TDFMObjectManager : public TDFMObjectDefList {
    T_DECLARE_CLASS(TDFMObjectManager)
public:
    // The cached root of the class from the module, loaded and cached on first request.
    TDFMObjectDef* FindOrLoad(const QString& module, const QString& className);
};

TDFMObjectManager& DFMObjectManager();

// The size constraints as designed, the most derived class's value winning; 0 means no constraint.
TSizeConstraints GetDesignConstraints(const TClassRef& formClass);
// The integer value of the property in the nearest class (stopping before the stop class) that stores
// it; the default when none does.
std::int32_t GetDesignPropertyInt(const TClassRef& classRef, const TClassRef& stopClass,
                                  const QString& propertyName, std::int32_t defaultValue);
// The designed client height; 206 when no class of the chain stores one.
std::int32_t GetDesignClientHeight(const TClassRef& formClass);
