/*
 * Defines the system object's class and its checked cast.
 */
#include "SystemObject.h"

T_DEFINE_OBJECT_CLASS(TSystemObject, TObjectListBase)

TSystemObject* AsSystemObject(TObject* object) {
    return dynamic_cast<TSystemObject*>(object);
}
