// The dashboard's body, built anew from the page's state and the shared
// stores whenever either changes.

#include "pages/dashboard/dashboard_page.h"

#include "utils/detached.h"
#include "pages/dashboard/attendance_card.h"
#include "pages/dashboard/dashboard_banners.h"
#include "pages/dashboard/dashboard_header.h"
#include "pages/dashboard/dashboard_logic.h"
#include "pages/dashboard/dashboard_look.h"
#include "pages/dashboard/tools_panel.h"
#include "pages/dashboard/trimester_cards.h"
#include "pages/routes.h"
#include "providers/app_stores.h"
#include "providers/asistencia_provider.h"
#include "providers/calendario_provider.h"
#include "providers/grupo_provider.h"
#include "services/platform.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace Logic = DashboardLogic;

namespace {

QDateTime startOf(const QDate& day) {
    return QDateTime(day, QTime(0, 0));
}

QDate today() {
    return Platform::clock().today();
}

} // namespace

void DashboardPage::scheduleRebuild() {
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_rebuildPending = false;
            rebuild();
        },
        Qt::QueuedConnection);
}

void DashboardPage::rebuild() {
    if (m_loading) {
        m_body->setCurrentIndex(0);
        return;
    }
    QScrollBar* bar = m_scroll->verticalScrollBar();
    const int scrolled = bar->value();
    auto* centring = static_cast<QHBoxLayout*>(m_scroll->widget()->layout());
    if (m_content) {
        centring->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
        m_content = nullptr;
    }
    while (centring->count() > 0)
        delete centring->takeAt(0);
    m_content = buildContent();
    centring->addStretch(0);
    centring->addWidget(m_content, 1);
    centring->addStretch(0);
    m_body->setCurrentIndex(1);
    QTimer::singleShot(0, bar, [bar, scrolled] { bar->setValue(scrolled); });
    emit rebuilt();
}

