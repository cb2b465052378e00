#include "ModbusTCPD8Object.h"

T_DEFINE_OBJECT_CLASS(TModbusTCPD8, TModbusTCP)

void TModbusTCPD8::CreateForUnit(TObject* unit) {
    TModbusTCP::CreateForUnit(unit);
    SetCfgItem(QStringLiteral("group"), QStringLiteral("name"), QStringLiteral("modbus"));
}

TModbusTCPD8* AsModbusTCPD8(TObject* object) {
    return dynamic_cast<TModbusTCPD8*>(object);
}
