#include "ViewsRegistrations.h"

#include "FrameViewTableManager.h"
#include "GridViewItemObject.h"
#include "definitions/ClassListRegisterer.h"

void RegisterViewsClasses() {
    RegisterViewClass(TFrame_ViewTableManager::ClassRef());
    RegisterViewClass(TGridViewItem::ClassRef());
}

TViewsRegistrations::TViewsRegistrations() {
    RegisterViewsClasses();
}
