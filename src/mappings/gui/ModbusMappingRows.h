// The row items of the Modbus mapping grids: TCP client mappings and a serial port's RTU master mappings.
#pragma once

#include "views/ListViewItemObject.h"

class TModbusTCPMapping;
class TModbusTCPMappingBase;

// The columns of the Modbus rows.
enum : int {
    mcNumber = 0,
    mcLocalRegister = 1,
    mcIOCount = 2,
    mcFunctionCode = 3,
    mcDirection = 4,
    mcDestinationRegister = 6,
    mcDeviceID = 7,
    mcServerIPAddress = 8,
    mcServerPort = 9,
    mcResponseTimeout = 11,
    mcCommFailRegister = 12
};

// Numbers sort as numbers: position, local register, count, destination, device and fail register.
class TListViewModbusMappingBase : public TListViewItem {
    Q_OBJECT
    T_DECLARE_CLASS(TListViewModbusMappingBase)
public:
    int CompareColumn(TListViewItem* other, int fieldId) override;
    QString GetColumnTitle(int fieldId, int column) override;
    // The row mapping's dialog; 0 when the row shows no Modbus mapping.
    int ShowEditForm(QObject* owner, const TObjectArray& objects) override;

    TModbusTCPMappingBase* Mapping() const;
    // The value a numeric column compares by; -1 for another column.
    std::int64_t ColumnNumber(int fieldId) const;

protected:
    // The cells both kinds show the same way.
    QString CommonCellText(int fieldId) const;
    // The mapping's Modbus function ("03: Read Registers"); empty for an unknown code.
    QString FunctionCodeText() const;
    // The register columns drawn as the unit names them.
    bool DrawRegisterCell(QWidget* grid, const TDisplayProperties& properties, TGridDrawState state,
                          const QRect& rect, int fieldId);
};

// The heading of a TCP client mapping grid; line 0: #, local register, count, function, destination, device,
// server address and port, time-out and fail register.
class TListViewModbusMapping : public TListViewModbusMappingBase {
    Q_OBJECT
    T_DECLARE_CLASS(TListViewModbusMapping)
public:
    void BuildFieldIDs() override;
};

// One TCP client mapping; "Local Host" for 127.0.0.1, its port drawn as the serial port it reaches.
class TListViewModbusMappingData : public TListViewModbusMapping {
    Q_OBJECT
    T_DECLARE_CLASS(TListViewModbusMappingData)
public:
    void InitItem() override;
    QString GetCellText(int gridRow, int fieldId) override;
    void DrawTextCell(QWidget* grid, int gridRow, const TDisplayProperties& properties, TGridDrawState state,
                      const QRect& rect, int column, int fieldId) override;

    TModbusTCPMapping* TCPMapping() const;
    // "RS232" / "RS485" for 127.0.0.1:503 / 504, else the port number.
    QString DrawnPortText() const;
};

// The heading of a serial port's RTU mapping grid: #, local register, count, direction, destination, device
// and fail register.
class TListViewModbusRTUMapping2 : public TListViewModbusMappingBase {
    Q_OBJECT
    T_DECLARE_CLASS(TListViewModbusRTUMapping2)
public:
    void BuildFieldIDs() override;
};

class TListViewModbusRTUMapping2Data : public TListViewModbusRTUMapping2 {
    Q_OBJECT
    T_DECLARE_CLASS(TListViewModbusRTUMapping2Data)
public:
    void InitItem() override;
    QString GetCellText(int gridRow, int fieldId) override;
    void DrawTextCell(QWidget* grid, int gridRow, const TDisplayProperties& properties, TGridDrawState state,
                      const QRect& rect, int column, int fieldId) override;
};
