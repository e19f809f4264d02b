#include "pages/dashboard/dashboard_page.h"

#include "utils/detached.h"
#include "pages/dashboard/attendance_card.h"
#include "pages/dashboard/dashboard_logic.h"
#include "pages/dashboard/quick_roll_call_dialog.h"
#include "pages/dashboard/support_contact.h"
#include "pages/dashboard/suspend_dialog.h"
#include "pages/routes.h"
#include "plugins/url_opener/url_opener_client.h"
#include "providers/alumno_provider.h"
#include "providers/app_stores.h"
#include "providers/asistencia_provider.h"
#include "providers/calendario_provider.h"
#include "providers/centro_trabajo_provider.h"
#include "providers/grupo_provider.h"
#include "providers/theme_provider.h"
#include "services/demo_seeder_service.h"
#include "services/platform.h"
#include "services/preferences_service.h"
#include "services/sync_service.h"
#include "widgets/app_bar.h"
#include "widgets/app_theme.h"
#include "widgets/circular_spinner.h"
#include "widgets/icon_button.h"
#include "widgets/material_colors.h"
#include "widgets/message_bar_host.h"
#include "widgets/navigator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace Logic = DashboardLogic;

namespace {

QDate today() {
    return Platform::clock().today();
}

std::optional<QString> firstCentroId() {
    const QList<CentroTrabajo>& centros = AppStores::current().centros().centros();
    if (centros.isEmpty())
        return std::nullopt;
    return centros.first().id;
}

void warn(const char* what, const std::exception& e) {
    qWarning().noquote() << "Dashboard:" << what << QString::fromUtf8(e.what());
}

QDateTime startOf(const QDate& day) {
    return QDateTime(day, QTime(0, 0));
}

} // namespace

DashboardPage::DashboardPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("dashboardPage"));
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(MaterialColors::grey50));
    setPalette(background);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_appBar = new AppBar(QStringLiteral("Inicio"), this);
    connect(m_appBar->setMenuButton(), &QAbstractButton::clicked, this, [this] { Routes::openDrawer(this); });
    m_syncIndicator = new CircularSpinner(20, 2, Qt::white, m_appBar);
    m_syncIndicator->setObjectName(QStringLiteral("syncIndicator"));
    m_syncIndicator->setToolTip(QStringLiteral("Sincronizando con la nube..."));
    m_appBar->addAction(m_syncIndicator);
    m_syncIndicator->setVisible(SyncService::isSyncing());
    connect(&SyncService::syncingNotifier(), &SyncNotifier::changed, this,
            [this](bool syncing) { m_syncIndicator->setVisible(syncing); });
    column->addWidget(m_appBar);

    m_body = new QStackedLayout;
    auto* spinnerBox = new QWidget(this);
    auto* spinnerLayout = new QVBoxLayout(spinnerBox);
    auto* spinner = new CircularSpinner(spinnerBox);
    spinner->setObjectName(QStringLiteral("dashboardSpinner"));
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_body->addWidget(spinnerBox);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("dashboardScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("dashboardHolder"));
    auto* centring = new QHBoxLayout(holder);
    centring->setContentsMargins(24, 24, 24, 32);
    centring->setSpacing(0);
    m_scroll->setWidget(holder);
    m_scroll->viewport()->setAutoFillBackground(false);
    holder->setAutoFillBackground(false);
    m_body->addWidget(m_scroll);
    column->addLayout(m_body, 1);

    // The shared stores this screen follows.
    AppStores& stores = AppStores::current();
    connect(&stores.grupos(), &GrupoProvider::changed, this, &DashboardPage::onDependencyChanged);
    connect(&stores.centros(), &CentroTrabajoProvider::changed, this, &DashboardPage::onDependencyChanged);
    connect(&stores.calendario(), &CalendarioProvider::changed, this, &DashboardPage::onDependencyChanged);
    connect(&stores.theme(), &ThemeProvider::changed, this, &DashboardPage::onDependencyChanged);
    connect(&stores.alumnos(), &AlumnoProvider::changed, this, &DashboardPage::onAlumnosChanged);
    connect(&stores.asistencias(), &AsistenciaProvider::changed, this, &DashboardPage::scheduleRebuild);
    connect(AppTheme::instance(), &AppTheme::primaryChanged, this, [this] {
        // Only the palette's last step: every step of a blend would rebuild.
        if (!AppTheme::instance()->isAnimating())
            scheduleRebuild();
    });

    loadGreeting();
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        switch (state) {
        case Qt::ApplicationSuspended:
            onLifecycleChanged(Lifecycle::paused);
            break;
        case Qt::ApplicationHidden:
            onLifecycleChanged(Lifecycle::hidden);
            break;
        case Qt::ApplicationInactive:
            onLifecycleChanged(Lifecycle::inactive);
            break;
        case Qt::ApplicationActive:
            onLifecycleChanged(Lifecycle::resumed);
            break;
        }
    });
    setupAutoSync();
    m_selectedDate = today();
    m_currentWeekBase = m_selectedDate;
    onDependencyChanged();

    // After the first frame.
    QTimer::singleShot(0, this, [this] {
        startDetached(loadInitialData(QPointer<DashboardPage>(this)), "Dashboard first load");
    });
}

