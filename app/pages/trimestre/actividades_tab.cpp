/*
 * Builds a trimester's activities tab: one card per formative field, each listing that field's
 * activities as collapsible rows whose bodies show every student's grade. ActividadesTab::set
 * copies the incoming state into one shared_ptr that every row reads. setCalificaciones then
 * writes new grades and averages into that copy, and each row repaints only the pills whose value
 * changed, with no rebuild. Rows change no data: they emit activity, trait and student ids, and
 * the tab re-emits them through its own signals for its owner to act on. A row builds its grade
 * table the first time it opens.
 */
#include "pages/trimestre/actividades_tab.h"

#include "pages/trimestre/trimestre_logic.h"
#include "pages/trimestre/trimestre_look.h"
#include "providers/campos_formativos.h"
#include "utils/fecha_texto.h"
#include "utils/promedios.h"
#include "widgets/app_look.h"
#include "widgets/card.h"
#include "widgets/eliding_label.h"
#include "widgets/icon_button.h"
#include "widgets/material_colors.h"
#include "widgets/material_icons.h"
#include "widgets/pill.h"
#include "widgets/student_avatar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace MaterialColors;
namespace Look = TrimestreLook;
namespace Logic = TrimestreLogic;

namespace {

// The grade's text in its band's colours.
void showBand(Pill* pill, std::optional<double> valor) {
    // The band, its colours and the text all come from the same optional. A missing grade gets
    // whatever band and text Promedios gives for nullopt.
    const Look::BandaColores c = Look::bandaColores(Promedios::bandaCalificacion(valor));
    pill->setText(Promedios::textoCalificacion(valor));
    pill->setColors(c.fondo, c.texto, c.borde);
}

// Callers set font size and padding after this and then call holdSize, because the fixed size is
// measured from the sizeHint at that moment.
Pill* bandPill(std::optional<double> valor, QWidget* parent) {
    auto* pill = new Pill(QString(), parent);
    showBand(pill, valor);
    pill->setBold(true);
    return pill;
}

constexpr int kGradeBoxWidth = 64;

// A pill of fixed size, as wide as its text needs (at least `minWidth`):
// a new grade of the same width then repaints the pill alone, where a
// change of size hint lays out every widget up to the scrolled content.
void holdSize(Pill* pill, int minWidth) {
    const QSize hint = pill->sizeHint();
    // Example: minWidth 64 with a hint of 50x28 gives 64x28, while a hint of 80x28 keeps 80x28.
    const QSize size(std::max(minWidth, hint.width()), hint.height());
    // setFixedSize is skipped when the size is already right, so an unchanged size starts no new
    // layout.
    if (pill->minimumSize() != size || pill->maximumSize() != size)
        pill->setFixedSize(size);
}

std::optional<double> media(const ActividadesState& state, const QString& evidenciaId) {
    // An activity with no entry in medias gives nullopt, which hides the row's average pill.
    const auto it = state.medias.constFind(evidenciaId);
    return it == state.medias.constEnd() ? std::nullopt : std::optional<double>(*it);
}

} // namespace

