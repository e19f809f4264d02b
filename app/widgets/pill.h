#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

// A small rounded label (chip): text with an optional leading Material
// icon. Clickable when asked to be (then it shows a pointing hand).
class Pill : public QWidget {
    Q_OBJECT
public:
    explicit Pill(const QString& text = {}, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    void setIcon(const QString& materialIconName, int size = 16);
    // Colours; an invalid border colour draws none.
    void setColors(const QColor& background, const QColor& foreground, const QColor& border = QColor());
    void setBold(bool bold);
    void setFontSize(int pixelSize);
    // Corner radius; negative (the default) means fully round ends.
    void setRadius(int radius);
    void setPadding(int horizontal, int vertical);
    void setClickable(bool clickable);
    // Shows a drop-down arrow after the text, for pills that open a menu.
    void setTrailingIcon(const QString& materialIconName);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QFont textFont() const;

    QString m_text;
    QString m_icon;
    QString m_trailing;
    int m_iconSize = 16;
    QColor m_background;
    QColor m_foreground;
    QColor m_border;
    bool m_bold = false;
    int m_fontSize = 13;
    int m_radius = -1;
    int m_padH = 12;
    int m_padV = 6;
    bool m_clickable = false;
    bool m_pressed = false;
};
