/*
 * Turns query definitions in XML into objects and offers helpers for the paths and field names
 * they hold. LoadQueryList is the entry from a view definition: it creates a query list, whose
 * items are queries, each with optional sort keys, conditions and a script. List classes state
 * their item element and class in SetItemElementName and fill FItems through LoadNamedItems in
 * Create. Conditions nest within conditions, so code that walks them has to recurse.
 */
#include "XMLReferenceQuery.h"

#include "XMLReferenceObjectManagerObject.h"
#include "XMLReferenceScriptInterface.h"
#include "foundation/Utilities.h"
#include "objectmodel/BaseObject.h"

T_DEFINE_REFERENCE_CLASS(TXMLReferenceQuery, TXMLReferenceObject)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceQueryList, TXMLReferenceObjectMulti)
T_DEFINE_REFERENCE_CLASS(TXMLRefOrderByField, TXMLReferenceObject)
T_DEFINE_REFERENCE_CLASS(TXMLRefOrderBy, TXMLReferenceObjectMulti)
T_DEFINE_REFERENCE_CLASS(TXMLRefCond, TXMLReferenceObjectMulti)
T_DEFINE_REFERENCE_CLASS(TXMLRefWhere, TXMLReferenceObjectMulti)

TQueryCompare QueryCompareFromText(const QString& text) {
    // Only the words are matched by prefix, the signs must match whole: " Greater than " gives
    // Greater, but "<=" fits no case and gives Invalid.
    const QString word = text.trimmed().toLower();
    if (word.isEmpty() || word == u"=" || word == u"e" || word.startsWith(u"equal"))
        return TQueryCompare::Equal;
    if (word == u"s" || word == u"<" || word.startsWith(u"small"))
        return TQueryCompare::Smaller;
    if (word == u"g" || word == u">" || word.startsWith(u"great"))
        return TQueryCompare::Greater;
    return TQueryCompare::Invalid;
}

void TXMLReferenceQuery::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceObject::Create(document, node, xpath);
    ReadViewType();
    ReadAttribute(FNode, QStringLiteral("OnFilterItem"), FOnFilterItem);
    FOrderBy = CreateChildByPath<TXMLRefOrderBy>(QStringLiteral("OrderBy"));
    FWhere = CreateChildByPath<TXMLRefWhere>(QStringLiteral("Where"));
    ReadScript();
    ReadCSVPath(FNode, QStringLiteral("ListObjects"), FListObjects);
    ReadCSVPath(FNode, QStringLiteral("SelectFields"), FSelectFields);
    ReadCSVPath(FNode, QStringLiteral("ListFields"), FListFields);
    FViewRegister = ReadBoolAttribute(FNode, QStringLiteral("ViewRegister"), true, false);
}

// The ScriptXPath attribute takes precedence over a Script child element. When it is read but
// empty, the query has no script at all, even if a Script element exists.
void TXMLReferenceQuery::ReadScript() {
    if (ReadAttribute(FNode, QStringLiteral("ScriptXPath"), FScriptXPath)) {
        FScriptNode = TXmlNode();
        if (FScriptXPath.isEmpty())
            return;
        // A path with a leading slash is searched from the manager, the root of the tree, and
        // other paths from this query. Without a manager even a leading slash starts here.
        TXMLReferenceBase* from = this;
        if (FScriptXPath.startsWith(QLatin1Char('/')) && Manager())
            from = Manager();
        FScript = from->FindOrCreateByPath<TXMLRefScriptInterface>(FScriptXPath, true);
        return;
    }
    // Only this branch fills FScriptNode; a script found through ScriptXPath leaves it empty, so
    // test Script() to learn whether there is one.
    FScriptNode = FirstChildElementNamed(QStringLiteral("Script"));
    if (FScriptNode)
        FScript = CreateChildByPath<TXMLRefScriptInterface>(QStringLiteral("Script"));
}

void TXMLReferenceQueryList::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceObjectMulti::Create(document, node, xpath);
    FItems = LoadNamedItems();
    // Only the first item is tried. If it is of another class the main query is nullptr, even when
    // a later item is a query.
    FMainQuery = FItems.isEmpty() ? nullptr : dynamic_cast<TXMLReferenceQuery*>(FItems.first());
}

// Pairs the item's element name with its class; the two must change together.
void TXMLReferenceQueryList::SetItemElementName() {
    FItemElementName = QStringLiteral("ObjQuery");
    FItemClass = &TXMLReferenceQuery::ClassRef();
}

