/*
 * Draws the week's day tiles and turns a left click on one into its date. WeekStrip makes one
 * DayTile per DayTileData in the given order, forwards each tile's tapped date as daySelected and
 * fixes its own size to the tiles plus the gaps between them. A DayTile builds its labels once
 * from its data and paints its own rounded background and border from the selected, today and
 * day-type flags. A selected tile also recolours its weekday and day number to the palette's
 * highlight, again on each palette change.
 */
#include "pages/dashboard/week_strip.h"

#include "pages/dashboard/dashboard_logic.h"
#include "pages/dashboard/dashboard_look.h"
#include "widgets/material_colors.h"
#include "widgets/material_icons.h"
#include "widgets/pill.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

using namespace MaterialColors;

namespace {

// dayOfWeek runs 1 for Monday to 7 for Sunday, giving indexes 0 to 6; an invalid date gives 0,
// index -1, and value() then returns an empty text instead of reading out of range.
QString weekdayLabel(const QDate& date) {
    static const QStringList names{QStringLiteral("Lun"), QStringLiteral("Mar"), QStringLiteral("Mié"),
                                   QStringLiteral("Jue"), QStringLiteral("Vie"), QStringLiteral("Sáb"),
                                   QStringLiteral("Dom")};
    return names.value(date.dayOfWeek() - 1);
}

// Changes only the WindowText role of the label's own palette, leaving its other colours as they
// were.
void setTextColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

DayTile::DayTile(const DayTileData& data, QWidget* parent) : QWidget(parent), m_data(data) {
    setObjectName(QStringLiteral("dayTile"));
    setFixedSize(tileWidth, tileHeight);
    setCursor(Qt::PointingHandCursor);
    // A translucent background lets the corners outside the rounded rectangle show whatever lies
    // behind the tile.
    setAttribute(Qt::WA_TranslucentBackground);
    const bool habil = data.tipo == TipoDiaEscolar::habil;
    const DashboardLogic::DayTypeStyle style = DashboardLogic::dayTypeStyle(data.tipo);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 14, 6, 14);
    column->setSpacing(4);
    m_weekday = DashboardLook::label(weekdayLabel(data.date), 13, QFont::DemiBold, QColor(grey600), this);
    m_weekday->setObjectName(QStringLiteral("tileWeekday"));
    m_weekday->setAlignment(Qt::AlignCenter);
    column->addWidget(m_weekday);
    m_day = DashboardLook::label(QString::number(data.date.day()), 28, QFont::Bold,
                                 habil ? QColor(grey900) : style.accent, this);
    m_day->setObjectName(QStringLiteral("tileDay"));
    m_day->setAlignment(Qt::AlignCenter);
    column->addWidget(m_day);
    if (data.today) {
        auto* hoy = new Pill(QStringLiteral("HOY"), this);
        hoy->setObjectName(QStringLiteral("tileHoy"));
        hoy->setColors(QColor(blue50), QColor(blue700));
        hoy->setFontSize(11);
        hoy->setBold(true);
        hoy->setPadding(8, 2);
        column->addWidget(hoy, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);

    // The foot shows one of three things: the type's icon and label on a non-school day, a dash on
    // a school day without a percentage, or the percentage in its colour over "Asist.", so 87
    // shows "87%". Each case names its main label tileStatus.
    if (!habil) {
        column->addWidget(new IconLabel(style.icon, 22, style.accent, this), 0, Qt::AlignHCenter);
        QLabel* tipo = DashboardLook::label(style.label, 11, QFont::DemiBold, style.accent, this);
        tipo->setObjectName(QStringLiteral("tileStatus"));
        tipo->setAlignment(Qt::AlignCenter);
        column->addWidget(tipo);
    } else if (!data.percent) {
        QLabel* dash = DashboardLook::label(QStringLiteral("—"), 22, QFont::Bold, QColor(grey400), this);
        dash->setObjectName(QStringLiteral("tileStatus"));
        dash->setAlignment(Qt::AlignCenter);
        column->addWidget(dash);
    } else {
        QLabel* percent = DashboardLook::label(QString::number(*data.percent) + QLatin1Char('%'), 20, QFont::Bold,
                                               DashboardLogic::percentColor(*data.percent), this);
        percent->setObjectName(QStringLiteral("tileStatus"));
        percent->setAlignment(Qt::AlignCenter);
        column->addWidget(percent);
        QLabel* asist = DashboardLook::label(QStringLiteral("Asist."), 11, QFont::Normal, QColor(grey500), this);
        asist->setAlignment(Qt::AlignCenter);
        column->addWidget(asist);
    }
    applyColors();
}

QColor DayTile::percentColor() const {
    // Invalid in the same two cases where the constructor built no percentage label, so it matches
    // what the tile shows.
    if (m_data.tipo != TipoDiaEscolar::habil || !m_data.percent)
        return {};
    return DashboardLogic::percentColor(*m_data.percent);
}

// Selection comes before day type: a selected tile takes the highlight at 8% opacity, which
// paintEvent lays over white.
QColor DayTile::backgroundColor() const {
    if (m_data.selected) {
        QColor c = palette().color(QPalette::Highlight);
        c.setAlphaF(0.08);
        return c;
    }
    if (m_data.tipo == TipoDiaEscolar::habil)
        return Qt::white;
    return DashboardLogic::dayTypeStyle(m_data.tipo).background;
}

// The order decides ties: a tile that is both selected and today gets the highlight border, not
// the blue one.
QColor DayTile::borderColor() const {
    if (m_data.selected)
        return palette().color(QPalette::Highlight);
    if (m_data.today)
        return QColor(blue300);
    if (m_data.tipo == TipoDiaEscolar::habil)
        return QColor(grey200);
    return DashboardLogic::dayTypeStyle(m_data.tipo).accent;
}

qreal DayTile::borderWidth() const {
    if (m_data.selected)
        return 2.5;
    if (m_data.today)
        return 1.5;
    return 1.0;
}

// Only selected tiles are recoloured; an unselected tile keeps the colours its labels got when
// built, whatever the palette later does.
void DayTile::applyColors() {
    if (!m_data.selected)
        return;
    const QColor primary = palette().color(QPalette::Highlight);
    setTextColor(m_weekday, primary);
    setTextColor(m_day, primary);
}

// Both the widget's own and the application's palette changes are caught, so a selected tile's
// text follows a new highlight colour.
void DayTile::changeEvent(QEvent* e) {
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::ApplicationPaletteChange)
        applyColors();
    QWidget::changeEvent(e);
}

void DayTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = borderWidth();
    // Insetting by half the pen width keeps the stroke, centred on the rectangle's edge, inside
    // the widget; a selected tile's 2.5 pen insets each side by 1.25.
    const QRectF r = QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2);
    // A selected tile's tint lies over white, not over whatever is behind.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(r, 14, 14);
    p.setBrush(backgroundColor());
    p.setPen(QPen(borderColor(), w));
    p.drawRoundedRect(r, 14, 14);
}

// Only a left press arms the tap; other buttons go on to QWidget's handling.
void DayTile::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        m_pressed = true;
        e->accept();
        return;
    }
    QWidget::mousePressEvent(e);
}

void DayTile::mouseReleaseEvent(QMouseEvent* e) {
    // A tap needs a left press and a left release on the same tile; releasing outside it disarms
    // the press without emitting, so dragging off cancels the tap.
    if (e->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        e->accept();
        if (rect().contains(e->position().toPoint()))
            emit tapped(m_data.date);
        return;
    }
    QWidget::mouseReleaseEvent(e);
}

WeekStrip::WeekStrip(const QList<DayTileData>& days, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("weekStrip"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    for (const DayTileData& day : days) {
        auto* tile = new DayTile(day, this);
        connect(tile, &DayTile::tapped, this, &WeekStrip::daySelected);
        row->addWidget(tile);
        m_tiles.append(tile);
    }
    // The width is every tile plus one gap fewer than the tiles: five days give 5 × 100 + 4 × 10 =
    // 540, and an empty list gives 0 because the gap count is clamped at zero.
    setFixedSize(int(days.size()) * DayTile::tileWidth + int(qMax<qsizetype>(0, days.size() - 1)) * spacing,
                 DayTile::tileHeight);
}
