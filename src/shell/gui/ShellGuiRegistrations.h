// The application shell's windows as the model finds them by class name.
#pragma once

// Registers the shell's pages, dialogs and row items in the view class registry, so that the model's
// objects that name them (the units page, the destination table and rows, the unit type and IP device
// selection dialogs, the project, network settings and radio address views, the radio network edit
// dialog, the unit frames the units make for their nodes, the register selection dialog, the
// thermocouple frame, the I/O frames with their user names table and dialog, the five point tables of
// the I/O kind nodes with their row classes, and "IO Edit" with its scaling and set-point panes) make
// them; the report classes go into the base class registry. The registries go with the model's scope.
class TShellGuiRegistrations {
public:
    TShellGuiRegistrations();
    TShellGuiRegistrations(const TShellGuiRegistrations&) = delete;
    TShellGuiRegistrations& operator=(const TShellGuiRegistrations&) = delete;
};
