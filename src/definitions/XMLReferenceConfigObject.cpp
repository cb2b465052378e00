/*
 * Reads configuration object definitions from XML elements into a tree of typed objects. A Create
 * override calls its base version first and then reads its own attributes and children, so
 * selector, versions, tags and type are in place before the items of a definition are loaded.
 * Nested definitions look outward along their owner chain to inherit a script or find a selector
 * by ID. Objects pick up their fields and nested tables, groups and object lists in the LoadItems
 * override, and since those nested classes derive from the same base, the tree can go to any
 * depth.
 */
#include "XMLReferenceConfigObject.h"

#include "VersionInfo.h"
#include "XMLReferenceField.h"
#include "XMLReferenceObjectManagerObject.h"
#include "XMLReferenceScriptInterface.h"
#include "foundation/MSXMLFunctions.h"
#include "platform/SysUtils.h"

T_DEFINE_REFERENCE_CLASS(TXMLReferenceObjectBase, TXMLReferenceObjectMulti)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceBaseObjectBase, TXMLReferenceObjectBase)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceBaseObject, TXMLReferenceBaseObjectBase)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceObjectGroup, TXMLReferenceBaseObject)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceObjectCollection, TXMLReferenceBaseObject)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceObjectTable, TXMLReferenceObjectCollection)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceObjectObjectList, TXMLReferenceObjectCollection)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceRecordDef, TXMLReferenceBaseObject)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceObjectClassDef, TXMLReferenceBaseObject)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceObjectFields, TXMLReferenceBaseObject)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceObjectData, TXMLReferenceObject)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceDBData, TXMLReferenceObjectData)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceCfgData, TXMLReferenceObjectData)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceObjectDataList, TXMLReferenceObjectMulti)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceDBDataList, TXMLReferenceObjectDataList)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceCfgDataList, TXMLReferenceObjectDataList)

namespace {

// The nearest owner that is an object base.
TXMLReferenceObjectBase* OwnerObjectBase(const TXMLReferenceBase* definition) {
    // Starts at the owner, not at the definition itself. GetScript and FindSelectorByID rely on
    // this to move outward at each step and to end at the root.
    for (TXMLReferenceBase* owner = definition->OwnerDefinition(); owner; owner = owner->OwnerDefinition())
        if (auto* found = AsXMLReferenceObjectBase(owner))
            return found;
    return nullptr;
}

} // namespace

void TXMLReferenceObjectBase::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceObjectMulti::Create(document, node, xpath);
    FScript = CreateChildByPath<TXMLRefScriptConfigObject>(QStringLiteral("Script"));
    // Must run before ReadConfigVersions, whose version list resolves selector IDs through this
    // definition and would otherwise miss its own SelectorDefs.
    ReadSelector();
    ReadConfigVersions();
}

// Takes the selector from the first source present: the SelectorXPath attribute, then the
// SelectorID child, then an inline Selector element. SelectorDefs is read ahead of them because
// FindSelectorByID begins its search in this definition.
void TXMLReferenceObjectBase::ReadSelector() {
    FSelectorDefs = CreateChildByPath<TXMLReferenceObjectSelectorDefs>(QStringLiteral("SelectorDefs"));
    FSelectorXPath = Trim(FNode.AttributeValue(QStringLiteral("SelectorXPath")));
    if (!FSelectorXPath.isEmpty()) {
        // A path starting with a slash is resolved from the manager, any other path from this
        // definition. Without a manager even a path with a leading slash starts here.
        TXMLReferenceBase* from = this;
        if (FSelectorXPath.startsWith(QLatin1Char('/')) && Manager())
            from = Manager();
        FSelector = from->FindOrCreateByPath<TXMLReferenceObjectSelector>(FSelectorXPath, true);
        // The node is recorded only for a selector reached by path. With an ID or an inline
        // element, SelectorNode stays default-constructed and Selector has to be used.
        if (FSelector)
            FSelectorNode = FSelector->Node();
        // Leaving here means FSelectorID stays empty when a path is given, even if the element
        // also has a SelectorID child.
        return;
    }
    FSelectorID = ChildText(QStringLiteral("SelectorID"));
    // An ID that matches nothing leaves the selector null; the inline Selector element is not
    // tried as a substitute.
    if (!FSelectorID.isEmpty())
        FSelector = FindSelectorByID(FSelectorID);
    else
        FSelector = CreateChildByPath<TXMLReferenceObjectSelector>(QStringLiteral("Selector"));
}

void TXMLReferenceObjectBase::ReadConfigVersions() {
    FCfgVerInit = ReadVersionElement(QStringLiteral("CfgVerInit"));
    FCfgVerFinal = ReadVersionElement(QStringLiteral("CfgVerFinal"));
    FCfgVerList = CreateChildByPath<TXMLRefVersionSimpleInfoList>(QStringLiteral("CfgVerList"));
    // Passes the lookup as a callback with this definition as its starting point, so selector IDs
    // in the list follow the same nearest-first scoping as the definition's own SelectorID.
    if (FCfgVerList)
        FCfgVerList->ResolveSelectors(this, ResolveObjectSelectorID);
}

