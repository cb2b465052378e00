/*
 * Defines the test root's class once, with TObjectBase as its base.
 */
#include "DNP3TestSupport.h"

T_DEFINE_OBJECT_CLASS(TDNP3TestRoot, TObjectBase)
