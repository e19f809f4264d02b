/*
 * Provides the trimester screen's shared widget builders and colors. Most are thin wrappers over
 * AppLabels and AppColors, plus the field colors from TrimestreLogic. campoCard assembles the
 * bordered field card and returns its parts, so callers such as RasgosTab can add their own
 * controls to the head row and their rows to the column. TappableCard turns a left press followed
 * by a left release inside the card into one tapped signal. ProgressStrip paints a rounded track
 * and fills a share of it given as an optional fraction.
 */
#include "pages/trimestre/trimestre_look.h"

#include "pages/trimestre/trimestre_logic.h"
#include "widgets/app_look.h"
#include "widgets/app_theme.h"
#include "widgets/material_colors.h"
#include "widgets/material_icons.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

using namespace MaterialColors;

namespace TrimestreLook {

QLabel* failedLoadLabel(QWidget* parent) {
    QLabel* failed = label(TrimestreLogic::textoFalloCarga, 14, QFont::Normal, QColor(red700), parent);
    failed->setObjectName(QStringLiteral("tabFailed"));
    failed->setAlignment(Qt::AlignCenter);
    return failed;
}

// The head is created but not added to the column. The caller appends it after filling headRow,
// which puts the head above any rows it adds later.
CampoCard campoCard(const QString& campo, const QString& objectName, QWidget* parent) {
    const QColor color = campoColor(campo);
    auto* card = new Card(parent);
    card->setObjectName(objectName);
    // Keeps the field's text as a dynamic property on the card, next to the given object name.
    card->setProperty("campo", campo);
    card->setRadius(12);
    card->setBorderColor(AppColors::withAlpha(color, 0.25));
    auto* column = new QVBoxLayout(card);
    // Inside the border, so rows never paint over it.
    column->setContentsMargins(1, 1, 1, 8);
    column->setSpacing(0);

    auto* head = new QWidget(card);
    auto* headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(16, 12, 16, 12);
    headRow->setSpacing(10);
    headRow->addWidget(new IconLabel(TrimestreLogic::iconForCampo(campo), 24, color, head), 0, Qt::AlignVCenter);
    QLabel* name = label(campo, 16, QFont::Bold, color, head);
    name->setObjectName(QStringLiteral("campoNombre"));
    headRow->addWidget(name, 1, Qt::AlignVCenter);
    return {card, column, head, headRow};
}

QLabel* label(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color, QWidget* parent) {
    return AppLabels::plain(text, pixelSize, weight, color, parent);
}

QColor primary() {
    return AppColors::primary();
}

QColor tint(const QColor& color, qreal alpha) {
    return AppColors::tint(color, alpha);
}

QColor campoColor(const QString& campo) {
    return QColor::fromRgba(TrimestreLogic::colorForCampo(campo));
}

// sinCalificacion breaks out to the grey set below, and the trailing return also covers any value
// outside the enum.
BandaColores bandaColores(Promedios::BandaCalificacion banda) {
    switch (banda) {
    case Promedios::BandaCalificacion::verde:
        return {QColor(green50), QColor(green300), QColor(green700)};
    case Promedios::BandaCalificacion::naranja:
        return {QColor(orange50), QColor(orange300), QColor(orange700)};
    case Promedios::BandaCalificacion::roja:
        return {QColor(red50), QColor(red300), QColor(red700)};
    case Promedios::BandaCalificacion::sinCalificacion:
        break;
    }
    return {QColor(grey100), QColor(grey300), QColor(grey400)};
}

// requiereApoyo breaks out to red, which is also the result for any value outside the enum.
QColor nivelColor(Promedios::NivelDesempeno nivel) {
    switch (nivel) {
    case Promedios::NivelDesempeno::excelente:
        return QColor(green);
    case Promedios::NivelDesempeno::sobresaliente:
        return QColor(teal);
    case Promedios::NivelDesempeno::basico:
        return QColor(orange);
    case Promedios::NivelDesempeno::requiereApoyo:
        break;
    }
    return QColor(red);
}

// A one pixel strip whose color comes from the palette's Window role, which autoFillBackground
// paints.
QWidget* divider(QWidget* parent, const QColor& color) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, color);
    line->setPalette(palette);
    return line;
}

// The hover color is the background divided in brightness by 1.1. An empty icon name leaves the
// button without an icon. Disabled buttons switch to fixed greys whatever the background.
QPushButton* filledButton(const QString& text, const QColor& background, const QString& icon, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    if (!icon.isEmpty())
        b->setIcon(MaterialIcons::icon(icon, 18, Qt::white));
    b->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; border: none; border-radius: 8px;"
                                    " padding: 0px 14px; min-height: 36px; font-weight: 600; }"
                                    "QPushButton:hover { background-color: %2; }"
                                    "QPushButton:disabled { background-color: #E0E0E0; color: #9E9E9E; }")
                         .arg(background.name(), background.darker(110).name()));
    return b;
}

QPushButton* textButton(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setFlat(true);
    b->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 8px 12px; background: transparent; }"
                                    "QPushButton:hover { background-color: #F5F5F5; border-radius: 6px; }")
                         .arg(QColor(grey700).name()));
    return b;
}

} // namespace TrimestreLook

TappableCard::TappableCard(QWidget* parent) : Card(parent) {
    setCursor(Qt::PointingHandCursor);
}

// Only left presses are taken and accepted, which keeps them from reaching parent widgets. Other
// buttons go to Card's handler.
void TappableCard::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        m_pressed = true;
        e->accept();
        return;
    }
    Card::mousePressEvent(e);
}

// A tap needs a left press, then a left release over the card. Releasing outside cancels the tap
// but still clears m_pressed, so the next release cannot fire without a new press.
void TappableCard::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        e->accept();
        if (rect().contains(e->position().toPoint()))
            emit tapped();
        return;
    }
    Card::mouseReleaseEvent(e);
}

ProgressStrip::ProgressStrip(std::optional<double> fraction, const QColor& color, int height, QWidget* parent)
    : QWidget(parent), m_fraction(fraction), m_color(color) {
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Repaints only when the value actually changes, including a change between absent and present.
void ProgressStrip::setFraction(std::optional<double> fraction) {
    if (fraction == m_fraction)
        return;
    m_fraction = fraction;
    update();
}

// The faint track is always drawn, and the fill only for a present fraction above 0. The fill is
// clamped to 0..1. Example: a width of 200 with 0.4 fills 80 pixels, and 1.5 fills all 200. The
// radius is half the height, so both ends are round.
void ProgressStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF track(rect());
    const qreal radius = track.height() / 2;
    p.setBrush(AppColors::withAlpha(m_color, 0.12));
    p.drawRoundedRect(track, radius, radius);
    if (!m_fraction || *m_fraction <= 0)
        return;
    QRectF filled = track;
    filled.setWidth(track.width() * qBound(0.0, *m_fraction, 1.0));
    p.setBrush(m_color);
    p.drawRoundedRect(filled, radius, radius);
}
