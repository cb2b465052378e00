#include "mappings/gui/MappingsGuiRegistrations.h"

#include "definitions/ClassListRegisterer.h"
#include "mappings/gui/FrameViewDNP3_1.h"

TMappingsGuiRegistrations::TMappingsGuiRegistrations() {
    RegisterViewClass(TFrame_ViewDNP3_1::ClassRef(), &TXMLReferenceFrameDNP3_1::ClassRef());
}
