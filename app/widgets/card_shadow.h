#pragma once

#include <QColor>
#include <QGraphicsEffect>
#include <QImage>
#include <QMargins>
#include <QPointF>
#include <QSize>

// The soft shadow under a rounded card. Its shape is known (the card's
// rounded rectangle), so the blurred image is made once per size and shared
// by every card of that size and look: a repaint draws one image and then
// the card itself, where a drop-shadow effect would render the card offscreen
// and blur it again on every paint of the page.
class CardShadowEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    CardShadowEffect(qreal cornerRadius, int blurRadius, const QColor& color, QPointF offset,
                     QObject* parent = nullptr);

    int blurRadius() const { return m_blur; }
    QColor color() const { return m_color; }
    QPointF offset() const { return m_offset; }
    void setCornerRadius(qreal radius);
    // How far the shadow reaches past each side of the card. The card's
    // parent must leave this much room: a widget's effect is clipped to its
    // parent, and a shadow cut there ends in a hard line.
    QMargins reach() const;

    QRectF boundingRectFor(const QRectF& rect) const override;

    // The shadow of a `size` card, `blurRadius` pixels of soft edge on
    // every side of it (device pixels at `scale`).
    static QImage shadowImage(QSize size, qreal cornerRadius, int blurRadius, const QColor& color, qreal scale);

protected:
    void draw(QPainter* painter) override;

private:
    qreal m_corner;
    int m_blur;
    QColor m_color;
    QPointF m_offset;
};
