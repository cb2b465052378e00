// The program-wide scaling state of the form and frame bases and ScaleValue.
#pragma once

#include "foundation/gui/ControlDetails.h"

#include <cstdint>

// The program-wide scaling state: the factor from the design resolution of 96 pixels per inch to the
// screen's, the two switches and the container classes whose children rescale with a form or frame.
namespace ScreenScale {

// 1.0 until the main window sets it (TForm_Base::InitScreenScale).
double Factor();
void SetFactor(double factor);
bool IsSet();
// Back to the state at start: factor 1.0, not set, both switches on, the default class arrays. The frame
// name counter is kept.
void Reset();

// When off, forms never rescale and ScaleValue returns its argument.
bool FormRescaling();
void SetFormRescaling(bool on);
// When off, frames never rescale.
bool FrameRescaling();
void SetFrameRescaling(bool on);

// Forms, frames, panels (any QFrame), scroll boxes, page controls and group boxes.
TWidgetClassArray& FormContainerClasses();
// As for forms, without forms.
TWidgetClassArray& FrameContainerClasses();
// Classes whose children are never visited; empty at start.
TWidgetClassArray& ExcludedClasses();

// The running number for generated frame names; never reset.
int NextFrameNumber();

} // namespace ScreenScale

// A design pixel distance scaled to the screen: pixels x factor, rounded half to even, while form
// rescaling is on; else unchanged.
std::int32_t ScaleValue(std::int32_t pixels);
