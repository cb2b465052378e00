// The frame of a D8 unit's "IO" node.
#pragma once

#include "FrameViewIOsGeneric.h"

// The generic I/O frame for a D8 unit; "Edit IO Names" stays hidden as in the generic frame.
class TFrame_ViewIOsD8 : public TFrame_ViewIOsGeneric {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewIOsD8)
};
