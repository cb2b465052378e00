// The grid of the mappings of one Modbus list: TCP client mappings, or a serial port's RTU master mappings.
#pragma once

#include "views/FrameViewTableManager.h"

class TModbusTCPMappings;
class TSerial;

// Line 0 of the list's row class; heading clicks sort, the moves re-sort by position. Add goes through the
// list's add dialog, Edit through the row's mapping dialog. The serial ports and their RTU master settings
// repaint it.
class TFrame_ViewModbusTCPMappings : public TFrame_ViewTableManager {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewModbusTCPMappings)
public:
    TModbusTCPMappings* Mappings() const;
    // The heading row of the list's row class, then a data row per mapping.
    void BuildRows() override;
    void Add() override;
    void ViewNotify(const TViewNotification& record) override;
    // The list, the unit's serial ports and their RTU master settings.
    void RegisterViewedObject() override;

protected:
    void CreateForObjects(QObject* parent, const TObjectArray& objects, TObject* object) override;

private:
    void RepaintGrid();
};

// The unit's serial ports in port order (RS232, RS485); an absent port is nil.
QList<TSerial*> UnitSerialPorts(TObject* unit);
