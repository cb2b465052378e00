// Field value records: one value for one field named by name or path, their array, object form and list.
#pragma once

#include "foundation/Variant.h"
#include "platform/PointerList.h"

#include <QList>
#include <QString>

#include <memory>

struct TFieldValueRec {
    QString FieldID;     // the field's name, or a path to a field
    Variant Value;       // Unassigned or Null when only a reference is given
    QString IDReference; // the reference or display text of the value; empty when none
};
using TFieldValueArray = QList<TFieldValueRec>;

// Appends copies of all records of the second array, in order.
void AppendFieldValueArray(TFieldValueArray& array, const TFieldValueArray& more);
void AddFieldValue(TFieldValueArray& array, const QString& fieldID, const Variant& value,
                   const QString& idReference);

class TFieldValueObj : public TObject {
    T_DECLARE_CLASS(TFieldValueObj)
public:
    QString FieldID;
    Variant Value;
    QString IDReference;
};

// An ordered pointer list that owns its items and frees them from the last to the first.
class TFieldValueList : public TList {
    T_DECLARE_CLASS(TFieldValueList)
public:
    TFieldValueList() = default;
    ~TFieldValueList() override;

    // A new item with the field and a copy of the value (no reference).
    TFieldValueObj* AddValue(const QString& fieldID, const Variant& value);
    // A new item with the field and the reference; its value stays Unassigned.
    TFieldValueObj* AddIDReference(const QString& fieldID, const QString& idReference);
    // Raises EListError outside 0..Count-1.
    TFieldValueObj* GetItem(int index) const;
    // Appends the other list's items in order and frees the other list; nil: nothing.
    void TakeOver(std::unique_ptr<TFieldValueList>& other);

private:
    TFieldValueObj* Append(std::unique_ptr<TFieldValueObj> item);
};
