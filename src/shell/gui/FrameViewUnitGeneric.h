// The small base of frames that show one unit.
#pragma once

#include "views/FrameView.h"

class TUnitBase;

// Keeps its object as the unit it shows; nil when the object is no unit.
class TFrame_ViewUnitGeneric : public TFrame_View {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewUnitGeneric)
public:
    void ObjectAssigned() override;

    TUnitBase* Unit() const { return FUnit; }

protected:
    void SetUnit(TUnitBase* unit) { FUnit = unit; }

private:
    TUnitBase* FUnit = nullptr;
};
