/*
 * Provides a graphics effect that paints a widget shifted and faded, plus two helpers that animate
 * it. Each helper attaches a new FadeSlideEffect to the widget and drives its opacity and offset
 * properties through QPropertyAnimation, with the animation groups parented to the widget so they
 * go away with it. fadeSlideIn removes the effect once finished; floatLoop keeps it for as long as
 * the widget lives.
 */
#include "animations.h"

#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPointer>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>
#include <QWidget>

FadeSlideEffect::FadeSlideEffect(QObject* parent)
    : QGraphicsEffect(parent) {}

void FadeSlideEffect::setOpacity(qreal opacity) {
    // Clamped so an easing curve that overshoots cannot push the painter opacity above 1 or below
    // 0.
    m_opacity = qBound(0.0, opacity, 1.0);
    update();
}

void FadeSlideEffect::setOffset(const QPointF& offset) {
    // Returning early skips a bounding-rect recomputation and a repaint on frames where the value
    // is unchanged.
    if (offset == m_offset)
        return;
    m_offset = offset;
    // Must come before update(): the effective bounding rect grows with the offset, and without
    // this the shifted area would be clipped.
    updateBoundingRect();
    update();
}

QRectF FadeSlideEffect::boundingRectFor(const QRectF& rect) const {
    // The union covers both the original and shifted positions; a 100×40 rect with offset (0, 24)
    // gives 100×64.
    return rect.united(rect.translated(m_offset));
}

void FadeSlideEffect::draw(QPainter* painter) {
    // At zero opacity nothing is drawn and the pixmap grab is skipped.
    if (m_opacity <= 0.0)
        return;
    QPoint origin;
    const QPixmap pixmap =
        sourcePixmap(Qt::LogicalCoordinates, &origin, QGraphicsEffect::PadToEffectiveBoundingRect);
    painter->save();
    // Multiplied rather than replaced, so an opacity already set on the painter is kept.
    painter->setOpacity(painter->opacity() * m_opacity);
    painter->drawPixmap(QPointF(origin) + m_offset, pixmap);
    painter->restore();
}

namespace Animations {

QAbstractAnimation* fadeSlideIn(QWidget* widget, int durationMs, qreal offsetY, QEasingCurve curve) {
    auto* effect = new FadeSlideEffect(widget);
    effect->setOpacity(0.0);
    effect->setOffset(QPointF(0, offsetY));
    widget->setGraphicsEffect(effect);

    auto* group = new QParallelAnimationGroup(widget);
    auto* fade = new QPropertyAnimation(effect, "opacity", group);
    fade->setDuration(durationMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setEasingCurve(curve);
    auto* slide = new QPropertyAnimation(effect, "offset", group);
    slide->setDuration(durationMs);
    slide->setStartValue(QPointF(0, offsetY));
    slide->setEndValue(QPointF(0, 0));
    slide->setEasingCurve(curve);
    QPointer<QWidget> target(widget);
    // Removing the effect only when it is still this one leaves alone any effect installed on the
    // widget after the animation began.
    QObject::connect(group, &QAbstractAnimation::finished, widget, [target, effect] {
        // Drawing through the effect costs a pixmap per frame; drop it.
        if (target && target->graphicsEffect() == effect)
            target->setGraphicsEffect(nullptr);
    });
    // DeleteWhenStopped frees the group when it ends, so the returned pointer is valid only until
    // then.
    group->start(QAbstractAnimation::DeleteWhenStopped);
    return group;
}

QAbstractAnimation* floatLoop(QWidget* widget, int periodMs, qreal amplitude) {
    // This effect is never removed, so the widget paints through a pixmap for as long as it
    // floats.
    auto* effect = new FadeSlideEffect(widget);
    widget->setGraphicsEffect(effect);
    auto* loop = new QSequentialAnimationGroup(widget);
    auto* down = new QPropertyAnimation(effect, "offset", loop);
    down->setDuration(periodMs);
    down->setStartValue(QPointF(0, 0));
    down->setEndValue(QPointF(0, amplitude));
    down->setEasingCurve(QEasingCurve::InOutCubic);
    auto* up = new QPropertyAnimation(effect, "offset", loop);
    up->setDuration(periodMs);
    up->setStartValue(QPointF(0, amplitude));
    up->setEndValue(QPointF(0, 0));
    up->setEasingCurve(QEasingCurve::InOutCubic);
    // A loop count of -1 repeats forever; the group is a child of the widget, so it ends when the
    // widget is deleted.
    loop->setLoopCount(-1);
    loop->start();
    return loop;
}

} // namespace Animations
