#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

// A loading placeholder: a grey block with a light band sweeping across.
// Animates only while shown.
class Shimmer : public QWidget {
    Q_OBJECT
public:
    static constexpr int periodMs = 1500;

    explicit Shimmer(QWidget* parent = nullptr);

    void setRadius(int radius);
    bool isAnimating() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    int m_radius = 8;
    QTimer m_timer;
    QElapsedTimer m_clock;
};
