// The base of the frames whose field frames are bound to a definition: TFrame_ViewCustom, with the
// definition class of such frames, TXMLReferenceFrameCustomView.
#pragma once

#include "FrameView.h"
#include "definitions/XMLReferenceFrameView.h"

#include <QList>

#include <cstdint>

class TXMLReferenceFieldView;

// A frame view definition that lists its "FieldView" children for the frames a custom frame places
// itself.
class TXMLReferenceFrameCustomView : public TXMLReferenceFrameView {
    T_DECLARE_CLASS(TXMLReferenceFrameCustomView)
public:
    using TXMLReferenceFrameView::TXMLReferenceFrameView;
    // The child views that are field views, in document order.
    QList<TXMLReferenceFieldView*> FieldViews() const;
};

// A frame whose field frames take their bindings from its definition. It loads from its object once
// constructed, and the frames inside it never rescale themselves.
class TFrame_ViewCustom : public TFrame_View {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewCustom)
public:
    // ---- virtual operation added here ----
    // Binds the frames the frame placed itself; nothing at base.
    virtual void BindDesignFrames() {}

    // ---- overrides ----
    // The inherited steps, then LoadFromObject.
    void AfterConstruction() override;
    bool AllowChildRescale(QObject* child) override;
    // The inherited build, then with a definition BindDesignFrames.
    void BuildFromDefinition() override;

    // Binds a frame the frame placed itself to its field view definition: the field that @StructRefID
    // names in Obj (nil unless Obj is a structured object), this frame as owner component, the Container
    // and the edit mode. Answers the build mode.
    std::uint8_t BindFieldFrame(TFrame_View* frame, TXMLReferenceFieldView* definition,
                                TViewEditMode editMode);
};
