/*
 * Paints a circle of diameter 2 × radius, filled with the palette's active Highlight colour at 12
 * % alpha, with the person icon centred on it in full Highlight colour. The widget's size is fixed
 * from `sizeHint` at construction, and a palette change triggers a repaint so both colours follow
 * the theme.
 */
#include "profile_avatar.h"

#include "widgets/material_icons.h"

#include <QEvent>
#include <QPainter>

ProfileAvatar::ProfileAvatar(int radius, int iconSize, QWidget* parent)
    : QWidget(parent)
    , m_radius(radius)
    , m_iconSize(iconSize) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(sizeHint());
}

void ProfileAvatar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = palette().color(QPalette::Active, QPalette::Highlight);
    QColor tint = primary;
    tint.setAlphaF(0.12);
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawEllipse(QRectF(rect()));
    const QPixmap icon =
        MaterialIcons::pixmap(QStringLiteral("person"), m_iconSize, primary, devicePixelRatioF());
    // Example: radius 40 and icon size 48 give an 80-pixel widget and an offset of 16 on each
    // axis.
    const int x = (width() - m_iconSize) / 2;
    const int y = (height() - m_iconSize) / 2;
    p.drawPixmap(QRect(x, y, m_iconSize, m_iconSize), icon);
}

void ProfileAvatar::changeEvent(QEvent* e) {
    if (e->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(e);
}
