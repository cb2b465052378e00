// The base of the windows over a project's objects: TForm_ViewProjectBase.
#pragma once

#include "FormView.h"

class TProject;
class TUnits;

// A form over a project object that knows the project and its units.
class TForm_ViewProjectBase : public TForm_View {
    Q_OBJECT
    T_DECLARE_CLASS(TForm_ViewProjectBase)
public:
    // The project is Obj; the units are the project's.
    void ObjectAssigned() override;

    TProject* Project() const { return FProject; }
    TUnits* Units() const { return FUnits; }

protected:
    void SetProject(TProject* project) { FProject = project; }
    void SetUnits(TUnits* units) { FUnits = units; }

private:
    TProject* FProject = nullptr;
    TUnits* FUnits = nullptr;
};
