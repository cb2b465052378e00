// Making the named, absolutely placed controls of the program's dialogs.
#pragma once

#include "ScreenScale.h"

#include <QRect>
#include <QString>
#include <QWidget>

class QLabel;

// A control with its name, at the design bounds scaled to the screen.
template <class W> W* MakeControl(QWidget* parent, const QString& name, const QRect& designBounds) {
    auto* control = new W(parent);
    control->setObjectName(name);
    control->setGeometry(ScaleValue(designBounds.x()), ScaleValue(designBounds.y()),
                         ScaleValue(designBounds.width()), ScaleValue(designBounds.height()));
    return control;
}

// A label with its name and text, sized to the text, at the design position scaled to the screen.
QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, int left, int top);
// The label's new text, the label sized to it.
void SetLabelText(QLabel* label, const QString& text);
