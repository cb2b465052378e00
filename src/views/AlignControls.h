// The toolkit's Align placement of child controls over absolute geometry.
#pragma once

class QWidget;

// How a control places itself in its parent's client area.
enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

TAlign GetAlign(const QWidget* control);
// Sets the control's Align and places the aligned children of its parent at once and whenever the parent
// is resized.
void SetAlign(QWidget* control, TAlign align);
// Places the aligned children of the parent in child order by kind: top, bottom, left, right, then client,
// each taking its strip from the client area left over by the ones before.
void AlignChildControls(QWidget* parent);
