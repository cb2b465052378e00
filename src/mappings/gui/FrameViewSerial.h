// The frame of a serial port: its mode, rate, format and flow control, the settings of its protocol, the
// unit's Modbus device ID for the RTU slave mode and its RTU master mapping grid.
#pragma once

#include "FrameViewModbusTCPMappings.h"
#include "FrameViewSerialModbus.h"

#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QTabWidget;
class TControlEvents;
class TModbusRTUMappings;
class TModbusTCP;
class TSerial;
class TSpinEdit;

// The operating mode decides what shows: None disables the rest; the RTU master shows its settings and
// grid, the expansion I/O its settings, the RTU slave only the device ID.
class TFrame_ViewSerial : public TFrame_View {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewSerial)
public:
    TFrame_ViewSerial();
    ~TFrame_ViewSerial() override;

    TSerial* Port() const { return FPort; }
    TModbusTCP* Modbus() const { return FModbus; }
    TFrame_ViewSerialModbusTCPBase* RTUMasterFrame() const { return FRTUMasterFrame; }
    TFrame_ViewSerialModbusTCPBase* ExpansionIOFrame() const { return FExpansionIOFrame; }
    TFrame_ViewModbusTCPMappings* MappingsFrame() const { return FMappingsFrame; }

    void ObjectAssigned() override;
    void AfterConstruction() override;
    void LoadFromObject() override;
    // The combo boxes from the port, the mode state, the device ID.
    void RefreshAll() override;
    void ViewNotify(const TViewNotification& record) override;
    // The port, both ports of the unit, the unit's Modbus object and its unit-level RTU list.
    void RegisterViewedObject() override;
    bool CommitPendingEdit() override;
    // Enables and shows by the mode the combo box shows.
    void ApplyModeState();

    QComboBox* ComboBox_OperatingMode = nullptr;
    QComboBox* ComboBox_BaudRate = nullptr;
    QComboBox* ComboBox_DataFormat = nullptr;
    QComboBox* ComboBox_FlowControl = nullptr;
    QFrame* Panel_Top = nullptr;
    QTabWidget* PageControl_Serial = nullptr;
    QWidget* TabSheet_Serial = nullptr;
    QFrame* Panel_Protocol = nullptr;
    QFrame* Panel_Slave = nullptr;
    TSpinEdit* SpinEdit_DeviceID = nullptr;

protected:
    void CreateForObject(QObject* parent, TObject* object) override;

private:
    void BuildControls();
    void FitProtocolPanel();
    void RefreshDeviceID();
    void CommitDeviceID();
    void ComboChanged(QComboBox* combo);

    TSerial* FPort = nullptr;
    TModbusTCP* FModbus = nullptr;
    TModbusRTUMappings* FUnitRTUMappings = nullptr;
    TObject* FUnit = nullptr;
    QPointer<TFrame_ViewSerialModbusTCPBase> FRTUMasterFrame;
    QPointer<TFrame_ViewSerialModbusTCPBase> FExpansionIOFrame;
    QPointer<TFrame_ViewModbusTCPMappings> FMappingsFrame;
    std::unique_ptr<TControlEvents> FDeviceIDEvents;
};

class TFrame_ViewRS232 : public TFrame_ViewSerial {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewRS232)
};

class TFrame_ViewRS485 : public TFrame_ViewSerial {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewRS485)
};
