#pragma once

#include "providers/app_theme_data.h"
#include "widgets/app_look.h"
#include "widgets/app_theme.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QWidget>

// The look every kit test runs under: the app's fonts, locale and the
// first palette, as at start-up.
inline void installKitLook() {
    AppLook::initialize();
    AppTheme::instance()->apply(appThemes().front(), false);
}

// Counts the pixels of `image` close to `color` (each channel within
// `tolerance`).
inline int countPixels(const QImage& image, const QColor& color, int tolerance = 24) {
    const QImage img = image.convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = line[x];
            if (qAlpha(p) > 200 && qAbs(qRed(p) - color.red()) <= tolerance &&
                qAbs(qGreen(p) - color.green()) <= tolerance && qAbs(qBlue(p) - color.blue()) <= tolerance)
                ++n;
        }
    }
    return n;
}

// Saves a picture of `widget` when KIT_SHOTS_DIR is set, for a look by eye.
inline void maybeSaveShot(QWidget* widget, const QString& name) {
    const QString dir = qEnvironmentVariable("KIT_SHOTS_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    widget->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}
