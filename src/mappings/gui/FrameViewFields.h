// The multi-field editor frame TFrame_ViewFields.
#pragma once

#include "views/FrameViewFieldDynamic.h"

#include <QList>

class TObjectBase;

// A field frame that edits several fields of one object, one per nested field view of its
// TXMLReferenceFieldsView definition. The object is the one its fields belong to: the container the
// builder gave it, else the object of its owner view. A descendant shows the nested fields in controls of
// its own, reports their edits with NestedValueChanged and answers their values in NestedValue.
class TFrame_ViewFields : public TFrame_ViewFieldDynamic {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewFields)
public:
    TFrame_ViewFields();

    // ---- virtual operations added here ----
    // The value the frame shows for the nested field view; Null at base.
    virtual Variant NestedValue(const TXMLReferenceFieldView* /*nested*/) { return Variant::Null(); }

    // ---- overrides ----
    // The values of the nested fields the frame shows.
    TFieldValueArray GetFieldValues() override;
    // Writes each nested field whose shown value differs; false when one is refused.
    bool WriteValue() override;

    // ---- other operations ----
    TObjectBase* EditedObject() const;
    // The nested field view of that ID; nil when the definition has none.
    TXMLReferenceFieldView* NestedDefinition(const QString& id) const;
    // The object's field that the nested field view names; nil when none.
    TFieldDynamic* NestedField(const TXMLReferenceFieldView* nested) const;
    TFieldDynamic* NestedField(const QString& id) const { return NestedField(NestedDefinition(id)); }
    // After a user edit of a nested field: written at once, only reported or shown again, as the edit
    // mode says.
    void NestedValueChanged();
};
