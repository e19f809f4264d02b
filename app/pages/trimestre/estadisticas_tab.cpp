/*
 * Builds the statistics tab as cards: group mean, attendance, distribution of performance levels,
 * and the mean per field with bars. set() rebuilds everything from an EstadisticasState and keeps
 * pointers to the grade-dependent pieces: the mean label and bar, one count pill per level, and
 * one value pill and bar per field. setEstadisticas() rewrites only those and leaves attendance
 * untouched. A failed load leaves m_media null, which is how setEstadisticas knows nothing is
 * shown. A ResponsiveGrid switches from one column to two above twoColumnThreshold.
 */
#include "pages/trimestre/estadisticas_tab.h"

#include "pages/trimestre/trimestre_look.h"
#include "providers/campos_formativos.h"
#include "widgets/app_look.h"
#include "widgets/card.h"
#include "widgets/material_colors.h"
#include "widgets/material_icons.h"
#include "widgets/pill.h"
#include "widgets/responsive_grid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace MaterialColors;
namespace Look = TrimestreLook;
namespace Logic = TrimestreLogic;

namespace {

// The common frame of every card in this tab: its object name and a 12 px corner radius.
Card* baseCard(const QString& name, QWidget* parent) {
    auto* card = new Card(parent);
    card->setObjectName(name);
    card->setRadius(12);
    return card;
}

// What metricCard hands back: the card to place, plus the value label and bar that setEstadisticas
// may rewrite later.
struct Metric {
    Card* card;
    QLabel* value;
    ProgressStrip* bar;
};

// The bar is made in any case and shown only when it has a fraction.
Metric metricCard(const QString& name, const QString& title, const QString& value, const QString& subtitle,
                  std::optional<double> bar, const QColor& color, const QString& icon, QWidget* parent) {
    Card* card = baseCard(name, parent);
    card->setBackground(Look::tint(color, 0.05));
    card->setBorderColor(AppColors::withAlpha(color, 0.2));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(8);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(new IconLabel(icon, 22, color, card), 0, Qt::AlignVCenter);
    top->addWidget(Look::label(title, 14, QFont::DemiBold, QColor(grey800), card), 1, Qt::AlignVCenter);
    column->addLayout(top);
    QLabel* valueLabel = Look::label(value, 28, QFont::Bold, color, card);
    valueLabel->setObjectName(QStringLiteral("metricValue"));
    column->addWidget(valueLabel);
    column->addWidget(Look::label(subtitle, 12, QFont::Normal, QColor(grey600), card));
    // The strip exists even while hidden because setEstadisticas reaches it through m_mediaBar and
    // toggles its visibility there.
    auto* strip = new ProgressStrip(bar, color, 8, card);
    strip->setObjectName(QStringLiteral("metricBar"));
    strip->setVisible(bar.has_value());
    column->addWidget(strip);
    return {card, valueLabel, strip};
}

QWidget* cardTitle(const QString& title, const QString& subtitle, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(Look::label(title, 16, QFont::Bold, QColor(grey900), box));
    column->addWidget(Look::label(subtitle, 12, QFont::Normal, QColor(grey600), box));
    return box;
}

// Adds one row per level, in the order nivelesDesempeno returns. Each count pill is appended to
// cuentas in that same order, which setEstadisticas relies on when it pairs m_cuentas with the
// levels by index.
Card* distribucionCard(const Promedios::DistribucionDesempeno& d, QList<Pill*>& cuentas, QWidget* parent) {
    Card* card = baseCard(QStringLiteral("distribucionCard"), parent);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(12);
    column->addWidget(cardTitle(QStringLiteral("Distribución de Desempeño"),
                                QStringLiteral("Estatus académico de los alumnos del grupo"), card));
    for (Promedios::NivelDesempeno nivel : Promedios::nivelesDesempeno()) {
        const QColor color = Look::nivelColor(nivel);
        auto* line = new QWidget(card);
        line->setObjectName(QStringLiteral("distribucionRow"));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        row->addWidget(new IconLabel(QStringLiteral("circle"), 12, color, line), 0, Qt::AlignVCenter);
        QLabel* label = Look::label(Promedios::etiquetaNivel(nivel), 14, QFont::Normal, QColor(grey800), line);
        label->setObjectName(QStringLiteral("distribucionLabel"));
        row->addWidget(label, 1, Qt::AlignVCenter);
        auto* count = new Pill(Logic::textoAlumnos(d.de(nivel)), line);
        count->setObjectName(QStringLiteral("distribucionCount"));
        // The count text uses a darker shade of the level colour (factor 120) so it stays readable
        // on the 12 % tint.
        count->setColors(Look::tint(color, 0.12), color.darker(120));
        count->setBold(true);
        count->setFontSize(12);
        count->setPadding(10, 3);
        row->addWidget(count, 0, Qt::AlignVCenter);
        column->addWidget(line);
        cuentas.append(count);
    }
    return card;
}

// Maps a 0–10 mean onto a clamped 0–1 bar fraction: 7.5 gives 0.75, 12 gives 1 and −1 gives 0. No
// mean gives no fraction.
std::optional<double> fraccionCampo(std::optional<double> media) {
    if (!media)
        return std::nullopt;
    return qBound(0.0, *media / 10.0, 1.0);
}

// Rows follow camposFormativos(). medias.value(i) gives an empty optional when the statistics hold
// fewer means than there are fields. Pills and bars are appended in field order for
// setEstadisticas.
Card* camposCard(const QList<std::optional<double>>& medias, QList<Pill*>& valores, QList<ProgressStrip*>& barras,
                 QWidget* parent) {
    Card* card = baseCard(QStringLiteral("rendimientoCard"), parent);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(14);
    column->addWidget(cardTitle(QStringLiteral("Rendimiento por Campo Formativo"),
                                QStringLiteral("Promedio grupal obtenido en cada campo"), card));
    const QStringList& campos = camposFormativos();
    for (qsizetype i = 0; i < campos.size(); ++i) {
        const QString& campo = campos.at(i);
        const QColor color = Look::campoColor(campo);
        const std::optional<double> media = medias.value(i);
        auto* block = new QWidget(card);
        block->setObjectName(QStringLiteral("rendimientoCampo"));
        auto* blockColumn = new QVBoxLayout(block);
        blockColumn->setContentsMargins(0, 0, 0, 0);
        blockColumn->setSpacing(6);
        auto* row = new QHBoxLayout;
        QLabel* name = Look::label(campo, 14, QFont::DemiBold, QColor(grey800), block);
        // The Ignored width lets a long field name give way to the pill instead of widening the
        // card.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(name, 1, Qt::AlignVCenter);
        auto* pill = new Pill(Logic::textoMediaCampo(media), block);
        pill->setObjectName(QStringLiteral("rendimientoValor"));
        pill->setColors(Look::tint(color, 0.1), color, AppColors::withAlpha(color, 0.25));
        pill->setBold(true);
        pill->setFontSize(12);
        pill->setPadding(10, 3);
        row->addWidget(pill, 0, Qt::AlignVCenter);
        blockColumn->addLayout(row);
        auto* bar = new ProgressStrip(fraccionCampo(media), color, 8, block);
        blockColumn->addWidget(bar);
        column->addWidget(block);
        valores.append(pill);
        barras.append(bar);
    }
    // The bottom stretch keeps the field blocks packed at the top if the card is given more height
    // than it needs.
    column->addStretch(1);
    return card;
}

} // namespace

