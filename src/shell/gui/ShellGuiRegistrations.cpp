#include "ShellGuiRegistrations.h"

#include "FormUnitTypeSelection.h"
#include "FormViewIPDeviceSelection.h"
#include "FormViewNetworkUnitRadio.h"
#include "FormViewRadioNetworkEdit.h"
#include "FrameViewNetworkSettings.h"
#include "FrameViewProject.h"
#include "FrameViewUnit.h"
#include "FrameViewUnitD8M.h"
#include "FrameViewUnitDestinationList.h"
#include "FrameViewUnits.h"
#include "ListViewDestination.h"
#include "definitions/ClassListRegisterer.h"

TShellGuiRegistrations::TShellGuiRegistrations() {
    for (const TClassRef* classRef : {&TForm_UnitTypeSelection::ClassRef(),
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
                                      &TFrame_ViewUnitD8M::ClassRef()})
        RegisterViewClass(*classRef);
}
