// The object query definitions ("ObjQueries", "ObjQuery", "OrderBy", "Where", "Cond") and path helpers.
#pragma once

#include "XMLReferenceBaseObject.h"

class TXMLRefScriptInterface;
class TXMLRefOrderBy;
class TXMLRefWhere;

// The comparison of a condition.
enum class TQueryCompare : std::uint8_t { Smaller = 0, Equal = 1, Greater = 2, Invalid = 3 };

// Trimmed and lower-cased: empty, "=", "e" or "equal..." equal; "s", "<" or "small..." smaller;
// "g", ">" or "great..." greater; anything else invalid.
TQueryCompare QueryCompareFromText(const QString& text);

// "ObjQuery": one query definition; "Type" names the query class in the view class registry.
class TXMLReferenceQuery : public TXMLReferenceObject {
    T_DECLARE_CLASS(TXMLReferenceQuery)
public:
    using TXMLReferenceObject::TXMLReferenceObject;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;

    // The query class; nil when "Type" names none.
    const TClassRef* QueryClass() const { return TypeClass(); }
    const TXmlNode& ScriptNode() const { return FScriptNode; }
    const QString& OnFilterItem() const { return FOnFilterItem; }
    const QString& ScriptXPath() const { return FScriptXPath; }
    TXMLRefScriptInterface* Script() const { return FScript; }
    TXMLRefOrderBy* OrderBy() const { return FOrderBy; }
    TXMLRefWhere* Where() const { return FWhere; }
    const TStringArray& ListObjects() const { return FListObjects; }
    const TStringArray& SelectFields() const { return FSelectFields; }
    const TStringArray& ListFields() const { return FListFields; }
    bool ViewRegister() const { return FViewRegister; }

private:
    void ReadScript();

    TXmlNode FScriptNode;
    QString FOnFilterItem;
    QString FScriptXPath;
    TXMLRefScriptInterface* FScript = nullptr;
    TXMLRefOrderBy* FOrderBy = nullptr;
    TXMLRefWhere* FWhere = nullptr;
    TStringArray FListObjects;
    TStringArray FSelectFields;
    TStringArray FListFields;
    bool FViewRegister = false;
};

// "ObjQueries": the queries of a view definition; the first is its main query.
class TXMLReferenceQueryList : public TXMLReferenceObjectMulti {
    T_DECLARE_CLASS(TXMLReferenceQueryList)
public:
    using TXMLReferenceObjectMulti::TXMLReferenceObjectMulti;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;
    void SetItemElementName() override;

    const TXMLReferenceObjectArray& Queries() const { return FItems; }
    // The first item when it is a query definition, else nil.
    TXMLReferenceQuery* MainQuery() const { return FMainQuery; }

private:
    TXMLReferenceObjectArray FItems;
    TXMLReferenceQuery* FMainQuery = nullptr;
};

// "Field" of "OrderBy": one sort key.
class TXMLRefOrderByField : public TXMLReferenceObject {
    T_DECLARE_CLASS(TXMLRefOrderByField)
public:
    using TXMLReferenceObject::TXMLReferenceObject;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;

    bool Asscending() const { return FAsscending; }
    const QString& OnCompare() const { return FOnCompare; }
    const QString& Name() const { return FName; }

private:
    bool FAsscending = true;
    QString FOnCompare;
    QString FName;
};

// "OrderBy": the sort keys in order.
class TXMLRefOrderBy : public TXMLReferenceObjectMulti {
    T_DECLARE_CLASS(TXMLRefOrderBy)
public:
    using TXMLReferenceObjectMulti::TXMLReferenceObjectMulti;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;
    void SetItemElementName() override;
    const TXMLReferenceObjectArray& Fields() const { return FItems; }

private:
    TXMLReferenceObjectArray FItems;
};

// "Cond": one condition with its nested conditions.
class TXMLRefCond : public TXMLReferenceObjectMulti {
    T_DECLARE_CLASS(TXMLRefCond)
public:
    using TXMLReferenceObjectMulti::TXMLReferenceObjectMulti;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;
    void SetItemElementName() override;

    bool Not() const { return FNot; }
    const QString& Value() const { return FValue; }
    TQueryCompare Compare() const { return FCompare; }
    const QString& Field1() const { return FField1; }
    const QString& Field2() const { return FField2; }
    const QString& Field3() const { return FField3; }
    const QString& ParamName() const { return FParamName; }
    std::int32_t ParamIndex() const { return FParamIndex; }
    const QString& Func() const { return FFunc; }
    const TXMLReferenceObjectArray& Conditions() const { return FItems; }

private:
    bool FNot = false;
    QString FValue;
    TQueryCompare FCompare = TQueryCompare::Equal;
    QString FField1;
    QString FField2;
    QString FField3;
    QString FParamName;
    std::int32_t FParamIndex = -1;
    QString FFunc;
    TXMLReferenceObjectArray FItems;
};

// "Where": the top-level conditions, which are alternatives.
class TXMLRefWhere : public TXMLReferenceObjectMulti {
    T_DECLARE_CLASS(TXMLRefWhere)
public:
    using TXMLReferenceObjectMulti::TXMLReferenceObjectMulti;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;
    void SetItemElementName() override;
    const TXMLReferenceObjectArray& Conditions() const { return FItems; }

private:
    TXMLReferenceObjectArray FItems;
};

// The query list at the element the XPath selects below the view definition, added as its child; nil for
// an empty name or nothing selected.
TXMLReferenceQueryList* LoadQueryList(TXMLReferenceObject* viewDefinition, const QString& elementName);
TXMLReferenceQueryList* AsXMLReferenceQueryList(TObject* object);
// "/" and "!" are heads of their own; otherwise the text before the first "/" and the text after it.
void SplitPathHead(const QString& path, QString& head, QString& rest);
// The path split at every "/*/"; one element, possibly empty, without one.
TStringArray SplitStructRefLevels(const QString& path);
bool IsAbsoluteOrAncestorPath(const QString& path);
// The "Field2" and "Field3" names of every condition, nested ones included, depth first, each once.
TStringArray GetQueryConditionFieldNames(const TXMLReferenceQuery* query);
