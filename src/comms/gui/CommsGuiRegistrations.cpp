#include "comms/gui/CommsGuiRegistrations.h"

#include "comms/gui/FormViewUnitConnect.h"
#include "comms/gui/FormViewUnitIODiagnostics.h"
#include "comms/gui/FormViewUnitTerminal.h"
#include "definitions/ClassListRegisterer.h"

TCommsGuiRegistrations::TCommsGuiRegistrations() {
    RegisterViewClass(TForm_ViewUnitConnect::ClassRef());
    RegisterViewClass(TForm_ViewUnitTerminal::ClassRef());
    RegisterViewClass(TForm_ViewUnitZ8UZDiagnostics::ClassRef());
}
