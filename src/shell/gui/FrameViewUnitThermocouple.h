// The thermocouple settings of a D8 unit, edited in place.
#pragma once

#include "FrameViewUnitGeneric.h"

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QTimer;
class TSpinEdit;
class TThermoCoupleDevice;

// Type, polarity and error value of the unit's thermocouple option; each change is written to the option
// at once, the error value once 200 ms after its last change or when the edit is left. A unit without the
// option shows empty lists and 0 and ignores edits.
class TFrame_ViewUnitThermocouple : public TFrame_ViewUnitGeneric {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewUnitThermocouple)
public:
    static constexpr int ErrorValueDelayMs = 200;

    TFrame_ViewUnitThermocouple();

    // The object when it is the option (its unit), else the unit's option.
    void ObjectAssigned() override;
    void RefreshAll() override;
    void ViewNotify(const TViewNotification& record) override;
    void Rescale(TControlDetails* details) override;
    // Commits a pending error value; always true.
    bool CommitFieldEdit() override;

    // The heading above the group box; the frame's height follows.
    void ShowHeading(bool show);

    void ComboBox_TypeChange();
    void ComboBox_PolarityChange();
    void SpinEdit_ErrorValueChange();
    // The timer's and the edit's leave: the value written when it differs from the stored one.
    void CommitErrorValue();

    TThermoCoupleDevice* Device() const { return FDevice; }

    QFrame* Panel_Heading = nullptr;
    QLabel* Label_Caption = nullptr;
    QGroupBox* GroupBox_Thermocouple = nullptr;
    QLabel* Label_Type = nullptr;
    QComboBox* ComboBox_Type = nullptr;
    QLabel* Label_Polarity = nullptr;
    QComboBox* ComboBox_Polarity = nullptr;
    QLabel* Label_ErrorValue = nullptr;
    TSpinEdit* SpinEdit_ErrorValue = nullptr;
    QTimer* Timer_ErrorValueSet = nullptr;

protected:
    void CreateForObject(QObject* parent, TObject* object) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void PlaceGroupBox(int top);

    TThermoCoupleDevice* FDevice = nullptr;
    int FGroupBoxTop = 0;
    int FSpaceBelow = 0;
};
