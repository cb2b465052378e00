#pragma once

#include "ClassListRegisterer.h"
#include "ClassListRegistererCommon.h"

#include <memory>

// The program's start-up: the class registrations and program-wide tables of the layers built so far,
// set up in their fixed order when the context is created and torn down in reverse order when it is
// destroyed. main and every test that reads definitions create one; only one may exist at a time.
class TApplicationContext {
public:
    TApplicationContext();
    ~TApplicationContext();
    TApplicationContext(const TApplicationContext&) = delete;
    TApplicationContext& operator=(const TApplicationContext&) = delete;

    static bool Exists();

    TExportListRegistryTessora& ScriptExports() const { return *FScriptExports; }

private:
    std::unique_ptr<TClassRegistries> FClassRegistries;
    std::unique_ptr<TExportListRegistryTessora> FScriptExports;
};
