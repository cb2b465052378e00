// Checks of where a window lies on its screen.
#pragma once

#include <QRect>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

// The window's frame lies within its screen's work area; the screen's, as the window's buttons are
// checked against it.
inline QRect ExpectWithinItsScreen(const QWidget& window) {
    const QRect screen = window.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(window.frameGeometry()))
        << window.frameGeometry().height() << " px high on a screen of " << screen.height();
    return screen;
}
