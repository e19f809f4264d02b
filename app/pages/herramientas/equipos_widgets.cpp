/*
 * Paints the team maker's custom widgets by hand with QPainter. ModeTile and NumberChip are
 * clickable buttons whose look depends on a selected flag set from outside. Both read the primary
 * colour at paint time, so a repaint picks up a theme change. TeamCard puts a fixed-height header
 * and a scrolling member list over a painted rounded background. TeamGrid owns the cards and
 * places them by absolute geometry in columns.
 */
#include "pages/herramientas/equipos_widgets.h"

#include "pages/herramientas/herramientas_look.h"
#include "widgets/app_look.h"
#include "widgets/eliding_label.h"
#include "widgets/material_colors.h"
#include "widgets/material_icons.h"
#include "widgets/student_avatar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace MaterialColors;
using HerramientasLook::primary;
using HerramientasLook::tint;

// Expands sideways to share its row with the other tile. Vertically it is fixed, so it keeps the
// 72 of sizeHint.
ModeTile::ModeTile(const QString& text, const QString& icon, QWidget* parent)
    : QAbstractButton(parent)
    , m_icon(icon) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(64);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Only repaints; the page decides which tile is selected.
void ModeTile::setSelected(bool selected) {
    m_selected = selected;
    update();
}

QSize ModeTile::sizeHint() const {
    return {200, 72};
}

void ModeTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = primary();
    const qreal border = m_selected ? 2 : 1;
    // A stroke is centred on its path, so the rect is inset by half the pen width to keep the
    // whole border inside the widget. That is 1 pixel in from each edge for the selected 2-pixel
    // border.
    const QRectF r = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    p.setPen(QPen(m_selected ? accent : QColor::fromRgba(grey200), border));
    p.setBrush(m_selected ? tint(accent, 0.08) : QColor::fromRgba(grey50));
    p.drawRoundedRect(r, 12, 12);
    const QColor iconColor = m_selected ? accent : QColor::fromRgba(grey500);
    const QPixmap icon = MaterialIcons::pixmap(m_icon, 24, iconColor, devicePixelRatioF());
    // The 24-pixel icon is centred horizontally at y = 10. The text box starts at y = 38 with 4
    // pixels of margin at each side.
    p.drawPixmap(QPointF((width() - 24) / 2.0, 10), icon);
    p.setFont(AppFonts::font(13, m_selected ? QFont::Bold : QFont::Normal));
    p.setPen(m_selected ? accent : QColor::fromRgba(grey600));
    p.drawText(QRectF(4, 38, width() - 8, height() - 42), Qt::AlignHCenter | Qt::AlignTop, text());
}

NumberChip::NumberChip(int number, QWidget* parent)
    : QAbstractButton(parent)
    , m_number(number) {
    setText(QString::number(number));
    setCursor(Qt::PointingHandCursor);
    // Fixed at 48 × 44, so every chip has the same size in the flow layout.
    setFixedSize(sizeHint());
}

void NumberChip::setSelected(bool selected) {
    m_selected = selected;
    update();
}

QSize NumberChip::sizeHint() const {
    return {48, 44};
}

void NumberChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1-pixel border on pixel centres inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(m_selected ? QPen(Qt::NoPen) : QPen(QColor::fromRgba(grey300), 1));
    p.setBrush(m_selected ? primary() : QColor(Qt::white));
    p.drawRoundedRect(r, 10, 10);
    p.setFont(AppFonts::font(16, QFont::Bold));
    p.setPen(m_selected ? QColor(Qt::white) : QColor::fromRgba(0xFF212121));
    p.drawText(rect(), Qt::AlignCenter, text());
}

namespace {
// Shared by the header widget and the tinted band painted behind it, so the two line up.
constexpr int kHeaderHeight = 64;
constexpr int kRadius = 16;
} // namespace

