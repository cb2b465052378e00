// The frame of a D8 unit's "IO" node.
#pragma once

#include "FrameViewIOsGeneric.h"

// The generic I/O frame with "Edit IO Names" shown above the names table.
class TFrame_ViewIOsD8 : public TFrame_ViewIOsGeneric {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewIOsD8)

protected:
    void CreateForObject(QObject* parent, TObject* object) override;
};
