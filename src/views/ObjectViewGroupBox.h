// The group box the view builder makes for a "FieldViewGroupBox": TObjectViewGroupBox.
#pragma once

#include "FrameView.h"
#include "platform/ClassRef.h"

#include <QGroupBox>

class TXMLReferenceFieldViewGroupBox;

// A group box that stacks the controls built from its definition's child views, with the gaps its
// definition gives (design pixels) around and between them.
class TObjectViewGroupBox : public QGroupBox, public TObject {
    Q_OBJECT
    T_DECLARE_CLASS(TObjectViewGroupBox)
public:
    // Owned by the owner (a control), named from the definition, captioned with its Caption.
    TObjectViewGroupBox(QWidget* owner, TXMLReferenceFieldViewGroupBox* definition);

    // The control goes into the box and joins its children; nil is ignored.
    void AddControl(QWidget* control);
    // One label column for its field frames, then StackChildren.
    void LayoutChildren();
    // The children below each other, the box sized around the visible ones.
    void StackChildren();
    // The text height of "O" plus 1.
    int CaptionHeight() const;
    int WidestChildWidth() const;
    // Enables or disables every child; the box itself keeps its state.
    void SetEnabled(bool enabled);

    TXMLReferenceFieldViewGroupBox* Definition() const { return FDefinition; }
    const TWinControlArray& ChildControls() const { return FChildControls; }
    int TopGap() const { return FTopGap; }
    int BottomGap() const { return FBottomGap; }
    int VerticalGap() const { return FVerticalGap; }
    int LeftGap() const { return FLeftGap; }
    int RightGap() const { return FRightGap; }

private:
    TXMLReferenceFieldViewGroupBox* FDefinition;
    TWinControlArray FChildControls;
    int FTopGap = 0;
    int FBottomGap = 0;
    int FVerticalGap = 0;
    int FLeftGap = 0;
    int FRightGap = 0;
};
