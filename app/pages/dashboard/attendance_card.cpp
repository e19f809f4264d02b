/*
 * Builds the "Vista General" card from an AttendanceCardModel and a CalendarioSEP. The card has a
 * header with the month pill and the week arrows, then one of three bodies: a spinner while
 * loading, a notice when the group has no students, or the selected day's summary beside a
 * scrolling week strip. A full-width button to the full roll call closes the card. Each figure, in
 * the summary and on every tile, comes from DashboardLogic::marksOfDay and countDay for one day,
 * so the two always count marks the same way. The card keeps nothing from the model after
 * construction except m_strip, and it has no setter, so showing new data means building a new
 * card. Its buttons act on nothing themselves: they only emit the card's signals for the listener
 * to handle.
 */
#include "pages/dashboard/attendance_card.h"
#include "utils/asistencia_text.h"
#include "utils/percent.h"

#include "pages/dashboard/dashboard_logic.h"
#include "pages/dashboard/dashboard_look.h"
#include "pages/dashboard/week_strip.h"
#include "widgets/circular_spinner.h"
#include "widgets/icon_button.h"
#include "widgets/material_colors.h"
#include "widgets/material_icons.h"
#include "widgets/pill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace MaterialColors;
namespace Logic = DashboardLogic;

namespace {

// Builds one count line of the summary: the label takes the spare width and the count sits in a
// pill on the right, filled with the colour at 0.14 tint and written in the full colour. Each row
// gets its own objectName, but every pill is named "count", so a lookup has to find the row first.
QWidget* countRow(const QString& objectName, const QString& text, int count, QRgb rgb, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(objectName);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DashboardLook::label(text, 13, QFont::Medium, QColor(grey800), row), 1);
    // QColor::fromRgba keeps whatever alpha the QRgb constant carries rather than forcing it
    // opaque.
    const QColor color = QColor::fromRgba(rgb);
    auto* pill = new Pill(QString::number(count), row);
    pill->setObjectName(QStringLiteral("count"));
    pill->setColors(DashboardLook::tint(color, 0.14), color);
    pill->setBold(true);
    pill->setPadding(10, 3);
    layout->addWidget(pill);
    return row;
}

// The summary is 180 wide: its buttons keep their labels whole.
void compact(QPushButton* button) {
    // The rule is appended to the button's existing sheet rather than replacing it, so the colours
    // DashboardLook gave it remain. Only the padding and the font size are overridden by this
    // later rule.
    button->setStyleSheet(button->styleSheet() +
                          QStringLiteral("QPushButton { padding: 0px 6px; font-size: 13px; }"));
    button->setIconSize(QSize(16, 16));
    // Expanding lets the button fill the width of the summary column instead of sizing to its
    // text.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

} // namespace

