/*
 * Paints the spinner from elapsed wall-clock time. The 16 ms timer only requests repaints, and
 * only between show and hide, while each paint derives the arc from the clock. Late frames
 * therefore skip ahead instead of slowing the motion.
 */
#include "circular_spinner.h"

#include <QPainter>

#include <cmath>

namespace {
constexpr double kCycleMs = 1333.0; // one grow-and-shrink of the arc
constexpr double kTurnMs = 1568.0;  // one full turn of the whole
constexpr double kMaxSweep = 270.0;
constexpr double kMinSweep = 12.0;

double ease(double t) {
    // A smoothstep curve: 0 maps to 0, 0.5 to 0.5 and 1 to 1, with zero slope at both ends.
    return t * t * (3 - 2 * t);
}
} // namespace

CircularSpinner::CircularSpinner(QWidget* parent)
    : CircularSpinner(36, 4, QColor(), parent) {}

CircularSpinner::CircularSpinner(int size, qreal strokeWidth, const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
    , m_stroke(strokeWidth)
    , m_color(color) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_clock.start();
}

CircularSpinner* CircularSpinner::smallWhite(QWidget* parent) {
    return new CircularSpinner(20, 2, Qt::white, parent);
}

void CircularSpinner::setDiameter(int size) {
    m_size = size;
    updateGeometry();
    update();
}

void CircularSpinner::setStrokeWidth(qreal width) {
    m_stroke = width;
    update();
}

void CircularSpinner::setColor(const QColor& color) {
    m_color = color;
    update();
}

void CircularSpinner::showEvent(QShowEvent*) {
    m_timer.start();
}

void CircularSpinner::hideEvent(QHideEvent*) {
    m_timer.stop();
}

void CircularSpinner::paintEvent(QPaintEvent*) {
    const double t = double(m_clock.elapsed());
    const double cycle = std::floor(t / kCycleMs);
    // Phase runs from 0 to 1 within each cycle. In the first half the head grows to 270 degrees;
    // in the second half the tail catches up. At phase 0.75 the head is 270, the tail is 135 and
    // the sweep is 135.
    const double phase = (t - cycle * kCycleMs) / kCycleMs;
    const double head = kMaxSweep * ease(qMin(1.0, phase * 2));
    const double tail = kMaxSweep * ease(qMax(0.0, phase * 2 - 1));
    // Adding 270 degrees per completed cycle moves each new arc on from where the last one shrank,
    // instead of restarting it at the same angle.
    const double rotation = std::fmod(t / kTurnMs * 360.0 + cycle * kMaxSweep, 360.0);
    const double start = rotation + tail;
    // The minimum keeps a short arc visible at the cycle boundary, where head and tail meet.
    const double sweep = qMax(kMinSweep, head - tail);

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = m_color.isValid() ? m_color : palette().color(QPalette::Highlight);
    QPen pen(c, m_stroke);
    pen.setCapStyle(Qt::SquareCap);
    p.setPen(pen);
    const qreal side = qMin(width(), height());
    // The box is centred in the widget and inset by half the stroke so the pen stays inside it.
    const QRectF box((width() - side) / 2 + m_stroke / 2, (height() - side) / 2 + m_stroke / 2,
                     side - m_stroke, side - m_stroke);
    // Qt counts angles anticlockwise from three o'clock in 1/16 degree;
    // the arc turns clockwise from twelve.
    p.drawArc(box, int((90 - start) * 16), int(-sweep * 16));
}
