// Whether tables show their column captions whole.
#pragma once

#include <QStringList>

class QHeaderView;
class QWidget;
class TFrame_DrawGrid;

// The draw grid's columns narrower than a caption of theirs (every heading row's) with its text margins,
// each as "<column> '<caption>' <width> < <needed>".
QStringList CutCaptions(const TFrame_DrawGrid& table);
// The header's shown sections narrower than their size hint (caption, margins, sort indicator), each as
// above.
QStringList CutCaptions(const QHeaderView& header);
// The cut captions of every shown draw grid and horizontal header below the widget, each after the
// table's object name and its parent's.
QStringList CutCaptionsBelow(const QWidget& widget);
