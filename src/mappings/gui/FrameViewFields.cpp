/*
 * Edits several fields of one object in a single frame, linking each nested field view to the
 * object's field through its StructRefID. GetFieldValues gathers what a descendant shows, and
 * WriteValue passes on only the values that differ, in one call.
 */
#include "FrameViewFields.h"

#include "definitions/XMLReferenceFieldView.h"
#include "objectmodel/BaseObject.h"
#include "objectmodel/FieldDynamic.h"
#include "views/FormView.h"

T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewFields, TFrame_ViewFieldDynamic)

TFrame_ViewFields::TFrame_ViewFields() = default;

TObjectBase* TFrame_ViewFields::EditedObject() const {
    if (TObjectBase* object = ConfigurationObject())
        return object;
    // A form's single object comes first, then the first of its list; an empty list gives null.
    if (const auto* form = qobject_cast<const TForm_View*>(OwnerComponent()))
        return AsObjectBase(form->Obj() ? form->Obj() : form->Objs().value(0));
    if (const auto* frame = qobject_cast<const TFrame_View*>(OwnerComponent()))
        return AsObjectBase(frame->Obj());
    return nullptr;
}

TXMLReferenceFieldView* TFrame_ViewFields::NestedDefinition(const QString& id) const {
    for (TXMLReferenceFieldView* nested : ChildDefinitions())
        if (nested->ID() == id)
            return nested;
    return nullptr;
}

TFieldDynamic* TFrame_ViewFields::NestedField(const TXMLReferenceFieldView* nested) const {
    TObjectBase* object = EditedObject();
    return object && nested ? object->FindField(nested->StructRefID()) : nullptr;
}

TFieldValueArray TFrame_ViewFields::GetFieldValues() {
    TFieldValueArray values;
    for (TXMLReferenceFieldView* nested : ChildDefinitions()) {
        const Variant value = NestedValue(nested);
        // A Null value means the field is not shown, so it is never written.
        if (!value.IsNull() && !nested->StructRefID().isEmpty())
            values.append({nested->StructRefID(), value, QString()});
    }
    return values;
}

bool TFrame_ViewFields::WriteValue() {
    TObjectBase* object = EditedObject();
    if (!object)
        return false;
    TFieldValueArray changed;
    for (const TFieldValueRec& value : GetFieldValues())
        if (TFieldDynamic* field = object->FindField(value.FieldID);
            field && field->ValueDiffers(value.Value) != 0)
            changed.append(value);
    // Nothing to write counts as success. Values whose field the object lacks were dropped above.
    if (changed.isEmpty())
        return true;
    object->SetFieldValues(this, changed);
    return true;
}

void TFrame_ViewFields::NestedValueChanged() {
    // Filling the controls during an update is not a user edit.
    if (!IsUpdating())
        ValueChanged();
}
