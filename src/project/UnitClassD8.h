// The D8 unit classes.
#pragma once

#include "UnitObject.h"

// The base of the D8 family.
class TUnitD8Class : public TUnit {
    T_DECLARE_CLASS(TUnitD8Class)
};

// Device type "D8B": a unit without parts and without a module configuration file.
class TUnitD8BroadcastGroup : public TUnitD8Class {
    T_DECLARE_CLASS(TUnitD8BroadcastGroup)
protected:
    void CreateForType(TObject* owner, const QString& typeText) override;
};

TUnitD8Class* AsUnitD8Class(TObject* object);
TUnitD8BroadcastGroup* AsUnitD8BroadcastGroup(TObject* object);
