#pragma once

#include <QAbstractButton>
#include <QColor>

class QVariantAnimation;

// An on/off toggle with a knob that slides; on shows the primary colour.
class Switch : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int animationMs = 150;

    explicit Switch(QWidget* parent = nullptr);

    // Where the knob is drawn, 0 (off) to 1 (on); mid-slide in between.
    qreal knobPosition() const { return m_position; }
    // An invalid colour uses the primary colour.
    void setActiveColor(const QColor& color);

    QSize sizeHint() const override { return {52, 32}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void checkStateSet() override;
    // A click changes the state without checkStateSet(); slide from here too.
    void nextCheckState() override;

private:
    void slideTo(bool on);

    qreal m_position = 0;
    QColor m_active;
    QVariantAnimation* m_animation;
};
