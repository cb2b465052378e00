/*
 * Defines the D8 frame class, which takes its behaviour from the generic I/O frame.
 */
#include "FrameViewIOsD8.h"

T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewIOsD8, TFrame_ViewIOsGeneric)
