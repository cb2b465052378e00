// The view framework's program-wide registrations, held for the lifetime of one scope object.
#pragma once

class TExportListRegistryTessora;
class TModuleExport;

// Registers the view framework's classes in the view class registry, so that a definition's @Type builds
// them, and adds the frames and forms of "ConfigViews" to the script exports. The class registries and the
// export registry go with the model's scope.
class TViewsRegistrations {
public:
    explicit TViewsRegistrations(TExportListRegistryTessora& exports);
    ~TViewsRegistrations() = default;
    TViewsRegistrations(const TViewsRegistrations&) = delete;
    TViewsRegistrations& operator=(const TViewsRegistrations&) = delete;
};

// The generic frame (with its definition class), the generic edit dialog, the table manager and the grid
// item in the view class registry; tests that set up the registries themselves call it alone.
void RegisterViewsClasses();
// TFrame_View, TFrame_ViewGeneric, TForm_View, TForm_ViewGeneric, TForm_ViewGenericEdit and
// TObjectViewGroupBox with their members.
void AddConfigViewsClassExports(TModuleExport& configViews);
