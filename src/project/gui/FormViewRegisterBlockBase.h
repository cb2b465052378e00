// What the dialogs that edit a block of a unit's registers share: the register selector with its "..."
// button, the count and the description of a failed selection.
#pragma once

#include "project/UnitObject.h"
#include "views/FormView.h"

#include <memory>

class QColor;
class QFrame;
class QLabel;
class QPushButton;
class TComboBox_IOSelector;
class TControlEvents;
class TSpinEdit;

// The colour of a register block dialog's notes (a valid register, a value it will store).
const QColor& RegisterNoteColour();

// Builds the shared controls at their design places: "First Register" with the selector below it and
// "..." on its right, the description panel, "Count" with its spin edit (1 to 5000), "Apply" and Cancel.
// The selector's select, change and commit events run RegisterChanged, the count's edits CountChanged.
class TForm_ViewRegisterBlockBase : public TForm_View {
    Q_OBJECT
    T_DECLARE_CLASS(TForm_ViewRegisterBlockBase)
public:
    TForm_ViewRegisterBlockBase();
    ~TForm_ViewRegisterBlockBase() override;

    TUnitBase* Unit() const { return FUnit; }
    TComboBox_IOSelector* Selector() const { return FSelector; }

    // The register check: "Choose a register" while none is chosen, the selector's message while the
    // selection fails, the first-register label red; else the label blue and true. False without a unit.
    bool CheckRegisterSelection();
    // The unit's register selection dialog over the selector's ranges, from the current register and
    // count; OK sets the chosen register and runs RegisterChanged.
    void BitBtn_RegSelectClick();
    // The count to the selector (stepped to an even count where the block wants one, unless typed).
    void SpinEdit_CountChange();
    void SpinEdit_CountExit();

    // A change of the register, of the count; the descendants check and enable Apply.
    virtual void RegisterChanged() = 0;
    virtual void CountChanged() = 0;

protected:
    // The offered registers: the unit's of the kinds without second halves, limited to the ranges.
    void LoadSelector(const TIOTypeBroadArray& kinds, TRangeGetter ranges);
    void SetUnit(TUnitBase* unit) { FUnit = unit; }
    // The description panel without frame, its label filling it; the client fitted to Cancel.
    void showEvent(QShowEvent* event) override;
    // The start register shown, or cleared with 0.
    void SetStartRegister(std::int32_t registerNumber);
    // The spin edit's value within its limits.
    int Count() const;
    void SetCount(int count);

    QLabel* Label_FirstRegister = nullptr;
    QLabel* Label_Count = nullptr;
    TSpinEdit* SpinEdit_Count = nullptr;
    QFrame* Panel_AddressDescription = nullptr;
    QLabel* Label_AddressDescription = nullptr;
    QPushButton* BitBtn_RegSelect = nullptr;
    QPushButton* BitBtn_OK = nullptr;
    QPushButton* BitBtn_Cancel = nullptr;

    // The message line below the register: hidden while the text is empty.
    void ShowDescription(const QString& text);

private:
    void BuildControls();
    void SetUpSelector();

    TUnitBase* FUnit = nullptr;
    TComboBox_IOSelector* FSelector = nullptr;
    std::unique_ptr<TControlEvents> FCountEvents;
};
