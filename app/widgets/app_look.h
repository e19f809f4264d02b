#pragma once

#include <QColor>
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

class QLabel;
class QWidget;

namespace AppLabels {

// A label in the app's font and a colour, of plain text: record names,
// downloaded titles and typed names are never read as markup.
QLabel* plain(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color,
              QWidget* parent = nullptr);

// A tooltip of `text` as it is written. Qt reads a tooltip as markup
// whenever it looks like markup, so a student named "<b>Ana</b>" would show
// in bold as "Ana"; such a text comes back escaped, in a paragraph that
// keeps its blanks and lines. Every tooltip that shows a record's or the
// teacher's text goes through here.
QString plainToolTip(const QString& text);

} // namespace AppLabels

namespace AppColors {

// The primary colour on screen now, or the palette's highlight before any
// theme is followed.
QColor primary();
// `color` at `alpha` over white, as an opaque colour.
QColor tint(const QColor& color, qreal alpha);
// `color` with its alpha set to `alpha` (0..1).
QColor withAlpha(const QColor& color, qreal alpha);
// `color` with its alpha multiplied by `opacity`.
QColor withOpacity(const QColor& color, qreal opacity);
// From `from` (t = 0) to `to` (t = 1), every channel alpha included.
QColor mix(const QColor& from, const QColor& to, qreal t);

} // namespace AppColors

