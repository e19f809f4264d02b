#pragma once

#include <QFont>
#include <QString>

// Fonts, locale and Qt's own Spanish texts: everything the interface needs
// before its first widget is made.
namespace AppLook {

// Loads Roboto, the Material icon font and the colour emoji font (where the
// system does not already have them), installs Qt's Spanish translations,
// makes Spanish (Mexico) the default locale and picks the Fusion style, on
// which the application style sheet is built. Safe to call again.
void initialize();

} // namespace AppLook

namespace AppFonts {

inline const QString iconFamily = QStringLiteral("Material Icons");

// The application font (Roboto, colour emoji for what it lacks) at a size
// in logical pixels.
QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);
// The Material icon font; a text of an icon's name draws the icon.
QFont iconFont(int pixelSize);
// Whether the icon font could be loaded.
bool iconFontAvailable();

} // namespace AppFonts
