/*
 * Installs the factory through which the script interface gets its debugger windows, and takes it
 * away again at the end. Windows without a widget as owner are remembered here and deleted with
 * this object.
 */
#include "ModelGuiRegistrations.h"

#include "FormXMLScript.h"

#include <QApplication>

TModelGuiRegistrations::TModelGuiRegistrations() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        TScriptInterface::SetDebuggerFactory(
            [this](TObject* component) -> TScriptDebugger* { return CreateScriptWindow(component); });
}

TModelGuiRegistrations::~TModelGuiRegistrations() {
    // The factory captures this, so it must be gone before the object is.
    TScriptInterface::SetDebuggerFactory({});
    // A window that was deleted earlier has left a null pointer here, and deleting null does
    // nothing.
    for (const QPointer<TForm_XMLScript>& window : FOwnedWindows)
        delete window.data();
}

TForm_XMLScript* TModelGuiRegistrations::CreateScriptWindow(TObject* component) {
    auto* owner = dynamic_cast<QWidget*>(component);
    auto* window = new TForm_XMLScript(owner);
    if (!owner)
        FOwnedWindows.emplace_back(window);
    return window;
}
