#pragma once

// Small pieces the three classroom tools draw alike: labels in the app's
// font, filled and outlined buttons with a Material icon, colours with an
// opacity.

#include <QColor>
#include <QFont>
#include <QString>

class AppBar;
class QLabel;
class QPushButton;
class QWidget;

namespace HerramientasLook {

// The theme's primary colour as it is on screen now.
QColor primary();
// `color` laid at `opacity` over white, opaque.
QColor tint(const QColor& color, qreal opacity);
QString css(const QColor& color);

QLabel* label(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color, QWidget* parent,
              const QString& objectName = {});

// A filled button in `color` with white text and a white icon; disabled it
// turns `disabledFill` with `disabledText` (grey 500 when invalid).
QPushButton* filledButton(const QString& text, const QString& icon, const QColor& color,
                          const QColor& disabledFill, QWidget* parent, int height = 48,
                          const QColor& disabledText = QColor());
// The same in the primary colour, following every change of palette.
QPushButton* primaryFilledButton(const QString& text, const QString& icon, const QColor& disabledFill,
                                 QWidget* parent, int height = 48, const QColor& disabledText = QColor());
void setButtonIcon(QPushButton* button, const QString& icon, const QColor& color, int size = 20);
// An outlined button: text and icon in `color` on a 1-wide `outline`.
QPushButton* outlinedButton(const QString& text, const QString& icon, const QColor& color,
                            const QColor& outline, QWidget* parent);
// An outlined button all in the primary colour, following every change of
// palette.
QPushButton* primaryOutlinedButton(const QString& text, const QString& icon, QWidget* parent);

} // namespace HerramientasLook
