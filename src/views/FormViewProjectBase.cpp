/*
 * Takes the project from the form's object and the units from that project, or null.
 */
#include "FormViewProjectBase.h"

#include "project/ProjectObject.h"

T_DEFINE_FORM_VIEW_CLASS(TForm_ViewProjectBase, TForm_View)

void TForm_ViewProjectBase::ObjectAssigned() {
    TForm_View::ObjectAssigned();
    FProject = AsProject(Obj());
    FUnits = FProject ? FProject->Units() : nullptr;
}
