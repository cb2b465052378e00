/*
 * Picks the window class for a unit's monitor, creates the window, lets it connect and shows it or
 * reports the failure.
 */
#include "UnitMonitorWindow.h"

#include "UnitObject.h"
#include "definitions/ClassListRegisterer.h"
#include "definitions/XMLReferenceBaseObject.h"
#include "platform/UiServices.h"

#include <memory>

int ShowUnitMonitorComms(TUnitBase& unit, QObject* owner, TObject* definition) {
    const TClassRef* windowClass = FindRegisteredClass(QStringLiteral("TForm_ViewUnitMonitorComms"));
    const auto* form = dynamic_cast<const TXMLReferenceObject*>(definition);
    const TClassRef* named = form ? FindRegisteredClass(form->TypeName()) : nullptr;
    // A named class outside the expected family is ignored, and the standard window opens instead.
    if (named && named->InheritsFrom(windowClass))
        windowClass = named;
    // The window is owned here and destroyed on every way out, so its result is read before the
    // return.
    const std::unique_ptr<QObject> created(unit.CreateFormViewOfClass(owner, windowClass));
    auto* window = dynamic_cast<IUnitMonitorWindow*>(created.get());
    if (!window)
        return mrNone;
    window->SetMonitorDefinition(definition);
    window->PrepareMonitor();
    const int result = window->ModalResult();
    if (result == mrOk)
        window->ShowModal();
    else if (result == mrAbort)
        TUiServices::Instance().ShowError(QStringLiteral("Failed to Connect to the Device"));
    return result;
}
