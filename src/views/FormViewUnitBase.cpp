/*
 * Finds the unit behind a form's viewed object at each assignment, trying the object first and the
 * container only when that gives no unit.
 */
#include "FormViewUnitBase.h"

#include "project/UnitObject.h"

T_DEFINE_FORM_VIEW_CLASS(TForm_ViewUnitBase, TForm_View)

TUnitBase* TForm_ViewUnitBase::FindUnitOf(TObject* object) {
    if (TUnitBase* unit = AsUnitBase(object))
        return unit;
    const TObjectBasic* basic = AsObjectBasic(object);
    return basic ? AsUnitBase(basic->FindParentOfClass(TUnitBase::ClassRef())) : nullptr;
}

void TForm_ViewUnitBase::ObjectAssigned() {
    // Runs first, so Obj() and Container() are read after it.
    TForm_View::ObjectAssigned();
    FUnit = FindUnitOf(Obj());
    if (!FUnit)
        FUnit = FindUnitOf(Container());
}

TForm_ViewUnitBase* AsFormViewUnitBase(TObject* object) {
    return AsClassOrNull<TForm_ViewUnitBase>(object);
}
