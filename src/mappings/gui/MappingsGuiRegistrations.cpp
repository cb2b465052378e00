/*
 * Constructing the object makes all the registrations in one pass, so it has to exist before a
 * model looks up one of these views by class name. Three kinds of entry are made: a view paired
 * with a definition class, a field view paired with a definition class, and a view alone. The
 * object holds no state of its own.
 */
#include "mappings/gui/MappingsGuiRegistrations.h"

#include "definitions/ClassListRegisterer.h"
#include "mappings/gui/FormViewDNP3Scaling.h"
#include "mappings/gui/FormViewMapping.h"
#include "mappings/gui/FormViewModbusTCPMapping.h"
#include "mappings/gui/FormViewModbusTCPMappingD8.h"
#include "mappings/gui/FrameViewDNP3_1.h"
#include "mappings/gui/FrameViewFieldsScaling.h"
#include "mappings/gui/FrameViewMappingsEdit.h"
#include "mappings/gui/FrameViewModbusTCP.h"
#include "mappings/gui/FrameViewModbusTCPMappings.h"
#include "mappings/gui/FrameViewSerial.h"
#include "mappings/gui/FrameViewSerialModbus.h"
#include "mappings/gui/ModbusMappingRows.h"

TMappingsGuiRegistrations::TMappingsGuiRegistrations() {
    RegisterViewClass(TFrame_ViewDNP3_1::ClassRef(), &TXMLReferenceFrameDNP3_1::ClassRef());
    RegisterViewClass(TForm_ViewDNP3AINScaling::ClassRef(), &TXMLRefFormViewDNP3ScalingAIN::ClassRef());
    RegisterViewClass(TForm_ViewDNP3AOTScaling::ClassRef(), &TXMLRefFormViewDNP3ScalingAOT::ClassRef());
    // The input and output scaling frames are field views, so they go through the field view call,
    // each with its own definition class.
    RegisterFieldViewClass(TFrame_ViewFieldsScalingInput::ClassRef(),
                           &TXMLRefFrameViewFieldsScalingInput::ClassRef());
    RegisterFieldViewClass(TFrame_ViewFieldsScalingOutput::ClassRef(),
                           &TXMLRefFrameViewFieldsScalingOutput::ClassRef());
    RegisterViewClass(TFrame_ViewModbusTCP::ClassRef());
    RegisterViewClass(TFrame_ViewModbusTCPMappings::ClassRef());
    // A heading row class and the Data class derived from it are separate entries, as each has its
    // own class reference.
    RegisterViewClass(TListViewModbusMapping::ClassRef());
    RegisterViewClass(TListViewModbusMappingData::ClassRef());
    RegisterViewClass(TListViewModbusRTUMapping2::ClassRef());
    RegisterViewClass(TListViewModbusRTUMapping2Data::ClassRef());
    RegisterViewClass(TForm_ViewModbusTCPMapping::ClassRef());
    RegisterViewClass(TForm_ViewModbusTCPMappingD8::ClassRef());
    RegisterViewClass(TFrame_ViewSerial::ClassRef());
    RegisterViewClass(TFrame_ViewRS232::ClassRef());
    RegisterViewClass(TFrame_ViewRS485::ClassRef());
    RegisterViewClass(TFrame_ViewSerialModbusRTUMaster::ClassRef());
    RegisterViewClass(TFrame_ViewSerialModbusTCPKavro::ClassRef());
    // These nine classes have no definition class, so one loop serves them. The list holds
    // pointers because an initializer list cannot hold references.
    for (const TClassRef* viewClass :
         {&TForm_ViewMapping::ClassRef(), &TFrame_ViewMappingsEdit::ClassRef(), &TListViewMapping::ClassRef(),
          &TListViewMappingBlockWrite::ClassRef(), &TListViewMappingBlockRead::ClassRef(),
          &TListViewMappingGatherScatter::ClassRef(), &TListViewMappingBlockWriteData::ClassRef(),
          &TListViewMappingBlockReadData::ClassRef(), &TListViewMappingGatherScatterData::ClassRef()})
        RegisterViewClass(*viewClass);
}
