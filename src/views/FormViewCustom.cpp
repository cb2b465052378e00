/*
 * Turns the objects and container given to a form into a build mode, a custom object and a list,
 * and later writes values back through them. ObjectAssigned has to have run before
 * CreateRecordInfo or ApplyValues, since both read the object and list it stores. ApplyValues asks
 * the virtual GetFieldValues for the values, which gives none here, so a descendant that edits
 * fields has to override it.
 */
#include "FormViewCustom.h"

#include "FrameView.h"
#include "definitions/XMLReferenceFieldView.h"
#include "objectmodel/BaseObject.h"
#include "objectmodel/FieldDynamic.h"
#include "objectmodel/FieldInfo.h"

T_DEFINE_REFERENCE_CLASS(TXMLReferenceFormCustomView, TXMLReferenceFormView)
T_DEFINE_FORM_VIEW_CLASS(TForm_ViewCustom, TForm_View)

QList<TXMLReferenceFieldView*> TXMLReferenceFormCustomView::FieldViews() const {
    QList<TXMLReferenceFieldView*> fieldViews;
    for (TXMLReferenceObject* child : Views())
        if (auto* fieldView = AsXMLReferenceFieldView(child))
            fieldViews.append(fieldView);
    return fieldViews;
}

TForm_ViewCustom::TForm_ViewCustom() = default;

TForm_ViewCustom::~TForm_ViewCustom() = default;

void TForm_ViewCustom::BuildFromDefinition() {
    TForm_View::BuildFromDefinition();
    if (EffectiveDefinition())
        BindDesignFrames();
}

void TForm_ViewCustom::AfterConstruction() {
    TForm_View::AfterConstruction();
    // A set Obj decides first, whatever Objs holds. With no Obj, one entry in Objs gives
    // bmOneObject, three give bmSeveralObjects and none gives bmNewObject.
    if (Obj() || Objs().size() == 1)
        FBuildMode = bmOneObject;
    else
        FBuildMode = Objs().isEmpty() ? bmNewObject : bmSeveralObjects;
    LoadFromObject();
}

void TForm_ViewCustom::ObjectAssigned() {
    TForm_View::ObjectAssigned();
    // Objs goes before Obj: with Obj A and Objs {B, C} the custom object is B.
    FCustomObject = AsObjectBase(Objs().isEmpty() ? Obj() : Objs().first());
    FList = AsObjectListBase(Container());
}

bool TForm_ViewCustom::AllowChildRescale(QObject* /*child*/) {
    return true;
}

void TForm_ViewCustom::GetFieldValues(TFieldValueArray& values) {
    values.clear();
}

bool TForm_ViewCustom::GetPresetValue(const QString& /*name*/, QString& /*text*/) {
    return false;
}

TRecordInfo* TForm_ViewCustom::GetRecordInfo() {
    CreateRecordInfo();
    return FRecordInfo.get();
}

void TForm_ViewCustom::CreateRecordInfo() {
    if (FRecordInfo)
        return;
    // The object is asked before the list when both are there. With neither, the pointer stays
    // null and a later call tries again.
    if (FCustomObject)
        FRecordInfo = FCustomObject->CreateRecordInfo(this);
    else if (FList)
        FRecordInfo = FList->CreateRowInfo(this);
}

std::uint8_t TForm_ViewCustom::BindFieldFrame(TFrame_View* frame, TXMLReferenceFieldView* definition,
                                              TViewEditMode editMode) {
    TObjectBase* object = AsObjectBase(Obj());
    // Without an object or a definition the lookup is skipped and the frame is bound to a null
    // field.
    TFieldDynamic* field = object && definition ? object->FindField(definition->StructRefID()) : nullptr;
    if (frame)
        frame->BindDefinition(definition, field, this, Container(), editMode);
    return FBuildMode;
}

bool TForm_ViewCustom::ApplyValues() {
    if (FBuildMode == bmOneObject && FCustomObject) {
        TFieldValueArray values;
        GetFieldValues(values);
        FCustomObject->SetFieldValues(this, values);
        return true;
    }
    if (FBuildMode == bmNewObject && FList) {
        TFieldValueArray values;
        GetFieldValues(values);
        FList->AddItemWithValues(this, values, true);
        return true;
    }
    return false;
}

TForm_ViewCustom* AsFormViewCustom(QObject* object) {
    return qobject_cast<TForm_ViewCustom*>(object);
}
