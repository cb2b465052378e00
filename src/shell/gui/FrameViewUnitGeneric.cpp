#include "FrameViewUnitGeneric.h"

#include "project/UnitObject.h"

T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewUnitGeneric, TFrame_View)

void TFrame_ViewUnitGeneric::ObjectAssigned() {
    TFrame_View::ObjectAssigned();
    FUnit = AsUnitBase(Obj());
}
