// The named parameters of object queries.
#pragma once

#include "foundation/ListBaseObject.h"

#include <QString>

class TFieldDynamic;

// One parameter: its name, its value text and the field it was taken from.
class TQueryParam : public TObject {
    T_DECLARE_CLASS(TQueryParam)
public:
    QString Value;
    QString FieldID;
    TFieldDynamic* FieldDynamic() const { return FFieldDynamic; }
    void SetFieldDynamic(TFieldDynamic* field) { FFieldDynamic = field; }

private:
    TFieldDynamic* FFieldDynamic = nullptr;
};

// An ordered list of parameters that owns them.
class TQueryParams : public TListBase {
    T_DECLARE_CLASS(TQueryParams)
public:
    TQueryParams();
    // Frees the parameters from the last to the first.
    ~TQueryParams() override;

    TQueryParam* Add(const QString& name, const QString& value);
    // Value is the field's value text.
    TQueryParam* AddObject(const QString& name, TFieldDynamic* field);
    // Raises the list's index error outside 0 .. Count - 1.
    TQueryParam* GetItem(int index) const;
    // The first parameter with exactly that name; -1 when none.
    int IndexOf(const QString& name) const;
};

TQueryParams* AsQueryParams(TObject* object);
