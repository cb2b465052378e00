// The start-up registration of the object model's classes and the reset of its program-wide hooks.
#pragma once

// Registers the field, base and object classes of the object model, in the start-up order; the class
// registries must exist.
void RegisterObjectModelClasses();
// Forgets the project class, the default editor frames, the tree-view definitions adder and the access to
// the units' registers.
void ResetObjectModelHooks();