DashboardPage::~DashboardPage() = default;

AttendanceCard* DashboardPage::attendanceCard() const {
    return m_attendanceCard.data();
}

// ---------------------------------------------------------------------------
// Greeting and automatic upload

void DashboardPage::loadGreeting() {
    try {
        m_greeting = PreferencesService::getRandomGreeting();
    } catch (const std::exception& e) {
        warn("greeting", e);
        m_greeting = QStringLiteral("¡Bienvenido(a)!");
    }
}

void DashboardPage::setupAutoSync() {
    // A child of the page: it goes with the screen.
    m_autoSyncTimer = new QTimer(this);
    m_autoSyncTimer->setObjectName(QStringLiteral("autoSyncTimer"));
    m_autoSyncTimer->setInterval(autoSyncIntervalMs);
    connect(m_autoSyncTimer, &QTimer::timeout, this, [] { startDetached(autoUpload(), "Automatic upload"); });
    m_autoSyncTimer->start();
}

QCoro::Task<void> DashboardPage::autoUpload() {
    if (!PreferencesService::isAutoSyncEnabled())
        co_return;
    co_await SyncService::autoUploadIfNeeded();
}

void DashboardPage::onLifecycleChanged(Lifecycle state) {
    if (state == Lifecycle::paused || state == Lifecycle::hidden)
        startDetached(autoUpload(), "Automatic upload");
}

void DashboardPage::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    watchWindow();
    Navigator* navigator = Navigator::of(this);
    if (navigator != m_navigator) {
        if (m_navigator)
            disconnect(m_navigator, nullptr, this, nullptr);
        m_navigator = navigator;
        if (navigator)
            connect(navigator, &Navigator::currentPageChanged, this, &DashboardPage::onPageChanged);
    }
}

// The platform reports no hidden application on Linux, so the main
// window's own minimising and hiding count as the app being hidden.
void DashboardPage::watchWindow() {
    QWidget* top = window();
    if (top == m_watchedWindow || top == this)
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = top;
    top->installEventFilter(this);
    m_windowIsAway = top->isMinimized() || !top->isVisible();
}

