/*
 * Builds arrays of field value records and fills the owning list of field value objects, where a
 * unique_ptr holds each new item until the list has it.
 */
#include "DataBaseCommon.h"

T_DEFINE_CLASS(TFieldValueObj, TObject)
T_DEFINE_CLASS(TFieldValueList, TList)

void AppendFieldValueArray(TFieldValueArray& array, const TFieldValueArray& more) {
    array.append(more);
}

void AddFieldValue(TFieldValueArray& array, const QString& fieldID, const Variant& value,
                   const QString& idReference) {
    array.append(TFieldValueRec{fieldID, value, idReference});
}

TFieldValueList::~TFieldValueList() {
    while (Count() > 0) {
        // Holds the item before its entry goes, so it is freed at the end of the pass, when the
        // list no longer refers to it.
        std::unique_ptr<TObject> item(Last());
        Delete(Count() - 1);
    }
}

TFieldValueObj* TFieldValueList::Append(std::unique_ptr<TFieldValueObj> item) {
    // Added before the release: should Add raise, the unique_ptr still frees the item.
    Add(item.get());
    return item.release();
}

TFieldValueObj* TFieldValueList::AddValue(const QString& fieldID, const Variant& value) {
    auto item = std::make_unique<TFieldValueObj>();
    item->FieldID = fieldID;
    item->Value = value;
    return Append(std::move(item));
}

TFieldValueObj* TFieldValueList::AddIDReference(const QString& fieldID, const QString& idReference) {
    auto item = std::make_unique<TFieldValueObj>();
    item->FieldID = fieldID;
    item->IDReference = idReference;
    return Append(std::move(item));
}

TFieldValueObj* TFieldValueList::GetItem(int index) const {
    return static_cast<TFieldValueObj*>(Items(index));
}

void TFieldValueList::TakeOver(std::unique_ptr<TFieldValueList>& other) {
    if (!other)
        return;
    for (TObject* item : *other)
        Add(item);
    // A list's destructor frees what it still holds, so the other list is emptied first; otherwise
    // the items just added here would dangle.
    while (other->Count() > 0)
        other->Delete(other->Count() - 1);
    other.reset();
}
