// The "ConfigQuery" script module: query and row classes, the query methods and the query makers.
#pragma once

#include <functional>

class TModuleExport;
class TXMLReferenceBase;

// A routine that answers a definition tree's root (nil while none is loaded).
using TDefinitionRootRoutine = std::function<TXMLReferenceBase*()>;

// Fills the module; CreateObjectListQuery works from viewRoot, CreateObjectListQuery2 from objectRoot.
void AddConfigQueryExports(TModuleExport& configQuery, TDefinitionRootRoutine viewRoot,
                           TDefinitionRootRoutine objectRoot);