bool DashboardPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_watchedWindow) {
        switch (event->type()) {
        case QEvent::WindowStateChange:
            if (m_watchedWindow->isMinimized())
                windowAway();
            else
                m_windowIsAway = false;
            break;
        case QEvent::Hide:
            windowAway();
            break;
        case QEvent::Show:
            if (!m_watchedWindow->isMinimized())
                m_windowIsAway = false;
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DashboardPage::windowAway() {
    // Minimising can bring a state change and a hide; one upload suffices.
    if (m_windowIsAway)
        return;
    m_windowIsAway = true;
    onLifecycleChanged(Lifecycle::hidden);
}

// ---------------------------------------------------------------------------
// First load

QCoro::Task<void> DashboardPage::loadInitialData(QPointer<DashboardPage> self) {
    try {
        if (!self)
            co_return;
        AppStores& stores = AppStores::current();
        stores.grupos().loadAllGrupos();
        stores.centros().loadCentros();
        self->loadTrimesterDates(firstCentroId());

        if (stores.grupos().grupos().isEmpty() && stores.centros().centros().isEmpty()) {
            // The start gate starts an upload as the dashboard opens; a
            // download asked for meanwhile would answer "busy" and the demo
            // school would hide the teacher's own record.
            co_await SyncService::waitUntilIdle();
            if (!self)
                co_return;
            const bool downloaded = co_await SyncService::downloadCloudData();
            // Gone (signed out meanwhile): nothing more may be written into
            // the record, above all no demo school.
            if (!self)
                co_return;
            if (downloaded) {
                stores.grupos().loadAllGrupos();
                stores.centros().loadCentros();
                // The downloaded calendars replace the built-in one.
                self->loadTrimesterDates(firstCentroId());
            }
            if (stores.grupos().grupos().isEmpty() && stores.centros().centros().isEmpty()) {
                DemoSeederService::seedDemoSchool();
                stores.grupos().loadAllGrupos();
                stores.centros().loadCentros();
                if (!stores.centros().centros().isEmpty())
                    self->loadTrimesterDates(firstCentroId());
            }
        }
    } catch (const std::exception& e) {
        warn("first load", e);
    }
    if (self)
        self->finishFirstLoad();
}

void DashboardPage::finishFirstLoad() {
    try {
        syncSelectionsWithStores();
    } catch (const std::exception& e) {
        warn("selection", e);
    }
    m_loading = false;
    rebuild();
    emit firstLoadFinished();
}

// ---------------------------------------------------------------------------
// Selection

QList<CentroTrabajo> DashboardPage::centrosActivos() const {
    QList<CentroTrabajo> centros;
    for (const CentroTrabajo& c : AppStores::current().centros().centros()) {
        if (!c.isDeleted)
            centros.append(c);
    }
    return centros;
}

void DashboardPage::onDependencyChanged() {
    if (m_trimesterRanges.isEmpty() && !m_trimesterReloadPending) {
        m_trimesterReloadPending = true;
        QTimer::singleShot(0, this, [this] {
            m_trimesterReloadPending = false;
            if (m_trimesterRanges.isEmpty())
                loadTrimesterDates(m_centro ? std::optional<QString>(m_centro->id) : std::nullopt);
        });
    }
    if (m_loading)
        return;
    scheduleRebuild();
    if (m_syncPending)
        return;
    m_syncPending = true;
    QTimer::singleShot(0, this, [this] {
        m_syncPending = false;
        // Another screen on top may have loaded one school's groups into
        // the store; the selection waits until this screen is back.
        if (!isOnTop())
            return;
        syncSelectionsWithStores();
    });
}

void DashboardPage::syncSelectionsWithStores() {
    syncSelections(AppStores::current().grupos().grupos(), centrosActivos());
}

void DashboardPage::syncSelections(const QList<Grupo>& grupos, const QList<CentroTrabajo>& centros) {
    const Logic::Selection chosen = Logic::syncSelections(grupos, centros, m_centro, m_grupo);
    if (chosen.grupo && (!m_grupo || m_grupo->id != chosen.grupo->id))
        loadGroupData(*chosen.grupo);
    const bool otraEscuela = !m_loading && chosen.centro && (!m_centro || m_centro->id != chosen.centro->id);
    m_centro = chosen.centro;
    m_grupo = chosen.grupo;
    if (otraEscuela)
        loadTrimesterDates(m_centro->id);
    scheduleRebuild();
}

void DashboardPage::onEscuelaSelected(const std::optional<CentroTrabajo>& centro) {
    if (!centro)
        return;
    std::optional<Grupo> nuevo;
    for (const Grupo& g : AppStores::current().grupos().grupos()) {
        if (g.centroTrabajoId == centro->id) {
            nuevo = g;
            break;
        }
    }
    if (nuevo)
        loadGroupData(*nuevo);
    loadTrimesterDates(centro->id);
    m_centro = centro;
    m_grupo = nuevo;
    scheduleRebuild();
}

void DashboardPage::onGrupoSelected(const std::optional<Grupo>& grupo) {
    if (!grupo)
        return;
    m_grupo = grupo;
    loadGroupData(*grupo);
    scheduleRebuild();
}

void DashboardPage::loadGroupData(const Grupo& grupo) {
    AppStores& stores = AppStores::current();
    m_alumnosGrupoId = grupo.id;
    try {
        stores.alumnos().loadAlumnos(grupo.id);
        m_alumnos = stores.alumnos().alumnos();
    } catch (const std::exception& e) {
        warn("students", e);
    }
    try {
        const QDate now = today();
        stores.asistencias().loadAsistencias(grupo.id, now.year(), now.month());
    } catch (const std::exception& e) {
        warn("attendance", e);
    }
}

void DashboardPage::onAlumnosChanged() {
    const AlumnoProvider& store = AppStores::current().alumnos();
    if (!store.isLoading() && !m_alumnosGrupoId.isEmpty()) {
        const QList<Alumno>& list = store.alumnos();
        const bool delGrupo = std::all_of(list.cbegin(), list.cend(),
                                          [this](const Alumno& a) { return a.grupoId == m_alumnosGrupoId; });
        // An empty list says nothing about whose it is unless this screen
        // asked for it.
        if (delGrupo && (!list.isEmpty() || isOnTop()))
            m_alumnos = list;
    }
    scheduleRebuild();
}

void DashboardPage::loadTrimesterDates(const std::optional<QString>& centroId) {
    try {
        const QString estado = PreferencesService::getEstadoMexico();
        CalendarioProvider& store = AppStores::current().calendario();
        store.loadCalendario(centroId, estado);
        const CalendarioEscolar calendario = store.activeCalendario();
        m_trimesterRanges = {calendario.getTrimesterRange(1), calendario.getTrimesterRange(2),
                            calendario.getTrimesterRange(3)};
    } catch (const std::exception& e) {
        warn("calendar", e);
    }
    scheduleRebuild();
}

bool DashboardPage::isOnTop() const {
    const Navigator* navigator = Navigator::of(this);
    if (!navigator)
        return true;
    const QWidget* top = navigator->currentPage();
    return top && (top == this || top->isAncestorOf(this));
}

void DashboardPage::onPageChanged(QWidget* page) {
    const bool onTop = page && (page == this || page->isAncestorOf(this));
    if (!onTop) {
        m_covered = true;
        return;
    }
    if (!m_covered)
        return;
    m_covered = false;
    // The first load reloads everything by itself when it ends.
    if (m_loading)
        return;
    reloadAfterReturn();
}

void DashboardPage::reloadAfterReturn() {
    AppStores& stores = AppStores::current();
    const std::optional<QString> grupoAntes = m_grupo ? std::optional<QString>(m_grupo->id) : std::nullopt;
    try {
        stores.grupos().loadAllGrupos();
        stores.centros().loadCentros();
        syncSelectionsWithStores();
        // The same group: its students and month may have been replaced
        // by another screen's meanwhile.
        if (m_grupo && grupoAntes == m_grupo->id)
            loadGroupData(*m_grupo);
    } catch (const std::exception& e) {
        warn("reload", e);
    }
    loadTrimesterDates(m_centro ? std::optional<QString>(m_centro->id) : std::nullopt);
}

// ---------------------------------------------------------------------------
// Attendance card

QList<Alumno> DashboardPage::alumnosDelGrupo() const {
    if (!m_grupo || m_alumnosGrupoId != m_grupo->id)
        return {};
    return m_alumnos;
}

bool DashboardPage::cardLoading() const {
    AppStores& stores = AppStores::current();
    return stores.alumnos().isLoading() || stores.asistencias().isLoading() || !m_grupo ||
           m_alumnosGrupoId != m_grupo->id;
}

void DashboardPage::selectDay(const QDate& day) {
    if (!day.isValid())
        return;
    m_selectedDate = day;
    scheduleRebuild();
}

void DashboardPage::moveWeek(int weeks) {
    m_currentWeekBase = m_currentWeekBase.addDays(7 * qint64(weeks));
    scheduleRebuild();
}

QuickRollCallDialog* DashboardPage::showTomarAsistenciaModal() {
    if (!m_grupo)
        return nullptr;
    const QDate day = m_selectedDate;
    const QList<Alumno> alumnos = alumnosDelGrupo();
    QHash<QString, Asistencia> marks;
    try {
        marks = Logic::marksOfDay(
            AppStores::current().asistencias().getAsistenciasPorRango(m_grupo->id, startOf(day), startOf(day)),
            m_grupo->id, alumnos, day);
    } catch (const std::exception& e) {
        // Without the day's marks their ids are unknown, and a save would
        // add a second mark per student.
        warn("roll call marks", e);
        return nullptr;
    }
    auto* dialog = new QuickRollCallDialog(*m_grupo, day, alumnos, marks, this);
    dialog->open();
    return dialog;
}

SuspendDialog* DashboardPage::showSuspenderClaseModal() {
    if (!m_grupo)
        return nullptr;
    const QDate day = m_selectedDate;
    auto* dialog = new SuspendDialog(day, this);
    connect(dialog, &SuspendDialog::suspender, this,
            [this, day](const QString& motivo) { setExcepcion(day, motivo); });
    dialog->open();
    return dialog;
}

void DashboardPage::reanudarClases() {
    setExcepcion(m_selectedDate, std::nullopt);
}

// Suspends (with a reason) or resumes a day on the calendar of the selected
// group's school, never on whatever other calendar the store holds.
void DashboardPage::setExcepcion(const QDate& day, const std::optional<QString>& motivo) {
    if (!m_grupo)
        return;
    const QString centroId = m_grupo->centroTrabajoId;
    try {
        CalendarioProvider& store = AppStores::current().calendario();
        const auto& loaded = store.calendario();
        if (!loaded || loaded->centroTrabajoId != centroId)
            loadTrimesterDates(centroId);
        if (motivo)
            store.addExcepcion(centroId, day, *motivo);
        else
            store.removeExcepcion(centroId, day);
    } catch (const std::exception& e) {
        warn("calendar change", e);
    }
}

// ---------------------------------------------------------------------------
// Support and navigation

QCoro::Task<void> DashboardPage::launchWhatsApp(QPointer<DashboardPage> self) {
    const QUrl url = SupportContact::chatUrl(SupportContact::load());
    bool opened = false;
    try {
        const plumaris::plugins::UrlOpenerClient opener(Platform::messenger());
        if (co_await opener.canOpen(url))
            opened = co_await opener.open(url, plumaris::plugins::LaunchMode::externalApplication);
    } catch (const std::exception& e) {
        warn("support link", e);
    }
    if (!opened && self)
        showMessageBar(self, QStringLiteral("No se pudo abrir WhatsApp."), MessageKind::Default, 4000);
}
