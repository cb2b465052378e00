/*
 * Enters six communication windows in the view class registry as the object is constructed. The
 * object holds no state of its own, so it only has to be constructed before a unit asks for one of
 * these windows by name.
 */
#include "comms/gui/CommsGuiRegistrations.h"

#include "comms/gui/FormViewUnitConnect.h"
#include "comms/gui/FormViewUnitIODiagnostics.h"
#include "comms/gui/FormViewUnitLoad.h"
#include "comms/gui/FormViewUnitMonitorComms.h"
#include "comms/gui/FormViewUnitProgram.h"
#include "comms/gui/FormViewUnitTerminal.h"
#include "definitions/ClassListRegisterer.h"
#include "definitions/XMLReferenceProg.h"

TCommsGuiRegistrations::TCommsGuiRegistrations() {
    RegisterViewClass(TForm_ViewUnitConnect::ClassRef());
    RegisterViewClass(TForm_ViewUnitTerminal::ClassRef());
    RegisterViewClass(TForm_ViewUnitLoad::ClassRef(), &TXMLRefProgForm::ClassRef());
    RegisterViewClass(TForm_ViewUnitProgram::ClassRef());
    RegisterViewClass(TForm_ViewUnitZ8UZDiagnostics::ClassRef());
    RegisterViewClass(TForm_ViewUnitMonitorComms::ClassRef());
}