QWidget* DashboardPage::buildContent() {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("dashboardContent"));
    content->setMaximumWidth(DashboardLook::maxContentWidth);
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);

    AppStores& stores = AppStores::current();
    const QList<Grupo>& grupos = stores.grupos().grupos();
    const QList<CentroTrabajo> centros = centrosActivos();
    const QDate hoy = today();

    auto* header = new DashboardHeader(m_greeting, centros, grupos, m_centro, m_grupo, content);
    connect(header, &DashboardHeader::escuelaElegida, this, [this](const QString& id) {
        for (const CentroTrabajo& c : centrosActivos()) {
            if (c.id == id) {
                onEscuelaSelected(c);
                return;
            }
        }
    });
    connect(header, &DashboardHeader::grupoElegido, this, [this](const QString& id) {
        for (const Grupo& g : AppStores::current().grupos().grupos()) {
            if (g.id == id) {
                onGrupoSelected(g);
                return;
            }
        }
    });
    column->addWidget(header);

    auto* support = new SupportBanner(content);
    connect(support, &SupportBanner::contactar, this,
            [this] { startDetached(launchWhatsApp(QPointer<DashboardPage>(this)), "Support link"); });
    column->addWidget(support);

    m_attendanceCard = nullptr;
    if (grupos.isEmpty()) {
        auto* empty = new EmptyRecordCard(content);
        connect(empty, &EmptyRecordCard::administrar, this, [this] { Routes::openCentrosTrabajo(this); });
        column->addWidget(empty);
        column->addStretch(1);
        return content;
    }

    auto* row = new QHBoxLayout;
    row->setSpacing(24);
    if (m_grupo) {
        AttendanceCardModel model;
        model.grupo = *m_grupo;
        model.loading = cardLoading();
        model.alumnos = alumnosDelGrupo();
        model.today = hoy;
        model.selectedDate = m_selectedDate;
        model.weekBase = m_currentWeekBase;
        // The days shown are read for this group alone, whatever month the
        // shared store holds, so that a week across a month end is whole.
        const QList<QDate> days = Logic::weekDays(m_currentWeekBase);
        try {
            AsistenciaProvider& asistencias = stores.asistencias();
            model.marks = asistencias.getAsistenciasPorRango(m_grupo->id, startOf(days.first()), startOf(days.last()));
            if (m_selectedDate < days.first() || m_selectedDate > days.last())
                model.marks += asistencias.getAsistenciasPorRango(m_grupo->id, startOf(m_selectedDate),
                                                                  startOf(m_selectedDate));
        } catch (const std::exception& e) {
            qWarning().noquote() << "Dashboard: week marks" << QString::fromUtf8(e.what());
        }
        auto* card = new AttendanceCard(model, stores.calendario().util(), content);
        connect(card, &AttendanceCard::weekMoved, this, &DashboardPage::moveWeek);
        connect(card, &AttendanceCard::daySelected, this, &DashboardPage::selectDay);
        connect(card, &AttendanceCard::tomarAsistencia, this, [this] { showTomarAsistenciaModal(); });
        connect(card, &AttendanceCard::suspenderClase, this, [this] { showSuspenderClaseModal(); });
        connect(card, &AttendanceCard::reanudarClases, this, &DashboardPage::reanudarClases);
        connect(card, &AttendanceCard::verPaseCompleto, this, [this] {
            if (m_grupo)
                Routes::openAsistenciaCompleta(this, m_grupo->id, m_grupo->nombreGenerado());
        });
        m_attendanceCard = card;
        row->addWidget(card, 1, Qt::AlignTop);
    } else {
        row->addStretch(1);
    }

    auto* side = new QWidget(content);
    side->setObjectName(QStringLiteral("sideColumn"));
    side->setFixedWidth(DashboardLook::sideColumnWidth);
    auto* sideColumn = new QVBoxLayout(side);
    sideColumn->setContentsMargins(0, 0, 0, 0);
    sideColumn->setSpacing(20);
    const int activo = Logic::activeTrimester(m_trimesterRanges, hoy);
    if (m_grupo && activo > 0) {
        if (const auto info = Logic::getTriInfo(m_trimesterRanges, activo, hoy)) {
            auto* active = new ActiveTrimesterCard(*info, side);
            connect(active, &ActiveTrimesterCard::registrar, this, [this, activo] {
                if (m_grupo)
                    Routes::openTrimestre(this, m_grupo->id, m_grupo->nombreGenerado(), activo);
            });
            sideColumn->addWidget(active);
        }
    }
    auto* tools = new ToolsPanel(side);
    connect(tools, &ToolsPanel::toolChosen, this, [this](ToolsPanel::Tool tool) {
        switch (tool) {
        case ToolsPanel::Tool::gestionEscolar:
            Routes::openCentrosTrabajo(this);
            break;
        case ToolsPanel::Tool::videoteca:
            Routes::openVideoteca(this);
            break;
        case ToolsPanel::Tool::ruleta:
            if (m_grupo)
                Routes::openRuleta(this, m_grupo->id, m_grupo->nombreGenerado());
            break;
        case ToolsPanel::Tool::equipos:
            if (m_grupo)
                Routes::openEquipos(this, m_grupo->id, m_grupo->nombreGenerado());
            break;
        case ToolsPanel::Tool::caraCruz:
            Routes::openCaraCruz(this);
            break;
        case ToolsPanel::Tool::planificador:
            break;
        }
    });
    sideColumn->addWidget(tools);
    sideColumn->addStretch(1);
    row->addWidget(side, 0, Qt::AlignTop);
    column->addLayout(row);

    auto* grid = new TrimesterGrid(m_trimesterRanges, hoy, m_grupo.has_value(), content);
    connect(grid, &TrimesterGrid::trimestreElegido, this, [this](int n) {
        if (m_grupo)
            Routes::openTrimestre(this, m_grupo->id, m_grupo->nombreGenerado(), n);
    });
    column->addWidget(grid);
    column->addStretch(1);
    return content;
}
