// Column descriptors of table views: one per looked-up field of a record or per field of a list's rows.
#pragma once

#include "platform/ClassRef.h"

#include <QString>

#include <memory>
#include <vector>

class TFieldDynamic;
class TFieldInfoList;
class TFieldLookupManager;
class TObjectBasic;
class TObjectListBase;
class TXMLReferenceObjectField;

// One column: a field, or a field definition over an object, with a lookup manager of its own.
class TFieldInfo : public TObject {
    T_DECLARE_CLASS(TFieldInfo)
public:
    TFieldInfo(TFieldInfoList* owner, TObject* context, TFieldDynamic* field);
    TFieldInfo(TFieldInfoList* owner, TObject* context, TXMLReferenceObjectField* definition,
               TObjectBasic* object);
    ~TFieldInfo() override;

    TFieldDynamic* Field() const { return FField; }
    TXMLReferenceObjectField* Definition() const { return FDefinition; }
    TObjectBasic* Object() const { return FObject; }
    TFieldInfoList* Owner() const { return FOwner; }
    TFieldLookupManager* LookupManager() const { return FLookupManager.get(); }
    // The field's name, else the definition's "@ID".
    QString Name() const;
    // The column of the owning list with that name; nil when none.
    TFieldInfo* FindSibling(const QString& name) const;

private:
    TFieldInfoList* FOwner;
    TFieldDynamic* FField = nullptr;
    TXMLReferenceObjectField* FDefinition = nullptr;
    TObjectBasic* FObject = nullptr;
    std::unique_ptr<TFieldLookupManager> FLookupManager;
};

class TRecordFieldInfo : public TFieldInfo {
    T_DECLARE_CLASS(TRecordFieldInfo)
public:
    using TFieldInfo::TFieldInfo;
};

// The columns of one object or one list; owns them.
class TFieldInfoList {
public:
    virtual ~TFieldInfoList() = default;

    int Count() const { return int(FItems.size()); }
    TFieldInfo* Item(int index) const { return FItems.at(std::size_t(index)).get(); }
    // The first column with that name (case-sensitive); nil when none.
    TFieldInfo* Find(const QString& name) const;
    void Add(std::unique_ptr<TFieldInfo> item) { FItems.push_back(std::move(item)); }

private:
    std::vector<std::unique_ptr<TFieldInfo>> FItems;
};

class TRecordFieldInfoList : public TFieldInfoList {
public:
    // The looked-up fields of the object (TObjectBase::BuildRecordFieldInfos).
    void BuildFromObject(TObjectBasic* object, TObject* context);
    // One column per field definition of the list's rows (TObjectListBase::BuildRowFieldInfos).
    void BuildFromList(TObjectListBase* list, TObject* context);
};

// A row of a table view: an object or a list, the list that holds the object, and its columns, built from
// the object when one is given, else from the list.
class TRecordInfo {
public:
    TRecordInfo(int index, TObjectBasic* object, TObjectListBase* list, TObject* context);

    int Index() const { return FIndex; }
    TObjectBasic* Object() const { return FObject; }
    TObjectListBase* List() const { return FList; }
    TRecordFieldInfoList& Fields() { return FFields; }
    TFieldInfo* Find(const QString& name) const { return FFields.Find(name); }

private:
    int FIndex;
    TObjectBasic* FObject;
    TObjectListBase* FList;
    TRecordFieldInfoList FFields;
};
