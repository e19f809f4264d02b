/*
 * Builds the small widgets the schools panels share: labels, round icon badges, dividers, buttons,
 * a spinner box, empty states and header strips. Each builder creates its widgets under the given
 * parent and returns them, so Qt parent ownership frees them. emptyState and headerStrip also
 * return the inner button or layout that callers must still wire or fill.
 */
#include "pages/centros/centros_look.h"

#include "widgets/app_look.h"

#include "widgets/app_theme.h"
#include "widgets/card.h"
#include "widgets/circular_spinner.h"
#include "widgets/confirm_dialog.h"
#include "widgets/material_colors.h"
#include "widgets/material_icons.h"

#include <QLabel>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace CentrosLook {

QLabel* label(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color, QWidget* parent) {
    return AppLabels::plain(text, pixelSize, weight, color, parent);
}

Card* circleIcon(const QString& icon, int diameter, int iconSize, const QColor& background, const QColor& color,
                 QWidget* parent) {
    auto* card = new Card(parent);
    card->setFixedSize(diameter, diameter);
    // A radius of half the diameter turns the square card into a circle.
    card->setRadius(diameter / 2);
    card->setBorderColor(QColor());
    card->setBackground(background);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new IconLabel(icon, iconSize, color, card), 0, Qt::AlignCenter);
    return card;
}

void setCircleColors(Card* circle, const QColor& background, const QColor& color) {
    circle->setBackground(background);
    // Only the first IconLabel child is recoloured. A badge from circleIcon has exactly one; a
    // card with none gets only the new background.
    if (auto* icon = circle->findChild<IconLabel*>())
        icon->setColor(color);
}

QWidget* divider(QWidget* parent, const QColor& color) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    // Without auto-fill the palette's Window colour would not paint, and the 1-pixel line would be
    // invisible.
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    // An invalid colour, the default argument, falls back to grey300.
    p.setColor(QPalette::Window, color.isValid() ? color : QColor(MaterialColors::grey300));
    line->setPalette(p);
    return line;
}

QPushButton* textButton(const QString& icon, const QString& text, const QColor& color, QWidget* parent) {
    auto* button = new QPushButton(MaterialIcons::icon(icon, 18, color), text, parent);
    button->setProperty("variant", QStringLiteral("text"));
    button->setCursor(Qt::PointingHandCursor);
    // The style sheet gives the text the icon's colour. QColor::name() yields "#rrggbb", so any
    // alpha in the colour is dropped.
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(color.name()));
    return button;
}

QPushButton* addButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(MaterialIcons::icon(QStringLiteral("add"), 18, Qt::white), text, parent);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QWidget* spinnerBox(QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(new CircularSpinner(box), 0, Qt::AlignCenter);
    return box;
}

EmptyState emptyState(const QString& icon, const QString& text, const QString& buttonText, QWidget* parent) {
    auto* empty = new QWidget(parent);
    auto* column = new QVBoxLayout(empty);
    // A stretch of 1 above and 2 below puts the content about a third of the way down, not exactly
    // in the middle.
    column->addStretch(1);
    column->addWidget(new IconLabel(icon, 80, QColor(MaterialColors::grey400), empty), 0, Qt::AlignHCenter);
    column->addSpacing(12);
    column->addWidget(label(text, 16, QFont::Normal, QColor(MaterialColors::grey600), empty), 0, Qt::AlignHCenter);
    column->addSpacing(16);
    QPushButton* button = addButton(buttonText, empty);
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch(2);
    // The button is returned so callers can name it and connect its click.
    return {empty, button};
}

HeaderStrip headerStrip(const QMargins& margins, QWidget* parent) {
    auto* header = new QWidget(parent);
    // Auto-fill is needed for the grey50 palette background to show.
    header->setAutoFillBackground(true);
    QPalette palette = header->palette();
    palette.setColor(QPalette::Window, QColor(MaterialColors::grey50));
    header->setPalette(palette);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(margins);
    // The row's margins set the strip's padding, and callers add their contents to the returned
    // row.
    return {header, row};
}

} // namespace CentrosLook
