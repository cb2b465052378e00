// The view framework's program-wide registrations, held for the lifetime of one scope object.
#pragma once

#include <QList>

class TClassRef;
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
// TFrame_View, TFrame_ViewGeneric, TForm_View, TForm_ViewGeneric, TForm_ViewGenericEdit,
// TObjectViewGroupBox and TCheckBoxConfigField with their members.
void AddConfigViewsClassExports(TModuleExport& configViews);
// The field editor frames and the other field views in the field-view class registry with their
// definition classes (the rows of FieldViewClassRows()), and the default frame of each field kind.
void RegisterFieldViewClasses();
// The field frames of "FieldViews" with FindComponent, WorkingCopyID and WorkingCopyDBValue, the check
// box frame also with its CheckBox and the IP address frame with its three state operations.
void AddFieldViewsClassExports(TModuleExport& fieldViews);

// One field view class with the definition class that reads its elements (nil: the expected class).
struct TFieldViewClassRow {
    const TClassRef* ViewClass;
    const TClassRef* DefinitionClass;
};
// The field view classes in their order of registration; later kinds append their rows.
const QList<TFieldViewClassRow>& FieldViewClassRows();
