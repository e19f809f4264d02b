#pragma once

// The trimester screen's small building blocks: plain-text labels, the
// fields' and bands' colours, filled buttons, a card that takes clicks and
// a flat progress bar.

#include "utils/promedios.h"
#include "widgets/card.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace TrimestreLook {

// The red line a tab shows in place of its content after a failed load
// (object name "tabFailed").
QLabel* failedLoadLabel(QWidget* parent);

// A formative field's card: bordered in the field's colour, with a head row
// holding the field's icon and name; the tab adds its own buttons to
// `headRow` and its rows to `column`.
struct CampoCard {
    Card* card;
    QVBoxLayout* column;
    QWidget* head;
    QHBoxLayout* headRow;
};
CampoCard campoCard(const QString& campo, const QString& objectName, QWidget* parent);

// A label that never reads its text as markup: activity, trait and student
// names are shown exactly as typed.
QLabel* label(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color,
              QWidget* parent = nullptr);
QColor primary();
// `color` at `alpha` (0..1) over white, opaque.
QColor tint(const QColor& color, qreal alpha);
QColor campoColor(const QString& campo);

// Background (shade 50), border (shade 300) and text (shade 700) of a
// grade box or mean chip.
struct BandaColores {
    QColor fondo;
    QColor borde;
    QColor texto;
};
BandaColores bandaColores(Promedios::BandaCalificacion banda);
// The colour of a performance bucket.
QColor nivelColor(Promedios::NivelDesempeno nivel);

// A one-pixel line across its parent's layout, grey 200 unless told. A
// plain fill: a style sheet on each of the hundreds of lines of an
// unfolded trimester costs more than the rest of its table.
QWidget* divider(QWidget* parent, const QColor& color = QColor(0xEE, 0xEE, 0xEE));

// A filled button (white text), with an optional leading Material icon.
QPushButton* filledButton(const QString& text, const QColor& background, const QString& icon = {},
                          QWidget* parent = nullptr);
// A flat text button for "Cancelar".
QPushButton* textButton(const QString& text, QWidget* parent = nullptr);

} // namespace TrimestreLook

// A card that reacts to a click (press and release inside it).
class TappableCard : public Card {
    Q_OBJECT
public:
    explicit TappableCard(QWidget* parent = nullptr);

signals:
    void tapped();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool m_pressed = false;
};

// A rounded bar filled to a fraction (0..1); none draws the empty track.
class ProgressStrip : public QWidget {
    Q_OBJECT
public:
    ProgressStrip(std::optional<double> fraction, const QColor& color, int height = 8, QWidget* parent = nullptr);
    std::optional<double> fraction() const { return m_fraction; }
    void setFraction(std::optional<double> fraction);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<double> m_fraction;
    QColor m_color;
};
