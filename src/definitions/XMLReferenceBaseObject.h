// The definition tree's base classes, the factory that builds them and the definition word readers.
#pragma once

#include "foundation/CommonTypesAndConstants.h"
#include "foundation/ListBaseObject.h"
#include "foundation/XMLCommon.h"
#include "platform/XmlDom.h"

#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <span>

class TErrorListObject;
class TXMLReferenceObject;
class TXMLReferenceObjectManager;
class TXMLReferenceValueList;
class TXMLReferenceConstantList;
class TXMLReferenceVariableList;

using TXMLReferenceObjectArray = QList<TXMLReferenceObject*>;

// The definition words "yes", "true", "on", "1" and "no", "false", "off", "0" in any case; any other
// text gives the default.
bool DefinitionBoolWord(const QString& text, bool defaultValue);
// "Error at <path> <message>", a blank line, "Node contents: ", a blank line and the element's XML.
QString DefinitionErrorText(const QString& path, const QString& message, const QString& nodeXml);
// A name with a drive colon, a leading "\\" or a leading "/" (after "\" became "/") stays as it is; any
// other name is put into the folder of the document file.
QString ResolveDefinitionFilePath(const QString& name, const QString& documentFileName);
// Reads a text file that a definition names, as ANSI; false when it cannot be opened.
bool ReadDefinitionTextFile(const QString& path, QString& text);
// The text after the last "/", or the whole path.
QString LastPathComponent(const QString& path);

// The base of every definition: a list of the child definitions it owns, bound to one element of a
// definition document, with the constant and variable lists of that element and the readers with which
// definitions read their elements.
class TXMLReferenceBase : public TListBase {
    T_DECLARE_CLASS(TXMLReferenceBase)
public:
    explicit TXMLReferenceBase(TObject* owner);
    ~TXMLReferenceBase() override;

    // How a row of a child table makes its definition: by the factory with the row's class as the
    // expected class, or directly of exactly that class.
    enum class TChildMaking : std::uint8_t { Factory, Direct };
    // One row of a table that maps child element names to definition classes. With NoneText set, an
    // element for which the factory yields nothing raises Exception(NoneText).
    struct TChildClassEntry {
        const char* ElementName;
        const TClassRef& (*ClassRef)();
        TChildMaking Making = TChildMaking::Factory;
        const char* NoneText = nullptr;
    };
    // Asked first for every child element; true when the caller has taken the element.
    using TChildClaim = std::function<bool(const TXmlNode& element)>;

    TErrorListObject* ErrorList() const { return FErrorList.get(); }

    const QList<TXMLReferenceVariableList*>& VarLists() const { return FVarLists; }
    const QList<TXMLReferenceConstantList*>& ConstLists() const { return FConstLists; }
    const TXmlNode& BaseNode() const { return FBaseNode; }
    const TXmlNode& Node() const { return FNode; }
    const TXmlNode& DOMNode() const { return FDOMNode; }
    const QString& XPath() const { return FXPath; }
    TXmlDocument* Document() const { return FDocument; }
    const QString& StructRefID() const { return FStructRefID; }
    const QString& StructRefName() const { return FStructRefName; }
    const QString& StructRefID2() const { return FStructRefID2; }
    const QString& StructRefName2() const { return FStructRefName2; }
    const TClassRef* ReferenceItemClass() const { return FReferenceItemClass; }
    const TClassRef* StructRefsClass() const { return FStructRefsClass; }
    TXMLReferenceObject* StructRefs() const { return FStructRefs; }
    const QString& ID() const { return FID; }
    const QString& ElementName() const { return FElementName; }
    const QString& TypeName() const { return FTypeName; }
    const TClassRef* TypeClass() const { return FTypeClass; }
    // The owner when it is a definition, else nullptr.
    TXMLReferenceBase* OwnerDefinition() const;
    // The nearest definition up the owner chain that is a T, else nullptr.
    template <class T> T* OwnerDefinitionOf() const {
        for (TXMLReferenceBase* owner = OwnerDefinition(); owner; owner = owner->OwnerDefinition())
            if (auto* found = dynamic_cast<T*>(owner))
                return found;
        return nullptr;
    }

