/*
 * Draws on small white images and inspects the pixels, so the canvas helpers are tested by their
 * visible result. The checks cover three promises: nothing is painted outside the given rectangle,
 * the caller's pen and brush survive a call, and a text colour counts only when its switch is on.
 * The last test needs no image, as it looks at the copied display properties alone.
 */
#include "foundation/CanvasFunctions.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

QImage Blank() {
    QImage image(60, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Pixels that are not white, inside and outside the rectangle.
std::pair<int, int> Drawn(const QImage& image, const QRect& rect) {
    // The counts go up for a pixel of any colour but pure white, so even a faint antialiased edge
    // outside the rectangle is noticed.
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != QColor(Qt::white))
                rect.contains(x, y) ? ++inside : ++outside;
    return {inside, outside};
}

} // namespace

TEST(CanvasFunctions, TextIsClippedAndColouredOnlyWhenAsked) {
    const QRect rect(5, 5, 20, 15);
    for (const bool useColour : {true, false}) {
        QImage image = Blank();
        TDisplayProperties properties;
        properties.UseTextColour = useColour;
        properties.TextColour = Qt::red;
        QPainter painter(&image);
        // Pen and brush get colours that differ from the text colour, so a change left behind by
        // the call shows up. With the switch off the text must come out in the pen's blue.
        painter.setPen(Qt::blue);
        painter.setBrush(Qt::green);
        // Eight wide letters in a rectangle 20 pixels across give the clipping something to cut.
        DrawCanvasText("WWWWWWWW", painter, rect, properties);
        EXPECT_EQ(painter.pen().color(), QColor(Qt::blue));
        EXPECT_EQ(painter.brush().color(), QColor(Qt::green));
        painter.end();
        const auto [inside, outside] = Drawn(image, rect);
        EXPECT_GT(inside, 0);
        EXPECT_EQ(outside, 0);
        // Glyph edges may blend with the white ground, so the channels are compared instead of
        // exact colours. Half-covered red is about (255, 128, 128), where red still exceeds blue.
        bool coloured = false;
        for (int x = rect.left(); x <= rect.right(); ++x)
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                if (const QColor c = image.pixelColor(x, y); c != QColor(Qt::white))
                    coloured = coloured || (useColour ? c.red() > c.blue() : c.blue() > c.red());
        EXPECT_TRUE(coloured) << useColour;
    }
}

TEST(CanvasFunctions, CheckBoxFillsTheShrunkRectangleAndTicksWhenChecked) {
    const QRect rect(10, 5, 30, 20);
    QImage images[2] = {Blank(), Blank()};
    for (const bool checked : {false, true}) {
        // The flag serves as the index: image 0 is unchecked, image 1 checked. The painter ends
        // with each pass, before the pixels are read.
        QPainter painter(&images[checked]);
        painter.setBrush(QColor(Qt::yellow));
        DrawCheckBoxCanvas(checked, painter, rect, TDisplayProperties{});
    }
    for (const QImage& image : images) {
        // The corner pixel stays white and the one diagonally inside it takes the brush, so the
        // box is one pixel smaller at the top left.
        EXPECT_EQ(image.pixelColor(rect.left(), rect.top()), QColor(Qt::white));
        EXPECT_EQ(image.pixelColor(rect.left() + 1, rect.top() + 1), QColor(Qt::yellow));
        EXPECT_EQ(Drawn(image, rect).second, 0);
    }
    // Both images got the same rectangle, brush and properties, so the tick accounts for the
    // difference.
    EXPECT_NE(images[0], images[1]);
}

TEST(CanvasFunctions, HighlightCopiesSwitchTheTextColourOn) {
    TDisplayProperties properties;
    properties.Row = 3;
    // Without highlighting the copy keeps the switch as it was, here off.
    EXPECT_FALSE(CopyCellProperties(properties, false).UseTextColour);
    const TDisplayProperties red = CopyCellProperties(properties, true);
    EXPECT_TRUE(red.UseTextColour);
    EXPECT_EQ(red.TextColour, QColor(Qt::red));
    EXPECT_EQ(red.Row, 3);
    EXPECT_EQ(CopyCellPropertiesBlue(properties, true).TextColour, QColor(Qt::blue));
}
