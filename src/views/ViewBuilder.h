// The view builder: the controls of a view made piece by piece from its definition, and their names.
#pragma once

#include "FrameView.h"

#include <QString>

#include <cstdint>

class QTabWidget;
class QWidget;
class TXMLReferenceControlObject;
class TXMLReferenceObject;

// The maker of a control class other than a frame that a "FieldView" names; the control belongs to owner.
using TWinControlMaker = QWidget*(QWidget* owner);

// Builds the controls of one piece of a view definition: a "FieldViewGroupBox" becomes a group box with
// its pieces built inside it, a "FieldView" a field frame (or a control bound to the field), a "FrameView"
// a sub-frame over the object its path finds, on a tab of the page control with pageControls. Field
// controls and boxes join topLevel, field controls also fieldControls, sub-frames subFrames. Answers the
// control made for a field or group piece; nil for a sub-frame or a piece it does not build. The owner
// component's registration manager watches each sub-frame's object.
QWidget* BuildViewControls(std::uint8_t buildMode, bool pageControls, QPointer<QTabWidget>& pageControl,
                           TWinControlArray& subFrames, TWinControlArray& topLevel,
                           TWinControlArray& fieldControls, QWidget* tabParent, QWidget* fieldParent,
                           QObject* ownerComponent, TXMLReferenceObject* definition, TObject* object,
                           TObject* list);

// The page control whose page the control is; nil when it is no tab sheet.
QTabWidget* PageControlOfSheet(QWidget* control);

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
