// The dialog "Serial Expansion Unit" that adds or edits one expansion module of a unit.
#pragma once

#include "views/FormView.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TIOs;
class TSpinEdit;
class TUnitBase;
class TVTQDeviceDescription;
class TVTQDeviceDescriptionList;

// Name, device ID (1..24) and module type; the input is checked on every change, the first failing rule
// named in the message label with Apply disabled. A new module is offered the first free ID and the name
// "EXP_IO_" + that ID; an edited module keeps its ID and type.
class TForm_ViewVTQDecriptionEdit : public TForm_View {
    Q_OBJECT
    T_DECLARE_CLASS(TForm_ViewVTQDecriptionEdit)
public:
    TForm_ViewVTQDecriptionEdit();

    TVTQDeviceDescription* Description() const { return FDescription; }
    TVTQDeviceDescriptionList* List() const { return FList; }

    void ObjectAssigned() override;
    void LoadFromObject() override;
    void RefreshForm() override;

    // The display names of "VTQ11", "VTQ12" and "VTQ13".
    void FillTypes();
    // The rules in order; whether Apply is enabled.
    bool Validate();

    void Edit_NameChange();
    void SpinEdit_DeviceIDChange();
    void ComboBox_VTQTypeChange();
    void BitBtn_OKClick();

protected:
    void CreateForObject(QObject* parent, TObject* object) override;
    void CreateOwned(QObject* owner, TObject* object, TObject* container) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void ShowMessage(const QString& text, bool error);
    // Another module than the edited one has the name (any case) or the ID.
    bool IsNameTaken(const QString& name) const;
    bool IsDeviceIDTaken(std::int32_t deviceID) const;

    TVTQDeviceDescription* FDescription = nullptr;
    TVTQDeviceDescriptionList* FList = nullptr;
    TUnitBase* FUnit = nullptr;
    TIOs* FIOs = nullptr;
    QString FName;
    QLineEdit* Edit_Name = nullptr;
    TSpinEdit* SpinEdit_DeviceID = nullptr;
    QComboBox* ComboBox_VTQType = nullptr;
    QLabel* Label_Message = nullptr;
    QPushButton* BitBtn_OK = nullptr;
    QPushButton* BitBtn_Cancel = nullptr;
};
