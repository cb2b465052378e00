/*
 * Links the frames a custom frame places itself to the fields of its object. The inherited build
 * comes first, then BindDesignFrames, from which a derived frame can call BindFieldFrame for each
 * field view. Loading waits for AfterConstruction, when the construction steps are done.
 */
#include "FrameViewCustom.h"

#include "definitions/XMLReferenceFieldView.h"
#include "objectmodel/BaseObject.h"
#include "objectmodel/FieldDynamic.h"

T_DEFINE_REFERENCE_CLASS(TXMLReferenceFrameCustomView, TXMLReferenceFrameView)
T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewCustom, TFrame_View)

QList<TXMLReferenceFieldView*> TXMLReferenceFrameCustomView::FieldViews() const {
    QList<TXMLReferenceFieldView*> fieldViews;
    for (TXMLReferenceObject* child : Views())
        if (auto* fieldView = AsXMLReferenceFieldView(child))
            fieldViews.append(fieldView);
    return fieldViews;
}

void TFrame_ViewCustom::AfterConstruction() {
    TFrame_View::AfterConstruction();
    LoadFromObject();
}

bool TFrame_ViewCustom::AllowChildRescale(QObject* /*child*/) {
    return false;
}

void TFrame_ViewCustom::BuildFromDefinition() {
    TFrame_View::BuildFromDefinition();
    if (EffectiveDefinition())
        BindDesignFrames();
}

std::uint8_t TFrame_ViewCustom::BindFieldFrame(TFrame_View* frame, TXMLReferenceFieldView* definition,
                                               TViewEditMode editMode) {
    TObjectBase* object = AsObjectBase(Obj());
    // The definition is tested before its StructRefID is read; a null one gives a null field, and
    // both are still passed on to the frame.
    TFieldDynamic* field = object && definition ? object->FindField(definition->StructRefID()) : nullptr;
    if (frame)
        frame->BindDefinition(definition, field, this, Container(), editMode);
    return BuildMode();
}
