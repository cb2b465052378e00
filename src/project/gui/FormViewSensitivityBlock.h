// The dialog that adds or edits one sensitivity block of a unit.
#pragma once

#include "FormViewRegisterBlockBase.h"

class QCheckBox;
class QLineEdit;
class TSensitivityBlock;
class TSensitivityBlocks;

// Offers the unit's analogue registers within its sensitivity ranges. The sensitivity is typed in the
// register's units for floating-point and two-register values, else in percent of half the 16-bit span
// (stored as the raw step, cut toward zero). "Apply" is enabled exactly while the register check passes;
// a refused block shows the error and keeps the dialog open.
class TForm_ViewSensitivityBlock : public TForm_ViewRegisterBlockBase {
    Q_OBJECT
    T_DECLARE_CLASS(TForm_ViewSensitivityBlock)
public:
    TForm_ViewSensitivityBlock();

    TSensitivityBlock* Block() const { return FBlock; }
    TSensitivityBlocks* List() const { return FList; }

    void ObjectAssigned() override;
    // The selector's registers, then the block's values (or the empty start of a new block).
    void LoadFromObject() override;
    void RegisterChanged() override;
    void CountChanged() override { RegisterChanged(); }
    // The register check, the units shown on success, then the sensitivity typed (its reason shown below
    // the register); whether Apply is enabled.
    bool CheckRegister();
    // "%" for a 16-bit register, else the register's units.
    void ShowUnits();
    // By the selected register: the plain number, or the raw step as a percentage.
    QString FormatSensitivity(double sensitivity) const;
    // The inverse; raises for a text that is no number.
    double ParseSensitivity(const QString& text) const;
    // The sensitivity typed; ESensBVal when it is no number or lies outside the stored range.
    double ReadSensitivity() const;

    void Edit_SensitivityChange();
    void BitBtn_OKClick();

protected:
    void CreateForObject(QObject* parent, TObject* object) override;
    void CreateOwned(QObject* owner, TObject* object, TObject* container) override;

private:
    void BuildControls();
    // Floating-point or two-register values keep their own units.
    bool SelectedHasOwnUnits() const;
    // Why the sensitivity typed cannot be stored: no number, or outside the stored range (named); empty
    // when it can.
    QString SensitivityProblem() const;

    TSensitivityBlock* FBlock = nullptr;
    TSensitivityBlocks* FList = nullptr;
    QLabel* FLabelUnits = nullptr;
    QLabel* FLabelSensitivity = nullptr;
    QLineEdit* FEditSensitivity = nullptr;
    QCheckBox* FCheckBoxRawValue = nullptr;
};
