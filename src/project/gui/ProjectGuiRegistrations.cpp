/*
 * Enters the project model's dialogs, frames and row items in the view class registry, all in one
 * constructor, so that building the object is the whole registration step.
 */
#include "ProjectGuiRegistrations.h"

#include "FormViewSensitivityBlock.h"
#include "FormViewUnitThermocoupleEdit.h"
#include "FormViewUpdateFailure.h"
#include "FormViewVTQDecriptionEdit.h"
#include "FrameViewSensitivityBlocks.h"
#include "FrameViewUpdateFailures.h"
#include "FrameViewVTQDescriptionList.h"
#include "definitions/ClassListRegisterer.h"

TProjectGuiRegistrations::TProjectGuiRegistrations() {
    // The loop takes the address of each class reference, and the order carries no dependency
    // within this code. A new view class that is to be found through the registry needs an entry
    // here; heading and data rows are separate classes and are listed separately.
    for (const TClassRef* viewClass :
         {&TForm_ViewUnitThermocoupleEdit::ClassRef(), &TForm_ViewSensitivityBlock::ClassRef(),
          &TFrame_ViewSensitivityBlocks::ClassRef(), &TListViewSensitivity::ClassRef(),
          &TListViewSensitivityBlock::ClassRef(), &TForm_ViewUpdateFailure::ClassRef(),
          &TFrame_ViewUpdateFailures::ClassRef(), &TListViewUpdateFailure::ClassRef(),
          &TListViewUpdateFailureData::ClassRef(), &TForm_ViewVTQDecriptionEdit::ClassRef(),
          &TFrame_ViewVTQDescriptionManager::ClassRef(), &TFrame_ViewVTQDescriptionList::ClassRef(),
          &TListViewVTQDescriptionHeading::ClassRef(), &TListViewVTQDescription::ClassRef()})
        RegisterViewClass(*viewClass);
}
