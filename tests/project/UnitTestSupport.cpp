/*
 * Defines the classes of the recording mapping container and test unit.
 */
#include "UnitTestSupport.h"

T_DEFINE_OBJECT_CLASS(TRecordingMappings, TMappings2)
T_DEFINE_UNIT_CLASS(TTestUnit, TUnit)
