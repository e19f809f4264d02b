#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QWidget>

// Icons of the Material icon font, named as the font names them
// ("lock_reset", "person_pin", "menu_book"): the font's ligatures turn the
// name into the glyph.
namespace MaterialIcons {

// The glyph at `size` logical pixels in `color`, for the screen's pixel ratio.
QPixmap pixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio = 0);
// For buttons and actions; the disabled state is drawn in grey.
QIcon icon(const QString& name, int size = 24, const QColor& color = QColor(0xFF616161));

} // namespace MaterialIcons

// A widget showing one Material icon; without an explicit colour it uses
// the text colour of its palette.
class IconLabel : public QWidget {
    Q_OBJECT
public:
    explicit IconLabel(const QString& name = {}, int size = 24, QWidget* parent = nullptr);
    IconLabel(const QString& name, int size, const QColor& color, QWidget* parent = nullptr);

    QString iconName() const { return m_name; }
    void setIconName(const QString& name);
    int iconSize() const { return m_size; }
    void setIconSize(int size);
    QColor color() const { return m_color; }
    // An invalid colour follows the palette's text colour.
    void setColor(const QColor& color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_name;
    int m_size;
    QColor m_color;
};
