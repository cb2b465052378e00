/*
 * Turns XML elements into a tree of definition objects and gives those objects their reading and
 * lookup helpers. CreateReference picks the class for an element, NewInstance makes the object and
 * runs its Create, and AddChild hands it to the parent's list, which owns it. Create fixes the
 * node, ID and manager and then loads the variable and constant lists, so derived classes can
 * resolve constants once the inherited Create has returned. Constant and variable lookups climb
 * from a definition through its owners to the manager. The Read helpers differ in whether a
 * failure raises, returns false or gives the default.
 */
#include "XMLReferenceBaseObject.h"

#include "ClassListRegisterer.h"
#include "XMLReferenceClassRegistry.h"
#include "XMLReferenceObjectManagerObject.h"
#include "XMLReferenceValueObject.h"
#include "foundation/Exceptions.h"
#include "foundation/MSXMLFunctions.h"
#include "foundation/Utilities.h"
#include "foundation/VersionObj.h"
#include "foundation/XMLBase.h"
#include "objectmodel/ErrorListObject.h"
#include "platform/AnsiCodec.h"
#include "platform/SysUtils.h"

#include <QFile>

#include <algorithm>

T_DEFINE_CLASS(TXMLReferenceBase, TListBase)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceObject, TXMLReferenceBase)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceObjectMulti, TXMLReferenceObject)

namespace {

// The definition class for an element: a fitting "RefClass", else the fitting definition class of its
// registered "Type", else the expected class.
const TClassRef& ChooseReferenceClass(const TClassRef& expected, const TXmlNode& element) {
    if (const TXmlNode refClass = element.AttributeNode(QStringLiteral("RefClass"))) {
        const TClassRef* c = FindReferenceClass(refClass.NodeValue());
        // An unknown or unfitting "RefClass" is passed over without an error, and "Type" gets its
        // turn. Whatever is returned inherits from the expected class, which the static casts of
        // callers such as LoadListsOnce rely on.
        if (c && c->InheritsFrom(TXMLReferenceObject::ClassRef()) && c->InheritsFrom(expected))
            return *c;
    }
    if (const TXmlNode type = element.AttributeNode(QStringLiteral("Type"))) {
        const TClassRefInfo* info = FindRegisteredClassInfo(type.NodeValue());
        if (info && info->DataClass && info->DataClass->InheritsFrom(expected))
            return *info->DataClass;
    }
    return expected;
}

TXmlNode FirstChildElement(const TXmlNode& node, const QString& name) {
    return FindChildNodeFrom(node, name, 0, true);
}

// The converted value of the node the XPath selects; the default when nothing is selected and, with
// swallow set, when selecting or converting fails.
template <class T, class Convert>
T ReadSelectedValue(const TXmlNode& node, const QString& xpath, bool swallow, const T& defaultValue,
                    const Convert& convert) {
    try {
        const TXmlNode selected = SelectSingleXMLNode(node, xpath);
        // The default stands for a node that is absent. A node with empty text still goes to the
        // converter, which may fail on it.
        return selected ? convert(TXMLReferenceBase::NodeValueText(selected)) : defaultValue;
    } catch (const std::exception&) {
        if (swallow)
            return defaultValue;
        throw;
    }
}

// Makes the definition's lists of the elements of that name unless it has them already.
template <class L>
void LoadListsOnce(TXMLReferenceBase& owner, const QString& elementName, QList<L*>& lists) {
    // Guards against a second set of children, because CreateChildren makes new objects on each
    // call.
    if (!lists.isEmpty())
        return;
    TXMLReferenceObjectArray made;
    owner.CreateChildren(elementName, L::ClassRef(), made);
    for (TXMLReferenceObject* list : made)
        lists.append(static_cast<L*>(list));
}

// The list with that ID, or the first one for an empty ID; nullptr when there is none.
template <class L> L* ListByID(const QList<L*>& lists, const QString& id) {
    if (id.isEmpty())
        return lists.isEmpty() ? nullptr : lists.first();
    // IDs are compared exactly, including case, and the first match wins.
    const auto found =
        std::find_if(lists.begin(), lists.end(), [&](const L* list) { return list->ID() == id; });
    return found == lists.end() ? nullptr : *found;
}

} // namespace

