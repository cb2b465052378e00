/*
 * Fills the class registries in one pass, so that views named by the model as text can be created
 * without a compile-time link to them. Constructing the object is the whole job: a loop hands the
 * class reference of each listed form, frame, list row and grid to the view registry, then two
 * helper functions add the I/O list views and the report classes. The object holds no data and
 * declares no destructor of its own, so destroying it takes nothing back out. It has to be
 * constructed before anything asks the registries for one of these names.
 */
#include "ShellGuiRegistrations.h"

#include "FRXReports.h"
#include "FormUnitTypeSelection.h"
#include "FormViewIOEdit.h"
#include "FormViewIPDeviceSelection.h"
#include "FormViewNetworkUnitRadio.h"
#include "FormViewRadioNetworkEdit.h"
#include "FormViewUnitIOSelector.h"
#include "FormViewUserIOConfig.h"
#include "FrameViewIOScalingEdit3.h"
#include "FrameViewIOSetpointParamEdit.h"
#include "FrameViewIOsBase.h"
#include "FrameViewIOsD8.h"
#include "FrameViewNetworkSettings.h"
#include "FrameViewProject.h"
#include "FrameViewUnit.h"
#include "FrameViewUnitD8M.h"
#include "FrameViewUnitDestinationList.h"
#include "FrameViewUnitIOSelector.h"
#include "FrameViewUnitIOSelectors.h"
#include "FrameViewUnitThermocouple.h"
#include "FrameViewUnits.h"
#include "FrameViewUserIOsConfig.h"
#include "ListViewDestination.h"
#include "definitions/ClassListRegisterer.h"

TShellGuiRegistrations::TShellGuiRegistrations() {
    // The list holds pointers because an initializer list cannot hold references; each ClassRef()
    // therefore has to return a reference to a lasting object, not a temporary. A new view that
    // the model creates by name needs its entry here and its header included above. Base and
    // derived frames, such as TFrame_ViewUnitD8 and TFrame_ViewUnitD8M, are listed separately,
    // since each is registered by its own class reference.
    for (const TClassRef* classRef : {&TForm_UnitTypeSelection::ClassRef(),
                                      &TForm_ViewIOEdit::ClassRef(),
                                      &TFrame_ViewIOScalingEdit3::ClassRef(),
                                      &TFrame_ViewIOSetpointParamEdit::ClassRef(),
                                      &TFrame_ViewUnits::ClassRef(),
                                      &TFrame_ViewList::ClassRef(),
                                      &TFrame_ViewUnitDestinationList::ClassRef(),
                                      &TListViewDestination::ClassRef(),
                                      &TListViewAddressEnter::ClassRef(),
                                      &TListViewIPAddressEnter::ClassRef(),
                                      &TListViewLocalHost::ClassRef(),
                                      &TListViewUnit::ClassRef(),
                                      &TListViewNetworkDevice::ClassRef(),
                                      &TListViewIPDeviceSelection::ClassRef(),
                                      &TFrame_ViewIPDeviceSelection::ClassRef(),
                                      &TForm_ViewIPDeviceSelection::ClassRef(),
                                      &TFrame_ViewProject::ClassRef(),
                                      &TFrame_ViewNetworkSettings::ClassRef(),
                                      &TForm_ViewNetworkObject::ClassRef(),
                                      &TForm_ViewNetworkUnitRadio::ClassRef(),
                                      &TForm_ViewRadioNetworkEdit::ClassRef(),
                                      &TFrame_ViewUnit::ClassRef(),
                                      &TFrame_ViewUnitD8::ClassRef(),
                                      &TFrame_ViewUnitD8M::ClassRef(),
                                      &TFrame_ViewUnitGeneric::ClassRef(),
                                      &TFrame_ViewUnitThermocouple::ClassRef(),
                                      &TForm_ViewUnitIOSelector::ClassRef(),
                                      &TFrame_ViewUnitIOSelectors::ClassRef(),
                                      &TFrame_ViewUnitIOSelector::ClassRef(),
                                      &TGridViewUnitIOSelection::ClassRef(),
                                      &TFrame_ViewIOsGeneric::ClassRef(),
                                      &TFrame_ViewIOsD8::ClassRef(),
                                      &TFrame_ViewUserIOsConfig::ClassRef(),
                                      &TGridViewUnitIOUserConfig::ClassRef(),
                                      &TForm_ViewUserIOConfig::ClassRef()})
        RegisterViewClass(*classRef);
    // These view classes are registered by their own function, so a new I/O list view belongs
    // there and not in the list above.
    RegisterIOListViewClasses();
    // Reports are kept out of the loop because RegisterViewClass serves views only, while report
    // classes go into the base class registry.
    RegisterReportClasses();
}
