/*
 * Builds the dashboard's trimester widgets from TrimestreInfo values. ActiveTrimesterCard shows
 * one trimester's title and dates with a button that emits registrar. TrimesterGrid asks
 * getTriInfo for trimesters 1 to 3 and lays out one card per trimester it gets back, each built by
 * trimesterCard and emitting trimestreElegido with its number when tapped. Whether a trimester is
 * the current one decides its card's border, shadow, badge tone and footer; until three ranges are
 * given, the grid shows a spinner instead.
 */
#include "pages/dashboard/trimester_cards.h"

#include "pages/dashboard/dashboard_look.h"
#include "widgets/circular_spinner.h"
#include "widgets/material_colors.h"
#include "widgets/material_icons.h"
#include "widgets/pill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace MaterialColors;
using DashboardLogic::TrimestreInfo;

ActiveTrimesterCard::ActiveTrimesterCard(const TrimestreInfo& info, QWidget* parent) : Card(parent) {
    setObjectName(QStringLiteral("activeTrimesterCard"));
    setRadius(16);
    setShadow(16, QColor(0, 0, 0, 28), {0, 4});
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 20);
    column->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    auto* dot = new IconLabel(QStringLiteral("circle"), 10, QColor(green), this);
    top->addWidget(dot, 0, Qt::AlignVCenter);
    top->addWidget(DashboardLook::label(QStringLiteral("TRIMESTRE ACTIVO"), 12, QFont::Bold, QColor(green700), this), 0,
                   Qt::AlignVCenter);
    top->addStretch(1);
    auto* pill = new Pill(QStringLiteral("En Curso"), this);
    pill->setObjectName(QStringLiteral("enCursoPill"));
    pill->setColors(QColor(green50), QColor(green800));
    pill->setFontSize(12);
    pill->setBold(true);
    pill->setPadding(10, 4);
    top->addWidget(pill, 0, Qt::AlignVCenter);
    column->addLayout(top);

    QLabel* title = DashboardLook::label(info.title, 22, QFont::Bold, QColor(grey900), this);
    title->setObjectName(QStringLiteral("activeTrimesterTitle"));
    column->addWidget(title);
    auto* dates = new QHBoxLayout;
    dates->setSpacing(6);
    dates->addWidget(new IconLabel(QStringLiteral("date_range"), 16, QColor(grey600), this), 0, Qt::AlignVCenter);
    QLabel* range = DashboardLook::label(info.dates, 14, QFont::Normal, QColor(grey700), this);
    range->setObjectName(QStringLiteral("activeTrimesterDates"));
    dates->addWidget(range, 1, Qt::AlignVCenter);
    column->addLayout(dates);
    column->addSpacing(6);

    auto* button = new QPushButton(QStringLiteral("Registrar Calificaciones"), this);
    button->setObjectName(QStringLiteral("registrarCalificacionesButton"));
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(MaterialIcons::icon(QStringLiteral("edit_note"), 20, Qt::white));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The click is forwarded unchanged as registrar; the card keeps no state for the caller to
    // read.
    connect(button, &QPushButton::clicked, this, &ActiveTrimesterCard::registrar);
    column->addWidget(button);
}

