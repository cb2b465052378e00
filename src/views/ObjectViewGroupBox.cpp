/*
 * Builds a group box from its definition, takes in child controls and lays them out. The
 * constructor copies the caption and the gaps, AddControl moves a control into the box and records
 * it, and LayoutChildren aligns the field labels before it stacks, because stacking measures the
 * children. The gaps stay in design pixels and are scaled at layout time.
 */
#include "ObjectViewGroupBox.h"

#include "FrameViewFieldDynamic.h"
#include "ScreenScale.h"
#include "ViewBuilder.h"
#include "definitions/XMLReferenceFrameView.h"

#include <QFontMetrics>

#include <algorithm>

T_DEFINE_CLASS(TObjectViewGroupBox, TObject)

TObjectViewGroupBox::TObjectViewGroupBox(QWidget* owner, TXMLReferenceFieldViewGroupBox* definition)
    : QGroupBox(owner), FDefinition(definition) {
    NameControlFromDefinition(this, definition);
    if (!definition)
        return;
    setTitle(definition->Caption());
    FTopGap = definition->TopGap();
    FBottomGap = definition->BottomGap();
    FVerticalGap = definition->VerticalGap();
    FLeftGap = definition->LeftGap();
    FRightGap = definition->RightGap();
}

void TObjectViewGroupBox::AddControl(QWidget* control) {
    if (!control)
        return;
    // A new parent hides the control; it keeps its own visibility.
    const bool hidden = control->isHidden();
    control->setParent(this);
    control->setVisible(!hidden);
    FChildControls.append(control);
}

void TObjectViewGroupBox::LayoutChildren() {
    AlignFieldFrameLabels(FChildControls);
    StackChildren();
}

void TObjectViewGroupBox::StackChildren() {
    const int left = ScaleValue(FLeftGap);
    // The list holds guarded pointers, so a child deleted elsewhere reads as null and is skipped.
    for (const QPointer<QWidget>& child : FChildControls)
        if (child)
            child->move(left, child->y());
    // Hidden children count for the width as well; the stacking below uses the visible ones.
    const int width = left + ScaleValue(FRightGap) + WidestChildWidth();
    const TWinControlArray visible = VisibleControls(FChildControls);
    if (visible.isEmpty()) {
        resize(width, ScaleValue(FTopGap) + ScaleValue(FBottomGap) + CaptionHeight());
        return;
    }
    // At factor 1 with a top gap of 10, a vertical gap of 5 and two children 20 high, the tops are
    // 10 and 35.
    int top = ScaleValue(FTopGap);
    for (const QPointer<QWidget>& child : visible) {
        child->move(child->x(), top);
        top += child->height() + ScaleValue(FVerticalGap);
    }
    const QWidget* last = visible.last();
    resize(width, ScaleValue(FTopGap) + ScaleValue(FVerticalGap) + ScaleValue(FBottomGap) + last->y() +
                      last->height());
}

int TObjectViewGroupBox::CaptionHeight() const {
    return QFontMetrics(font()).height() + 1;
}

int TObjectViewGroupBox::WidestChildWidth() const {
    int widest = 0;
    for (const QPointer<QWidget>& child : FChildControls)
        if (child)
            widest = std::max(widest, child->width());
    return widest;
}

void TObjectViewGroupBox::SetEnabled(bool enabled) {
    for (const QPointer<QWidget>& child : FChildControls)
        if (child)
            child->setEnabled(enabled);
}