ActividadRow::ActividadRow(const Evidencia& evidencia, const RasgoEvaluacion& rasgo,
                           std::shared_ptr<const ActividadesState> state, QWidget* parent)
    : QWidget(parent), m_state(std::move(state)), m_evidenciaId(evidencia.id), m_campo(rasgo.campoFormativo),
      m_color(Look::campoColor(rasgo.campoFormativo)) {
    setObjectName(QStringLiteral("actividadRow"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new QWidget(this);
    m_header->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(16, 10, 8, 10);
    row->setSpacing(10);
    auto* date = new Pill(FechaTexto::diaMesAnio(evidencia.fechaCreacion.date()), m_header);
    date->setObjectName(QStringLiteral("actividadFecha"));
    date->setColors(QColor(grey100), QColor(grey700), QColor(grey300));
    date->setFontSize(12);
    date->setPadding(8, 3);
    row->addWidget(date, 0, Qt::AlignVCenter);
    auto* name = new ElidingLabel(evidencia.nombre, 15, QFont::Bold, QColor(grey900), m_header);
    name->setObjectName(QStringLiteral("actividadNombre"));
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    name->setMinimumWidth(80);
    row->addWidget(name, 1, Qt::AlignVCenter);

    m_trait = new Pill(rasgo.nombre, m_header);
    m_trait->setObjectName(QStringLiteral("actividadRasgo"));
    m_trait->setColors(Look::tint(m_color, 0.08), m_color, AppColors::withAlpha(m_color, 0.3));
    m_trait->setFontSize(12);
    m_trait->setPadding(10, 4);
    m_trait->setTrailingIcon(QStringLiteral("arrow_drop_down"));
    // After a failed load the trait pill is not clickable and the rename and delete buttons are
    // not made, so the row can only be read and expanded.
    if (!m_state->fallida) {
        m_trait->setClickable(true);
        connect(m_trait, &Pill::clicked, this,
                [this] { traitMenu()->popup(m_trait->mapToGlobal(QPoint(0, m_trait->height()))); });
    }
    row->addWidget(m_trait, 0, Qt::AlignVCenter);

    // Made even without grades, hidden: the first grade only shows it.
    m_meanShown = media(*m_state, m_evidenciaId);
    m_mean = bandPill(m_meanShown, m_header);
    m_mean->setObjectName(QStringLiteral("actividadPromedio"));
    m_mean->setFontSize(12);
    m_mean->setPadding(10, 4);
    holdSize(m_mean, 0);
    m_mean->setVisible(m_meanShown.has_value());
    row->addWidget(m_mean, 0, Qt::AlignVCenter);

    if (!m_state->fallida) {
        auto* edit = new IconButton(QStringLiteral("edit"), 20, QColor(blue400), m_header);
        edit->setObjectName(QStringLiteral("renombrarActividadButton"));
        edit->setToolTip(QStringLiteral("Renombrar actividad"));
        // The signals carry only the activity id; the tab's owner looks the activity up.
        connect(edit, &QToolButton::clicked, this, [this] { emit renombrar(m_evidenciaId); });
        row->addWidget(edit, 0, Qt::AlignVCenter);
        auto* remove = new IconButton(QStringLiteral("delete"), 20, QColor(red400), m_header);
        remove->setObjectName(QStringLiteral("eliminarActividadButton"));
        remove->setToolTip(QStringLiteral("Eliminar actividad"));
        connect(remove, &QToolButton::clicked, this, [this] { emit eliminar(m_evidenciaId); });
        row->addWidget(remove, 0, Qt::AlignVCenter);
    }
    m_arrow = new IconButton(QStringLiteral("expand_more"), 24, QColor(grey600), m_header);
    m_arrow->setObjectName(QStringLiteral("expandirActividadButton"));
    connect(m_arrow, &QToolButton::clicked, this, [this] {
        setExpanded(!m_expanded);
        emit expansionCambiada(m_evidenciaId, m_expanded);
    });
    row->addWidget(m_arrow, 0, Qt::AlignVCenter);
    column->addWidget(m_header);
    // Runs last because setExpanded uses m_arrow. A row the state lists as expanded builds its
    // grade table here at once.
    setExpanded(m_state->expandidas.contains(evidencia.id));
}

QMenu* ActividadRow::traitMenu() {
    // The menu is built on first use and kept. After a failed load it is never built.
    if (m_menu || m_state->fallida)
        return m_menu;
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("rasgoMenu"));
    // Lists every trait of the row's field in state order, the current trait included.
    for (const RasgoEvaluacion& otro : m_state->rasgos) {
        if (otro.campoFormativo != m_campo)
            continue;
        // A "&" in a trait name is shown, not taken as a shortcut mark.
        QAction* action = m_menu->addAction(Logic::etiquetaRasgo(otro).replace(QLatin1Char('&'), QStringLiteral("&&")));
        // The id is copied into each lambda, so every action reassigns to its own trait.
        const QString rasgoId = otro.id;
        connect(action, &QAction::triggered, this, [this, rasgoId] { emit reasignar(m_evidenciaId, rasgoId); });
    }
    return m_menu;
}

std::optional<double> ActividadRow::calificacion(const QString& alumnoId) const {
    // The table is keyed by activity and student; with no entry the grade is nullopt.
    if (const std::optional<Calificacion> c = m_state->calificaciones.value(m_evidenciaId, alumnoId))
        return c->valor;
    return std::nullopt;
}

void ActividadRow::buildGradeTable() {
    const ActividadesState& state = *m_state;
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("gradeTable"));
    body->setAutoFillBackground(true);
    QPalette palette = body->palette();
    palette.setColor(QPalette::Window, Look::tint(m_color, 0.03));
    body->setPalette(palette);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 6, 16, 10);
    column->setSpacing(0);
    // The body is stored and added before the early returns. This way setExpanded's m_body test
    // stops a second build even for a failed table or an empty group.
    m_body = body;
    static_cast<QVBoxLayout*>(layout())->addWidget(body);
    // A failed grade table shows only the failure text, and m_lines stays empty, so later
    // refreshes touch just the average.
    if (state.tablaFallida) {
        QLabel* failed = Look::label(Logic::textoFalloCarga, 13, QFont::Normal, QColor(red700), body);
        failed->setObjectName(QStringLiteral("gradeTableFailed"));
        column->addWidget(failed);
        return;
    }
    if (state.alumnos.isEmpty()) {
        QLabel* none = Look::label(QStringLiteral("Aún no hay alumnos inscritos en este grupo."), 13, QFont::Normal,
                                   QColor(grey600), body);
        column->addWidget(none);
        return;
    }
    // Students appear in state order, with a divider between each pair.
    for (qsizetype i = 0; i < state.alumnos.size(); ++i) {
        const Alumno& alumno = state.alumnos.at(i);
        if (i > 0)
            column->addWidget(Look::divider(body));
        auto* line = new QWidget(body);
        line->setObjectName(QStringLiteral("gradeLine"));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 6, 0, 6);
        row->setSpacing(12);
        row->addWidget(new StudentAvatar(alumno.genero, 32, line), 0, Qt::AlignVCenter);
        auto* name = new ElidingLabel(alumno.nombreCompleto(), 14, QFont::Normal, QColor(grey900), line);
        name->setObjectName(QStringLiteral("gradeAlumno"));
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(name, 1, Qt::AlignVCenter);
        const std::optional<double> valor = calificacion(alumno.id);
        Pill* box = bandPill(valor, line);
        box->setObjectName(QStringLiteral("gradeBox"));
        box->setRadius(8);
        box->setFontSize(14);
        box->setPadding(14, 6);
        // Every grade box is at least kGradeBoxWidth wide, so boxes with short texts still line up
        // in one column.
        holdSize(box, kGradeBoxWidth);
        box->setClickable(true);
        box->setToolTip(QStringLiteral("Registrar calificación"));
        // The student id is copied per line, so each box emits its own student.
        const QString alumnoId = alumno.id;
        connect(box, &Pill::clicked, this, [this, alumnoId] { emit calificar(m_evidenciaId, alumnoId); });
        row->addWidget(box, 0, Qt::AlignVCenter);
        column->addWidget(line);
        // Each line keeps its box and the value it shows, and refreshCalificaciones compares new
        // grades against that value.
        m_lines.append({alumno.id, box, valor});
    }
}

