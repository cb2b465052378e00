/*
 * Paints a panel in steps, ending each handler's painter before the next step, because a widget
 * takes one active painter at a time.
 */
#include "ExtCtrlsOverride.h"

#include <QPainter>

TPanel::TPanel(QWidget* parent) : QFrame(parent) {}

void TPanel::Run(const TPanelPaintEvent& handler) {
    QPainter painter(this);
    handler(this, painter);
}

void TPanel::paintEvent(QPaintEvent* event) {
    if (OnBeforePaint)
        Run(OnBeforePaint);
    if (OnPaint)
        Run(OnPaint);
    else
        QFrame::paintEvent(event);
    if (OnAfterPaint)
        Run(OnAfterPaint);
}
