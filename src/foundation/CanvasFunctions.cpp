/*
 * Draws the text and check box of a grid cell and makes highlighted copies of cell properties.
 * Highlighting only sets a colour and its flag in the copy; DrawCanvasText later reads the flag to
 * decide whether to swap the pen. Painter state changed while drawing is put back.
 */
#include "CanvasFunctions.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

TDisplayProperties Highlighted(const TDisplayProperties& properties, bool highlight, const QColor& colour) {
    TDisplayProperties copy = properties;
    if (highlight) {
        copy.UseTextColour = true;
        copy.TextColour = colour;
    }
    return copy;
}

void DrawText(const QString& text, QPainter& painter, const QRect& rect) {
    painter.save();
    // Intersecting respects a clip the caller has already set; replacing it could paint outside
    // that area.
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setBrush(Qt::NoBrush);
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    painter.restore();
}

} // namespace

TDisplayProperties CopyCellProperties(const TDisplayProperties& properties, bool highlight) {
    return Highlighted(properties, highlight, Qt::red);
}

TDisplayProperties CopyCellPropertiesBlue(const TDisplayProperties& properties, bool highlight) {
    return Highlighted(properties, highlight, Qt::blue);
}

void DrawCanvasText(const QString& text, QPainter& painter, const QRect& rect,
                    const TDisplayProperties& properties) {
    if (!properties.UseTextColour) {
        DrawText(text, painter, rect);
        return;
    }
    const QPen pen = painter.pen();
    painter.setPen(properties.TextColour);
    DrawText(text, painter, rect);
    painter.setPen(pen);
}

void DrawCheckBoxCanvas(bool checked, QPainter& painter, const QRect& rect, const TDisplayProperties&) {
    const QRect cell = rect.adjusted(1, 1, -1, -1);
    painter.fillRect(cell, painter.brush());
    // At most 12: a 30 by 20 rectangle leaves a 28 by 18 cell, capped to 13, less 1. The outer max
    // keeps tiny cells at 0 instead of a negative side.
    const int side = std::max(0, std::min({cell.width(), cell.height(), 13}) - 1);
    const QRect box(cell.center().x() - side / 2, cell.center().y() - side / 2, side, side);
    painter.save();
    painter.setBrush(Qt::white);
    painter.setPen(Qt::darkGray);
    painter.drawRect(box);
    if (checked) {
        QPainterPath tick;
        // Points are fractions of the side, so the tick scales with the box.
        tick.moveTo(box.left() + side * 0.2, box.top() + side * 0.5);
        tick.lineTo(box.left() + side * 0.4, box.top() + side * 0.75);
        tick.lineTo(box.left() + side * 0.8, box.top() + side * 0.25);
        painter.setPen(QPen(Qt::black, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    }
    painter.restore();
}
