// The view framework's program-wide registrations, held for the lifetime of one scope object.
#pragma once

class TExportListRegistryTessora;
class TModuleExport;

// Registers the generic frame (with its definition class) and the generic edit dialog in the view class
// registry, so that a definition's @Type builds them, and adds the frames and forms of "ConfigViews" to
// the script exports. The class registries and the export registry go with the model's scope.
class TViewsRegistrations {
public:
    explicit TViewsRegistrations(TExportListRegistryTessora& exports);
    ~TViewsRegistrations() = default;
    TViewsRegistrations(const TViewsRegistrations&) = delete;
    TViewsRegistrations& operator=(const TViewsRegistrations&) = delete;
};

// TFrame_View, TFrame_ViewGeneric, TForm_View, TForm_ViewGeneric, TForm_ViewGenericEdit and
// TObjectViewGroupBox with their members.
void AddConfigViewsClassExports(TModuleExport& configViews);
