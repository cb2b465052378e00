// The script windows' program-wide registration: the script interface's debugger factory.
#pragma once

#include <QPointer>

#include <vector>

class TForm_XMLScript;
class TObject;

// While it lives, and only when the program has a display, a "+" event or "OnExecute" opens a script
// window: owned by the component it is opened for when that is a widget, else by this scope, which frees
// the windows it owns when it ends.
class TModelGuiRegistrations {
public:
    TModelGuiRegistrations();
    ~TModelGuiRegistrations();
    TModelGuiRegistrations(const TModelGuiRegistrations&) = delete;
    TModelGuiRegistrations& operator=(const TModelGuiRegistrations&) = delete;

private:
    TForm_XMLScript* CreateScriptWindow(TObject* component);

    std::vector<QPointer<TForm_XMLScript>> FOwnedWindows;
};
