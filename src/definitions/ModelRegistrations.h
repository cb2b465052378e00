// The model library's program-wide registrations, held for the lifetime of one scope object.
#pragma once

#include "ClassListRegisterer.h"
#include "ClassListRegistererCommon.h"

#include <memory>

// Sets up, in this order, the definition classes named by "RefClass", the class registries, the script
// export registry and the documents' definition-tree hook; the destructor tears them down in reverse
// order, together with the script-interface hooks and the script engine's global unit. Upper layers
// register their own classes into the registries and fill the export modules while it exists.
class TModelRegistrations {
public:
    TModelRegistrations();
    ~TModelRegistrations();
    TModelRegistrations(const TModelRegistrations&) = delete;
    TModelRegistrations& operator=(const TModelRegistrations&) = delete;

    TExportListRegistryTessora& ScriptExports() const { return *FScriptExports; }

private:
    std::unique_ptr<TClassRegistries> FClassRegistries;
    std::unique_ptr<TExportListRegistryTessora> FScriptExports;
};
