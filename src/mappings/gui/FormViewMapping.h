// The "Mapping" dialog: creates a mesh mapping in a unit's mapping container or edits one.
#pragma once

#include "views/FormView.h"

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TComboBox_IOSelector;
class TFrame_IPAddress;
class TFrame_TimeHMS;
class TFrame_ViewIOAssociation;
class TIOAssociationBase;
class TIOAssociationBaseView;
class TIOAssociationBlock;
class TIOAssociationRandom;
class TIOAssociationSingle;
class TMapping2;
class TMappings2;
class TSpinEdit;
class TUnitBase;
class TUnitViewList;
class TMappingComboItems;

// Works on its own copies and writes the mapping only on "Apply". An edited mapping's register uses are
// released while the dialog is open and counted again once when it closes, applied or not.
class TForm_ViewMapping : public TForm_View {
    Q_OBJECT
    T_DECLARE_CLASS(TForm_ViewMapping)
public:
    TForm_ViewMapping();
    ~TForm_ViewMapping() override;

    bool AllowChildRescale(QObject*) override { return false; }
    void ObjectAssigned() override;
    void LoadFromObject() override;

    bool IsEditMode() const { return FMapping != nullptr; }
    TMapping2* EditedMapping() const { return FMapping; }
    // The selected kind (5, 7, 6); 0 without one.
    int SelectedKind() const;
    TUnitBase* DestinationUnit() const { return FDestinationUnit; }
    // The row kind of the selected destination entry (3 local host, 1 and 2 typed addresses); 0 without one.
    int SelectedDestinationKind() const;
    // The grid item shown for the selected type; nil without one.
    TIOAssociationBaseView* CurrentItem() const;

    // ---- handlers ----
    void ComboBox_MappingTypeChange();
    void ComboBox_DestinationChange();
    void CheckBox_AcknowledgeClick();
    void CheckBox_MappingEnabledClick();
    void SpinEdit_IOCountChange();
    void BitBtn_FailRegisterClick();
    void BitBtn_ForceRegisterClick();
    void BitBtn_CancelClick();
    void BitBtn_OKClick();
    // Enables "Apply" when the input is valid; its result.
    bool CheckApply();

    QPushButton* BitBtn_OK = nullptr;
    QPushButton* BitBtn_Cancel = nullptr;
    QFrame* Panel_ForceScrollBars = nullptr;
    QTabWidget* PageControl = nullptr;
    QWidget* TabSheet_Mapping = nullptr;
    QWidget* TabSheet_Advanced = nullptr;
    QComboBox* ComboBox_MappingType = nullptr;
    QComboBox* ComboBox_Destination = nullptr;
    TFrame_IPAddress* Frame_IPAddress = nullptr;
    QLineEdit* Edit_MappingName = nullptr;
    TFrame_TimeHMS* Frame_UpdateTime = nullptr;
    QCheckBox* CheckBox_Acknowledge = nullptr;
    QFrame* Panel_ResponseTime = nullptr;
    TFrame_TimeHMS* Frame_ResponseTime = nullptr;
    TSpinEdit* SpinEdit_IOCount = nullptr;
    QLabel* Label_IOCountToLarge = nullptr;
    TFrame_ViewIOAssociation* Frame_IOAssociation = nullptr;
    QCheckBox* CheckBox_MappingEnabled = nullptr;
    QLabel* Label_MappingDisabled = nullptr;
    QLabel* Label_FailReg = nullptr;
    QPushButton* BitBtn_FailRegister = nullptr;
    QLabel* Label_Prompt = nullptr;
    TFrame_TimeHMS* Frame_OffsetTime = nullptr;
    QLabel* Label_ForceReg = nullptr;
    QPushButton* BitBtn_ForceRegister = nullptr;
    QCheckBox* CheckBox_Invert = nullptr;
    QGroupBox* GroupBox_ChangeOfState = nullptr;
    QCheckBox* CheckBox_COSEnabled = nullptr;
    QCheckBox* CheckBox_COSResetTimerEnable = nullptr;
    TSpinEdit* SpinEdit_COSDelay = nullptr;
    TComboBox_IOSelector* ComboBox_CFSelection = nullptr;
    TComboBox_IOSelector* ComboBox_ForceRegSelection = nullptr;

protected:
    void CreateForObject(QObject* parent, TObject* object) override;
    void CreateOwned(QObject* owner, TObject* object, TObject* container) override;
    void done(int result) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void BuildMappingPage();
    void BuildAdvancedPage();
    void BuildSelectors();
    void ConnectHandlers();
    void Start();
    void LoadDestinations();
    void LoadSelectors();
    void RefreshFromMapping();
    void ShowMappingDestination();
    void ApplyType();
    void ItemChanged(TIOAssociationBaseView* item);
    void SelectDestinationRow(int row);
    // The uses of the edited mapping counted back, once.
    void RestoreRegisterUses();
    void Apply();

    TMapping2* FMapping = nullptr;
    TMappings2* FContainer = nullptr;
    TUnitBase* FUnit = nullptr;
    TUnitBase* FDestinationUnit = nullptr;
    std::unique_ptr<TUnitViewList> FDestinations;
    std::unique_ptr<TMappingComboItems> FComboItems;
    std::unique_ptr<TIOAssociationSingle> FSingle;
    std::unique_ptr<TIOAssociationBlock> FBlockRead;
    std::unique_ptr<TIOAssociationBlock> FBlockWrite;
    std::unique_ptr<TIOAssociationRandom> FRandom;
    std::array<std::unique_ptr<TIOAssociationBaseView>, 4> FItems;
    bool FAcknowledge = false;
    bool FUsesReleased = false;
    bool FStarted = false;
};
