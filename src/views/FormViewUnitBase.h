// The base of the dialogs that edit a part of a unit: TForm_ViewUnitBase.
#pragma once

#include "FormView.h"

class TUnitBase;

// A form view that knows the unit its viewed object belongs to: the object itself when it is a unit, else
// its nearest unit ancestor, else the container's.
class TForm_ViewUnitBase : public TForm_View {
    Q_OBJECT
    T_DECLARE_CLASS(TForm_ViewUnitBase)
public:
    TUnitBase* Unit() const { return FUnit; }
    // The object when it is a unit, else its nearest unit ancestor; nil when none.
    static TUnitBase* FindUnitOf(TObject* object);

    void ObjectAssigned() override;

private:
    TUnitBase* FUnit = nullptr;
};

TForm_ViewUnitBase* AsFormViewUnitBase(TObject* object);
