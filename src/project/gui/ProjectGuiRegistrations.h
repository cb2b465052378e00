// The project model's dialogs, table frames and row items as the model finds them by class name.
#pragma once

// Registers the dialogs, table frames and row items of the project model's parts in the view class
// registry, so that the parts that name them make them. The registries go with the model's scope.
class TProjectGuiRegistrations {
public:
    TProjectGuiRegistrations();
    TProjectGuiRegistrations(const TProjectGuiRegistrations&) = delete;
    TProjectGuiRegistrations& operator=(const TProjectGuiRegistrations&) = delete;
};
