// The Align placement of child controls over absolute geometry.
#pragma once

class QWidget;

// How a control places itself in its parent's client area.
enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

TAlign GetAlign(const QWidget* control);
// Sets the control's Align and places the aligned children of its parent at once and again whenever the
// parent is resized or an aligned child is shown, hidden or resized; a control that moves to another
// parent takes its Align along.
void SetAlign(QWidget* control, TAlign align);
// Places the aligned children of the parent in child order by kind: top, bottom, left, right, then client,
// each taking its strip from the client area left over by the ones before.
void AlignChildControls(QWidget* parent);
// Widens every push button, check box and radio button below the parent whose caption does not fit at
// the font in use. A button anchored to the right edge only grows to the left; the other controls of its
// row beyond the grown edge move along; a hidden button takes no room and moves nothing. Aligned buttons
// keep the size their alignment gives them.
void FitButtonsToText(QWidget* parent);
