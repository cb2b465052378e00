// The spin-edit field frame TFrame_ViewFieldSpinEdit and its definition class.
#pragma once

#include "FieldFrameControls.h"
#include "FrameViewFieldDynamicInt.h"

class TSpinEdit;

// The definition class of the spin-edit frame; it adds nothing to the integer frames' definition.
class TXMLReferenceFieldViewSpinEdit : public TXMLReferenceFieldViewInt {
    T_DECLARE_CLASS(TXMLReferenceFieldViewSpinEdit)
public:
    using TXMLReferenceFieldViewInt::TXMLReferenceFieldViewInt;
};

// A spin edit over an integer or byte field, kept within the field's range as FieldParams narrow it;
// with "ShowHex" the units label shows the value as hexadecimal. With an override offered, the stored
// flag chooses between the own value and the source's.
class TFrame_ViewFieldSpinEdit : public TFrame_ViewFieldDynamicInt {
    T_DECLARE_CLASS(TFrame_ViewFieldSpinEdit)
public:
    TFrame_ViewFieldSpinEdit();

    void AfterConstruction() override;
    void AdjustLayout() override;
    void ShowValidity(bool invalid) override;
    void SetEditorEnabled(bool enabled) override;
    void RefreshAll() override;
    void Rescale(TControlDetails* details) override;
    void SetIntValue(std::int32_t value) override;
    std::int32_t GetIntValue() override;
    bool WriteValue() override;
    void BindDefinition(TXMLReferenceGUIViewBaseWithOverride* definition, TObject* object,
                        QObject* ownerComponent, TObject* container, TViewEditMode editMode) override;
    Variant GetValue() override;
    QString GetValueText() override;

    // The range and default into the spin edit, with the updating flag set.
    void LoadRangeToSpin();
    // "00FF Hex" in the units label when the definition asks for it.
    void ShowHexUnits();

    TSpinEdit* SpinEdit;

protected:
    void CreateForDefinition(QObject* parent, TObject* container, TObject* object,
                             TXMLReferenceGUIViewBaseWithOverride* definition) override;

private:
    void SpinEditChange();
    void SpinEditExit();

    std::unique_ptr<TControlEvents> FSpinEvents;
    std::int32_t FEnterValue = 0;
};

// The value as at least four upper-case hexadecimal digits, a blank and "Hex".
QString HexUnitsText(std::int32_t value);
