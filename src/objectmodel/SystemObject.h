// The system object: the list object that the main window keeps for the definition scripts.
#pragma once

#include "BaseObject.h"

// A list object without definition, parent or behaviour of its own. The program creates one at start-up;
// the script interface publishes it to the scripts and keeps their errors in its error list.
class TSystemObject : public TObjectListBase {
    T_DECLARE_CLASS(TSystemObject)
};

// The object when it is a TSystemObject, else nil.
TSystemObject* AsSystemObject(TObject* object);
