#pragma once

// The coin as drawn: the face (heads or tails look), turned in perspective
// about its horizontal axis and scaled by the bounce. A tap asks for a toss.

#include <QWidget>

class CoinView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFaceSize = 220;

    explicit CoinView(QWidget* parent = nullptr);

    // What the middle shows.
    enum class Middle { question, blank, heads, tails };
    void setMiddle(Middle middle);
    Middle middle() const { return m_middle; }
    // Heads colours unless a tails result is shown.
    bool tailsLook() const { return m_middle == Middle::tails; }
    void setTurn(double angle);
    double turn() const { return m_turn; }
    void setScale(double scale);
    double scale() const { return m_scale; }

    QSize sizeHint() const override { return {320, 320}; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void paintFace(QPainter& p, const QRectF& face) const;

    Middle m_middle = Middle::question;
    double m_turn = 0;
    double m_scale = 1.0;
};
