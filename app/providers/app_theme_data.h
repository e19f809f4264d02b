#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPalette>
#include <QRgb>
#include <QString>

// What a palette turns into: the application palette plus one application
// style sheet. QtGui only, so the theme can be built and tested without
// any widget.
struct ThemeData {
    QColor primary;
    QColor onPrimary;
    QFont font;
    QPalette palette;
    QString styleSheet;
};

// One of the fixed colour palettes the teacher can choose from.
struct AppThemeData {
    QString id;
    QString nombre;
    QString emoji;
    QRgb color = 0;
    QString descripcion;

    // Looks every theme shares, whatever the palette.
    static constexpr int cardRadius = 8;
    static constexpr QRgb cardBorderColor = 0xFFE0E0E0; // grey 300
    static constexpr int appBarHeight = 56;
    static constexpr int appBarTitleSize = 18;
    static inline const QString fontFamily = QStringLiteral("Roboto");
    // Tried for every character Roboto lacks, so emoji come out in colour
    // rather than from whatever black-and-white font has them.
    static inline const QString emojiFontFamily = QStringLiteral("Noto Color Emoji");

    ThemeData toThemeData() const;
    // The same theme for any seed colour; the palette change animation
    // builds it for the colours in between.
    static ThemeData themeFor(const QColor& seed);
};

// The palettes in the order the settings screen shows them; the first is
// the fallback whenever no valid choice is known.
const QList<AppThemeData>& appThemes();