TXMLRefScriptConfigObject* TXMLReferenceObjectBase::GetScript() const {
    if (FScript)
        return FScript;
    const TXMLReferenceObjectBase* owner = OwnerObjectBase(this);
    // The recursion climbs one object base per call and stops at the first script, so an inner
    // script hides those further out.
    return owner ? owner->GetScript() : nullptr;
}

TXMLReferenceObjectSelector* TXMLReferenceObjectBase::FindSelectorByID(const QString& id) const {
    for (const TXMLReferenceObjectBase* definition = this; definition;
         definition = OwnerObjectBase(definition))
        if (definition->FSelectorDefs)
            if (auto* found = AsXMLReferenceObjectSelector(definition->FSelectorDefs->FindSelector(id)))
                return found;
    return nullptr;
}

TXMLReferenceObject* ResolveObjectSelectorID(TXMLReferenceObject* definition, const QString& id) {
    const TXMLReferenceObjectBase* objectBase = AsXMLReferenceObjectBase(definition);
    return objectBase ? objectBase->FindSelectorByID(id) : nullptr;
}

void TXMLReferenceBaseObjectBase::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceObjectBase::Create(document, node, xpath);
    ReadObjectWords();
    ReadTagMapping();
    ReadType();
    // Comes last because items may look up selectors by ID through their owners, which needs the
    // SelectorDefs of this definition to be read already.
    FItems = LoadNamedItems();
}

QString TXMLReferenceBaseObjectBase::DefaultElementName() const {
    return {};
}

bool TXMLReferenceBaseObjectBase::IsRecord() const {
    return false;
}

// Does nothing by default; objects and fields override it to resolve their type in different
// registries.
void TXMLReferenceBaseObjectBase::ReadType() {}

void TXMLReferenceBaseObjectBase::ReadObjectWords() {
    FOnInitNew = ChildText(QStringLiteral("OnInitNew"));
    FOnInitDefaults = ChildText(QStringLiteral("OnInitDefaults"));
    FDisplayName = ChildText(QStringLiteral("DisplayName"));
    FDBVer = CreateChildByPath<TXMLRefVersionInfo>(QStringLiteral("DBVer"));
    FCfgInitDataList = CreateChildByPath<TXMLReferenceCfgDataList>(QStringLiteral("CfgInitDataList"));
    FDBInitDataList = CreateChildByPath<TXMLReferenceDBDataList>(QStringLiteral("DBInitDataList"));
    FReadOnly = ReadBoolAttribute(FNode, QStringLiteral("ReadOnly"), true, false);
}

// Works out how the definition maps to elements in the configuration and database XML. FCfgTag
// must be final before FValueDescription copies it, and the parent path must be read before its
// last step can be split off.
void TXMLReferenceBaseObjectBase::ReadTagMapping() {
    if (ReadTextPathFound(FNode, QStringLiteral("CfgTag"), FCfgTag)) {
        // Only a CfgTag child element that exists but is empty gives "val". Without the element
        // the attribute is used as it is, with no such default.
        if (FCfgTag.isEmpty())
            FCfgTag = QStringLiteral("val");
    } else {
        ReadAttribute(FNode, QStringLiteral("CfgTag"), FCfgTag);
    }
    FCfgName = Trim(FNode.AttributeValue(QStringLiteral("CfgName")));
    ReadAttribute(FNode, QStringLiteral("XMLDBTag"), FXMLDBTag);
    FValueDescription = {FCfgTag, {}, {}};
    FCfgParentPath =
        ReadTagDescriptionTable(FindChildNodeFrom(FNode, QStringLiteral("XMLCfgTagsDesc"), 0, true));
    const QString ownTag = DefaultElementName();
    // A group with CfgName "Net" gets (group, name, Net) and keeps its whole parent path. Without
    // a CfgName, or in a class with no default element name, the last step of the path becomes the
    // own element: steps A, B leave A as parent path and B as description. With neither, the
    // description stays empty.
    if (!FCfgName.isEmpty() && !ownTag.isEmpty())
        FCfgDescription = {ownTag, QStringLiteral("name"), FCfgName};
    else if (!FCfgParentPath.isEmpty())
        FCfgDescription = FCfgParentPath.takeLast();
    // Kept whole, unlike the configuration path: no last step is split off.
    FDBParentPath =
        ReadTagDescriptionTable(FindChildNodeFrom(FNode, QStringLiteral("XMLDBPTagsDesc"), 0, true));
}

TXMLReferenceObjectArray TXMLReferenceBaseObject::LoadItems() {
    // Holds the addresses of the ClassRef functions rather than their results, which lets the
    // table be a compile-time constant. A new kind of nested object needs an entry here to be
    // loaded into FChildObjects.
    static constexpr TChildClassEntry childClasses[] = {
        {"Table", &TXMLReferenceObjectTable::ClassRef},
        {"Group", &TXMLReferenceObjectGroup::ClassRef},
        {"ObjectList", &TXMLReferenceObjectObjectList::ClassRef},
    };
    TXMLReferenceObjectArray items = TXMLReferenceBaseObjectBase::LoadItems();
    FFields = CreateChildByPath<TXMLReferenceObjectFields>(QStringLiteral("Fields"));
    FChildObjects = CreateChildrenByTable(childClasses);
    // Returns just the items of the base class. Fields and nested objects are reachable only
    // through Fields() and ChildObjects(), so code that walks Items() does not meet them.
    return items;
}