    virtual void LoadVarList();
    virtual void LoadConstList();
    virtual void InitClasses();
    virtual void LoadStructRefs(TXMLReferenceObjectArray& items);
    virtual TXMLReferenceObject* FindConstant(const QString& name);
    virtual TXMLReferenceObject* FindVariable(const QString& name);

    // The factory: a new definition, owned by the caller and not yet a child; nullptr when the XPath
    // selects nothing or the node is nil. The class comes from the element's "RefClass", then its "Type",
    // else it is the expected class.
    std::unique_ptr<TXMLReferenceObject> CreateReference(const TClassRef& expected, TXmlDocument* document,
                                                         const TXmlNode& node, const QString& xpath);
    // Child definitions for every child element of exactly that name, in document order; the count.
    int CreateChildren(const QString& elementName, const TClassRef& expected,
                       TXMLReferenceObjectArray& items);
    bool CreateChildByPath(const QString& elementName, const TClassRef& expected,
                           TXMLReferenceObject*& child);
    // The same with T as the expected class; the child, or nullptr.
    template <class T> T* CreateChildByPath(const QString& elementName) {
        TXMLReferenceObject* child = nullptr;
        CreateChildByPath(elementName, T::ClassRef(), child);
        return static_cast<T*>(child);
    }
    // Not added as a child.
    std::unique_ptr<TXMLReferenceObject> CreateChildElement(const TClassRef& expected,
                                                            const QString& elementName);
    // The first child from start that was made by this XPath (relative to the same node unless it
    // begins with "/") or, without XPath, for this node, and is of the class; index -1 when none.
    TXMLReferenceObject* FindChild(const TClassRef& classRef, const TXmlNode& node, int start,
                                   const QString& xpath, int& index) const;
    TXMLReferenceObject* FindOrCreateChild(const TClassRef& classRef, const TXmlNode& node,
                                           const QString& xpath, bool create);
    // Climbs to the owner for each leading ".." step; the rest is an XPath relative to Node.
    TXMLReferenceObject* FindOrCreateByPath(const TClassRef& classRef, const QString& path, bool create);
    template <class T> T* FindOrCreateByPath(const QString& path, bool create) {
        return static_cast<T*>(FindOrCreateByPath(T::ClassRef(), path, create));
    }
    TXMLReferenceObjectArray GetItems() const;
    TXMLReferenceObjectArray GetChildrenOfClass(const TClassRef& classRef) const;
    TXMLReferenceObject* FirstChildOfClass(const TClassRef& classRef) const;
    TXMLReferenceObject* FindChildByNameAndID(const QString& elementName, const QString& id, int start) const;
    static TXMLReferenceObject* FindByID(const TXMLReferenceObjectArray& items, const QString& id, int start);
    // Creates the error list when missing; true when it was created now.
    bool EnsureErrorList();

    // The list with that ID, or the first one for an empty ID; nullptr when there is none.
    TXMLReferenceConstantList* GetConstList(const QString& id = {}) const;
    TXMLReferenceVariableList* GetVarList(const QString& id = {}) const;
    static TXMLReferenceObject* FindValueInList(const TXMLReferenceValueList* list, const QString& name);

