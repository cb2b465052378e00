// "Edit IO Register configuration": a user's name for one register of a unit.
#pragma once

#include "project/IOCommon.h"
#include "views/FormView.h"

#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;
class TIOs;
class TSpinEdit;
class TUnitBase;
class TUserIOInfo;
class TUserIOsInfo;

// Over an entry (its address fixed), or over the names table or the I/O list for a new entry. Every change
// checks the address (the unit must describe the register) and the name (unique; empty or the default name
// clears it); Apply is enabled only when both pass and stores the name as typed.
class TForm_ViewUserIOConfig : public TForm_View {
    Q_OBJECT
    T_DECLARE_CLASS(TForm_ViewUserIOConfig)
public:
    static constexpr int MaxNameLength = 30;

    TForm_ViewUserIOConfig();

    void ObjectAssigned() override;
    void LoadFromObject() override;
    void RefreshForm() override;

    // Address check, then name check; Apply follows.
    bool Validate();
    bool CheckAddress();
    bool CheckName();

    void SpinEdit_AddrChange();
    void Edit_NewNameChange();
    void BitBtn_SelectIORegisterClick();
    void BitBtn_OKClick();

    bool IsExistingEntry() const { return FEntry != nullptr; }
    TUnitBase* Unit() const { return FUnit; }
    TIOs* IOs() const { return FIOs; }

    QLabel* Label_RegisterAddress = nullptr;
    TSpinEdit* SpinEdit_Addr = nullptr;
    QPushButton* BitBtn_SelectIORegister = nullptr;
    QLabel* Label_RegAddressError = nullptr;
    QLabel* Label_DefaultName = nullptr;
    QLineEdit* Edit_DefaultName = nullptr;
    QLabel* Label_NewName = nullptr;
    QLineEdit* Edit_NewName = nullptr;
    QLabel* Label_NameHintOrError = nullptr;
    QPushButton* BitBtn_OK = nullptr;
    QPushButton* BitBtn_Cancel = nullptr;

protected:
    void CreateForObject(QObject* parent, TObject* object) override;

private:
    void BuildControls();
    void LoadNames();

    TUnitBase* FUnit = nullptr;
    TIOs* FIOs = nullptr;
    TUserIOsInfo* FNames = nullptr;
    TUserIOInfo* FEntry = nullptr;
    bool FAddressValid = false;
    TIORegisterDescription FDescription;
};
