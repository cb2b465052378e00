// Definitions of configuration objects, groups, tables, lists, records and initial data.
#pragma once

#include "XMLReferenceSelector.h"
#include "foundation/XMLCommon.h"

class TXMLRefScriptConfigObject;
class TXMLRefVersionInfo;
class TXMLRefVersionSimpleInfoList;
class TXMLReferenceObjectFields;
class TXMLReferenceCfgDataList;
class TXMLReferenceDBDataList;

// A definition that can carry a script, a selector and a configuration-format window.
class TXMLReferenceObjectBase : public TXMLReferenceObjectMulti {
    T_DECLARE_CLASS(TXMLReferenceObjectBase)
public:
    using TXMLReferenceObjectMulti::TXMLReferenceObjectMulti;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;

    // The own script, else the nearest owning object base's; nullptr when none.
    TXMLRefScriptConfigObject* GetScript() const;
    TXMLRefScriptConfigObject* OwnScript() const { return FScript; }
    TXMLReferenceObjectSelectorDefs* SelectorDefs() const { return FSelectorDefs; }
    const QString& SelectorXPath() const { return FSelectorXPath; }
    const QString& SelectorID() const { return FSelectorID; }
    // The selector that decides when the definition applies; nullptr: it always applies.
    TXMLReferenceObjectSelector* Selector() const { return FSelector; }
    const TXmlNode& SelectorNode() const { return FSelectorNode; }
    int CfgVerInit() const { return FCfgVerInit; }
    int CfgVerFinal() const { return FCfgVerFinal; }
    TXMLRefVersionSimpleInfoList* CfgVerList() const { return FCfgVerList; }

    // The selector of that ID in the own "SelectorDefs", else in the owning object bases', nearest first.
    TXMLReferenceObjectSelector* FindSelectorByID(const QString& id) const;

private:
    void ReadSelector();
    void ReadConfigVersions();

    TXMLRefScriptConfigObject* FScript = nullptr;
    TXMLReferenceObjectSelectorDefs* FSelectorDefs = nullptr;
    QString FSelectorXPath;
    QString FSelectorID;
    TXMLReferenceObjectSelector* FSelector = nullptr;
    TXmlNode FSelectorNode;
    int FCfgVerInit = -1;
    int FCfgVerFinal = -1;
    TXMLRefVersionSimpleInfoList* FCfgVerList = nullptr;
};

// FindSelectorByID for a definition that is an object base; nullptr for any other.
TXMLReferenceObject* ResolveObjectSelectorID(TXMLReferenceObject* definition, const QString& id);

// The base of object and field definitions: captions, script events, tags and initial data, then the
// items.
class TXMLReferenceBaseObjectBase : public TXMLReferenceObjectBase {
    T_DECLARE_CLASS(TXMLReferenceBaseObjectBase)
public:
    using TXMLReferenceObjectBase::TXMLReferenceObjectBase;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;

    // The element name that "@CfgName" names in the module configuration file; empty when the class has
    // none.
    virtual QString DefaultElementName() const;
    // Set for definitions whose fields form one record.
    virtual bool IsRecord() const;

    const QString& OnInitNew() const { return FOnInitNew; }
    const QString& OnInitDefaults() const { return FOnInitDefaults; }
    const QString& DisplayName() const { return FDisplayName; }
    QString GetDisplayName() const { return FDisplayName; }
    TXMLRefVersionInfo* DBVer() const { return FDBVer; }
    TXMLReferenceCfgDataList* CfgInitDataList() const { return FCfgInitDataList; }
    TXMLReferenceDBDataList* DBInitDataList() const { return FDBInitDataList; }
    bool ReadOnly() const { return FReadOnly; }
    const QString& CfgTag() const { return FCfgTag; }
    const QString& CfgName() const { return FCfgName; }
    const QString& XMLDBTag() const { return FXMLDBTag; }
    // (CfgTag, empty, empty).
    const TXMLTagDescription& ValueDescription() const { return FValueDescription; }
    // The own element in the module configuration file.
    const TXMLTagDescription& CfgDescription() const { return FCfgDescription; }
    const TXMLTagDescriptionArray& CfgParentPath() const { return FCfgParentPath; }
    const TXMLTagDescriptionArray& DBParentPath() const { return FDBParentPath; }
    const TXMLReferenceObjectArray& Items() const { return FItems; }

protected:
    // Resolves "@Type" in the registry of the definition's kind.
    virtual void ReadType();

private:
    void ReadObjectWords();
    void ReadTagMapping();

    QString FOnInitNew;
    QString FOnInitDefaults;
    QString FDisplayName;
    TXMLRefVersionInfo* FDBVer = nullptr;
    TXMLReferenceCfgDataList* FCfgInitDataList = nullptr;
    TXMLReferenceDBDataList* FDBInitDataList = nullptr;
    bool FReadOnly = false;
    QString FCfgTag;
    QString FCfgName;
    QString FXMLDBTag;
    TXMLTagDescription FValueDescription;
    TXMLTagDescription FCfgDescription;
    TXMLTagDescriptionArray FCfgParentPath;
    TXMLTagDescriptionArray FDBParentPath;
    TXMLReferenceObjectArray FItems;
};

// An object definition: "@Type" in the object class registry, "Fields" and the child "Table", "Group" and
// "ObjectList" definitions.
class TXMLReferenceBaseObject : public TXMLReferenceBaseObjectBase {
    T_DECLARE_CLASS(TXMLReferenceBaseObject)
public:
    using TXMLReferenceBaseObjectBase::TXMLReferenceBaseObjectBase;
    TXMLReferenceObjectArray LoadItems() override;

