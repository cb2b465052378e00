// The "Thermocouple Properties" dialog of a D8 unit.
#pragma once

#include "views/FormViewUnitBase.h"

class QComboBox;
class QPushButton;
class TSpinEdit;
class TThermoCoupleDevice;

// Edits the unit's thermocouple type, polarity and error value; "Apply" is enabled only while the unit has
// a thermocouple option, and stores the three values at once.
class TForm_ViewUnitThermocoupleEdit : public TForm_ViewUnitBase {
    Q_OBJECT
    T_DECLARE_CLASS(TForm_ViewUnitThermocoupleEdit)
public:
    TForm_ViewUnitThermocoupleEdit();

    TThermoCoupleDevice* Device() const { return FDevice; }

    // The viewed thermocouple object and its unit; else the unit's thermocouple object.
    void ObjectAssigned() override;
    void LoadFromObject() override;
    // The stored values, or empty combo boxes and 0 without a thermocouple object; then the Apply button.
    void RefreshForm() override;
    // Whether Apply is enabled.
    bool UpdateApplyButton();

    void ComboBox_TypeChange();
    void ComboBox_PolarityChange();
    void BitBtn_OKClick();

protected:
    void CreateForObject(QObject* parent, TObject* object) override;
    void CreateOwned(QObject* owner, TObject* object, TObject* container) override;

private:
    void BuildControls();

    TThermoCoupleDevice* FDevice = nullptr;
    QComboBox* FComboBoxType = nullptr;
    QComboBox* FComboBoxPolarity = nullptr;
    TSpinEdit* FSpinEditErrorValue = nullptr;
    QPushButton* FButtonOK = nullptr;
    QPushButton* FButtonCancel = nullptr;
};
