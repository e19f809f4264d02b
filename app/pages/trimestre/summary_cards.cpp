/*
 * Shows four fixed summary cards built from a SummaryState: students, attendance, evaluations and
 * the report card. Each set call discards the old content widget and rebuilds all four cards, the
 * same way PanelBody::fresh does. The constructor calls set with a default state so the widget is
 * never empty. The last card in the list is the only one built as a TappableCard, and its tapped
 * signal is forwarded as reporteSolicitado.
 */
#include "pages/trimestre/summary_cards.h"

#include "pages/trimestre/trimestre_logic.h"
#include "pages/trimestre/trimestre_look.h"
#include "widgets/app_look.h"
#include "widgets/material_colors.h"
#include "widgets/material_icons.h"
#include "widgets/pill.h"
#include "widgets/responsive_grid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace MaterialColors;
namespace Look = TrimestreLook;

namespace {

const QColor kGuinda = QColor::fromRgba(0xFF7E1530);

// The texts and look of one card. name becomes the object name, label the small top text, badge
// the pill, main the large line and subtitle the line under it. The action card ignores color.
struct CardInfo {
    QString name;
    QString label;
    QString badge;
    QString main;
    QString subtitle;
    QColor color;
    QString icon;
};

// action changes four things: the card becomes a TappableCard with a two pixel tinted border, and
// it uses a fixed badge color. Its icon and main text also take kGuinda instead of info.color and
// grey900.
Card* buildCard(const CardInfo& info, bool action, QWidget* parent) {
    Card* card = action ? new TappableCard(parent) : new Card(parent);
    card->setObjectName(info.name);
    card->setRadius(16);
    if (action) {
        card->setBorderColor(AppColors::withAlpha(kGuinda, 0.3));
        card->setBorderWidth(2);
    }
    card->setShadow(12, QColor(0, 0, 0, 22), {0, 2});
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(6);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    QLabel* label = Look::label(info.label, 12, QFont::DemiBold, QColor(grey600), card);
    label->setObjectName(QStringLiteral("cardLabel"));
    top->addWidget(label, 1, Qt::AlignVCenter);
    const QColor badgeColor = action ? QColor::fromRgba(0xFFC4A265) : info.color;
    auto* badge = new Pill(info.badge, card);
    badge->setObjectName(QStringLiteral("cardBadge"));
    // The badge fill is a light tint of the color. Its text is the same color with brightness
    // divided by 1.25, which is QColor::darker with factor 125.
    badge->setColors(Look::tint(badgeColor, 0.14), badgeColor.darker(125));
    badge->setFontSize(11);
    badge->setBold(true);
    badge->setPadding(8, 3);
    top->addWidget(badge, 0, Qt::AlignVCenter);
    column->addLayout(top);
    column->addSpacing(4);

    const QColor accent = action ? kGuinda : info.color;
    column->addWidget(new IconLabel(info.icon, 28, accent, card));
    QLabel* main = Look::label(info.main, 18, QFont::Bold, action ? kGuinda : QColor(grey900), card);
    main->setObjectName(QStringLiteral("cardMain"));
    main->setWordWrap(true);
    column->addWidget(main);
    QLabel* subtitle = Look::label(info.subtitle, 12, QFont::Normal, QColor(grey600), card);
    subtitle->setObjectName(QStringLiteral("cardSubtitle"));
    subtitle->setWordWrap(true);
    column->addWidget(subtitle);
    // The stretch keeps the content at the top when the card is given more height than its content
    // needs.
    column->addStretch(1);
    return card;
}

} // namespace

SummaryCards::SummaryCards(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("summaryCards"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    set(SummaryState{});
}

void SummaryCards::set(const SummaryState& state) {
    if (m_content) {
        layout()->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
    }
    // The old content is only scheduled for deletion, so it is hidden and taken out of the layout
    // first and does not show beside the new one.
    m_content = new QWidget(this);
    // Wider than 850: four in a row, each (width - 48) / 4.
    auto* grid = new ResponsiveGrid(m_content, {{0, 1}, {rowThreshold + 1, 4}});
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(16);

    // While loading, the attendance card shows "..." and "Calculando..." whatever the percentage.
    // Once loaded, a negative percentage gives "Sin datos" and "Sin registros".
    const TrimestreLogic::TarjetaAsistencia asistencia =
        TrimestreLogic::tarjetaAsistencia(state.asistenciaCargando, state.porcentajeAsistencia, state.trimestre);
    // The order matters: the loop below treats the last entry as the clickable report card.
    const QList<CardInfo> cards{
        {QStringLiteral("alumnosCard"), QStringLiteral("Alumnos"), TrimestreLogic::badgeAlumnos(state.alumnos),
         QStringLiteral("Matrícula"), QStringLiteral("Nombres formateados"), QColor(green),
         QStringLiteral("people_outline")},
        {QStringLiteral("asistenciaCard"), QStringLiteral("Asistencias"), asistencia.badge, asistencia.principal,
         QStringLiteral("Calendario oficial activo"), QColor(pink), QStringLiteral("calendar_today")},
        {QStringLiteral("evaluacionesCard"), QStringLiteral("Evaluaciones"), QStringLiteral("5 Campos"),
         TrimestreLogic::textoRasgosNem(state.rasgos), QStringLiteral("Calificaciones ponderadas"), QColor(amber),
         QStringLiteral("assignment")},
        {QStringLiteral("reporteCard"), QStringLiteral("Reporte Trimestral"), QStringLiteral("Listo"),
         QStringLiteral("Generar Registro"), QStringLiteral("Concentrado general en 1 clic"), kGuinda,
         QStringLiteral("table_chart")},
    };
    for (qsizetype i = 0; i < cards.size(); ++i) {
        // Only the last index is the action, so a card appended after the report one would take
        // over the click and the styling.
        const bool action = i == cards.size() - 1;
        Card* card = buildCard(cards.at(i), action, m_content);
        if (action)
            connect(static_cast<TappableCard*>(card), &TappableCard::tapped, this, &SummaryCards::reporteSolicitado);
        grid->addWidget(card);
    }
    layout()->addWidget(m_content);
}
