// The dialog that adds or edits one Modbus mapping: a TCP client mapping or a serial port's RTU master
// mapping.
#pragma once

#include "views/FormView.h"

#include <QList>

#include <array>
#include <memory>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TComboBox_IOSelector;
class TControlEvents;
class TFrame_IPAddress;
class TModbusTCP;
class TModbusTCPMapping;
class TModbusTCPMappingBase;
class TModbusTCPMappings;
class TSpinEdit;
class TUnit;

// Its kind follows the object: a mapping is edited, a list gets a new one; per-port kinds have neither
// address nor time-out. Every change re-checks the register selections; "Apply" is enabled while a
// direction and a register type are chosen and both checks pass. A refused value keeps it open.
class TForm_ViewModbusTCPMapping : public TForm_View {
    Q_OBJECT
    T_DECLARE_CLASS(TForm_ViewModbusTCPMapping)
public:
    enum TKind { mkNone, mkEditRTU, mkEditTCP, mkAddRTU, mkAddTCP };

    TForm_ViewModbusTCPMapping();
    ~TForm_ViewModbusTCPMapping() override;

    TKind Kind() const { return FKind; }
    bool IsPerPort() const { return FKind == mkEditRTU || FKind == mkAddRTU; }
    TUnit* Unit() const { return FUnit; }
    TModbusTCP* Modbus() const { return FModbus; }
    // The TCP mapping an Apply added.
    TModbusTCPMapping* AddedMapping() const { return FAdded; }

    void ObjectAssigned() override;
    void LoadFromObject() override;

    // 0 Read, 1 Write, -1 none.
    int Direction() const;
    // The checked button's register group; -1 when none is checked.
    int CheckedGroup() const;
    // Enables the register types of the direction (a disabled one is unchecked), shows the sign and
    // narrows the Register spin edit to the checked group.
    void ApplyDirectionState();
    // The register and count checks, their colours and messages; Apply enabled when they pass with a
    // direction and a type.
    bool UpdateApply();
    bool CheckFailRegister();
    // The local register, then the I/O count typed within its limits (the message under the register).
    bool CheckLocalRegister();
    // The slave register typed within its group's range.
    bool CheckSlaveRegister();
    // "<name> must be within the range <min> to <max>" for a value outside the spin edit's limits.
    static QString OutOfRangeMessage(const TSpinEdit* spin, const QString& name);
    // The local registers offered for the direction.
    void LoadLocalRegisters();

    void ComboBox_DirectionChange();
    void RadioButtonClick(int index);
    void SpinEdit_IOCountChange();
    void BitBtn_LocalRegisterClick();
    void BitBtn_FailRegisterClick();
    void BitBtn_OKClick();

    QGroupBox* GroupBox_Master = nullptr;
    QGroupBox* GroupBox_Slave = nullptr;
    QGroupBox* GroupBox_CommandType = nullptr;
    QGroupBox* GroupBox_RegisterType = nullptr;
    QGroupBox* GroupBox_IPAddress = nullptr;
    QLabel* Label_LocalRegister = nullptr;
    QLabel* Label_LocalDescription = nullptr;
    QLabel* Label_FailRegister = nullptr;
    QLabel* Label_RegisterDescription = nullptr;
    // Why the slave register is refused: the range of its group it lies outside.
    QLabel* Label_RegisterMessage = nullptr;
    QLabel* Label_ResponseTimeout = nullptr;
    QLabel* Label_DirectionSign = nullptr;
    QFrame* Shape_DirectionLine = nullptr;
    TComboBox_IOSelector* ComboBox_LocalRegister = nullptr;
    TComboBox_IOSelector* ComboBox_FailRegister = nullptr;
    QPushButton* BitBtn_LocalRegister = nullptr;
    QPushButton* BitBtn_FailRegister = nullptr;
    TSpinEdit* SpinEdit_IOCount = nullptr;
    TSpinEdit* SpinEdit_DeviceID = nullptr;
    TSpinEdit* SpinEdit_Register = nullptr;
    TSpinEdit* SpinEdit_TCPPort = nullptr;
    TSpinEdit* SpinEdit_ResponseTimeout = nullptr;
    TFrame_IPAddress* Frame_IPAddress = nullptr;
    QComboBox* ComboBox_Direction = nullptr;
    std::array<QRadioButton*, 4> RadioButtons{};
    QPushButton* BitBtn_OK = nullptr;
    QPushButton* BitBtn_Cancel = nullptr;

protected:
    void CreateForObject(QObject* parent, TObject* object) override;
    void CreateOwned(QObject* owner, TObject* object, TObject* container) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void BuildMaster();
    void BuildSlave();
    void BuildCommandType();
    TComboBox_IOSelector* MakeSelector(const QString& name, QLabel* label, QPushButton* button);
    // The limits of the fields of the mapping (or of a new item of the list).
    void LoadLimits(TModbusTCPMappingBase& mapping);
    void LoadValues(TModbusTCPMappingBase& mapping);
    void CheckGroupButton(int group);
    void SelectRegister(TComboBox_IOSelector* selector, int count);

    TKind FKind = mkNone;
    TModbusTCPMappingBase* FMapping = nullptr;
    TModbusTCPMappings* FList = nullptr;
    TModbusTCP* FModbus = nullptr;
    TUnit* FUnit = nullptr;
    TModbusTCPMapping* FAdded = nullptr;
    std::unique_ptr<TControlEvents> FCountEvents;
};
