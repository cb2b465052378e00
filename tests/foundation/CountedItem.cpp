/*
 * Defines the class references that CountedItem.h declares for both item classes.
 */
#include "CountedItem.h"

T_DEFINE_CLASS(TCountedItem, TObject)
T_DEFINE_CLASS(TCountedOther, TCountedItem)
