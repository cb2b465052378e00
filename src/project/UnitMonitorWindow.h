// The monitor communications window of a unit, as the unit view opens it.
#pragma once

class QObject;
class TObject;
class TUnitBase;

// The monitor communications window made for a unit (its class named by the unit frame definition's
// "MonitorComms", "TForm_ViewUnitMonitorComms" at least).
class IUnitMonitorWindow {
public:
    virtual ~IUnitMonitorWindow() = default;
    // The "MonitorComms" definition; before PrepareMonitor.
    virtual void SetMonitorDefinition(TObject* definition) = 0;
    // Connects; the modal result it leaves: 1 shows the window, 3 says the connection failed.
    virtual void PrepareMonitor() = 0;
    virtual int ModalResult() const = 0;
    virtual int ShowModal() = 0;
};

// "Monitor Communications" for the unit: the class the definition's "Type" names when it descends from
// "TForm_ViewUnitMonitorComms", else that class, prepared; shown on OK, "Failed to Connect to the Device"
// on Abort. The window's modal result; 0 without a registered window class.
int ShowUnitMonitorComms(TUnitBase& unit, QObject* owner, TObject* definition);
