/*
 * Builds the dashboard's shared widgets. label, primary and tint forward to the app-wide AppLabels
 * and AppColors helpers. The two button factories style a plain QPushButton with a style sheet
 * built from the colours passed in. TapCard turns a left press followed by a left release inside
 * its own rectangle into tapped().
 */
#include "pages/dashboard/dashboard_look.h"

#include "widgets/app_look.h"
#include "widgets/app_theme.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>

namespace DashboardLook {

QLabel* label(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color, QWidget* parent) {
    return AppLabels::plain(text, pixelSize, weight, color, parent);
}

QColor primary() {
    return AppColors::primary();
}

QColor tint(const QColor& color, qreal alpha) {
    return AppColors::tint(color, alpha);
}

// The colours are baked into the style sheet when the button is made, so a later palette change
// needs a new button. QColor::name() writes #RRGGBB, which drops any alpha. Hover is the
// background darkened by a factor of 108. The disabled look uses fixed greys, whatever the
// background.
QPushButton* filledButton(const QString& text, const QColor& background, QWidget* parent, const QColor& foreground) {
    auto* b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; border: none; border-radius: 8px;"
                                    " padding: 0px 16px; min-height: 40px; font-weight: 600; }"
                                    "QPushButton:hover { background-color: %3; }"
                                    "QPushButton:disabled { background-color: #E0E0E0; color: #9E9E9E; }")
                         .arg(background.name(), foreground.name(), background.darker(108).name()));
    return b;
}

// The hover fill is the text colour tinted at 0.06 over white, so it stays opaque.
QPushButton* outlinedButton(const QString& text, const QColor& textColor, const QColor& borderColor,
                            QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { background-color: transparent; color: %1; border: 1px solid %2;"
                                    " border-radius: 8px; padding: 0px 16px; min-height: 40px; font-weight: 600; }"
                                    "QPushButton:hover { background-color: %3; }")
                         .arg(textColor.name(), borderColor.name(), tint(textColor, 0.06).name()));
    return b;
}

} // namespace DashboardLook

TapCard::TapCard(QWidget* parent) : Card(parent) {
    setCursor(Qt::PointingHandCursor);
}

// Only the release reads this flag. Presses are taken either way.
void TapCard::setTappable(bool tappable) {
    m_tappable = tappable;
    setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// A left press is accepted and only remembered. Other buttons go on to Card.
void TapCard::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        m_pressed = true;
        e->accept();
        return;
    }
    Card::mousePressEvent(e);
}

// m_pressed ties the release to a press on this card. The rect check means that dragging off the
// card before releasing emits nothing.
void TapCard::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        e->accept();
        // A card that does not react still takes the click, so the page
        // beneath never sees it.
        if (m_tappable && rect().contains(e->position().toPoint()))
            emit tapped();
        return;
    }
    Card::mouseReleaseEvent(e);
}
