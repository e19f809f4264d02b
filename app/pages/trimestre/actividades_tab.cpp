#include "pages/trimestre/actividades_tab.h"

#include "pages/trimestre/trimestre_logic.h"
#include "pages/trimestre/trimestre_look.h"
#include "providers/campos_formativos.h"
#include "utils/fecha_texto.h"
#include "utils/promedios.h"
#include "widgets/app_look.h"
#include "widgets/card.h"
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

using namespace MaterialColors;
namespace Look = TrimestreLook;
namespace Logic = TrimestreLogic;

namespace {

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background-color: #EEEEEE; border: none;"));
    return line;
}

Pill* bandPill(std::optional<double> valor, QWidget* parent) {
    const Look::BandaColores c = Look::bandaColores(Promedios::bandaCalificacion(valor));
    auto* pill = new Pill(Promedios::textoCalificacion(valor), parent);
    pill->setColors(c.fondo, c.texto, c.borde);
    pill->setBold(true);
    return pill;
}

} // namespace

ActividadRow::ActividadRow(const Evidencia& evidencia, const RasgoEvaluacion& rasgo, const ActividadesState& state,
                           QWidget* parent)
    : QWidget(parent), m_evidenciaId(evidencia.id) {
    setObjectName(QStringLiteral("actividadRow"));
    const QColor color = Look::campoColor(rasgo.campoFormativo);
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
    auto* name = new ElidedLabel(evidencia.nombre, 15, QFont::Bold, QColor(grey900), m_header);
    name->setObjectName(QStringLiteral("actividadNombre"));
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    name->setMinimumWidth(80);
    row->addWidget(name, 1, Qt::AlignVCenter);

    auto* trait = new Pill(rasgo.nombre, m_header);
    trait->setObjectName(QStringLiteral("actividadRasgo"));
    trait->setColors(Look::tint(color, 0.08), color, AppColors::withAlpha(color, 0.3));
    trait->setFontSize(12);
    trait->setPadding(10, 4);
    trait->setTrailingIcon(QStringLiteral("arrow_drop_down"));
    if (!state.fallida) {
        trait->setClickable(true);
        m_menu = new QMenu(this);
        m_menu->setObjectName(QStringLiteral("rasgoMenu"));
        for (const RasgoEvaluacion& otro : state.rasgos) {
            if (otro.campoFormativo != rasgo.campoFormativo)
                continue;
            // A "&" in a trait name is shown, not taken as a shortcut mark.
            QAction* action = m_menu->addAction(Logic::etiquetaRasgo(otro).replace(QLatin1Char('&'), QStringLiteral("&&")));
            const QString rasgoId = otro.id;
            connect(action, &QAction::triggered, this, [this, rasgoId] { emit reasignar(m_evidenciaId, rasgoId); });
        }
        connect(trait, &Pill::clicked, this, [this, trait] {
            m_menu->popup(trait->mapToGlobal(QPoint(0, trait->height())));
        });
    }
    row->addWidget(trait, 0, Qt::AlignVCenter);

    const auto media = state.medias.constFind(evidencia.id);
    if (media != state.medias.constEnd()) {
        Pill* mean = bandPill(*media, m_header);
        mean->setObjectName(QStringLiteral("actividadPromedio"));
        mean->setFontSize(12);
        mean->setPadding(10, 4);
        row->addWidget(mean, 0, Qt::AlignVCenter);
    }

    if (!state.fallida) {
        auto* edit = new IconButton(QStringLiteral("edit"), 20, QColor(blue400), m_header);
        edit->setObjectName(QStringLiteral("renombrarActividadButton"));
        edit->setToolTip(QStringLiteral("Renombrar actividad"));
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

    m_body = buildGradeTable(state, color);
    m_body->setVisible(false);
    column->addWidget(m_body);
    setExpanded(state.expandidas.contains(evidencia.id));
}

QWidget* ActividadRow::buildGradeTable(const ActividadesState& state, const QColor& color) {
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("gradeTable"));
    body->setAutoFillBackground(true);
    QPalette palette = body->palette();
    palette.setColor(QPalette::Window, Look::tint(color, 0.03));
    body->setPalette(palette);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 6, 16, 10);
    column->setSpacing(0);
    if (state.tablaFallida) {
        QLabel* failed = Look::label(Logic::textoFalloCarga, 13, QFont::Normal, QColor(red700), body);
        failed->setObjectName(QStringLiteral("gradeTableFailed"));
        column->addWidget(failed);
        return body;
    }
    if (state.alumnos.isEmpty()) {
        QLabel* none = Look::label(QStringLiteral("Aún no hay alumnos inscritos en este grupo."), 13, QFont::Normal,
                                   QColor(grey600), body);
        column->addWidget(none);
        return body;
    }
    for (qsizetype i = 0; i < state.alumnos.size(); ++i) {
        const Alumno& alumno = state.alumnos.at(i);
        if (i > 0)
            column->addWidget(divider(body));
        auto* line = new QWidget(body);
        line->setObjectName(QStringLiteral("gradeLine"));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 6, 0, 6);
        row->setSpacing(12);
        row->addWidget(new StudentAvatar(alumno.genero, 32, line), 0, Qt::AlignVCenter);
        auto* name = new ElidedLabel(alumno.nombreCompleto(), 14, QFont::Normal, QColor(grey900), line);
        name->setObjectName(QStringLiteral("gradeAlumno"));
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(name, 1, Qt::AlignVCenter);
        std::optional<double> valor;
        if (const std::optional<Calificacion> c = state.calificaciones.value(m_evidenciaId, alumno.id))
            valor = c->valor;
        Pill* box = bandPill(valor, line);
        box->setObjectName(QStringLiteral("gradeBox"));
        box->setRadius(8);
        box->setFontSize(14);
        box->setPadding(14, 6);
        box->setMinimumWidth(64);
        box->setClickable(true);
        box->setToolTip(QStringLiteral("Registrar calificación"));
        const QString alumnoId = alumno.id;
        connect(box, &Pill::clicked, this, [this, alumnoId] { emit calificar(m_evidenciaId, alumnoId); });
        row->addWidget(box, 0, Qt::AlignVCenter);
        column->addWidget(line);
    }
    return body;
}

void ActividadRow::setExpanded(bool expanded) {
    m_expanded = expanded;
    m_body->setVisible(expanded);
    m_arrow->setIconName(expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"));
}

void ActividadRow::mousePressEvent(QMouseEvent* e) {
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
    QWidget* content = fresh();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    if (state.fallida) {
        column->addWidget(Look::failedLoadLabel(content));
        return;
    }
    for (const QString& campo : camposFormativos())
        column->addWidget(buildCampo(campo, state, content));
}

QWidget* ActividadesTab::buildCampo(const QString& campo, const ActividadesState& state, QWidget* parent) {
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
    column->addWidget(divider(card));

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
            column->addWidget(divider(card));
        const std::optional<RasgoEvaluacion> rasgo = Logic::rasgoDeEvidencia(evidencia, state.rasgos);
        auto* row = new ActividadRow(evidencia, *rasgo, state, card);
        connect(row, &ActividadRow::expansionCambiada, this, &ActividadesTab::expansionCambiada);
        connect(row, &ActividadRow::renombrar, this, &ActividadesTab::renombrar);
        connect(row, &ActividadRow::eliminar, this, &ActividadesTab::eliminar);
        connect(row, &ActividadRow::reasignar, this, &ActividadesTab::reasignar);
        connect(row, &ActividadRow::calificar, this, &ActividadesTab::calificar);
        column->addWidget(row);
    }
    return card;
}
