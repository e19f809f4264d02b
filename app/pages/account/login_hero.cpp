/*
 * Paints the decorative side of the sign-in screen. FloatingHero is a fixed-size translucent
 * circle holding a white icon; an animation from Animations::floatLoop, created in its
 * constructor, moves it. LoginHeroPanel stacks the hero, title and tagline between two equal
 * stretches and paints its own gradient and circles behind them. The panel reads the primary
 * colour from the palette at paint time, so it repaints when the palette changes.
 */
#include "login_hero.h"

#include "widgets/animations.h"
#include "widgets/app_look.h"
#include "widgets/material_icons.h"

#include <QAbstractAnimation>
#include <QEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

FloatingHero::FloatingHero(QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Fixed at sizeHint: 120 + 2 x 32 = 184 on each side, so the layout cannot squeeze the circle.
    setFixedSize(sizeHint());
    // The travel is passed in pixels: 0.08 x 184, about 14.7.
    m_animation = Animations::floatLoop(this, periodMs, travel * sizeHint().height());
}

QSize FloatingHero::sizeHint() const {
    const int side = iconSize + 2 * padding;
    return {side, side};
}

void FloatingHero::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, qRound(0.15 * 255)));
    p.drawEllipse(QRectF(rect()));
    const QPixmap icon =
        MaterialIcons::pixmap(QStringLiteral("school"), iconSize, Qt::white, devicePixelRatioF());
    p.drawPixmap(QRect(padding, padding, iconSize, iconSize), icon);
}

LoginHeroPanel::LoginHeroPanel(QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(0);
    column->addStretch(1);
    m_hero = new FloatingHero(this);
    column->addWidget(m_hero, 0, Qt::AlignHCenter);
    column->addSpacing(48);

    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("heroTitle"));
    QFont font = AppFonts::font(42, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    heading->setFont(font);
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    heading->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    column->addWidget(heading);
    column->addSpacing(16);

    auto* line = new QLabel(this);
    line->setObjectName(QStringLiteral("heroTagline"));
    line->setTextFormat(Qt::RichText);
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    line->setFont(AppFonts::font(18));
    // Rich text for the line height; the plain text stays as it reads.
    line->setText(QStringLiteral("<div style=\"line-height: 140%;\">%1</div>")
                      .arg(tagline.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))));
    // Screen readers get the plain tagline rather than the markup.
    line->setAccessibleName(tagline);
    line->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 230); background: transparent;"));
    column->addWidget(line);
    column->addStretch(1);
}

void LoginHeroPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = palette().color(QPalette::Active, QPalette::Highlight);
    QColor faded = primary;
    faded.setAlphaF(0.8);
    // White goes underneath so the gradient's 80% alpha end blends over white, not over whatever
    // lies behind the panel.
    p.fillRect(rect(), Qt::white);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0.0, primary);
    gradient.setColorAt(1.0, faded);
    p.fillRect(rect(), gradient);

    // Two large faint circles cut by the panel's edges.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, qRound(0.05 * 255)));
    const qreal w = width();
    const qreal h = height();
    // The circles scale with the longer side. For 1000 x 800, big = 550, giving a centre at
    // (862.5, 110) and a radius of 357.5, so the circle spills past the top-right corner.
    const qreal big = qMax(w, h) * 0.55;
    p.drawEllipse(QPointF(w - big * 0.25, big * 0.2), big / 2 + big * 0.15, big / 2 + big * 0.15);
    const qreal other = qMax(w, h) * 0.45;
    p.drawEllipse(QPointF(other * 0.1, h - other * 0.15), other / 2 + other * 0.1, other / 2 + other * 0.1);
}

void LoginHeroPanel::changeEvent(QEvent* e) {
    if (e->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(e);
}
