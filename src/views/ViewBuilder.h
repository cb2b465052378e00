// The view builder: naming the controls it makes from their definitions.
#pragma once

#include <QString>

class QWidget;
class TXMLReferenceControlObject;

// The class name without a leading "T" when it starts with one.
QString StripClassPrefix(const QString& className);

// Names the control from its definition: @ControlName as it stands, else the class name without its "T"
// followed by the first that is set of @CtrlNameExt, the last element of @StructRefID and @ID. Nothing
// happens for a nil control or definition, with ControlNameAsIs, or when none of them is set.
void NameControlFromDefinition(QWidget* control, const TXMLReferenceControlObject* definition);

// Gives the control the base name, or the base name followed by 1, 2, ... while another component of the
// control's Parent carries it (no search without a Parent). A name that is no identifier is refused and
// the next number tried. The search gives up when the next number would exceed 201, the retries after a
// refused name at 201; the control then keeps its name.
void SetUniqueComponentName(QWidget* control, const QString& baseName);
