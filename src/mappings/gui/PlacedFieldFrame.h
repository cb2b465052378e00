// Field frames that a hand-made frame or dialog places at design time, and the field views of its
// definition that they bind to.
#pragma once

#include "definitions/XMLReferenceFieldView.h"
#include "views/FrameView.h"
#include "views/ScreenScale.h"

#include <QLabel>
#include <QString>
#include <QWidget>

// Built bare, moved to its parent and place, its caption shown until the definition gives its own.
template <class T>
T* PlaceFieldFrame(QWidget* owner, QWidget* parent, const QString& name, const QString& caption, int left,
                   int top) {
    T* frame = TFrame_View::Build<T>(owner);
    frame->setParent(parent);
    frame->setObjectName(name);
    frame->move(ScaleValue(left), ScaleValue(top));
    frame->Label_FieldName->setText(caption);
    frame->show();
    return frame;
}

// The field view of that @ID among the definition's views; nil when none, recorded as "FieldMissing:" + ID.
template <class Views>
TXMLReferenceFieldView* FindPlacedFieldView(TXMLReferenceGUIViewBase& definition, const Views& views,
                                            const QString& id) {
    for (auto* child : views)
        if (auto* view = AsXMLReferenceFieldView(child); view && view->ID() == id)
            return view;
    definition.CheckFieldPresent(nullptr, id);
    return nullptr;
}
