#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

class QVariantAnimation;

// One tab button: icon and label, in the primary colour on its 8 % tint
// with a 20 % border while selected, grey otherwise; the change fades over
// 200 ms.
class TrimestreTabButton : public QWidget {
    Q_OBJECT
public:
    TrimestreTabButton(const QString& icon, const QString& label, QWidget* parent = nullptr);

    QString label() const { return m_label; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected, bool animated = true);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QString m_icon;
    QString m_label;
    bool m_selected = false;
    bool m_pressed = false;
    qreal m_progress = 0; // 0 grey .. 1 selected
    QVariantAnimation* m_animation;
};

// The four tabs of the trimester screen, centred (wrapping when narrow).
class TrimestreTabBar : public QWidget {
    Q_OBJECT
public:
    explicit TrimestreTabBar(QWidget* parent = nullptr);

    int current() const { return m_current; }
    void setCurrent(int index);
    TrimestreTabButton* button(int index) const { return m_buttons.value(index); }

signals:
    void tabSelected(int index);

private:
    QList<TrimestreTabButton*> m_buttons;
    int m_current = 0;
};
