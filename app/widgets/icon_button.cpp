/*
 * Paints the icon itself instead of using QToolButton's icon: the icon's name is drawn as centred
 * text in the icon font. A circle behind it appears while the pointer is over the button (tracked
 * through the enter and leave events) or while it is pressed.
 */
#include "icon_button.h"

#include "app_look.h"

#include <QPainter>

IconButton::IconButton(const QString& materialIconName, QWidget* parent)
    : IconButton(materialIconName, 24, QColor(), parent) {}

IconButton::IconButton(const QString& materialIconName, int iconSize, const QColor& color, QWidget* parent)
    : QToolButton(parent)
    , m_name(materialIconName)
    , m_size(iconSize)
    , m_color(color) {
    setCursor(Qt::PointingHandCursor);
    setAutoRaise(true);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The button shows no text, so its icon name is the only name assistive tools get.
    setAccessibleName(materialIconName);
}

void IconButton::setIconName(const QString& name) {
    m_name = name;
    update();
}

void IconButton::setIconColor(const QColor& color) {
    m_color = color;
    update();
}

QSize IconButton::sizeHint() const {
    // 8 px of padding on each side: a 24 px icon gives a 40×40 button.
    return {m_size + 16, m_size + 16};
}

void IconButton::enterEvent(QEnterEvent* e) {
    m_hover = true;
    update();
    QToolButton::enterEvent(e);
}

void IconButton::leaveEvent(QEvent* e) {
    m_hover = false;
    update();
    QToolButton::leaveEvent(e);
}

void IconButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor c = m_color.isValid() ? m_color : palette().color(QPalette::WindowText);
    // A disabled button draws its icon at 38 % opacity and never draws the circle.
    if (!isEnabled())
        c.setAlphaF(0.38f);
    if ((m_hover || isDown()) && isEnabled()) {
        QColor halo = c;
        // The circle is the icon colour at 16 % while pressed and 8 % while only hovered.
        halo.setAlphaF(isDown() ? 0.16f : 0.08f);
        p.setPen(Qt::NoPen);
        p.setBrush(halo);
        // The circle uses the smaller side and is centred, so it stays round on a button that is
        // not square.
        const qreal d = qMin(width(), height());
        p.drawEllipse(QRectF((width() - d) / 2, (height() - d) / 2, d, d));
    }
    p.setFont(AppFonts::iconFont(m_size));
    p.setPen(c);
    p.drawText(rect(), Qt::AlignCenter, m_name);
}
