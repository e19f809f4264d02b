/*
 * Paints a rounded grey block with a lighter band whose position comes from the running clock, not
 * a frame count. The timer only asks for repaints and runs from show to hide.
 */
#include "shimmer.h"

#include "material_colors.h"

#include <QLinearGradient>
#include <QPainter>

Shimmer::Shimmer(QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    m_timer.setInterval(33);
    connect(&m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_clock.start();
}

void Shimmer::setRadius(int radius) {
    m_radius = radius;
    update();
}

void Shimmer::showEvent(QShowEvent*) {
    m_timer.start();
}

void Shimmer::hideEvent(QHideEvent*) {
    m_timer.stop();
}

void Shimmer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // 750 ms into the period gives phase 0.5, putting the centre at -0.5w + w = 0.5w, the middle
    // of the block.
    const qreal phase = qreal(m_clock.elapsed() % periodMs) / periodMs;
    const qreal w = width();
    // The band travels from beyond the left edge to beyond the right one.
    const qreal centre = -w * 0.5 + phase * w * 2.0;
    // The band spans 0.4 of the width on each side of the centre, with a slight downward slant.
    QLinearGradient g(centre - w * 0.4, 0, centre + w * 0.4, height() * 0.3);
    const QColor base(MaterialColors::grey300);
    const QColor light(MaterialColors::grey100);
    g.setColorAt(0, base);
    g.setColorAt(0.5, light);
    g.setColorAt(1, base);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(rect(), m_radius, m_radius);
}
