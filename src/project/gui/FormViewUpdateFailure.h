// The dialog "Fail Safe Block" that adds or edits one fail-safe block of a unit.
#pragma once

#include "FormViewRegisterBlockBase.h"

class QComboBox;
class QGroupBox;
class TUpdateFailure;
class TUpdateFailures;

// Offers the unit's digital and analogue output registers within its fail-safe ranges, a count, a fail
// time-out and a startup and a fail value: chosen from "OFF", "ON" and "Invalid" for a register in a bit
// range, else typed (in the register's units, in engineering units, or in percent of the level coding) or
// "Invalid". "Apply" is enabled only while the register and both values pass.
class TForm_ViewUpdateFailure : public TForm_ViewRegisterBlockBase {
    Q_OBJECT
    T_DECLARE_CLASS(TForm_ViewUpdateFailure)
public:
    // The value of a value check.
    struct TValueCheck {
        bool Valid = false;
        double Value = 0;
        bool Flag = false; // initialise at start-up (startup value), invalidate (fail value)
        QString Reason;    // why a number is refused: the register's range it lies outside
    };

    TForm_ViewUpdateFailure();

    TUpdateFailure* Block() const { return FBlock; }
    TUpdateFailures* List() const { return FList; }

    void ObjectAssigned() override;
    // The selector's registers, the block's values, the Apply state.
    void LoadFromObject() override;
    void RefreshForm() override;
    // SetValueMode, then the Apply state.
    void RegisterChanged() override;
    // The Apply state.
    void CountChanged() override;

    // Both combos offer "OFF", "ON", "Invalid" (bit range) or take a typed value with "Invalid" as choice;
    // a switch, and every call outside a bit range, empties them.
    void SetValueMode();
    // The register check; the units and raw values shown for a valid selection.
    bool CheckRegister();
    void ShowValueUnits();
    // The check of the startup (or fail) value with its pending value and flag; colours its label.
    TValueCheck ValidateValue(bool startup);
    // The register, both values; whether Apply is enabled.
    bool UpdateApplyButton();
    // By the selected register: the plain number, the engineering value or the percentage of the level
    // coding; ParseValue raises for a text that is no number.
    QString FormatValue(double value) const;
    double ParseValue(const QString& text) const;

    void ComboBox_StartValueChange();
    void ComboBox_FailValueChange();
    void BitBtn_OKClick();

protected:
    void CreateForObject(QObject* parent, TObject* object) override;
    void CreateOwned(QObject* owner, TObject* object, TObject* container) override;

private:
    void BuildControls();
    void ValueComboChange(QComboBox* combo);
    bool InBitRange() const;
    // Whether the text parses and lies strictly inside the stored value range; the label blue or red.
    bool ParseAndCheck(QComboBox* combo, QLabel* label, double& value);
    // The reason a parsed level value lies outside the selected 16-bit register's scale (its engineering
    // range, else 0 to 100 %); empty when it lies inside or the register has no such scale.
    QString OutOfScaleReason(const QString& valueName, double value) const;

    TUpdateFailure* FBlock = nullptr;
    TUpdateFailures* FList = nullptr;
    QLabel* FLabelStartupValue = nullptr;
    QLabel* FLabelFailValue = nullptr;
    QLabel* FLabelStartupUnits = nullptr;
    QLabel* FLabelFailUnits = nullptr;
    QLabel* FLabelStartupRaw = nullptr;
    QLabel* FLabelFailRaw = nullptr;
    QComboBox* FComboStart = nullptr;
    QComboBox* FComboFail = nullptr;
    TSpinEdit* FSpinEditTimeOut = nullptr;
    QGroupBox* FGroupBox = nullptr;
};
