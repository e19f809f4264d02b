#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QVariantAnimation;

// One of the two "Maestra" / "Maestro" choices of the profile screens: a
// rounded box filled with the primary colour while chosen, grey otherwise;
// the change blends over 200 ms. A click (or Space/Enter) chooses it.
class GenderChoice : public QWidget {
    Q_OBJECT
public:
    static constexpr int changeDurationMs = 200;

    struct Look {
        int radius = 12;
        qreal chosenBorderWidth = 2.0;
        qreal otherBorderWidth = 1.0;
        QColor otherText;
        bool otherBold = false;
    };

    GenderChoice(const QString& text, const QString& value, const Look& look, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    QString value() const { return m_value; }
    bool isChosen() const { return m_chosen; }
    void setChosen(bool chosen, bool animated = true);
    // 0 while not chosen, 1 while chosen, in between during the blend.
    qreal progress() const { return m_progress; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The text with its emoji, "👩‍🏫  Maestra" / "👨‍🏫  Maestro".
    static QString maestraText();
    static QString maestroText();

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    QString m_text;
    QString m_value;
    Look m_look;
    bool m_chosen = false;
    qreal m_progress = 0.0;
    QVariantAnimation* m_animation;
};
