#include "IOSelectorStandIn.h"

#include "definitions/ClassListRegisterer.h"
#include "objectmodel/BaseObject.h"

const TClassRef& TMappingsIOSelector::ClassRef() {
    static const TClassRef ref(QStringLiteral("TForm_ViewUnitIOSelector"), &TObject::ClassRef());
    return ref;
}

void TMappingsIOSelector::Install() {
    ClassRef().SetFactory<TFormViewMaker>(
        [](const TFormViewRequest&) -> QObject* { return new TMappingsIOSelector; });
    RegisterViewClass(ClassRef());
    Calls.clear();
    Result = 2;
    Selected = -1;
}

// Leaves Calls as it is, so the log can still be read afterwards; Install empties it.
void TMappingsIOSelector::Uninstall() {
    ClassRef().SetFactory<TFormViewMaker>({});
    Result = 2;
    Selected = -1;
}
