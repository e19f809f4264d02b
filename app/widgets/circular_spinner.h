#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

// The indeterminate circular progress indicator: an arc that grows,
// shrinks and turns. Animates only while shown. Without an explicit colour
// it uses the theme's primary colour.
class CircularSpinner : public QWidget {
    Q_OBJECT
public:
    explicit CircularSpinner(QWidget* parent = nullptr);
    CircularSpinner(int size, qreal strokeWidth, const QColor& color, QWidget* parent = nullptr);

    // The small white one that sits in a button.
    static CircularSpinner* smallWhite(QWidget* parent = nullptr);

    int diameter() const { return m_size; }
    void setDiameter(int size);
    qreal strokeWidth() const { return m_stroke; }
    void setStrokeWidth(qreal width);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    bool isAnimating() const { return m_timer.isActive(); }

    QSize sizeHint() const override { return {m_size, m_size}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    int m_size = 36;
    qreal m_stroke = 4;
    QColor m_color;
    QTimer m_timer;
    QElapsedTimer m_clock;
};
