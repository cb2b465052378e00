// The Modbus mapping dialog as the D8 mappings and lists name it.
#pragma once

#include "FormViewModbusTCPMapping.h"

class TForm_ViewModbusTCPMappingD8 : public TForm_ViewModbusTCPMapping {
    Q_OBJECT
    T_DECLARE_CLASS(TForm_ViewModbusTCPMappingD8)
};
