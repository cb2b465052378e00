// The Modbus TCP object of the D8 family.
#pragma once

#include "ModbusTCPObject.h"

// Its module configuration element is the group "modbus" below the root.
class TModbusTCPD8 : public TModbusTCP {
    T_DECLARE_CLASS(TModbusTCPD8)
protected:
    void CreateForUnit(TObject* unit) override;
};

TModbusTCPD8* AsModbusTCPD8(TObject* object);
