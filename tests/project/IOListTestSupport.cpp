#include "IOListTestSupport.h"

T_DEFINE_OBJECT_CLASS(TIOTestParent, TObjectBase)