namespace {

// The current trimester takes its own colour; any other takes grey600 when its status text is
// exactly "Finalizado" and grey400 for every other status text.
QColor badgeColor(const TrimestreInfo& info) {
    if (info.isCurrent)
        return info.color;
    if (info.status == QStringLiteral("Finalizado"))
        return QColor(grey600);
    return QColor(grey400);
}

// Builds one card of the grid; connecting its tapped signal is left to the caller. The object name
// carries the trimester number, giving trimesterCard2 for the second, and `tappable` is handed to
// the card, which is built the same either way.
TapCard* trimesterCard(const TrimestreInfo& info, bool tappable, QWidget* parent) {
    auto* card = new TapCard(parent);
    card->setObjectName(QStringLiteral("trimesterCard%1").arg(info.numero));
    card->setTappable(tappable);
    card->setRadius(16);
    if (info.isCurrent) {
        QColor border = info.color;
        // Half opacity softens the current trimester's border, drawn 2 wide with a deeper shadow
        // than the other cards get.
        border.setAlphaF(0.5);
        card->setBorderColor(border);
        card->setBorderWidth(2);
        card->setShadow(24, QColor(0, 0, 0, 45), {0, 6});
    } else {
        card->setShadow(10, QColor(0, 0, 0, 20), {0, 2});
    }
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(8);

    auto* top = new QHBoxLayout;
    auto* circle = new Card(card);
    circle->setFixedSize(48, 48);
    circle->setRadius(24);
    circle->setBackground(DashboardLook::tint(info.color, 0.15));
    circle->setBorderColor(QColor());
    auto* circleLayout = new QVBoxLayout(circle);
    circleLayout->setContentsMargins(0, 0, 0, 0);
    circleLayout->addWidget(new IconLabel(info.icon, 28, info.color, circle), 0, Qt::AlignCenter);
    top->addWidget(circle, 0, Qt::AlignVCenter);
    top->addStretch(1);
    const QColor tone = badgeColor(info);
    auto* badge = new Pill(info.status, card);
    badge->setObjectName(QStringLiteral("trimesterStatus"));
    // darker(100) returns the colour unchanged, so only the current trimester's badge text is
    // darkened, to factor 115; the others show the tone as it is.
    badge->setColors(DashboardLook::tint(tone, 0.14), tone.darker(info.isCurrent ? 115 : 100));
    badge->setFontSize(12);
    badge->setBold(true);
    badge->setPadding(10, 4);
    top->addWidget(badge, 0, Qt::AlignTop);
    column->addLayout(top);
    column->addSpacing(4);

    QLabel* title = DashboardLook::label(info.title, 18, QFont::Bold, QColor(grey900), card);
    title->setObjectName(QStringLiteral("trimesterTitle"));
    column->addWidget(title);
    QLabel* dates = DashboardLook::label(info.dates, 14, QFont::Normal, QColor(grey600), card);
    dates->setObjectName(QStringLiteral("trimesterDates"));
    column->addWidget(dates);
    column->addSpacing(6);

    auto* line = new QFrame(card);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #EEEEEE;"));
    column->addWidget(line);
    auto* footer = new QHBoxLayout;
    // Footer text and colour follow the same current or not split: "Gestionar" in the trimester's
    // colour darkened to factor 110, otherwise "Ver detalles" in grey; the arrow icon shares that
    // colour.
    const QString footerText = info.isCurrent ? QStringLiteral("Gestionar") : QStringLiteral("Ver detalles");
    const QColor footerColor = info.isCurrent ? info.color.darker(110) : QColor(grey600);
    QLabel* footerLabel = DashboardLook::label(footerText, 14, QFont::DemiBold, footerColor, card);
    footerLabel->setObjectName(QStringLiteral("trimesterFooter"));
    footer->addWidget(footerLabel);
    footer->addStretch(1);
    footer->addWidget(new IconLabel(QStringLiteral("arrow_forward"), 18, footerColor, card));
    column->addLayout(footer);
    return card;
}

} // namespace

TrimesterGrid::TrimesterGrid(const QList<DateTimeRange>& ranges, const QDate& today, bool tappable, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("trimesterGrid"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(new IconLabel(QStringLiteral("calendar_month"), 24, DashboardLook::primary(), this));
    heading->addWidget(
        DashboardLook::label(QStringLiteral("Registro del Ciclo Escolar"), 20, QFont::Bold, QColor(grey900), this));
    heading->addStretch(1);
    column->addLayout(heading);

    // Fewer than three ranges counts as not loaded: an empty list and a list of two both add the
    // spinner and return before any card exists, so trimestreElegido cannot fire.
    if (ranges.size() < 3) {
        auto* spinner = new CircularSpinner(this);
        spinner->setObjectName(QStringLiteral("trimesterSpinner"));
        column->addWidget(spinner, 0, Qt::AlignHCenter);
        return;
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(20);
    // A number for which getTriInfo gives no info is skipped, so the row can hold fewer than three
    // cards, each stretched equally with factor 1.
    for (int n = 1; n <= 3; ++n) {
        const auto info = DashboardLogic::getTriInfo(ranges, n, today);
        if (!info)
            continue;
        TapCard* card = trimesterCard(*info, tappable, this);
        // n is captured by value, so each card reports its own trimester, and the third card still
        // emits 3 when the second was skipped.
        connect(card, &TapCard::tapped, this, [this, n] { emit trimestreElegido(n); });
        row->addWidget(card, 1);
    }
    column->addLayout(row);
}
