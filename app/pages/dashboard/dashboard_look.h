#pragma once

// Small building blocks the dashboard's panels share.

#include "widgets/card.h"

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace DashboardLook {

inline constexpr int maxContentWidth = 1200;
inline constexpr int sideColumnWidth = 320;

// A label that never reads its text as markup: names, reasons and service
// messages come from outside and are shown exactly as they are.
QLabel* label(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color,
              QWidget* parent = nullptr);

// The palette's primary colour as it is now.
QColor primary();
// `color` at `alpha` (0..1) over white, opaque.
QColor tint(const QColor& color, qreal alpha);

// A filled button in a colour of its own (white text unless given).
QPushButton* filledButton(const QString& text, const QColor& background, QWidget* parent = nullptr,
                          const QColor& foreground = Qt::white);
// An outlined button with its own text and border colours.
QPushButton* outlinedButton(const QString& text, const QColor& textColor, const QColor& borderColor,
                            QWidget* parent = nullptr);

} // namespace DashboardLook

// A card that reacts to a click (press and release inside it) with a
// pointing hand while it does.
class TapCard : public Card {
    Q_OBJECT
public:
    explicit TapCard(QWidget* parent = nullptr);

    bool isTappable() const { return m_tappable; }
    void setTappable(bool tappable);

signals:
    void tapped();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool m_tappable = true;
    bool m_pressed = false;
};