void ActividadRow::refreshCalificaciones() {
    // Only what changed is repainted: the average when it differs from m_meanShown, and each box
    // whose grade differs from its line's shown value. A row that was never opened has no lines,
    // so only its average is checked.
    const std::optional<double> mean = media(*m_state, m_evidenciaId);
    if (mean != m_meanShown) {
        m_meanShown = mean;
        showBand(m_mean, mean);
        holdSize(m_mean, 0);
        m_mean->setVisible(mean.has_value());
    }
    for (GradeLine& line : m_lines) {
        const std::optional<double> valor = calificacion(line.alumnoId);
        if (valor == line.shown)
            continue;
        line.shown = valor;
        showBand(line.box, valor);
        // The size is held again after the new text, so a wider grade grows the box and a narrower
        // one shrinks it back toward kGradeBoxWidth.
        holdSize(line.box, kGradeBoxWidth);
    }
}

void ActividadRow::setExpanded(bool expanded) {
    m_expanded = expanded;
    // The table is built on the first expansion and only hidden afterwards, so a reopened row
    // keeps its boxes and their last shown values.
    if (expanded && !m_body)
        buildGradeTable();
    if (m_body)
        m_body->setVisible(expanded);
    m_arrow->setIconName(expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"));
}

void ActividadRow::mousePressEvent(QMouseEvent* e) {
    // The press on the header is accepted so that the release also comes to this row. Presses that
    // the header's buttons and clickable pills handle themselves do not reach it.
    if (e->button() == Qt::LeftButton && m_header->geometry().contains(e->position().toPoint())) {
        e->accept();
        return;
    }
    QWidget::mousePressEvent(e);
}

void ActividadRow::mouseReleaseEvent(QMouseEvent* e) {
    // A click on the row's head, outside its buttons and chips, also
    // opens and closes it.
    if (e->button() == Qt::LeftButton && m_header->geometry().contains(e->position().toPoint())) {
        setExpanded(!m_expanded);
        emit expansionCambiada(m_evidenciaId, m_expanded);
        e->accept();
        return;
    }
    QWidget::mouseReleaseEvent(e);
}

ActividadesTab::ActividadesTab(QWidget* parent) : PanelBody(parent) {
    setObjectName(QStringLiteral("actividadesTab"));
}

void ActividadesTab::set(const ActividadesState& state) {
    // The state is copied once, and every row built below shares this copy. m_rows is cleared so
    // setCalificaciones reaches only the rows made from it.
    m_state = std::make_shared<ActividadesState>(state);
    m_rows.clear();
    QWidget* content = fresh();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // A failed load shows one label and no field cards, which leaves m_rows empty.
    if (state.fallida) {
        column->addWidget(Look::failedLoadLabel(content));
        return;
    }
    // One card is made for every formative field in camposFormativos order, even a field with no
    // activities.
    for (const QString& campo : camposFormativos())
        column->addWidget(buildCampo(campo, content));
}

void ActividadesTab::setCalificaciones(const TablaCalificaciones& calificaciones,
                                       const QHash<QString, double>& medias) {
    // Grades that arrive before the first set() are dropped.
    if (!m_state)
        return;
    // The grades are written into the shared copy, and then each row diffs its shown values
    // against it.
    m_state->calificaciones = calificaciones;
    m_state->medias = medias;
    for (ActividadRow* row : m_rows)
        row->refreshCalificaciones();
}

QWidget* ActividadesTab::buildCampo(const QString& campo, QWidget* parent) {
    const ActividadesState& state = *m_state;
    const QColor color = Look::campoColor(campo);
    const Look::CampoCard campoCard = Look::campoCard(campo, QStringLiteral("campoActividades"), parent);
    Card* card = campoCard.card;
    QVBoxLayout* column = campoCard.column;
    QWidget* head = campoCard.head;
    QHBoxLayout* headRow = campoCard.headRow;
    QPushButton* add = Look::filledButton(QStringLiteral("Nueva Actividad"), color, QStringLiteral("add"), head);
    add->setObjectName(QStringLiteral("nuevaActividadButton"));
    connect(add, &QPushButton::clicked, this, [this, campo] { emit nuevaActividad(campo); });
    headRow->addWidget(add, 0, Qt::AlignVCenter);
    column->addWidget(head);
    column->addWidget(Look::divider(card));

    // Only this field's activities are listed, as Logic::evidenciasDeCampo picks them from the
    // state's traits and activities.
    const QList<Evidencia> evidencias = Logic::evidenciasDeCampo(campo, state.rasgos, state.evidencias);
    if (evidencias.isEmpty()) {
        auto* empty = new QWidget(card);
        empty->setObjectName(QStringLiteral("sinActividades"));
        auto* emptyColumn = new QVBoxLayout(empty);
        emptyColumn->setContentsMargins(16, 20, 16, 16);
        emptyColumn->setSpacing(6);
        emptyColumn->addWidget(new IconLabel(QStringLiteral("assignment"), 36, QColor(grey400), empty), 0,
                               Qt::AlignHCenter);
        QLabel* title =
            Look::label(QStringLiteral("Sin actividades registradas"), 14, QFont::DemiBold, QColor(grey600), empty);
        title->setObjectName(QStringLiteral("sinActividadesTitle"));
        emptyColumn->addWidget(title, 0, Qt::AlignHCenter);
        QLabel* hint = Look::label(QStringLiteral("Agrega una actividad para registrar calificaciones."), 13,
                                   QFont::Normal, QColor(grey500), empty);
        emptyColumn->addWidget(hint, 0, Qt::AlignHCenter);
        column->addWidget(empty);
        return card;
    }
    for (qsizetype i = 0; i < evidencias.size(); ++i) {
        const Evidencia& evidencia = evidencias.at(i);
        if (i > 0)
            column->addWidget(Look::divider(card));
        // The activity's trait gives the row its colour, its trait pill's label and the field
        // whose traits its menu lists.
        const std::optional<RasgoEvaluacion> rasgo = Logic::rasgoDeEvidencia(evidencia, state.rasgos);
        auto* row = new ActividadRow(evidencia, *rasgo, m_state, card);
        m_rows.append(row);
        // The tab re-emits each row's signals unchanged.
        connect(row, &ActividadRow::expansionCambiada, this, &ActividadesTab::expansionCambiada);
        connect(row, &ActividadRow::renombrar, this, &ActividadesTab::renombrar);
        connect(row, &ActividadRow::eliminar, this, &ActividadesTab::eliminar);
        connect(row, &ActividadRow::reasignar, this, &ActividadesTab::reasignar);
        connect(row, &ActividadRow::calificar, this, &ActividadesTab::calificar);
        column->addWidget(row);
    }
    return card;
}
