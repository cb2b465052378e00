/*
 * Gives table columns a lookup manager of their own and fills a record's column list. A column
 * built from a field gets a manager that belongs to that field, one built from a definition gets a
 * column manager; both are handed the column through SetColumn, so that they can reach sibling
 * columns by name. A record builds its columns once, in its constructor, by letting the object or
 * else the list add them.
 */
#include "FieldInfo.h"

#include "BaseObject.h"
#include "FieldDynamic.h"
#include "FieldLookupManager.h"
#include "definitions/XMLReferenceField.h"

T_DEFINE_CLASS(TFieldInfo, TObject)
T_DEFINE_CLASS(TRecordFieldInfo, TFieldInfo)

TFieldInfo::TFieldInfo(TFieldInfoList* owner, TObject* context, TFieldDynamic* field)
    : FOwner(owner), FField(field), FDefinition(field ? field->FieldDefinition() : nullptr) {
    // A null field leaves the lookup manager empty, so LookupManager() returns null for such a
    // column.
    if (field) {
        FObject = field->GetParentConfigObject();
        FLookupManager = TFieldLookupManager::Create(context, true, field);
        FLookupManager->SetColumn(this);
    }
}

TFieldInfo::TFieldInfo(TFieldInfoList* owner, TObject* context, TXMLReferenceObjectField* definition,
                       TObjectBasic* object)
    : FOwner(owner), FDefinition(definition), FObject(object),
      FLookupManager(TFieldLookupManager::CreateForColumn(context, true, definition, object)) {
    FLookupManager->SetColumn(this);
}

TFieldInfo::~TFieldInfo() = default;

QString TFieldInfo::Name() const {
    if (FField)
        return FField->FieldName();
    return FDefinition ? FDefinition->ID() : QString();
}

TFieldInfo* TFieldInfo::FindSibling(const QString& name) const {
    return FOwner ? FOwner->Find(name) : nullptr;
}

TFieldInfo* TFieldInfoList::Find(const QString& name) const {
    for (const auto& item : FItems)
        if (item->Name() == name)
            return item.get();
    return nullptr;
}

void TRecordFieldInfoList::BuildFromObject(TObjectBasic* object, TObject* context) {
    if (auto* base = AsObjectBase(object))
        base->BuildRecordFieldInfos(context, *this);
}

void TRecordFieldInfoList::BuildFromList(TObjectListBase* list, TObject* context) {
    if (list)
        list->BuildRowFieldInfos(context, *this);
}

TRecordInfo::TRecordInfo(int index, TObjectBasic* object, TObjectListBase* list, TObject* context)
    : FIndex(index), FObject(object), FList(list) {
    // With neither object nor list the record has no columns, as BuildFromList ignores null.
    if (object)
        FFields.BuildFromObject(object, context);
    else
        FFields.BuildFromList(list, context);
}
