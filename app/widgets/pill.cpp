/*
 * Chip-like widget that paints everything itself: a rounded background, an optional leading icon
 * glyph, text and an optional trailing glyph. sizeHint and paintEvent place these with the same
 * padding and gaps, so setters that change the size call updateGeometry before repainting. When
 * made clickable, a left press darkens it and a release inside it emits clicked.
 */
#include "pill.h"

#include "app_look.h"
#include "material_colors.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kIconGap = 6;
}

Pill::Pill(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_background(MaterialColors::grey200)
    , m_foreground(MaterialColors::grey800) {
    // The widget stays at its size hint and does not stretch.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
}

void Pill::setText(const QString& text) {
    m_text = text;
    updateGeometry();
    update();
}

void Pill::setIcon(const QString& materialIconName, int size) {
    m_icon = materialIconName;
    m_iconSize = size;
    updateGeometry();
    update();
}

void Pill::setTrailingIcon(const QString& materialIconName) {
    m_trailing = materialIconName;
    updateGeometry();
    update();
}

void Pill::setColors(const QColor& background, const QColor& foreground, const QColor& border) {
    m_background = background;
    m_foreground = foreground;
    m_border = border;
    update();
}

void Pill::setBold(bool bold) {
    m_bold = bold;
    updateGeometry();
    update();
}

void Pill::setFontSize(int pixelSize) {
    m_fontSize = pixelSize;
    updateGeometry();
    update();
}

// Only the corners change, so there is no updateGeometry here.
void Pill::setRadius(int radius) {
    m_radius = radius;
    update();
}

void Pill::setPadding(int horizontal, int vertical) {
    m_padH = horizontal;
    m_padV = vertical;
    updateGeometry();
    update();
}

void Pill::setClickable(bool clickable) {
    m_clickable = clickable;
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

QFont Pill::textFont() const {
    return AppFonts::font(m_fontSize, m_bold ? QFont::Bold : QFont::Medium);
}

QSize Pill::sizeHint() const {
    const QFontMetrics fm(textFont());
    // For example, a 40-pixel text with padding 12 and a 16-pixel icon is 40 + 24 + 16 + 6 = 86
    // wide; without text the 6-pixel gap is dropped.
    int w = fm.horizontalAdvance(m_text) + 2 * m_padH;
    int h = fm.height();
    if (!m_icon.isEmpty()) {
        w += m_iconSize + (m_text.isEmpty() ? 0 : kIconGap);
        h = qMax(h, m_iconSize);
    }
    if (!m_trailing.isEmpty()) {
        // The trailing glyph has the same size as the leading icon and half the gap, 3 pixels.
        w += m_iconSize + kIconGap / 2;
        h = qMax(h, m_iconSize);
    }
    // The height is the taller of text and icons, plus the vertical padding on both sides.
    return {w, h + 2 * m_padV};
}

void Pill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps a 1-pixel border on whole pixels.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A negative radius gives half the height, making fully round ends.
    const qreal radius = m_radius < 0 ? r.height() / 2 : m_radius;
    p.setPen(m_border.isValid() ? QPen(m_border, 1) : QPen(Qt::NoPen));
    QColor bg = m_background;
    if (m_pressed)
        bg = bg.darker(108);
    p.setBrush(bg);
    p.drawRoundedRect(r, radius, radius);

    int x = m_padH;
    if (!m_icon.isEmpty()) {
        p.setFont(AppFonts::iconFont(m_iconSize));
        p.setPen(m_foreground);
        p.drawText(QRect(x, 0, m_iconSize, height()), Qt::AlignCenter, m_icon);
        x += m_iconSize + (m_text.isEmpty() ? 0 : kIconGap);
    }
    const QFontMetrics fm(textFont());
    const int textWidth = fm.horizontalAdvance(m_text);
    p.setFont(textFont());
    p.setPen(m_foreground);
    // One extra pixel keeps the last glyph from being clipped.
    p.drawText(QRect(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, m_text);
    if (!m_trailing.isEmpty()) {
        // Advances by the measured text width plus half the gap, as in sizeHint.
        x += textWidth + kIconGap / 2;
        p.setFont(AppFonts::iconFont(m_iconSize));
        p.drawText(QRect(x, 0, m_iconSize, height()), Qt::AlignCenter, m_trailing);
    }
}

void Pill::mousePressEvent(QMouseEvent* e) {
    if (m_clickable && e->button() == Qt::LeftButton) {
        // The pressed state only darkens the background; nothing is emitted until release.
        m_pressed = true;
        update();
        e->accept();
        return;
    }
    QWidget::mousePressEvent(e);
}

void Pill::mouseReleaseEvent(QMouseEvent* e) {
    if (m_clickable && m_pressed && e->button() == Qt::LeftButton) {
        m_pressed = false;
        update();
        // A release outside the pill clears the press without emitting clicked, so dragging off
        // cancels.
        if (rect().contains(e->position().toPoint()))
            emit clicked();
        e->accept();
        return;
    }
    QWidget::mouseReleaseEvent(e);
}
