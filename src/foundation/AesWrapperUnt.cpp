/*
 * Supplies the definition that matches the class declaration macro in TAesWrapper.
 */
#include "AesWrapperUnt.h"

T_DEFINE_CLASS(TAesWrapper, TObject)
