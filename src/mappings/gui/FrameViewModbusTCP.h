// The frame of a unit's Modbus settings: server and client switches, device ID, scan rate, the client
// mapping grid and the unit's serial port frames.
#pragma once

#include "FrameViewModbusTCPMappings.h"
#include "FrameViewSerial.h"

#include <memory>

class QCheckBox;
class QGroupBox;
class QFrame;
class QTabWidget;
class TControlEvents;
class TModbusRTUMappings;
class TModbusTCP;
class TSerial;
class TSpinEdit;

// The client page shows only while the master box is checked; the "RTU Master" and "Modbus Scaling" pages
// never show, a port page only when the unit has the port.
class TFrame_ViewModbusTCP : public TFrame_View {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewModbusTCP)
public:
    TFrame_ViewModbusTCP();
    ~TFrame_ViewModbusTCP() override;

    TModbusTCP* Modbus() const { return FModbus; }
    TFrame_ViewModbusTCPMappings* ClientMappingsFrame() const { return FClientMappingsFrame; }
    // The embedded frame of port 0 (RS232) or 1 (RS485); nil without the port.
    TFrame_ViewSerial* PortFrame(int port) const;

    void ObjectAssigned() override;
    void AfterConstruction() override;
    void LoadFromObject() override;
    void RefreshAll() override;
    void ViewNotify(const TViewNotification& record) override;
    // The Modbus object, its unit-level RTU list and the unit's ports.
    void RegisterViewedObject() override;
    bool CommitPendingEdit() override;
    void Rescale(TControlDetails* details) override;

    void CheckBox_ClientClick();
    void CheckBox_ServerClick();
    void SpinEdit_ScanRateExit();
    void SpinEdit_DeviceIDExit();

    QCheckBox* CheckBox_Client = nullptr;
    QTabWidget* PageControl_Modbus = nullptr;
    QWidget* TabSheet_Client = nullptr;
    QWidget* TabSheet_Server = nullptr;
    QWidget* TabSheet_Scaling = nullptr;
    TSpinEdit* SpinEdit_ScanRate = nullptr;
    QTabWidget* PageControl_Client = nullptr;
    QWidget* TabSheet_TCPClient = nullptr;
    QWidget* TabSheet_RTUMaster = nullptr;
    QWidget* TabSheet_RS232 = nullptr;
    QWidget* TabSheet_RS485 = nullptr;
    QGroupBox* GroupBox_ClientMappings = nullptr;
    QFrame* ScrollBox_ClientMappings = nullptr;
    QCheckBox* CheckBox_Server = nullptr;
    TSpinEdit* SpinEdit_DeviceID = nullptr;

private:
    void BuildControls();
    void BuildClientPage();
    void BuildServerPage();
    void ShowClientPage(bool shown);
    void EmbedPortFrames();

    TModbusTCP* FModbus = nullptr;
    TModbusRTUMappings* FUnitRTUMappings = nullptr;
    TObject* FUnit = nullptr;
    QList<TSerial*> FPorts;
    QList<QPointer<TFrame_ViewSerial>> FPortFrames;
    QPointer<TFrame_ViewModbusTCPMappings> FClientMappingsFrame;
    std::unique_ptr<TControlEvents> FScanRateEvents;
    std::unique_ptr<TControlEvents> FDeviceIDEvents;
};
