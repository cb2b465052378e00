// The combo-box field frame TFrame_ViewFieldComboBox and its definition class.
#pragma once

#include "FieldFrameControls.h"
#include "FrameViewFieldDynamicInt.h"

#include <functional>

class QComboBox;
class TFieldEnum;
class TFieldEnumVariant;
class TFieldIDReference;

// The definition class of the combo-box frame; it adds nothing to the field view definition.
class TXMLRefFrameViewFieldComboBox : public TXMLReferenceFieldView {
    T_DECLARE_CLASS(TXMLRefFrameViewFieldComboBox)
public:
    using TXMLReferenceFieldView::TXMLReferenceFieldView;
};

// One item that a dialog offers in place of the definition's: the text shown and the value stored.
struct TComboBoxChoice {
    QString Caption;
    Variant Value;
};

// A drop-down list over an enumeration (items from the FieldParams "EnumTV", or for an enumeration
// variant the "EnumTV" of the parameter set its selector picks), a plain integer or byte (item index =
// value), an ID reference (items from the look-up query) or any field whose values the owning dialog
// lists (`SetChoices`).
class TFrame_ViewFieldComboBox : public TFrame_ViewFieldDynamicInt {
    T_DECLARE_CLASS(TFrame_ViewFieldComboBox)
public:
    TFrame_ViewFieldComboBox();

    void AfterConstruction() override;
    void AdjustLayout() override;
    bool ValidateValue() override;
    void SetEditorEnabled(bool enabled) override;
    void ObjectAssigned() override;
    void RefreshAll() override;
    void SetIntValue(std::int32_t value) override;
    std::int32_t GetIntValue() override { return ItemIndex(); }
    bool WriteValue() override;
    void BuildFromDefinition() override;
    bool ApplyPresetValue() override;
    Variant GetValue() override;

    // For an enumeration variant with FieldParamsL: the "EnumTV" of the parameter set in force when its
    // selector matches; nil otherwise.
    TXMLReferenceEnumTypeView* GetEnumTypeView();
    int ItemIndex() const;
    // Only while both the frame and the combo box are enabled.
    void SetItemIndex(int index);
    // Replaces the items by the choices and shows the field's value, or for a new object the dialog's
    // preset, among them.
    void SetChoices(const QList<TComboBoxChoice>& choices);
    // The value of the chosen item; Null without a choice.
    Variant ChosenValue() const;
    // A further check of the chosen item: a non-empty text refuses it, with that text as the reason, which
    // the frame shows under the list.
    std::function<QString()> OnCheckChoice;

    QComboBox* ComboBox;
    // The reason a choice is refused; made with the first refusal.
    QLabel* Label_Message = nullptr;

private:
    // The FieldParams "EnumTV" in force; nil without one.
    TXMLReferenceEnumTypeView* ParamsEnumTypeView();
    // The item index of an enumeration value as the own value or the source shows it.
    int EnumIndexOf(TFieldDynamic* field, std::int32_t value);
    void ShowOwnValue();
    int ChoiceIndexOf(const QString& valueText) const;
    void ShowSourceValue();
    void ComboBoxChange();
    void ComboBoxExit();
    // The reason under the list, the frame as tall as it needs; an empty text hides it.
    void ShowChoiceMessage(const QString& text);

    std::unique_ptr<TControlEvents> FComboEvents;
    TFieldEnum* FFieldEnum = nullptr;
    TFieldEnumVariant* FFieldEnumVariant = nullptr;
    TFieldIDReference* FFieldIDReference = nullptr;
    bool FChanging = false;
    int FRememberedIndex = -1;
    QList<TComboBoxChoice> FChoices;
    int FHeightWithoutMessage = 0;
};

// The display texts of the entries, one item each, in definition order.
QStringList EnumTypeViewCaptions(const TXMLReferenceEnumTypeView* view);
