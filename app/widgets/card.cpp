#include "card.h"

#include "providers/app_theme_data.h"

#include "card_shadow.h"

#include <QPainter>
#include <QPainterPath>

// Paints a rounded, bordered card. Its shadow is a separate CardShadowEffect set as the widget's
// graphics effect, and setRadius keeps that effect's corner in step with the card's corner.
Card::Card(QWidget* parent)
    : QWidget(parent)
    , m_radius(AppThemeData::cardRadius)
    , m_background(Qt::white)
    , m_borderColor(QColor::fromRgba(AppThemeData::cardBorderColor)) {
    // The translucent background lets the parent show through past the rounded corners.
    setAttribute(Qt::WA_TranslucentBackground);
}

void Card::setRadius(int radius) {
    m_radius = radius;
    if (auto* shadow = qobject_cast<CardShadowEffect*>(graphicsEffect()))
        shadow->setCornerRadius(radius);
    update();
}

void Card::setBackground(const QColor& color) {
    m_background = color;
    update();
}

void Card::setBorderColor(const QColor& color) {
    m_borderColor = color;
    update();
}

void Card::setBorderWidth(qreal width) {
    m_borderWidth = width;
    update();
}

void Card::setShadow(int blurRadius, const QColor& color, QPointF offset) {
    if (blurRadius <= 0) {
        setGraphicsEffect(nullptr);
        return;
    }
    // QWidget::setGraphicsEffect deletes any effect already set, so calling this repeatedly
    // replaces the shadow rather than stacking shadows.
    setGraphicsEffect(new CardShadowEffect(m_radius, blurRadius, color, offset, this));
}

QMargins Card::shadowMargins() const {
    if (const auto* shadow = qobject_cast<const CardShadowEffect*>(graphicsEffect()))
        return shadow->reach();
    return {};
}

void Card::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool bordered = m_borderColor.isValid() && m_borderWidth > 0;
    // The rectangle is inset by half the pen width so the whole stroke stays inside the widget; a
    // border of 2 is inset by 1 on each side.
    const qreal inset = bordered ? m_borderWidth / 2 : 0;
    const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    p.setPen(bordered ? QPen(m_borderColor, m_borderWidth) : QPen(Qt::NoPen));
    p.setBrush(m_background);
    p.drawRoundedRect(r, m_radius, m_radius);
}
