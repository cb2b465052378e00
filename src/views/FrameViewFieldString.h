// The one-line text field frame TFrame_ViewFieldString.
#pragma once

#include "FieldFrameControls.h"
#include "FrameViewFieldDynamic.h"

#include <array>

class QLineEdit;
class TFieldAnsiString;
class TFieldEnum;
class TFieldFloat;
class TFieldInteger;
class TFieldString;

// A line edit over a string, ANSI string, integer, floating-point or (read-only) enumeration field, with
// the blank, uniqueness, length and numeric range rules of its FieldParams. The length limit stops typing
// only: a longer stored value is shown whole. A new object is offered the "init" text with the next
// number no other object of the list has.
class TFrame_ViewFieldString : public TFrame_ViewFieldDynamic {
    T_DECLARE_CLASS(TFrame_ViewFieldString)
public:
    TFrame_ViewFieldString();

    void AfterConstruction() override;
    void ClearHint() override;
    void AdjustLayout() override;
    void ShowValidity(bool invalid) override;
    bool ValidateValue() override;
    void SetContainer(TObject* list, std::uint8_t mode) override;
    void ObjectAssigned() override;
    void RefreshAll() override;
    void LoadEditorValue() override;
    void SetHintText(const QString& text) override;
    bool WriteValue() override;
    void BuildFromDefinition() override;
    bool CommitFieldEdit() override;
    void LoadFromObject() override;
    Variant GetValue() override;
    QString GetValueText() override;

    QString Text() const;
    // Only while both the frame and the edit are enabled.
    void SetText(const QString& text);
    // Limit, caption, read-only state and numeric range from the definition and the field.
    void SetupEditor();
    // The typing limit; -1 for the design limit of 50.
    int LengthLimit() const { return FLimit; }
    // Minimum, maximum and default of a floating-point field; each Null when not set.
    const std::array<Variant, 3>& NumericRange() const { return FRange; }

    QLineEdit* Edit_FieldValue;

private:
    void LoadNumericRange();
    void ApplyParamsNumericRange();
    bool CheckNumericRange();
    bool IsFloatValued() const;
    bool IsNameTaken(TObjectListBase* list, const QString& name);
    // The edit's text with the typing limit widened to a longer stored text.
    void ShowText(const QString& text);
    void ShowPresetValue();
    QString NewObjectText(TObjectListBase* list);
    void Edit_FieldValueExit();
    bool Edit_FieldValueKeyDown(int key);

    std::unique_ptr<TControlEvents> FEditEvents;
    TFieldString* FFieldString = nullptr;
    TFieldAnsiString* FFieldAnsiString = nullptr;
    TFieldEnum* FFieldEnum = nullptr;
    TFieldInteger* FFieldInteger = nullptr;
    TFieldFloat* FFieldFloat = nullptr;
    std::array<Variant, 3> FRange{Variant::Null(), Variant::Null(), Variant::Null()};
    int FLimit = -1;
};
