// The device communications' windows as the model finds them by class name.
#pragma once

// Registers the windows that the units open by class name ("TForm_ViewUnitTerminal",
// "TForm_ViewUnitConnect", the I/O diagnostics "TForm_ViewUnitZ8UZDiagnostics", the monitor
// "TForm_ViewUnitMonitorComms", the load dialog "TForm_ViewUnitLoad" with its definition class
// TXMLRefProgForm and "TForm_ViewUnitProgram", which the D8 units take as their load and program form
// classes) in the view class registry. The registries go with the model's scope.
class TCommsGuiRegistrations {
public:
    TCommsGuiRegistrations();
    TCommsGuiRegistrations(const TCommsGuiRegistrations&) = delete;
    TCommsGuiRegistrations& operator=(const TCommsGuiRegistrations&) = delete;
};
