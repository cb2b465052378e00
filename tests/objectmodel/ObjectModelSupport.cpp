#include "ObjectModelSupport.h"

T_DEFINE_OBJECT_CLASS(TTestObject, TObjectBase)
T_DEFINE_OBJECT_CLASS(TTestProject, TTestObject)
