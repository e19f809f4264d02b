#pragma once

#include <QEasingCurve>
#include <QGraphicsEffect>
#include <QPointF>

class QAbstractAnimation;
class QWidget;

// Draws a widget (with its children) moved by an offset and at an opacity,
// without touching its geometry, so layouts never fight the animation.
class FadeSlideEffect : public QGraphicsEffect {
    Q_OBJECT
    Q_PROPERTY(qreal opacity READ opacity WRITE setOpacity)
    Q_PROPERTY(QPointF offset READ offset WRITE setOffset)
public:
    explicit FadeSlideEffect(QObject* parent = nullptr);

    qreal opacity() const { return m_opacity; }
    void setOpacity(qreal opacity);
    QPointF offset() const { return m_offset; }
    void setOffset(const QPointF& offset);

    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    qreal m_opacity = 1.0;
    QPointF m_offset;
};

namespace Animations {

// Fades `widget` in from transparent while it slides up into place from
// `offsetY` pixels below. The effect is removed when done. A widget has one
// graphics effect at a time: animate a plain wrapper around a widget that
// carries a shadow (Card::setShadow), or the shadow is lost.
QAbstractAnimation* fadeSlideIn(QWidget* widget, int durationMs, qreal offsetY,
                                QEasingCurve curve = QEasingCurve::OutQuint);

// Moves `widget` down by `amplitude` pixels and back, forever, each way
// taking `periodMs`, with an ease-in-out curve. Stops with the widget.
QAbstractAnimation* floatLoop(QWidget* widget, int periodMs, qreal amplitude);

} // namespace Animations
