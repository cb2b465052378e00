// The check-box field frame TFrame_ViewFieldCheckBox and its definition class.
#pragma once

#include "FrameViewFieldDynamic.h"
#include "definitions/XMLReferenceFieldView.h"

#include <QCheckBox>

class TFieldInteger;

// The check box of the check-box frame, which scripts can hold.
class TCheckBoxControl : public QCheckBox, public TObject {
    T_DECLARE_CLASS(TCheckBoxControl)
public:
    using QCheckBox::QCheckBox;
};

// The field view definition of the check-box frame: the integer values of the two states, "CheckedInt"
// (default 1) and "UncheckedInt" (default 0).
class TXMLReferenceCheckBoxView : public TXMLReferenceFieldView {
    T_DECLARE_CLASS(TXMLReferenceCheckBoxView)
public:
    using TXMLReferenceFieldView::TXMLReferenceFieldView;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;

    std::int32_t CheckedInt() const { return FCheckedInt; }
    std::int32_t UncheckedInt() const { return FUncheckedInt; }

private:
    std::int32_t FCheckedInt = 1;
    std::int32_t FUncheckedInt = 0;
};

// A check box over a Boolean field, or over an integer field with a check-box definition: the integer
// shows checked or unchecked at its two values and grayed at any other, and a write in the grayed state
// writes nothing. A click never grays the box.
class TFrame_ViewFieldCheckBox : public TFrame_ViewFieldDynamic {
    T_DECLARE_CLASS(TFrame_ViewFieldCheckBox)
public:
    TFrame_ViewFieldCheckBox();

    void AfterConstruction() override;
    void AdjustLayout() override;
    void SetEditorEnabled(bool enabled) override;
    void SetOverrideVisible(bool visible) override;
    void ObjectAssigned() override;
    void ResolveDefinition() override;
    void RefreshAll() override;
    bool WriteValue() override;
    void BuildFromDefinition() override;
    Variant GetValue() override;
    // A new object's box shows the definition's default.
    void SetContainer(TObject* list, std::uint8_t mode) override;

    bool IsGrayed() const;

    TCheckBoxControl* CheckBox;

protected:
    void CreateForDefinition(QObject* parent, TObject* container, TObject* object,
                             TXMLReferenceGUIViewBaseWithOverride* definition) override;

private:
    void ShowIntegerState(std::int32_t value);
    void ShowFieldState(TFieldDynamic* field);
    void FitCheckBoxToCaption();
    void CheckBoxClick();

    TFieldBoolean* FFieldBoolean = nullptr;
    TFieldInteger* FFieldInteger = nullptr;
    TXMLReferenceCheckBoxView* FCheckDefinition = nullptr;
    int FDesignWidth = 0;
    int FDesignTextWidth = 0;
};
