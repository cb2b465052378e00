// The start-up registration of the object model's classes into the class registries.
#pragma once

// Registers the field, base and object classes of the object model, in the start-up order; the class
// registries must exist.
void RegisterObjectModelClasses();
