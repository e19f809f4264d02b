#pragma once

#include <QColor>
#include <QMargins>
#include <QWidget>

// A flat white surface with rounded corners and a light border; give it a
// layout like any widget. The defaults are the theme's card look.
class Card : public QWidget {
    Q_OBJECT
public:
    explicit Card(QWidget* parent = nullptr);

    int radius() const { return m_radius; }
    void setRadius(int radius);
    QColor background() const { return m_background; }
    void setBackground(const QColor& color);
    // An invalid colour draws no border.
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& color);
    qreal borderWidth() const { return m_borderWidth; }
    void setBorderWidth(qreal width);
    // A soft shadow beneath the card (blur radius in pixels; 0 for none).
    void setShadow(int blurRadius, const QColor& color = QColor(0, 0, 0, 40), QPointF offset = {0, 4});
    // The room the shadow needs around the card on each side (none without
    // a shadow); the parent keeps at least this much, or the shadow is cut.
    QMargins shadowMargins() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_radius;
    QColor m_background;
    QColor m_borderColor;
    qreal m_borderWidth = 1.0;
};
