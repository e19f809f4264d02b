#pragma once

#include <QColor>
#include <QToolButton>

// A round, flat button showing one Material icon (a back arrow, a menu,
// a pencil), with a light circle on hover. Without an explicit colour the
// icon takes the palette's text colour.
class IconButton : public QToolButton {
    Q_OBJECT
public:
    explicit IconButton(const QString& materialIconName, QWidget* parent = nullptr);
    IconButton(const QString& materialIconName, int iconSize, const QColor& color, QWidget* parent = nullptr);

    QString iconName() const { return m_name; }
    void setIconName(const QString& name);
    void setIconColor(const QColor& color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    QString m_name;
    int m_size;
    QColor m_color;
    bool m_hover = false;
};
