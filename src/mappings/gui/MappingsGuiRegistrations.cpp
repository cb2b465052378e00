#include "mappings/gui/MappingsGuiRegistrations.h"

#include "definitions/ClassListRegisterer.h"
#include "mappings/gui/FormViewModbusTCPMapping.h"
#include "mappings/gui/FormViewModbusTCPMappingD8.h"
#include "mappings/gui/FrameViewModbusTCP.h"
#include "mappings/gui/FrameViewModbusTCPMappings.h"
#include "mappings/gui/FrameViewSerial.h"
#include "mappings/gui/FrameViewSerialModbus.h"
#include "mappings/gui/ModbusMappingRows.h"

TMappingsGuiRegistrations::TMappingsGuiRegistrations() {
    for (const TClassRef* viewClass :
         {&TFrame_ViewModbusTCP::ClassRef(), &TFrame_ViewModbusTCPMappings::ClassRef(),
          &TListViewModbusMapping::ClassRef(), &TListViewModbusMappingData::ClassRef(),
          &TListViewModbusRTUMapping2::ClassRef(), &TListViewModbusRTUMapping2Data::ClassRef(),
          &TForm_ViewModbusTCPMapping::ClassRef(), &TForm_ViewModbusTCPMappingD8::ClassRef(),
          &TFrame_ViewSerial::ClassRef(), &TFrame_ViewRS232::ClassRef(), &TFrame_ViewRS485::ClassRef(),
          &TFrame_ViewSerialModbusRTUMaster::ClassRef(), &TFrame_ViewSerialModbusTCPKavro::ClassRef()})
        RegisterViewClass(*viewClass);
}
