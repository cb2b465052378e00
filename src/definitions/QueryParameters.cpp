/*
 * Holds query parameters as name and value texts in a list that frees them with itself.
 */
#include "QueryParameters.h"

#include "objectmodel/FieldDynamic.h"

T_DEFINE_CLASS(TQueryParam, TObject)
T_DEFINE_CLASS(TQueryParams, TListBase)

TQueryParams::TQueryParams() = default;

TQueryParams::~TQueryParams() {
    while (Count() > 0) {
        std::unique_ptr<TObject> last(Items(Count() - 1));
        // Taking the entry out before the unique_ptr frees it leaves no dangling pointer in the
        // list.
        Delete(Count() - 1);
    }
}

TQueryParam* TQueryParams::Add(const QString& name, const QString& value) {
    auto param = std::make_unique<TQueryParam>();
    param->FieldID = name;
    param->Value = value;
    // The unique_ptr lets go only after the list has accepted the pointer, so a failing add leaks
    // nothing.
    TList::Add(param.get());
    return param.release();
}

TQueryParam* TQueryParams::AddObject(const QString& name, TFieldDynamic* field) {
    // The value is a snapshot; a later change of the field does not show in it.
    TQueryParam* param = Add(name, field ? field->GetValueStr() : QString());
    param->SetFieldDynamic(field);
    return param;
}

TQueryParam* TQueryParams::GetItem(int index) const {
    return static_cast<TQueryParam*>(Items(index));
}

int TQueryParams::IndexOf(const QString& name) const {
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->FieldID == name)
            return i;
    return -1;
}

TQueryParams* AsQueryParams(TObject* object) {
    return dynamic_cast<TQueryParams*>(object);
}
