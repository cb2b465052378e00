#include "UnitClassD8.h"

T_DEFINE_CLASS(TUnitD8Class, TUnit)
T_DEFINE_UNIT_CLASS(TUnitD8BroadcastGroup, TUnitD8Class)

void TUnitD8BroadcastGroup::CreateForType(TObject* owner, const QString& typeText) {
    TUnitD8Class::CreateForType(owner, typeText);
    Initialise();
    AfterInitialise();
}

TUnitD8Class* AsUnitD8Class(TObject* object) {
    return dynamic_cast<TUnitD8Class*>(object);
}

TUnitD8BroadcastGroup* AsUnitD8BroadcastGroup(TObject* object) {
    return dynamic_cast<TUnitD8BroadcastGroup*>(object);
}