void TXMLRefOrderByField::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceObject::Create(document, node, xpath);
    FAsscending = ReadBoolAttribute(FNode, QStringLiteral("Asscending"), true, true);
    ReadAttribute(FNode, QStringLiteral("OnCompare"), FOnCompare);
    ReadAttribute(FNode, QStringLiteral("Name"), FName);
}

void TXMLRefOrderBy::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceObjectMulti::Create(document, node, xpath);
    FItems = LoadNamedItems();
}

void TXMLRefOrderBy::SetItemElementName() {
    FItemElementName = QStringLiteral("Field");
    FItemClass = &TXMLRefOrderByField::ClassRef();
}

void TXMLRefCond::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceObjectMulti::Create(document, node, xpath);
    ReadAttribute(FNode, QStringLiteral("Func"), FFunc);
    ReadAttribute(FNode, QStringLiteral("Field1"), FField1);
    ReadAttribute(FNode, QStringLiteral("Value"), FValue);
    ReadAttribute(FNode, QStringLiteral("ParamName"), FParamName);
    // A missing index becomes -1, which keeps it apart from a real index of 0.
    if (!ReadIntegerAttribute(FNode, QStringLiteral("ParamIndex"), FParamIndex))
        FParamIndex = -1;
    ReadAttribute(FNode, QStringLiteral("Field2"), FField2);
    ReadAttribute(FNode, QStringLiteral("Field3"), FField3);
    FNot = ReadBoolAttribute(FNode, QStringLiteral("Not"), true, false);
    // The word Cond has two uses here: the attribute holds the comparison, the child elements are
    // nested conditions. Without the attribute the text stays empty, which QueryCompareFromText
    // reads as Equal.
    QString compare;
    ReadAttribute(FNode, QStringLiteral("Cond"), compare);
    FCompare = QueryCompareFromText(compare);
    FItems = LoadNamedItems();
}

void TXMLRefCond::SetItemElementName() {
    // The items have the class of their parent, which is what lets conditions nest to any depth.
    FItemElementName = QStringLiteral("Cond");
    FItemClass = &TXMLRefCond::ClassRef();
}

void TXMLRefWhere::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceObjectMulti::Create(document, node, xpath);
    FItems = LoadNamedItems();
}

void TXMLRefWhere::SetItemElementName() {
    FItemElementName = QStringLiteral("Cond");
    FItemClass = &TXMLRefCond::ClassRef();
}

TXMLReferenceQueryList* LoadQueryList(TXMLReferenceObject* viewDefinition, const QString& elementName) {
    if (!viewDefinition || elementName.isEmpty())
        return nullptr;
    // Starts as nullptr so that, if no child is created, the checked cast below passes nullptr on
    // to the caller.
    TXMLReferenceObject* list = nullptr;
    viewDefinition->CreateChildByPath(elementName, TXMLReferenceQueryList::ClassRef(), list);
    return AsXMLReferenceQueryList(list);
}

TXMLReferenceQueryList* AsXMLReferenceQueryList(TObject* object) {
    return dynamic_cast<TXMLReferenceQueryList*>(object);
}

void SplitPathHead(const QString& path, QString& head, QString& rest) {
    SplitObjectPath(path, head, rest);
}

TStringArray SplitStructRefLevels(const QString& path) {
    return path.split(QStringLiteral("/*/"));
}

bool IsAbsoluteOrAncestorPath(const QString& path) {
    // Only the first character counts: "!A/B" is true, "A/!B" and an empty path are false.
    return path.startsWith(QLatin1Char('!')) || path.startsWith(QLatin1Char('/'));
}

namespace {

// Adds a condition's own names before those of its nested conditions. A condition with Field2 A
// and Field3 B, holding one with B and C, gives A, B, C. Field1 is not collected.
void CollectConditionFieldNames(const TXMLReferenceObjectArray& conditions, TStringArray& names) {
    for (TXMLReferenceObject* item : conditions) {
        const auto* condition = dynamic_cast<const TXMLRefCond*>(item);
        if (!condition)
            continue;
        AppendStringUnique(names, condition->Field2());
        AppendStringUnique(names, condition->Field3());
        CollectConditionFieldNames(condition->Conditions(), names);
    }
}

} // namespace

// A null query, or one without a Where element, gives an empty list.
TStringArray GetQueryConditionFieldNames(const TXMLReferenceQuery* query) {
    TStringArray names;
    if (query && query->Where())
        CollectConditionFieldNames(query->Where()->Conditions(), names);
    return names;
}