AttendanceCard::AttendanceCard(const AttendanceCardModel& model, const CalendarioSEP& util, QWidget* parent)
    : Card(parent) {
    setObjectName(QStringLiteral("attendanceCard"));
    setRadius(16);
    setShadow(16, QColor(0, 0, 0, 24), {0, 4});
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 20);
    column->setSpacing(16);

    // The month pill names the month and year of the list's first day. A week that runs across a
    // month end therefore shows that first day's month.
    const QList<QDate> days = Logic::weekDays(model.weekBase);
    const QDate monday = days.first();

    auto* header = new QHBoxLayout;
    header->setSpacing(4);
    header->addWidget(DashboardLook::label(QStringLiteral("Vista General"), 18, QFont::Bold, QColor(grey900), this));
    header->addStretch(1);
    auto* back = new IconButton(QStringLiteral("chevron_left"), 24, QColor(grey700), this);
    back->setObjectName(QStringLiteral("weekPrevButton"));
    // The arrows do not move the strip themselves; they only emit -1 or +1 weeks, and the card is
    // rebuilt from whatever model the listener produces.
    connect(back, &IconButton::clicked, this, [this] { emit weekMoved(-1); });
    header->addWidget(back);
    auto* month = new Pill(AsistenciaText::monthAbbrev(monday.month()) + QLatin1Char(' ') + QString::number(monday.year()), this);
    month->setObjectName(QStringLiteral("weekMonthPill"));
    month->setColors(QColor(grey100), QColor(grey800));
    month->setBold(true);
    header->addWidget(month);
    auto* forward = new IconButton(QStringLiteral("chevron_right"), 24, QColor(grey700), this);
    forward->setObjectName(QStringLiteral("weekNextButton"));
    connect(forward, &IconButton::clicked, this, [this] { emit weekMoved(1); });
    header->addWidget(forward);
    column->addLayout(header);

    // Loading is tested before the student list, so a card that is still loading shows the spinner
    // even though it has no students yet. The fixed heights of 200 and 150 keep the card from
    // collapsing to just its header.
    if (model.loading) {
        auto* box = new QWidget(this);
        box->setFixedHeight(200);
        auto* layout = new QVBoxLayout(box);
        auto* spinner = new CircularSpinner(box);
        spinner->setObjectName(QStringLiteral("attendanceSpinner"));
        layout->addWidget(spinner, 0, Qt::AlignCenter);
        column->addWidget(box);
    } else if (model.alumnos.isEmpty()) {
        QLabel* empty = DashboardLook::label(QStringLiteral("Grupo sin estudiantes inscritos"), 15, QFont::Normal,
                                             QColor(grey600), this);
        empty->setObjectName(QStringLiteral("noStudentsLabel"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setFixedHeight(150);
        column->addWidget(empty);
    } else {
        auto* body = new QHBoxLayout;
        body->setSpacing(20);
        body->addWidget(buildSummary(model, util), 0, Qt::AlignTop);

        QList<DayTileData> tiles;
        // A tile is flagged selected or today only by exact date match. When the selected date
        // lies outside this week, no tile carries the selection.
        for (const QDate& day : days) {
            DayTileData tile;
            tile.date = day;
            tile.tipo = util.getTipoDia(day);
            tile.selected = day == model.selectedDate;
            tile.today = day == model.today;
            // Only school days (habil) get a percent; every other day type keeps DayTileData's
            // default. The percent is asistentes over counts.records(), computed from the same
            // marksOfDay and countDay calls the summary uses.
            if (tile.tipo == TipoDiaEscolar::habil) {
                const Logic::DayCounts counts =
                    Logic::countDay(model.alumnos, Logic::marksOfDay(model.marks, model.grupo.id, model.alumnos, day));
                tile.percent = Percent::halvesUp(counts.asistentes, counts.records());
            }
            tiles.append(tile);
        }
        // m_strip is set only in this branch; while loading or with no students it stays null, and
        // weekStrip() returns null.
        m_strip = new WeekStrip(tiles, this);
        // The strip's signal is forwarded directly, so the clicked tile's date leaves the card
        // unchanged.
        connect(m_strip, &WeekStrip::daySelected, this, &AttendanceCard::daySelected);
        auto* scroller = new QScrollArea(this);
        scroller->setObjectName(QStringLiteral("weekStripScroller"));
        scroller->setFrameShape(QFrame::NoFrame);
        scroller->setWidget(m_strip);
        // With widgetResizable off, the strip keeps its own width. When the strip is wider than
        // the space left, the scroller scrolls horizontally instead of squeezing the tiles.
        scroller->setWidgetResizable(false);
        scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // The scroller is fixed at the tile height plus 12 px, which leaves room for the 6 px
        // horizontal bar styled below. The vertical bar is never shown.
        scroller->setFixedHeight(DayTile::tileHeight + 6 + 6);
        // A minimum of two tile widths keeps at least two days in view before scrolling starts.
        scroller->setMinimumWidth(DayTile::tileWidth * 2);
        scroller->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // The viewport is not filled, so the card's own background shows behind the tiles.
        scroller->viewport()->setAutoFillBackground(false);
        scroller->setStyleSheet(QStringLiteral(
            "QScrollBar:horizontal { height: 6px; background: transparent; margin: 0px; }"
            "QScrollBar::handle:horizontal { background: #BDBDBD; border-radius: 3px; min-width: 40px; }"
            "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0px; }"
            "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: transparent; }"));
        // Stretch 1 gives the strip all the width the 180-wide summary leaves.
        body->addWidget(scroller, 1, Qt::AlignTop);
        column->addLayout(body);
    }

    // This button is added in all three states, including while loading and with no students.
    QPushButton* full = DashboardLook::outlinedButton(QStringLiteral("Ver Pase de Lista Completo"),
                                                      DashboardLook::primary(), QColor(grey300), this);
    full->setObjectName(QStringLiteral("verPaseCompletoButton"));
    full->setIcon(MaterialIcons::icon(QStringLiteral("calendar_view_month"), 18, DashboardLook::primary()));
    full->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(full, &QPushButton::clicked, this, &AttendanceCard::verPaseCompleto);
    column->addWidget(full);
}

// The summary is a 180-wide panel with the title from daySummaryTitle(day, today), an orange
// notice on any non-school day, and the day's counts. Its action buttons depend on the day type:
// an exception day offers "Reanudar Clases"; any other day offers "Tomar Asistencia", enabled only
// on school days, plus "Suspender Clase" on school days.
QWidget* AttendanceCard::buildSummary(const AttendanceCardModel& model, const CalendarioSEP& util) {
    auto* panel = new Card(this);
    panel->setObjectName(QStringLiteral("daySummary"));
    panel->setFixedWidth(180);
    panel->setBackground(QColor(grey50));
    panel->setBorderColor(QColor(grey200));
    panel->setRadius(14);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);

    const QDate day = model.selectedDate;
    QLabel* title = DashboardLook::label(Logic::daySummaryTitle(day, model.today), 15, QFont::Bold, QColor(grey900),
                                         panel);
    title->setObjectName(QStringLiteral("daySummaryTitle"));
    column->addWidget(title);

    const TipoDiaEscolar tipo = util.getTipoDia(day);
    const bool habil = tipo == TipoDiaEscolar::habil;
    // The notice text comes from the calendar's obtenerTooltipInhabil for the day; word wrap keeps
    // it inside the fixed width.
    if (!habil) {
        auto* notice = new Card(panel);
        notice->setObjectName(QStringLiteral("inhabilNotice"));
        notice->setBackground(QColor(orange50));
        notice->setBorderColor(QColor(orange300));
        notice->setRadius(8);
        auto* layout = new QVBoxLayout(notice);
        layout->setContentsMargins(10, 8, 10, 8);
        QLabel* text = DashboardLook::label(util.obtenerTooltipInhabil(day), 12, QFont::Medium, QColor(orange800),
                                            notice);
        text->setObjectName(QStringLiteral("inhabilText"));
        text->setWordWrap(true);
        layout->addWidget(text);
        column->addWidget(notice);
    }

    // The counts are computed even on non-school days, so the three main rows always appear, with
    // whatever marks exist for that day.
    const Logic::DayCounts counts =
        Logic::countDay(model.alumnos, Logic::marksOfDay(model.marks, model.grupo.id, model.alumnos, day));
    column->addWidget(countRow(QStringLiteral("countAsistentes"), QStringLiteral("Asistentes"), counts.asistentes,
                               green700, panel));
    column->addWidget(countRow(QStringLiteral("countAusentes"), QStringLiteral("Ausentes"), counts.ausentes, red700,
                               panel));
    column->addWidget(countRow(QStringLiteral("countRetardos"), QStringLiteral("Retardos"), counts.retardos, orange700,
                               panel));
    // "Sin registro" is left out when it is zero, while the other three rows show even at zero.
    if (counts.sinRegistro > 0)
        column->addWidget(countRow(QStringLiteral("countSinRegistro"), QStringLiteral("Sin registro"),
                                   counts.sinRegistro, grey500, panel));
    column->addSpacing(4);

    // An exception day is never habil, so it shows both the notice above and the resume button in
    // place of the roll call.
    if (tipo == TipoDiaEscolar::excepcion) {
        QPushButton* reanudar = DashboardLook::outlinedButton(QStringLiteral("Reanudar Clases"), QColor(red700),
                                                              QColor(red300), panel);
        compact(reanudar);
        reanudar->setObjectName(QStringLiteral("reanudarClasesButton"));
        reanudar->setIcon(MaterialIcons::icon(QStringLiteral("play_arrow"), 18, QColor(red700)));
        connect(reanudar, &QPushButton::clicked, this, &AttendanceCard::reanudarClases);
        column->addWidget(reanudar);
    } else {
        QPushButton* tomar = DashboardLook::filledButton(QStringLiteral("Tomar Asistencia"), DashboardLook::primary(),
                                                         panel);
        tomar->setObjectName(QStringLiteral("tomarAsistenciaButton"));
        // On non-school days other than exceptions the button stays but is disabled, and its icon
        // turns grey to match.
        tomar->setEnabled(habil);
        tomar->setIcon(MaterialIcons::icon(QStringLiteral("fact_check"), 18, habil ? QColor(Qt::white) : QColor(grey500)));
        // compact runs after setIcon here, so the 16 px icon size it sets applies to the 18 px
        // icon.
        compact(tomar);
        connect(tomar, &QPushButton::clicked, this, &AttendanceCard::tomarAsistencia);
        column->addWidget(tomar);
        if (habil) {
            auto* suspender = new QPushButton(QStringLiteral("Suspender Clase"), panel);
            suspender->setObjectName(QStringLiteral("suspenderClaseButton"));
            suspender->setProperty("variant", QStringLiteral("text"));
            suspender->setCursor(Qt::PointingHandCursor);
            suspender->setStyleSheet(QStringLiteral("QPushButton { color: #757575; font-size: 12px; min-height: 28px;"
                                                    " background: transparent; padding: 0px 8px; }"
                                                    "QPushButton:hover { background-color: #EEEEEE; }"));
            connect(suspender, &QPushButton::clicked, this, &AttendanceCard::suspenderClase);
            // Centring keeps this text button at its natural width, unlike the expanding buttons
            // above it.
            column->addWidget(suspender, 0, Qt::AlignHCenter);
        }
    }
    return panel;
}