bool DefinitionBoolWord(const QString& text, bool defaultValue) {
    // Case does not matter, but surrounding blanks do: "YES" is true, while " yes" gives the
    // default.
    const QString word = text.toLower();
    if (word == u"yes" || word == u"true" || word == u"on" || word == u"1")
        return true;
    if (word == u"no" || word == u"false" || word == u"off" || word == u"0")
        return false;
    return defaultValue;
}

QString DefinitionErrorText(const QString& path, const QString& message, const QString& nodeXml) {
    return "Error at " + path + " " + message + "\r\n\r\n" + "Node contents: " + "\r\n\r\n" + nodeXml;
}

QString ResolveDefinitionFilePath(const QString& name, const QString& documentFileName) {
    // A name with a colon anywhere, such as a drive path, or with two leading backslashes is taken
    // as complete and keeps its backslashes.
    if (name.contains(QLatin1Char(':')) || name.startsWith(QStringLiteral("\\\\")))
        return name;
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.startsWith(QLatin1Char('/')))
        return path;
    QString folder = documentFileName;
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Keeps the document's folder with its slash: "Scripts\Main.txt" beside "C:\App\Def.XML"
    // becomes "C:/App/Scripts/Main.txt". With no slash in the document name, lastIndexOf gives -1,
    // the folder is empty and the path stays relative.
    return folder.left(folder.lastIndexOf(QLatin1Char('/')) + 1) + path;
}

bool ReadDefinitionTextFile(const QString& path, QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    text = FromAnsi(file.readAll());
    return true;
}

