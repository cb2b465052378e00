// Cell display properties and the text and check-box drawing of grid cells.
#pragma once

#include <QColor>
#include <QList>
#include <QRect>
#include <QString>

#include <cstdint>

class QPainter;

// How one cell is drawn: the text colour applies only with UseTextColour; with HasRect an in-place
// editor is placed over Rect instead of over the grid's current cell.
struct TDisplayProperties {
    std::int32_t Reserved = 0;
    QColor TextColour = Qt::black;
    bool UseTextColour = false;
    bool HasRect = false;
    std::int32_t Row = 0;
    std::int32_t Col = 0;
    QRect Rect;
};
using TDisplayPropertiesArray = QList<TDisplayProperties>;

// A copy; with highlight, use-text-colour on and the text colour red (or blue).
TDisplayProperties CopyCellProperties(const TDisplayProperties& properties, bool highlight);
TDisplayProperties CopyCellPropertiesBlue(const TDisplayProperties& properties, bool highlight);

// Draws the text at the rectangle's top-left, clipped to it, on a clear brush: in the properties' text
// colour when UseTextColour is on (the pen and brush found are restored afterwards), else in the
// painter's current pen with the brush left unchanged.
void DrawCanvasText(const QString& text, QPainter& painter, const QRect& rect,
                    const TDisplayProperties& properties);
// Fills the rectangle shrunk by 1 pixel with the painter's brush and draws a push-button check box in it,
// ticked when checked.
void DrawCheckBoxCanvas(bool checked, QPainter& painter, const QRect& rect,
                        const TDisplayProperties& properties);
