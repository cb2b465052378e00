// The project model's dialogs, table frames and row items as the model finds them by class name.
#pragma once

// Registers the dialogs, table frames and row items of the project model's parts in the view class
// registry, so that the parts that name them make them: the thermocouple dialog, the sensitivity and
// fail-safe block tables with their rows and dialogs, and the expansion-module table with its rows and
// "Serial Expansion Unit" dialog. The registries go with the model's scope.
class TProjectGuiRegistrations {
public:
    TProjectGuiRegistrations();
    TProjectGuiRegistrations(const TProjectGuiRegistrations&) = delete;
    TProjectGuiRegistrations& operator=(const TProjectGuiRegistrations&) = delete;
};