    TXMLReferenceObjectFields* Fields() const { return FFields; }
    // The "Table", "Group" and "ObjectList" definitions in document order.
    const TXMLReferenceObjectArray& ChildObjects() const { return FChildObjects; }

protected:
    void ReadType() override;

private:
    TXMLReferenceObjectFields* FFields = nullptr;
    TXMLReferenceObjectArray FChildObjects;
};

class TXMLReferenceObjectGroup : public TXMLReferenceBaseObject {
    T_DECLARE_CLASS(TXMLReferenceObjectGroup)
public:
    using TXMLReferenceBaseObject::TXMLReferenceBaseObject;
    QString DefaultElementName() const override;
};

class TXMLReferenceRecordDef;
class TXMLReferenceObjectClassDef;

// A table or object list: at most one record and one class definition.
class TXMLReferenceObjectCollection : public TXMLReferenceBaseObject {
    T_DECLARE_CLASS(TXMLReferenceObjectCollection)
public:
    using TXMLReferenceBaseObject::TXMLReferenceBaseObject;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;

    virtual void LoadRecordDef();
    virtual void LoadClassDef();

    std::int32_t NCols() const { return FNCols; }
    TXMLReferenceRecordDef* RecordDef() const { return FRecordDef; }
    TXMLReferenceObjectClassDef* ClassDef() const { return FClassDef; }

private:
    std::int32_t FNCols = 0;
    TXMLReferenceRecordDef* FRecordDef = nullptr;
    TXMLReferenceObjectClassDef* FClassDef = nullptr;
};

// "Table": rows of its "RecordDef".
class TXMLReferenceObjectTable : public TXMLReferenceObjectCollection {
    T_DECLARE_CLASS(TXMLReferenceObjectTable)
public:
    using TXMLReferenceObjectCollection::TXMLReferenceObjectCollection;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;
    QString DefaultElementName() const override;
    std::int32_t MaxRows() const { return FMaxRows; }

private:
    std::int32_t FMaxRows = 0;
};

// "ObjectList": items of its "ClassDef".
class TXMLReferenceObjectObjectList : public TXMLReferenceObjectCollection {
    T_DECLARE_CLASS(TXMLReferenceObjectObjectList)
public:
    using TXMLReferenceObjectCollection::TXMLReferenceObjectCollection;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;
    std::int32_t MaxItems() const { return FMaxItems; }

private:
    std::int32_t FMaxItems = 0;
};

class TXMLReferenceRecordDef : public TXMLReferenceBaseObject {
    T_DECLARE_CLASS(TXMLReferenceRecordDef)
public:
    using TXMLReferenceBaseObject::TXMLReferenceBaseObject;
    bool IsRecord() const override;
};

class TXMLReferenceObjectClassDef : public TXMLReferenceBaseObject {
    T_DECLARE_CLASS(TXMLReferenceObjectClassDef)
public:
    using TXMLReferenceBaseObject::TXMLReferenceBaseObject;
    bool IsRecord() const override;
};

class TXMLReferenceObjectField;

// "Fields": its "Item" field definitions in document order.
class TXMLReferenceObjectFields : public TXMLReferenceBaseObject {
    T_DECLARE_CLASS(TXMLReferenceObjectFields)
public:
    using TXMLReferenceBaseObject::TXMLReferenceBaseObject;
    void SetItemElementName() override;
    // The field definitions that carry an "IDRefLookup", in order.
    QList<TXMLReferenceObjectField*> GetLookupFields() const;
};

// An initial-data entry: its "SelectorID"; its child elements are the data.
class TXMLReferenceObjectData : public TXMLReferenceObject {
    T_DECLARE_CLASS(TXMLReferenceObjectData)
public:
    using TXMLReferenceObject::TXMLReferenceObject;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;
    const QString& SelectorID() const { return FSelectorID; }

private:
    QString FSelectorID;
};

class TXMLReferenceDBData : public TXMLReferenceObjectData {
    T_DECLARE_CLASS(TXMLReferenceDBData)
public:
    using TXMLReferenceObjectData::TXMLReferenceObjectData;
};

class TXMLReferenceCfgData : public TXMLReferenceObjectData {
    T_DECLARE_CLASS(TXMLReferenceCfgData)
public:
    using TXMLReferenceObjectData::TXMLReferenceObjectData;
};

class TXMLReferenceObjectDataList : public TXMLReferenceObjectMulti {
    T_DECLARE_CLASS(TXMLReferenceObjectDataList)
public:
    using TXMLReferenceObjectMulti::TXMLReferenceObjectMulti;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;
    const TXMLReferenceObjectArray& Entries() const { return FItems; }

private:
    TXMLReferenceObjectArray FItems;
};

// "DBInitDataList": "DBInitData" entries.
class TXMLReferenceDBDataList : public TXMLReferenceObjectDataList {
    T_DECLARE_CLASS(TXMLReferenceDBDataList)
public:
    using TXMLReferenceObjectDataList::TXMLReferenceObjectDataList;
    void SetItemElementName() override;
};

// "CfgInitDataList": "CfgInitData" entries.
class TXMLReferenceCfgDataList : public TXMLReferenceObjectDataList {
    T_DECLARE_CLASS(TXMLReferenceCfgDataList)
public:
    using TXMLReferenceObjectDataList::TXMLReferenceObjectDataList;
    void SetItemElementName() override;
};

TXMLReferenceObjectBase* AsXMLReferenceObjectBase(TObject* object);
TXMLReferenceBaseObjectBase* AsXMLReferenceBaseObjectBase(TObject* object);
TXMLReferenceBaseObject* AsXMLReferenceBaseObject(TObject* object);
TXMLReferenceObjectTable* AsXMLReferenceObjectTable(TObject* object);
TXMLReferenceObjectObjectList* AsXMLReferenceObjectObjectList(TObject* object);
