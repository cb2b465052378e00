// Pictures of windows for a person to look at, written beside the test results.
#pragma once

#include <QImage>
#include <QString>

class QWidget;

// The folder the screenshots go to: $TESSORA_TEST_ARTIFACTS when set, else the build tree's
// "test-artifacts" folder. Made when missing.
QString TestArtifactsFolder();

// Grabs the widget (QWidget::grab) and writes it as name + ".png" to the artifacts folder; the picture,
// null when the file could not be written.
QImage SaveScreenshot(QWidget& widget, const QString& name);

// Whether every pixel of the picture has the same colour (a blank or unpainted window).
bool IsOneFlatColour(const QImage& image);
