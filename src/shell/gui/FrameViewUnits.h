// The "Units" page: the frame of the project's unit list, which creates units.
#pragma once

#include "views/FrameView.h"

class QGroupBox;
class QPushButton;
class TUnits;
class TXMLReferenceObject;

// "Create Units": a new unit of a chosen type, or one loaded from a module. It watches the unit list;
// nothing on the page changes with it.
class TFrame_ViewUnits : public TFrame_View {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewUnits)
public:
    TFrame_ViewUnits();

    // "Add a New Unit": the unit type dialog, then a unit of the chosen type.
    void BitBtn_AddUnitClick();
    // "Load a New Unit": a D8M unit read from a module with the load dialog of the unit frame view's
    // programming entry.
    void BitBtn_UnitsLoadUnitClick();
    void ViewNotify(const TViewNotification& record) override;
    void RefreshAll() override {}

    TUnits* Units() const { return FUnits; }
    // The unit frame view definition at [D8] UnitListFrameViewPath, found or created; nil without one.
    TXMLReferenceObject* UnitFrameViewDefinition() const { return FUnitFrameView; }

    QGroupBox* GroupBox_CreateUnits = nullptr;
    QPushButton* BitBtn_AddUnit = nullptr;
    QPushButton* BitBtn_UnitsLoadUnit = nullptr;

protected:
    void CreateForObject(QObject* parent, TObject* object) override;

private:
    void BuildControls();
    void FindUnitFrameView();

    TUnits* FUnits = nullptr;
    TXMLReferenceObject* FUnitFrameView = nullptr;
};
