// "I/O Selector": picks a start register, and with it a run of registers, from a unit's ranges.
#pragma once

#include "project/UnitViewInterfaces.h"
#include "views/FormView.h"

class QGroupBox;
class QLineEdit;
class QFrame;
class QPushButton;
class TFrame_ViewUnitIOSelectors;
class TUnitBase;

// One page per range; Apply is enabled exactly while the current page's selection is valid. "Find" takes a
// register number (selected on every page) or a register name of the unit; an unknown name turns orange.
class TForm_ViewUnitIOSelector : public TForm_View, public IIOSelectorDialog {
    Q_OBJECT
    T_DECLARE_CLASS(TForm_ViewUnitIOSelector)
public:
    TForm_ViewUnitIOSelector();

    // ---- IIOSelectorDialog ----
    void SetAllowUsedRegisters(bool allow) override;
    void SetIgnoreUsedRegisters(bool ignore) override;
    void SetSelectionCount(int count) override;
    void SetCurrentRegister(std::int32_t registerNumber) override;
    void AddTypePages(const TDataTypeArray& types, std::uint8_t direction, bool inputsFirst, bool sort,
                      bool rangeChoice) override;
    void AddRangePages(const TIOAddressRestrictionRangeArray& ranges) override;
    // The frame's order is (register, count).
    void SelectRange(int count, std::int32_t start) override;
    int ShowModal() override;
    std::int32_t GetSelectedRegister() const override;

    // The pages changed: Apply re-evaluated, the Find text follows the selection unless it has the focus.
    void PagesChanged();
    void Edit_AddressChange();
    TUnitBase* Unit() const { return FUnit; }

    TFrame_ViewUnitIOSelectors* Frame_ViewUnitIOSelectors = nullptr;
    QFrame* Panel_Right = nullptr;
    QPushButton* BitBtn_OK = nullptr;
    QPushButton* BitBtn_Cancel = nullptr;
    QGroupBox* GroupBox_Find = nullptr;
    QLineEdit* Edit_Address = nullptr;

protected:
    void CreateForObject(QObject* parent, TObject* object) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();

    TUnitBase* FUnit = nullptr;
};
