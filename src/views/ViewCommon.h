// Placing the controls a view builds: stacking, splitters, the widest control and visible tabs.
#pragma once

#include "FrameView.h"

class QObject;
class QTabWidget;

// Places the controls below each other at the left, gap pixels apart; hidden controls are placed but take
// no room. A group box lays out its children when it is placed.
void StackControls(const TWinControlArray& controls, int left, int gap);
// The same below the anchor control (nil: from the top).
void StackControlsBelow(const TWinControlArray& controls, int left, int gap, const QWidget* anchor);
// Every control aligned to the top, the last one to the client area; with splitters, a splitter before
// each control but the first.
void AlignControlsWithSplitters(const TWinControlArray& controls, QObject* owner, QWidget* parent,
                                bool withSplitters);
// The control reaching furthest right (the first on ties); nil for an empty array.
QWidget* WidestControl(const TWinControlArray& controls);
// The index of the first / last page whose tab is visible; -1 when none.
int FirstVisibleTab(const QTabWidget* pageControl);
int LastVisibleTab(const QTabWidget* pageControl);