EstadisticasTab::EstadisticasTab(QWidget* parent) : PanelBody(parent) {
    setObjectName(QStringLiteral("estadisticasTab"));
}

void EstadisticasTab::set(const EstadisticasState& state) {
    // Pointers are reset before rebuilding so none point into the previous build; on the failure
    // path they stay null.
    m_media = nullptr;
    m_mediaBar = nullptr;
    m_cuentas.clear();
    m_camposValor.clear();
    m_camposBarra.clear();
    QWidget* content = fresh();
    if (state.fallida) {
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(Look::failedLoadLabel(content));
        return;
    }
    // Wider than 800: cards 1 to 3 on the left, card 4 on the right.
    auto* grid = new ResponsiveGrid(content, {{0, 1}, {twoColumnThreshold + 1, 2}});
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(16);

    auto* left = new QWidget(content);
    left->setObjectName(QStringLiteral("statsLeft"));
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(16);
    // mediaGrupo is a plain double; valorMediaGrupo and barraMediaGrupo decide its text and
    // whether a bar fraction exists.
    const double media = state.estadisticas.mediaGrupo;
    const Metric grupo =
        metricCard(QStringLiteral("promedioGrupoCard"), QStringLiteral("Promedio General del Grupo"),
                   Logic::valorMediaGrupo(media), QStringLiteral("Basado en los 5 Campos Formativos NEM"),
                   Logic::barraMediaGrupo(media), Look::primary(), QStringLiteral("star"), left);
    m_media = grupo.value;
    m_mediaBar = grupo.bar;
    leftColumn->addWidget(grupo.card);
    // Attendance keeps no pointers: grade updates never change it, so only set() redraws it.
    leftColumn->addWidget(metricCard(QStringLiteral("asistenciaPromedioCard"),
                                     QStringLiteral("Asistencia Promedio del Trimestre"),
                                     Logic::valorAsistencia(state.porcentajeAsistencia),
                                     QStringLiteral("Periodo del trimestre activo"),
                                     Logic::barraAsistencia(state.porcentajeAsistencia), QColor(pink),
                                     QStringLiteral("calendar_today"), left)
                              .card);
    // distribucionCard fills m_cuentas while it builds the rows.
    leftColumn->addWidget(distribucionCard(state.estadisticas.distribucion, m_cuentas, left));
    leftColumn->addStretch(1);
    grid->addWidget(left);

    auto* right = new QWidget(content);
    right->setObjectName(QStringLiteral("statsRight"));
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    // camposCard fills m_camposValor and m_camposBarra in field order.
    rightColumn->addWidget(camposCard(state.estadisticas.mediaPorCampo, m_camposValor, m_camposBarra, right));
    grid->addWidget(right);
}

bool EstadisticasTab::setEstadisticas(const TrimestreLogic::EstadisticasGrupo& estadisticas) {
    // m_media is null after a failed load or before the first set(); the caller must then do a
    // full set().
    if (!m_media)
        return false;
    const double media = estadisticas.mediaGrupo;
    m_media->setText(Logic::valorMediaGrupo(media));
    const std::optional<double> barra = Logic::barraMediaGrupo(media);
    m_mediaBar->setFraction(barra);
    m_mediaBar->setVisible(barra.has_value());
    // Pairs count pills with levels by index and stops at the shorter list.
    const QList<Promedios::NivelDesempeno> niveles = Promedios::nivelesDesempeno();
    for (qsizetype i = 0; i < m_cuentas.size() && i < niveles.size(); ++i)
        m_cuentas.at(i)->setText(Logic::textoAlumnos(estadisticas.distribucion.de(niveles.at(i))));
    // A missing field mean gets an empty fraction rather than a hidden bar, just as at build time.
    for (qsizetype i = 0; i < m_camposValor.size(); ++i) {
        const std::optional<double> mediaCampo = estadisticas.mediaPorCampo.value(i);
        m_camposValor.at(i)->setText(Logic::textoMediaCampo(mediaCampo));
        m_camposBarra.at(i)->setFraction(fraccionCampo(mediaCampo));
    }
    return true;
}