    // Readers. With swallow set a read failure gives the default; without it the failure passes on.
    bool ReadBoolPath(const TXmlNode& node, const QString& xpath, bool swallow, bool defaultValue) const;
    bool ReadBoolAttribute(const TXmlNode& node, const QString& name, bool swallow, bool defaultValue) const;
    bool ReadChildBool(const TXmlNode& node, const QString& elementName, bool defaultValue) const;
    std::int32_t ReadIntegerPath(const TXmlNode& node, const QString& xpath, bool swallow,
                                 std::int32_t defaultValue) const;
    bool ReadIntegerPathFound(const TXmlNode& node, const QString& xpath, std::int32_t& value) const;
    bool ReadIntegerAttribute(const TXmlNode& node, const QString& name, std::int32_t& value) const;
    std::int32_t ReadChildInteger(const TXmlNode& node, const QString& elementName,
                                  std::int32_t defaultValue) const;
    QString ReadTextPath(const TXmlNode& node, const QString& xpath, bool swallow,
                         const QString& defaultValue) const;
    bool ReadTextPathFound(const TXmlNode& node, const QString& xpath, QString& text) const;
    bool ReadAttribute(const TXmlNode& node, const QString& name, QString& text) const;
    QString ReadTextOrDefault(const TXmlNode& node, const QString& elementName,
                              const QString& defaultValue) const;
    // The text of the own element's first child of that name; empty without one.
    QString ChildText(const QString& elementName) const { return ReadTextOrDefault(FNode, elementName, {}); }
    QString ReadChildTextOrConst(const TXmlNode& node, const QString& elementName,
                                 const QString& defaultValue, const QString& constAttributeName);
    bool ReadCSVPath(const TXmlNode& node, const QString& xpath, TStringArray& values) const;
    bool ReadCSVAttribute(const TXmlNode& node, const QString& name, TStringArray& values) const;
    // The attribute of the own element as a version word; -1 when missing or empty.
    int ReadVersionAttribute(const QString& name) const;
    // The first child element of that name as a version word; -1 when missing or empty.
    int ReadVersionElement(const QString& elementName) const;
    // The "tr" rows' "Tag", "Attrib" and "Val" children; rows without "Tag" are dropped.
    TXMLTagDescriptionArray ReadTagDescriptionTable(const TXmlNode& node) const;
    static QString NodeValueText(const TXmlNode& node);
    QString GetNodeValueChecked() const;
    QString GetNodePath() const;
    QString FormatError(const std::exception& failure) const;
    // A name with a drive colon, a leading "\\" or a leading "/" as it is; any other name in the folder
    // of the document's file ("\" separators become "/").
    QString ResolveFilePath(const QString& name) const;
    void ReadFieldType();
    void ReadFieldViewType();
    void ReadObjectType();
    void ReadViewType();

protected:
    // A child definition for every child element that the table names, in document order; elements the
    // claim takes and elements the table does not name are skipped.
    TXMLReferenceObjectArray CreateChildrenByTable(std::span<const TChildClassEntry> table,
                                                   const TChildClaim& claim = {});
    // Makes the definition a child; returns it.
    TXMLReferenceObject* AddChild(std::unique_ptr<TXMLReferenceObject> child);
    // A definition of exactly that class on the element (no factory choice), owned by the caller.
    std::unique_ptr<TXMLReferenceObject> CreateOfClass(const TClassRef& classRef, const TXmlNode& element);
    // A child of exactly class T on the first child element of that name; nullptr without one.
    template <class T> T* CreateDirectChild(const QString& elementName) {
        const TXmlNode element = FirstChildElementNamed(elementName);
        return element ? static_cast<T*>(AddChild(CreateOfClass(T::ClassRef(), element))) : nullptr;
    }
    TXmlNode FirstChildElementNamed(const QString& elementName) const;
    void ReadTypeFrom(const std::function<const TClassRef*(const QString&)>& find);
    // The text as a version word, -1 for an empty text; a malformed one raises, naming the word.
    int VersionWordOf(const QString& text, const QString& word) const;