QString LastPathComponent(const QString& path) {
    // "A/B/C" gives "C", a name without a slash is returned whole, and "A/" gives an empty string.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

TXMLReferenceBase::TXMLReferenceBase(TObject* owner) : TListBase(owner) {
    // The list frees its children, which is why AddChild releases the unique_ptr into it.
    SetOwnsObjects(true);
}

TXMLReferenceBase::~TXMLReferenceBase() = default;

TXMLReferenceBase* TXMLReferenceBase::OwnerDefinition() const {
    return dynamic_cast<TXMLReferenceBase*>(Owner());
}

void TXMLReferenceBase::LoadVarList() {
    LoadListsOnce(*this, QStringLiteral("VarList"), FVarLists);
}

void TXMLReferenceBase::LoadConstList() {
    LoadListsOnce(*this, QStringLiteral("ConstList"), FConstLists);
}

void TXMLReferenceBase::InitClasses() {
    // Create calls this before it reads anything, so LoadStructRefs finds both classes set.
    FReferenceItemClass = &TXMLReferenceObject::ClassRef();
    FStructRefsClass = &TXMLReferenceObject::ClassRef();
}

void TXMLReferenceBase::LoadStructRefs(TXMLReferenceObjectArray& items) {
    items.clear();
    // Only the call that makes FStructRefs can fill items; once it exists, a further call returns
    // with items empty.
    if (FStructRefs || !FStructRefsClass || !FReferenceItemClass)
        return;
    if (CreateChildByPath(QStringLiteral("StructRefs"), *FStructRefsClass, FStructRefs))
        FStructRefs->CreateChildren(QStringLiteral("Reference"), *FReferenceItemClass, items);
}

TXMLReferenceObject* TXMLReferenceBase::FindConstant(const QString& name) {
    // Searches this definition's own list. TXMLReferenceObject has its own lookup, which climbs to
    // the owners.
    return FindValueInList(GetConstList(), name);
}

TXMLReferenceObject* TXMLReferenceBase::FindVariable(const QString& name) {
    return FindValueInList(GetVarList(), name);
}

std::unique_ptr<TXMLReferenceObject> TXMLReferenceBase::CreateReference(const TClassRef& expected,
                                                                        TXmlDocument* document,
                                                                        const TXmlNode& node,
                                                                        const QString& xpath) {
    // The element is resolved here just to choose the class. NewInstance gets the original node
    // and XPath, because the object stores both and FindChild later compares them.
    const TXmlNode element = xpath.isEmpty() ? node : SelectSingleXMLNode(node, xpath);
    if (!element)
        return nullptr;
    return TXMLReferenceObject::NewInstance(ChooseReferenceClass(expected, element), this, document, node,
                                            xpath);
}

TXMLReferenceObject* TXMLReferenceBase::AddChild(std::unique_ptr<TXMLReferenceObject> child) {
    // The pointer is taken before release empties the unique_ptr. It stays valid while the list
    // keeps the child.
    TXMLReferenceObject* added = child.get();
    Add(child.release());
    return added;
}

int TXMLReferenceBase::CreateChildren(const QString& elementName, const TClassRef& expected,
                                      TXMLReferenceObjectArray& items) {
    // Holds just the children made by this call. Calling it again for the same name adds further
    // objects to the list instead of returning the earlier ones.
    items.clear();
    for (const TXmlNode& element : FindChildNodes(FNode, elementName, 0, true))
        if (auto child = CreateReference(expected, FDocument, element, {}))
            items.append(AddChild(std::move(child)));
    return static_cast<int>(items.size());
}

bool TXMLReferenceBase::CreateChildByPath(const QString& elementName, const TClassRef& expected,
                                          TXMLReferenceObject*& child) {
    child = nullptr;
    // Requires a direct child of that name before the same name is used as an XPath, so a missing
    // element returns false with child set to null.
    if (!FirstChildElement(FNode, elementName))
        return false;
    if (auto made = CreateReference(expected, FDocument, FNode, elementName))
        child = AddChild(std::move(made));
    return child != nullptr;
}

TXMLReferenceObjectArray TXMLReferenceBase::CreateChildrenByTable(std::span<const TChildClassEntry> table,
                                                                  const TChildClaim& claim) {
    TXMLReferenceObjectArray items;
    for (TXmlNode child = FNode.FirstChild(); child; child = child.NextSibling()) {
        // The claim sees elements only and comes before the table. A claimed element is skipped
        // here even if the table names it.
        if (child.NodeType() != ntElement || (claim && claim(child)))
            continue;
        const QString name = child.NodeName();
        // The first table entry with the name wins. Walking the nodes rather than the table keeps
        // the result in document order, even when different element names are mixed.
        const auto entry = std::find_if(table.begin(), table.end(), [&name](const TChildClassEntry& e) {
            return name == QLatin1String(e.ElementName);
        });
        if (entry == table.end())
            continue;
        // Direct making takes the table's class as it stands; otherwise "RefClass" and "Type" on
        // the element may pick a derived class.
        auto made = entry->Making == TChildMaking::Direct
                        ? CreateOfClass(entry->ClassRef(), child)
                        : CreateReference(entry->ClassRef(), FDocument, child, {});
        // An entry with NoneText treats a missing object as an error and raises that text;
        // children added before it stay in the list. Without NoneText the element is passed over.
        if (made)
            items.append(AddChild(std::move(made)));
        else if (entry->NoneText)
            throw Exception(QString::fromUtf8(entry->NoneText));
    }
    return items;
}

std::unique_ptr<TXMLReferenceObject> TXMLReferenceBase::CreateOfClass(const TClassRef& classRef,
                                                                      const TXmlNode& element) {
    return TXMLReferenceObject::NewInstance(classRef, this, FDocument, element, {});
}

TXmlNode TXMLReferenceBase::FirstChildElementNamed(const QString& elementName) const {
    return FirstChildElement(FNode, elementName);
}

std::unique_ptr<TXMLReferenceObject> TXMLReferenceBase::CreateChildElement(const TClassRef& expected,
                                                                           const QString& elementName) {
    // The result is not added to the list, so the caller owns it. A missing element gives a null
    // node, and CreateReference then returns nullptr.
    return CreateReference(expected, FDocument, FirstChildElement(FNode, elementName), {});
}

TXMLReferenceObject* TXMLReferenceBase::FindChild(const TClassRef& classRef, const TXmlNode& node, int start,
                                                  const QString& xpath, int& index) const {
    for (int i = std::max(start, 0); i < Count(); ++i) {
        auto* child = static_cast<TXMLReferenceObject*>(Items(i));
        // Without an XPath the child's resolved node must be the same. With one, the XPath text
        // must match and so must the base node, except for a path starting with "/", which does
        // not depend on the base. Two different paths to one element therefore count as different
        // sources.
        const bool sameSource = xpath.isEmpty()
                                    ? SameXMLNode(child->Node(), node)
                                    : child->XPath() == xpath && (xpath.startsWith(QLatin1Char('/')) ||
                                                                  SameXMLNode(child->BaseNode(), node));
        if (sameSource && child->InheritsFrom(classRef)) {
            // The position lets a caller go on searching from index + 1; a failed search sets it
            // to -1.
            index = i;
            return child;
        }
    }
    index = -1;
    return nullptr;
}

TXMLReferenceObject* TXMLReferenceBase::FindOrCreateChild(const TClassRef& classRef, const TXmlNode& node,
                                                          const QString& xpath, bool create) {
    int index = -1;
    // An existing child is reused, so repeated lookups with the same class, node and XPath return
    // one object. The create flag matters only when none is found.
    if (TXMLReferenceObject* found = FindChild(classRef, node, 0, xpath, index))
        return found;
    if (!create)
        return nullptr;
    auto made = CreateReference(classRef, FDocument, node, xpath);
    return made ? AddChild(std::move(made)) : nullptr;
}

TXMLReferenceObject* TXMLReferenceBase::FindOrCreateByPath(const TClassRef& classRef, const QString& path,
                                                           bool create) {
    // Each leading "../" moves the search one owner up: "../../Field" asks the owner for
    // "../Field", and that one asks its own owner for "Field". If there is no owning definition,
    // the path is used unchanged against this node.
    if (path == u".." || path.startsWith(u"../"))
        if (TXMLReferenceBase* owner = OwnerDefinition())
            return owner->FindOrCreateByPath(classRef, path.mid(3), create);
    return FindOrCreateChild(classRef, FNode, path, create);
}

TXMLReferenceObjectArray TXMLReferenceBase::GetItems() const {
    TXMLReferenceObjectArray items;
    for (TObject* item : *this)
        items.append(static_cast<TXMLReferenceObject*>(item));
    // Copies the pointers only; the list still owns the objects. The casts rely on the list
    // holding TXMLReferenceObject children, which is what AddChild puts in.
    return items;
}

TXMLReferenceObjectArray TXMLReferenceBase::GetChildrenOfClass(const TClassRef& classRef) const {
    TXMLReferenceObjectArray items;
    for (TObject* item : *this)
        if (item->InheritsFrom(classRef))
            items.append(static_cast<TXMLReferenceObject*>(item));
    return items;
}

TXMLReferenceObject* TXMLReferenceBase::FirstChildOfClass(const TClassRef& classRef) const {
    for (TObject* item : *this)
        if (item->InheritsFrom(classRef))
            return static_cast<TXMLReferenceObject*>(item);
    return nullptr;
}

TXMLReferenceObject* TXMLReferenceBase::FindChildByNameAndID(const QString& elementName, const QString& id,
                                                             int start) const {
    // A negative start counts as 0, and a start past the end finds nothing.
    for (int i = std::max(start, 0); i < Count(); ++i) {
        auto* child = static_cast<TXMLReferenceObject*>(Items(i));
        if (child->ElementName() == elementName && child->ID() == id)
            return child;
    }
    return nullptr;
}

TXMLReferenceObject* TXMLReferenceBase::FindByID(const TXMLReferenceObjectArray& items, const QString& id,
                                                 int start) {
    for (qsizetype i = std::max(start, 0); i < items.size(); ++i)
        if (items[i] && items[i]->ID() == id)
            return items[i];
    return nullptr;
}

bool TXMLReferenceBase::EnsureErrorList() {
    // True tells the caller that the list was made by this call; later calls return false and keep
    // the existing list.
    if (FErrorList)
        return false;
    FErrorList = std::make_unique<TErrorListObject>(this);
    return true;
}

TXMLReferenceConstantList* TXMLReferenceBase::GetConstList(const QString& id) const {
    return ListByID(FConstLists, id);
}

TXMLReferenceVariableList* TXMLReferenceBase::GetVarList(const QString& id) const {
    return ListByID(FVarLists, id);
}

TXMLReferenceObject* TXMLReferenceBase::FindValueInList(const TXMLReferenceValueList* list,
                                                        const QString& name) {
    // A null list counts as an empty one, so callers can pass the result of GetConstList or
    // GetVarList unchecked.
    return list ? FindByID(list->Items(), name, 0) : nullptr;
}

bool TXMLReferenceBase::ReadBoolPath(const TXmlNode& node, const QString& xpath, bool swallow,
                                     bool defaultValue) const {
    return ReadSelectedValue(node, xpath, swallow, defaultValue, [defaultValue](const QString& text) {
        // A word that is not recognised gives the default without raising, whatever swallow says;
        // swallow covers a failing XPath.
        return DefinitionBoolWord(text, defaultValue);
    });
}

bool TXMLReferenceBase::ReadBoolAttribute(const TXmlNode& node, const QString& name, bool,
                                          bool defaultValue) const {
    const TXmlNode attribute = node.AttributeNode(name);
    return attribute ? DefinitionBoolWord(attribute.NodeValue(), defaultValue) : defaultValue;
}

bool TXMLReferenceBase::ReadChildBool(const TXmlNode& node, const QString& elementName,
                                      bool defaultValue) const {
    // Looks at direct children without an XPath. An element with empty or unknown text gives the
    // default, just like a missing one.
    const TXmlNode child = FirstChildElement(node, elementName);
    return child ? DefinitionBoolWord(NodeValueText(child), defaultValue) : defaultValue;
}

std::int32_t TXMLReferenceBase::ReadIntegerPath(const TXmlNode& node, const QString& xpath, bool swallow,
                                                std::int32_t defaultValue) const {
    // Text that is not a number raises unless swallow is set, in which case the default is
    // returned.
    return ReadSelectedValue(node, xpath, swallow, defaultValue, StrToInt);
}

bool TXMLReferenceBase::ReadIntegerPathFound(const TXmlNode& node, const QString& xpath,
                                             std::int32_t& value) const {
    // A failing XPath is reported as false, the same as a missing node or text that is not a
    // number.
    try {
        const TXmlNode selected = SelectSingleXMLNode(node, xpath);
        return selected && TryStrToInt(NodeValueText(selected), value);
    } catch (const std::exception&) {
        return false;
    }
}

bool TXMLReferenceBase::ReadIntegerAttribute(const TXmlNode& node, const QString& name,
                                             std::int32_t& value) const {
    const TXmlNode attribute = node.AttributeNode(name);
    // An attribute that is present but empty counts as not found.
    return attribute && !attribute.NodeValue().isEmpty() && TryStrToInt(attribute.NodeValue(), value);
}

std::int32_t TXMLReferenceBase::ReadChildInteger(const TXmlNode& node, const QString& elementName,
                                                 std::int32_t defaultValue) const {
    const TXmlNode child = FirstChildElement(node, elementName);
    // The default covers a missing child only; the text of an existing one must convert.
    return child ? StrToInt(NodeValueText(child)) : defaultValue;
}

QString TXMLReferenceBase::ReadTextPath(const TXmlNode& node, const QString& xpath, bool swallow,
                                        const QString& defaultValue) const {
    return ReadSelectedValue(node, xpath, swallow, defaultValue, [](const QString& text) { return text; });
}

bool TXMLReferenceBase::ReadTextPathFound(const TXmlNode& node, const QString& xpath, QString& text) const {
    // A failing XPath raises here, unlike in ReadIntegerPathFound. When nothing is selected, text
    // keeps the caller's value.
    const TXmlNode selected = SelectSingleXMLNode(node, xpath);
    if (selected)
        text = NodeValueText(selected);
    return !selected.IsNull();
}

bool TXMLReferenceBase::ReadAttribute(const TXmlNode& node, const QString& name, QString& text) const {
    const TXmlNode attribute = node.AttributeNode(name);
    // An attribute with an empty value still counts as present: text becomes empty and the result
    // is true. When it is absent, text is left alone, so a preset value survives.
    if (attribute)
        text = attribute.NodeValue();
    return !attribute.IsNull();
}

QString TXMLReferenceBase::ReadTextOrDefault(const TXmlNode& node, const QString& elementName,
                                             const QString& defaultValue) const {
    const TXmlNode child = FirstChildElement(node, elementName);
    // An existing but empty child gives empty text, not the default.
    return child ? NodeValueText(child) : defaultValue;
}

QString TXMLReferenceBase::ReadChildTextOrConst(const TXmlNode& node, const QString& elementName,
                                                const QString& defaultValue,
                                                const QString& constAttributeName) {
    const TXmlNode child = FirstChildElement(node, elementName);
    if (!child)
        return defaultValue;
    // A constant name takes precedence over the element's own text. If it leads to no string
    // constant, the default is returned and the element's text is not used as a fallback.
    const QString constName = child.AttributeValue(constAttributeName);
    if (constName.isEmpty())
        return NodeValueText(child);
    const TXMLReferenceConstantString* constant = AsConstantString(FindConstant(constName));
    return constant ? constant->Value() : defaultValue;
}

bool TXMLReferenceBase::ReadCSVPath(const TXmlNode& node, const QString& xpath, TStringArray& values) const {
    // Cleared first, so a false result leaves no values from an earlier read.
    values.clear();
    try {
        const TXmlNode selected = SelectSingleXMLNode(node, xpath);
        if (!selected)
            return false;
        values = SplitCommaSeparated(NodeValueText(selected));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TXMLReferenceBase::ReadCSVAttribute(const TXmlNode& node, const QString& name,
                                         TStringArray& values) const {
    values.clear();
    // Only a null node gives false. A missing or empty attribute gives true with no values, so the
    // result does not show whether the attribute exists.
    if (!node)
        return false;
    const QString text = node.AttributeValue(name);
    if (!text.isEmpty())
        values = SplitCommaSeparated(text);
    return true;
}

int TXMLReferenceBase::VersionWordOf(const QString& text, const QString& word) const {
    // Missing and empty text both arrive here as an empty string and give -1, meaning no version.
    // Other text must convert, or EXMLReference names the element and the word.
    if (text.isEmpty())
        return -1;
    int value = -1;
    if (StrToVersionWord(text, value) != 0)
        throw EXMLReference("Invalid version number '" + text + "' for attribute '" + FElementName + "@" +
                            word + "'");
    return value;
}

int TXMLReferenceBase::ReadVersionAttribute(const QString& name) const {
    return VersionWordOf(FNode.AttributeValue(name), name);
}

int TXMLReferenceBase::ReadVersionElement(const QString& elementName) const {
    return VersionWordOf(ReadTextOrDefault(FNode, elementName, QString()), elementName);
}

TXMLTagDescriptionArray TXMLReferenceBase::ReadTagDescriptionTable(const TXmlNode& node) const {
    TXMLTagDescriptionArray table;
    const auto childText = [](const TXmlNode& row, const QString& name) {
        // A cell that cannot be read counts as empty, so one bad "Attrib" or "Val" does not lose
        // the row.
        try {
            return NodeValueText(FirstChildElement(row, name));
        } catch (const std::exception&) {
            return QString();
        }
    };
    for (const TXmlNode& row : FindChildNodes(node, QStringLiteral("tr"), 0, true)) {
        TXMLTagDescription description{childText(row, QStringLiteral("Tag")),
                                       childText(row, QStringLiteral("Attrib")),
                                       childText(row, QStringLiteral("Val"))};
        // Rows with an empty "Tag" are dropped, which also covers a row whose "Tag" could not be
        // read.
        if (!description.Tag.isEmpty())
            table.append(description);
    }
    return table;
}

QString TXMLReferenceBase::NodeValueText(const TXmlNode& node) {
    return node.NodeValue();
}

QString TXMLReferenceBase::GetNodeValueChecked() const {
    try {
        return NodeValueText(FNode);
    } catch (Exception& e) {
        // The exception is caught by reference and rethrown with a bare throw, so its type is kept
        // and the new message, with path and node contents, travels on.
        e.SetMessage(FormatError(e));
        throw;
    }
}

QString TXMLReferenceBase::GetNodePath() const {
    // A definition selected by XPath reports the path of its DOM node; the others, and those
    // without a DOM node, report the path of FNode.
    if (!FXPath.isEmpty() && FDOMNode)
        return GetDOMNodePath(FDOMNode, false);
    return GetXMLNodePath(FNode, false);
}

QString TXMLReferenceBase::FormatError(const std::exception& failure) const {
    return DefinitionErrorText(GetNodePath(), ExceptionMessage(failure), FNode.Xml());
}

QString TXMLReferenceBase::ResolveFilePath(const QString& name) const {
    const auto* document = dynamic_cast<const TXMLBase*>(FDocument);
    // When the document is not a TXMLBase there is no folder to start from, and a relative name
    // stays relative.
    return ResolveDefinitionFilePath(name, document ? document->FileName() : QString());
}

void TXMLReferenceBase::ReadTypeFrom(const std::function<const TClassRef*(const QString&)>& find) {
    FTypeName = FNode.AttributeValue(QStringLiteral("Type"));
    // A type name that is not registered stays in FTypeName while the lookup decides FTypeClass,
    // so check the class before using it.
    FTypeClass = FTypeName.isEmpty() ? nullptr : find(FTypeName);
}

void TXMLReferenceBase::ReadFieldType() {
    // This and the three methods below differ only in the registry that is searched, so the same
    // "Type" text can mean a different class in each.
    ReadTypeFrom(FindFieldClass);
}

void TXMLReferenceBase::ReadFieldViewType() {
    ReadTypeFrom(FindFieldViewClass);
}

void TXMLReferenceBase::ReadObjectType() {
    ReadTypeFrom(FindObjectClass);
}

void TXMLReferenceBase::ReadViewType() {
    ReadTypeFrom(FindViewClass);
}

std::unique_ptr<TXMLReferenceObject> TXMLReferenceObject::NewInstance(const TClassRef& classRef,
                                                                      TObject* owner, TXmlDocument* document,
                                                                      const TXmlNode& node,
                                                                      const QString& xpath) {
    // Tested first, because CheckDefinitionClassCreatable lets classes outside this family pass
    // without an error.
    if (!classRef.InheritsFrom(TXMLReferenceObject::ClassRef()))
        RaiseCannotBeCreated(classRef);
    CheckDefinitionClassCreatable(classRef);
    // The check above has raised already if there is no factory, so the maker can be dereferenced.
    const auto* maker = classRef.Factory<TXMLReferenceMaker>();
    std::unique_ptr<TXMLReferenceObject> reference = (*maker)(owner);
    // Runs after construction so that the override of the actual class is reached. If it raises,
    // the unique_ptr frees the half-built object, which AddChild has not yet put in a list.
    reference->Create(document, node, xpath);
    return reference;
}

void TXMLReferenceObject::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    InitClasses();
    // Both casts look at the direct owner, and either may give null. An object deeper in the tree
    // takes the manager from its owner, whose Create must have set it by then.
    FOwnerObject = dynamic_cast<TXMLReferenceObject*>(Owner());
    FManager = dynamic_cast<TXMLReferenceObjectManager*>(Owner());
    if (!FManager && FOwnerObject)
        FManager = FOwnerObject->Manager();
    FDocument = document;
    FBaseNode = node;
    FXPath = xpath;
    // Without an XPath the base node is the definition's own node, and FDOMNode is not set here.
    if (xpath.isEmpty()) {
        FNode = node;
    } else {
        FNode = SelectSingleXMLNode(node, xpath);
        FDOMNode = SelectSingleDOMNode(node, xpath);
    }
    // With swallow set, a failing read leaves the ID empty instead of stopping the load.
    FID = ReadTextPath(FNode, QStringLiteral("@ID"), true, QString());
    FElementName = FNode.NodeName();
    ReadAttribute(FNode, QStringLiteral("StructRefID"), FStructRefID);
    // Keeps the part after the last slash: a "StructRefID" of "Unit/Port" gives the name "Port".
    // Without the attribute, nothing is read into the ID.
    FStructRefName = LastPathComponent(FStructRefID);
    ReadAttribute(FNode, QStringLiteral("StructRefID2"), FStructRefID2);
    FStructRefName2 = LastPathComponent(FStructRefID2);
    // These come last because CreateChildren needs FNode and FDocument, and the lists it makes
    // take their manager from this object.
    LoadVarList();
    LoadConstList();
}

TXMLReferenceObjectArray TXMLReferenceObject::LoadItemsOfClass(const QString& elementName,
                                                               const TClassRef* classRef) {
    TXMLReferenceObjectArray items;
    // An empty name or a null class yields an empty array, so a list with nothing configured loads
    // no items.
    if (!elementName.isEmpty() && classRef)
        CreateChildren(elementName, *classRef, items);
    return items;
}

TXMLReferenceObject* TXMLReferenceObject::FindConstant(const QString& name) {
    // The nearest definition wins: a constant here hides one of the same name further out.
    if (TXMLReferenceObject* found = FindValueInList(GetConstList(), name))
        return found;
    // The climb goes owner by owner, and the manager's list is searched at the topmost object. For
    // a field in an object directly under the manager, the order is field, object, manager.
    if (FOwnerObject)
        return FOwnerObject->FindConstant(name);
    return FManager ? FindValueInList(FManager->GetConstList(), name) : nullptr;
}

TXMLReferenceObject* TXMLReferenceObject::FindVariable(const QString& name) {
    // Follows the same nearest-first order as FindConstant, over the variable lists.
    if (TXMLReferenceObject* found = FindValueInList(GetVarList(), name))
        return found;
    if (FOwnerObject)
        return FOwnerObject->FindVariable(name);
    return FManager ? FindValueInList(FManager->GetVarList(), name) : nullptr;
}

// Does nothing here; a derived class sets FItemElementName and FItemClass in it.
void TXMLReferenceObjectMulti::SetItemElementName() {}

TXMLReferenceObjectArray TXMLReferenceObjectMulti::LoadItems() {
    return LoadItemsOfClass(FItemElementName, FItemClass);
}

TXMLReferenceObjectArray TXMLReferenceObjectMulti::LoadNamedItems() {
    // Must run before LoadItems, which reads the name and class it sets.
    SetItemElementName();
    return LoadItems();
}

TXMLReferenceBase* AsReferenceBase(TObject* object) {
    // Gives nullptr for null and for an object of another class, so callers have to test the
    // result.
    return dynamic_cast<TXMLReferenceBase*>(object);
}

TXMLReferenceObject* AsReferenceObject(TObject* object) {
    return dynamic_cast<TXMLReferenceObject*>(object);
}

const TClassRef* AsReferenceObjectClass(const TClassRef* classRef) {
    // Returns the class unchanged when it is a definition class and nullptr otherwise, including
    // for null.
    return classRef && classRef->InheritsFrom(TXMLReferenceObject::ClassRef()) ? classRef : nullptr;
}

void RaiseCannotBeCreated(const TClassRef& classRef) {
    throw EXMLReference("Definition class '" + classRef.ClassName() + "' cannot be created");
}

void CheckDefinitionClassCreatable(const TClassRef& classRef) {
    // Raises for a definition class registered without a maker. Other classes pass, so this alone
    // does not prove that a class can be created.
    if (AsReferenceObjectClass(&classRef) && !classRef.Factory<TXMLReferenceMaker>())
        RaiseCannotBeCreated(classRef);
}
