// The composition root: every program-wide registration and hook, for the lifetime of one object.
#pragma once

#include "comms/CommsRegistrations.h"
#include "comms/gui/CommsGuiRegistrations.h"
#include "definitions/ModelRegistrations.h"
#include "definitions/gui/ModelGuiRegistrations.h"
#include "foundation/IniUnit.h"
#include "mappings/gui/MappingsGuiRegistrations.h"
#include "project/ProjectRegistrations.h"
#include "project/gui/ProjectGuiRegistrations.h"
#include "shell/gui/ShellGuiRegistrations.h"
#include "views/ViewsRegistrations.h"

#include <optional>

// The program's start-up registrations, one scope per library in the order of the layers (lowest
// first), created when the context is created and torn down in reverse order when it is destroyed. The
// settings loaded through LoadSettings are freed first. main and every test that reads definitions create
// one; only one may exist at a time.
class TApplicationContext {
public:
    TApplicationContext();
    ~TApplicationContext();
    TApplicationContext(const TApplicationContext&) = delete;
    TApplicationContext& operator=(const TApplicationContext&) = delete;

    static bool Exists();

    // Creates and loads the settings INI files; the exit code when the program must end.
    std::optional<int> LoadSettings();

    TExportListRegistryTessora& ScriptExports() const { return FModel.ScriptExports(); }

private:
    // Marks the single context; declared first so that it is released last.
    class TInstanceGuard {
    public:
        TInstanceGuard();
        ~TInstanceGuard();
        TInstanceGuard(const TInstanceGuard&) = delete;
        TInstanceGuard& operator=(const TInstanceGuard&) = delete;
    };

    TInstanceGuard FGuard;
    TModelRegistrations FModel;
    TModelGuiRegistrations FModelGui;
    TProjectRegistrations FProject;
    TCommsRegistrations FComms;
    TViewsRegistrations FViews;
    TCommsGuiRegistrations FCommsGui;
    TProjectGuiRegistrations FProjectGui;
    TMappingsGuiRegistrations FMappingsGui;
    TShellGuiRegistrations FShellGui;
    TIniUnitScope FSettings;
};
