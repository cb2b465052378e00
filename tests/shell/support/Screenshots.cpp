/*
 * Renders widgets to PNG files in the artifacts folder and checks pictures for content.
 */
#include "Screenshots.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

QString TestArtifactsFolder() {
    const QString fromEnvironment = qEnvironmentVariable("TESSORA_TEST_ARTIFACTS");
    const QString folder =
        fromEnvironment.isEmpty() ? QStringLiteral(TESSORA_TEST_ARTIFACTS) : fromEnvironment;
    QDir().mkpath(folder);
    return folder;
}

QImage SaveScreenshot(QWidget& widget, const QString& name) {
    // grab renders the widget itself, so windows covering it on the screen do not matter.
    const QImage image = widget.grab().toImage();
    const QString path = QDir(TestArtifactsFolder()).filePath(name + QStringLiteral(".png"));
    return !image.isNull() && image.save(path, "PNG") ? image : QImage();
}

bool IsOneFlatColour(const QImage& image) {
    // One 32-bit format lets whole pixels be compared as QRgb, whatever the source format.
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    // A null picture has no pixel to read; its height of 0 skips the loop, so it counts as flat.
    const QRgb first = pixels.isNull() ? 0 : pixels.pixel(0, 0);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            if (line[x] != first)
                return false;
    }
    return true;
}
