#include "ProjectGuiRegistrations.h"

#include "FormViewUnitThermocoupleEdit.h"
#include "definitions/ClassListRegisterer.h"

TProjectGuiRegistrations::TProjectGuiRegistrations() {
    RegisterViewClass(TForm_ViewUnitThermocoupleEdit::ClassRef());
}