void TXMLReferenceBaseObject::ReadType() {
    ReadObjectType();
}

QString TXMLReferenceObjectGroup::DefaultElementName() const {
    return QStringLiteral("group");
}

void TXMLReferenceObjectCollection::Create(TXmlDocument* document, const TXmlNode& node,
                                           const QString& xpath) {
    TXMLReferenceBaseObject::Create(document, node, xpath);
    // Read after the base has loaded the items, so NCols() still returns 0 while those are being
    // created.
    ReadIntegerAttribute(FNode, QStringLiteral("NCols"), FNCols);
}

// Safe to repeat: an existing record definition is kept, and a missing one is looked for again.
// Tables call this and object lists call LoadClassDef, so the other pointer stays null unless a
// caller asks for it.
void TXMLReferenceObjectCollection::LoadRecordDef() {
    if (!FRecordDef)
        FRecordDef = CreateChildByPath<TXMLReferenceRecordDef>(QStringLiteral("RecordDef"));
}

void TXMLReferenceObjectCollection::LoadClassDef() {
    if (!FClassDef)
        FClassDef = CreateChildByPath<TXMLReferenceObjectClassDef>(QStringLiteral("ClassDef"));
}

void TXMLReferenceObjectTable::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceObjectCollection::Create(document, node, xpath);
    ReadIntegerAttribute(FNode, QStringLiteral("MaxRows"), FMaxRows);
    LoadRecordDef();
}

QString TXMLReferenceObjectTable::DefaultElementName() const {
    return QStringLiteral("table");
}

// This class has no default element name, so its configuration element comes from the last step of
// XMLCfgTagsDesc even when CfgName is set.
void TXMLReferenceObjectObjectList::Create(TXmlDocument* document, const TXmlNode& node,
                                           const QString& xpath) {
    TXMLReferenceObjectCollection::Create(document, node, xpath);
    ReadIntegerAttribute(FNode, QStringLiteral("MaxItems"), FMaxItems);
    LoadClassDef();
}

bool TXMLReferenceRecordDef::IsRecord() const {
    return true;
}

bool TXMLReferenceObjectClassDef::IsRecord() const {
    return true;
}

void TXMLReferenceObjectFields::SetItemElementName() {
    FItemElementName = QStringLiteral("Item");
    FItemClass = &TXMLReferenceObjectField::ClassRef();
}

QList<TXMLReferenceObjectField*> TXMLReferenceObjectFields::GetLookupFields() const {
    QList<TXMLReferenceObjectField*> fields;
    // Items of another class are skipped. The result is a new list on each call, but it points to
    // the existing definitions.
    for (TXMLReferenceObject* item : Items())
        if (auto* field = AsXMLReferenceObjectField(item); field && field->IDRefLookup())
            fields.append(field);
    return fields;
}

void TXMLReferenceObjectData::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceObject::Create(document, node, xpath);
    // Kept as text and not resolved here, unlike the selector of an object base.
    FSelectorID = ChildText(QStringLiteral("SelectorID"));
}

void TXMLReferenceObjectDataList::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceObjectMulti::Create(document, node, xpath);
    // One Create serves both kinds of list, because the derived classes choose the element name
    // and entry class in SetItemElementName.
    FItems = LoadNamedItems();
}

void TXMLReferenceDBDataList::SetItemElementName() {
    FItemElementName = QStringLiteral("DBInitData");
    FItemClass = &TXMLReferenceDBData::ClassRef();
}

void TXMLReferenceCfgDataList::SetItemElementName() {
    FItemElementName = QStringLiteral("CfgInitData");
    FItemClass = &TXMLReferenceCfgData::ClassRef();
}

// This and the casts below give nullptr for a null pointer or an object of another class, so
// callers can test and convert in one step.
TXMLReferenceObjectBase* AsXMLReferenceObjectBase(TObject* object) {
    return dynamic_cast<TXMLReferenceObjectBase*>(object);
}

TXMLReferenceBaseObjectBase* AsXMLReferenceBaseObjectBase(TObject* object) {
    return dynamic_cast<TXMLReferenceBaseObjectBase*>(object);
}

TXMLReferenceBaseObject* AsXMLReferenceBaseObject(TObject* object) {
    return dynamic_cast<TXMLReferenceBaseObject*>(object);
}

TXMLReferenceObjectTable* AsXMLReferenceObjectTable(TObject* object) {
    return dynamic_cast<TXMLReferenceObjectTable*>(object);
}

TXMLReferenceObjectObjectList* AsXMLReferenceObjectObjectList(TObject* object) {
    return dynamic_cast<TXMLReferenceObjectObjectList*>(object);
}