TeamCard::TeamCard(int index, const QString& name, const QList<Alumno>& members, const QColor& color,
                   QWidget* parent)
    : QWidget(parent)
    , m_color(color) {
    setObjectName(QStringLiteral("teamCard"));
    // Translucent, so the corners outside the painted rounded rectangle show the grid's
    // background.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    // Inside the border and clear of the rounded bottom corners.
    column->setContentsMargins(2, 0, 2, 12);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setFixedHeight(kHeaderHeight);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);
    auto* number = HerramientasLook::label(QString::number(index + 1), 15, QFont::Bold, Qt::white, header,
                                           QStringLiteral("teamNumber"));
    number->setAlignment(Qt::AlignCenter);
    number->setFixedSize(32, 32);
    number->setStyleSheet(QStringLiteral("color: white; background-color: %1; border-radius: 8px;")
                              .arg(HerramientasLook::css(color)));
    row->addWidget(number);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* teamName = new ElidingLabel(name, 15, QFont::Bold, color, header);
    teamName->setObjectName(QStringLiteral("teamName"));
    teamName->setMinimumWidth(20);
    // The ignored horizontal policy lets the name shrink to the card's width; the eliding label
    // shortens it instead of widening the card.
    teamName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(teamName);
    texts->addWidget(HerramientasLook::label(QStringLiteral("%1 integrantes").arg(members.size()), 12,
                                             QFont::Normal, QColor::fromRgba(grey500), header,
                                             QStringLiteral("teamCount")));
    row->addLayout(texts, 1);
    column->addWidget(header);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Long teams scroll inside the card, because the card's height comes from the grid, not from
    // its members.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(scroll);
    list->setObjectName(QStringLiteral("memberList"));
    list->setAttribute(Qt::WA_StyledBackground);
    list->setStyleSheet(QStringLiteral("#memberList { background-color: white; }"));
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(12, 8, 12, 8);
    rows->setSpacing(6);
    for (const Alumno& a : members) {
        auto* line = new QWidget(list);
        line->setObjectName(QStringLiteral("member"));
        auto* l = new QHBoxLayout(line);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(8);
        l->addWidget(new StudentAvatar(a.genero, 24, line));
        auto* n = new ElidingLabel(a.nombreCompleto(), 13, QFont::Normal, QColor::fromRgba(0xFF212121), line);
        n->setObjectName(QStringLiteral("memberName"));
        n->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        l->addWidget(n, 1);
        rows->addWidget(line);
    }
    // The stretch keeps short lists at the top.
    rows->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
}

void TeamCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by 1 pixel on three sides and 3 at the bottom, which is the room the shadow needs
    // below the card.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -3);
    // A soft shadow in the team's colour, a little below the card.
    p.setPen(Qt::NoPen);
    // Three layers, widest first. Layer i is moved down i pixels and widened by i / 2 on each
    // side, at opacity 0.02 × i. So i = 3 is 3 pixels down, 1.5 wider on each side, at 0.06.
    for (int i = 3; i >= 1; --i) {
        p.setBrush(AppColors::withOpacity(m_color, 0.02 * i));
        p.drawRoundedRect(r.translated(0, i).adjusted(-i / 2.0, 0, i / 2.0, 0), kRadius, kRadius);
    }
    p.setBrush(Qt::white);
    p.drawRoundedRect(r, kRadius, kRadius);
    // The header band, rounded at the top only.
    QPainterPath card;
    card.addRoundedRect(r, kRadius, kRadius);
    QPainterPath band;
    band.addRect(QRectF(r.left(), r.top(), r.width(), kHeaderHeight));
    p.setBrush(tint(m_color, 0.08));
    // Intersecting the rounded card with the top 64-pixel rectangle keeps the band's top corners
    // round and its bottom edge straight.
    p.drawPath(card.intersected(band));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(AppColors::withOpacity(m_color, 0.3), 1.2));
    // The border is drawn last, over the band, at 30% of the team colour.
    p.drawRoundedRect(r, kRadius, kRadius);
}

TeamGrid::TeamGrid(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("teamGrid"));
}

// Deletes the previous cards and makes the grid the owner of the new ones. show() is needed
// because a widget becomes hidden when its parent changes. Columns are clamped to at least 1, so
// relayout never divides by zero.
void TeamGrid::setCards(const QList<TeamCard*>& cards, int columns) {
    qDeleteAll(m_cards);
    m_cards = cards;
    m_columns = qMax(1, columns);
    for (TeamCard* c : m_cards) {
        c->setParent(this);
        c->show();
    }
    // Uses the grid's current width; the page calls relayout again with the viewport's width.
    relayout(width());
}

void TeamGrid::relayout(int width) {
    constexpr int gap = 16;
    // Example: width 1000 in 3 columns gives (1000 - 32) / 3 = 322 wide and int(322 / 0.85) = 378
    // high. A narrow width still gives cards at least 120 wide.
    const int cardWidth = qMax(120, (width - gap * (m_columns - 1)) / m_columns);
    const int cardHeight = int(cardWidth / 0.85);
    for (int i = 0; i < m_cards.size(); ++i) {
        const int col = i % m_columns;
        const int row = i / m_columns;
        m_cards[i]->setGeometry(col * (cardWidth + gap), row * (cardHeight + gap), cardWidth, cardHeight);
    }
    // Rows are rounded up: 7 cards in 3 columns make 3 rows, 3 × 378 + 2 × 16 = 1166 high. No
    // cards make the grid 0 high.
    const int rows = int((m_cards.size() + m_columns - 1) / m_columns);
    setFixedHeight(rows > 0 ? rows * cardHeight + (rows - 1) * gap : 0);
}
