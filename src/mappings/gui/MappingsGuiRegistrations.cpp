#include "mappings/gui/MappingsGuiRegistrations.h"

TMappingsGuiRegistrations::TMappingsGuiRegistrations() = default;
