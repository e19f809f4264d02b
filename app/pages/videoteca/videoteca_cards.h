#pragma once

#include "widgets/card.h"

#include <QAbstractButton>
#include <QColor>
#include <QUrl>
#include <QWidget>

class IconLabel;
class NetworkImage;
class Shimmer;

// The cards of the video library screens.
namespace VideotecaCards {

// A card that reports a tap and, in a grid, keeps its width-to-height
// ratio. While waiting it is covered by the loading shimmer and ignores taps.
// Its content goes in body(), which fills it: a layout of the card's own
// would decide its height in a grid instead of the ratio.
class TapCard : public Card {
    Q_OBJECT
public:
    explicit TapCard(QWidget* parent = nullptr);

    // Width over height; 0 keeps the card's own height.
    void setAspectRatio(qreal ratio);
    bool hasHeightForWidth() const override { return m_ratio > 0; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QWidget* body() const { return m_body; }

    void setWaiting(bool waiting);
    bool isWaiting() const { return m_shimmer != nullptr; }

signals:
    void tapped();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QWidget* m_body;
    qreal m_ratio = 0;
    bool m_pressed = false;
    Shimmer* m_shimmer = nullptr;
};

// Text cut after a number of lines, the last one ending in an ellipsis.
class ElidedText : public QWidget {
    Q_OBJECT
public:
    ElidedText(const QString& text, int maxLines, QWidget* parent = nullptr);
    QString text() const { return m_text; }
    void setColor(const QColor& color);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_text;
    int m_maxLines;
    QColor m_color;
};

// A grade of the library: the grade picture (or a school icon when it
// cannot be had) over the title and a forward arrow, on the grade colour.
class GradeCard : public TapCard {
    Q_OBJECT
public:
    GradeCard(const QString& title, const QColor& color, const QString& imageName, QWidget* parent = nullptr);
    QString title() const { return m_title; }
    QColor color() const { return m_color; }
    // Whether the grade picture could be loaded (else the icon shows).
    bool hasPicture() const { return m_hasPicture; }

private:
    QString m_title;
    QColor m_color;
    bool m_hasPicture = false;
};

// A video: the thumbnail (or a play icon on a tint of the colour) above
// the title and "Ver online".
class VideoCard : public TapCard {
    Q_OBJECT
public:
    VideoCard(const QString& title, const QUrl& thumbnail, const QColor& color, QWidget* parent = nullptr);
    QString title() const { return m_title; }
    QUrl thumbnail() const { return m_thumbnail; }

private:
    QString m_title;
    QUrl m_thumbnail;
};

// A formative field of a trimester, in the field's colour.
class FieldCard : public TapCard {
    Q_OBJECT
public:
    FieldCard(const QString& name, const QString& iconName, const QColor& color, QWidget* parent = nullptr);
};

// A category of videos of a field, in the grade colour.
class CategoryCard : public TapCard {
    Q_OBJECT
public:
    CategoryCard(const QString& name, const QColor& color, QWidget* parent = nullptr);
};

// An entry of the grade screen's sidebar.
class SidebarEntry : public QAbstractButton {
    Q_OBJECT
public:
    SidebarEntry(const QString& iconName, const QString& text, const QColor& accent, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_iconName;
    QColor m_accent;
    bool m_selected = false;
};


} // namespace VideotecaCards
