#include "mappings/gui/MappingsGuiRegistrations.h"

#include "definitions/ClassListRegisterer.h"
#include "mappings/gui/FormViewMapping.h"
#include "mappings/gui/FrameViewMappingsEdit.h"

TMappingsGuiRegistrations::TMappingsGuiRegistrations() {
    for (const TClassRef* viewClass :
         {&TForm_ViewMapping::ClassRef(), &TFrame_ViewMappingsEdit::ClassRef(), &TListViewMapping::ClassRef(),
          &TListViewMappingBlockWrite::ClassRef(), &TListViewMappingBlockRead::ClassRef(),
          &TListViewMappingGatherScatter::ClassRef(), &TListViewMappingBlockWriteData::ClassRef(),
          &TListViewMappingBlockReadData::ClassRef(), &TListViewMappingGatherScatterData::ClassRef()})
        RegisterViewClass(*viewClass);
}
