#pragma once

#include <QColor>
#include <QString>

class BusyButton;
class Card;
class IconLabel;
class OutlinedTextField;
class QLabel;
class QPushButton;
class QWidget;

// The card look the account screens share: a light page with a white,
// rounded card centred on it, headings in dark grey, grey captions.
namespace AccountLook {

constexpr int cardRadius = 24;
constexpr int mainButtonHeight = 52;
inline constexpr QRgb headingColor = 0xFF333333;

// Fills `host` with a scrollable area of `background` holding a card
// centred in it, at most `maxWidth` wide. The card is returned; its
// wrapper (a plain widget around it, free to carry an animation effect
// while the card keeps its shadow) goes to `wrapper` when asked for.
Card* centredCard(QWidget* host, const QColor& background, int maxWidth, QWidget** wrapper = nullptr);

// Narrows the margins around and inside a card of centredCard() (for the
// narrowest windows), or puts the roomy ones back.
void setCardCompact(Card* card, bool compact);

// A label in the application font with a colour of its own.
QLabel* label(const QString& text, int pixelSize, QRgb color, bool bold = false, QWidget* parent = nullptr);

// A flat text button in one colour (grey for "cancel" links); empty
// `color` keeps the primary colour of the theme.
QPushButton* textButton(const QString& text, QRgb color = 0, QWidget* parent = nullptr);

// A Material icon in the theme's primary colour, following palette changes.
IconLabel* primaryIcon(const QString& name, int size, QWidget* parent);

// Digits only: any other character is refused while typing.
void acceptDigitsOnly(OutlinedTextField* field);

// Once a field shows an error, checks it again as the teacher types, so
// the message goes as soon as the value passes.
void revalidateWhileInvalid(OutlinedTextField* field);

// Busy or not; once no longer busy the button may shrink again with the
// card (a busy button holds on to the size it had).
void setBusy(BusyButton* button, bool busy);

// Makes a filled button the account screens' main button (tall, rounder).
void styleMainButton(QPushButton* button);

} // namespace AccountLook