    std::unique_ptr<TErrorListObject> FErrorList;
    QList<TXMLReferenceVariableList*> FVarLists;
    QList<TXMLReferenceConstantList*> FConstLists;
    TXmlNode FBaseNode;
    TXmlNode FNode;
    TXmlNode FDOMNode;
    QString FXPath;
    TXmlDocument* FDocument = nullptr;
    QString FStructRefID;
    QString FStructRefName;
    QString FStructRefID2;
    QString FStructRefName2;
    const TClassRef* FReferenceItemClass = nullptr;
    const TClassRef* FStructRefsClass = nullptr;
    TXMLReferenceObject* FStructRefs = nullptr;
    QString FID;
    QString FElementName;
    QString FTypeName;
    const TClassRef* FTypeClass = nullptr;
};

// Every definition below the root. Definitions are made by the factory through the class's maker and
// then constructed by the virtual Create, which each class extends after calling the inherited one.
class TXMLReferenceObject : public TXMLReferenceBase {
    T_DECLARE_CLASS(TXMLReferenceObject)
public:
    using TXMLReferenceBase::TXMLReferenceBase;

    // Makes a definition of the class and runs its Create; the class must have a maker.
    static std::unique_ptr<TXMLReferenceObject> NewInstance(const TClassRef& classRef, TObject* owner,
                                                            TXmlDocument* document, const TXmlNode& node,
                                                            const QString& xpath);

    virtual void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath);
    TXMLReferenceObjectArray LoadItemsOfClass(const QString& elementName, const TClassRef* classRef);

    TXMLReferenceObjectManager* Manager() const { return FManager; }
    TXMLReferenceObject* OwnerObject() const { return FOwnerObject; }

    TXMLReferenceObject* FindConstant(const QString& name) override;
    TXMLReferenceObject* FindVariable(const QString& name) override;

private:
    TXMLReferenceObjectManager* FManager = nullptr;
    TXMLReferenceObject* FOwnerObject = nullptr;
};

// A definition whose child elements of one name are its items.
class TXMLReferenceObjectMulti : public TXMLReferenceObject {
    T_DECLARE_CLASS(TXMLReferenceObjectMulti)
public:
    using TXMLReferenceObject::TXMLReferenceObject;

    const QString& ItemElementName() const { return FItemElementName; }
    const TClassRef* ItemClass() const { return FItemClass; }

    virtual void SetItemElementName();
    virtual TXMLReferenceObjectArray LoadItems();

protected:
    // SetItemElementName, then LoadItems.
    TXMLReferenceObjectArray LoadNamedItems();

    QString FItemElementName;
    const TClassRef* FItemClass = nullptr;
};

using TXMLReferenceMaker = std::unique_ptr<TXMLReferenceObject>(TObject* owner);

template <class T> bool SetReferenceMaker(const TClassRef& classRef) {
    classRef.SetFactory<TXMLReferenceMaker>(
        std::function<TXMLReferenceMaker>([](TObject* owner) { return std::make_unique<T>(owner); }));
    return true;
}

// Defines the metaclass of a definition class together with its maker (pair with T_DECLARE_CLASS).
#define T_DEFINE_REFERENCE_CLASS(Class, Parent)                                                              \
    const TClassRef& Class::ClassRef() {                                                                     \
        static const TClassRef ref(QStringLiteral(#Class), &Parent::ClassRef());                             \
        static const bool hasMaker = SetReferenceMaker<Class>(ref);                                          \
        (void)hasMaker;                                                                                      \
        return ref;                                                                                          \
    }

TXMLReferenceBase* AsReferenceBase(TObject* object);
TXMLReferenceObject* AsReferenceObject(TObject* object);
// The class when it is TXMLReferenceObject or a descendant, else nullptr.
const TClassRef* AsReferenceObjectClass(const TClassRef* classRef);
// Raises EXMLReference "Definition class '<name>' cannot be created".
[[noreturn]] void RaiseCannotBeCreated(const TClassRef& classRef);
// Raises that failure for a definition class (TXMLReferenceObject or a descendant) without its maker, so
// that registering it fails rather than the first document that names it.
void CheckDefinitionClassCreatable(const TClassRef& classRef);
