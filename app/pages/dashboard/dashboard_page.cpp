/*
 * Runs the home screen. It builds an app bar and a two-page stack, a spinner and then a scrolled
 * DashboardBody, follows the shared stores, and turns their changes and the body's signals into
 * the selected school, group, day, week and trimester ranges. scheduleUpdate collects the affected
 * panels as bits in m_pendingPanels, and updateBody applies them once per event-loop turn,
 * rebuilding only those panels from headerState, attendanceState and trimesterState. While
 * m_loading is set, the spinner stays and selection syncing waits. When another page has covered
 * the dashboard, coming back reloads groups, schools, the group's data and the calendar.
 */
#include "pages/dashboard/dashboard_page.h"

#include "pages/dashboard/attendance_card.h"
#include "pages/dashboard/dashboard_body.h"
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
#include "services/auto_upload_service.h"
#include "services/first_load_service.h"
#include "services/platform.h"
#include "services/preferences_service.h"
#include "services/sync_service.h"
#include "utils/detached.h"
#include "widgets/app_bar.h"
#include "widgets/app_theme.h"
#include "widgets/circular_spinner.h"
#include "widgets/icon_button.h"
#include "widgets/material_colors.h"
#include "widgets/message_bar_host.h"
#include "widgets/navigator.h"
#include "widgets/paint_first.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <utility>

namespace Logic = DashboardLogic;

namespace {

// Every date on this screen is read through Platform::clock().
QDate today() {
    return Platform::clock().today();
}

// Store and service failures are logged here, and the screen carries on with whatever it held
// before.
void warn(const char* what, const std::exception& e) {
    qWarning().noquote() << "Dashboard:" << what << QString::fromUtf8(e.what());
}

// Used as both ends of one-day queries: the same midnight that buildRollCall gives the marks it
// builds.
QDateTime startOf(const QDate& day) {
    return QDateTime(day, QTime(0, 0));
}

// Lets two optional records be compared by id alone; two empty ones compare equal.
template <typename T> std::optional<QString> idOf(const std::optional<T>& record) {
    return record ? std::optional<QString>(record->id) : std::nullopt;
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
    // Shown only while SyncService reports a sync, and kept in step by its notifier.
    m_syncIndicator = new CircularSpinner(20, 2, Qt::white, m_appBar);
    m_syncIndicator->setObjectName(QStringLiteral("syncIndicator"));
    m_syncIndicator->setToolTip(QStringLiteral("Sincronizando con la nube..."));
    m_appBar->addAction(m_syncIndicator);
    m_syncIndicator->setVisible(SyncService::isSyncing());
    connect(&SyncService::syncingNotifier(), &SyncNotifier::changed, this,
            [this](bool syncing) { m_syncIndicator->setVisible(syncing); });
    column->addWidget(m_appBar);

    // Index 0 holds the spinner and index 1 the scroll area; only updateBody switches between
    // them.
    m_stack = new QStackedLayout;
    auto* spinnerBox = new QWidget(this);
    auto* spinnerLayout = new QVBoxLayout(spinnerBox);
    auto* spinner = new CircularSpinner(spinnerBox);
    spinner->setObjectName(QStringLiteral("dashboardSpinner"));
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_stack->addWidget(spinnerBox);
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
    m_body = new DashboardBody(holder);
    // The side stretches take any width the body does not use, which keeps it centred.
    centring->addStretch(0);
    centring->addWidget(m_body, 1);
    centring->addStretch(0);
    m_scroll->setWidget(holder);
    // Neither the viewport nor the holder paints, so the page's grey50 background shows behind the
    // body.
    m_scroll->viewport()->setAutoFillBackground(false);
    holder->setAutoFillBackground(false);
    m_stack->addWidget(m_scroll);
    column->addLayout(m_stack, 1);
    connectBody();

    // The shared stores this screen follows, each feeding its own panels.
    AppStores& stores = AppStores::current();
    // A change of groups or schools redraws the header and also resyncs the selection, through
    // onDependencyChanged.
    connect(&stores.grupos(), &GrupoProvider::changed, this, [this] { onDependencyChanged(headerPanel); });
    connect(&stores.centros(), &CentroTrabajoProvider::changed, this, [this] { onDependencyChanged(headerPanel); });
    // The calendar gives the days their kinds; the trimester ranges change
    // only when this screen loads them.
    connect(&stores.calendario(), &CalendarioProvider::changed, this,
            [this] { onDependencyChanged(attendancePanel); });
    connect(&stores.theme(), &ThemeProvider::changed, this, [this] { onDependencyChanged(allPanels); });
    connect(&stores.alumnos(), &AlumnoProvider::changed, this, &DashboardPage::onAlumnosChanged);
    // New marks only redraw the attendance panel; they never touch the selection.
    connect(&stores.asistencias(), &AsistenciaProvider::changed, this, [this] { scheduleUpdate(attendancePanel); });
    // The panels take the primary colour when they are built: they are
    // built again once a change of palette is over, not at every step.
    connect(AppTheme::instance(), &AppTheme::primarySettled, this, [this] { scheduleUpdate(allPanels); });

    loadGreeting();
    // A child of the page: the timer lives exactly as long as the screen.
    m_autoUpload = new AutoUploadService(this);
    connect(qApp, &QGuiApplication::applicationStateChanged, m_autoUpload,
            &AutoUploadService::onApplicationStateChanged);
    m_selectedDate = today();
    m_currentWeekBase = m_selectedDate;
    // The trimester ranges are still empty at this point, so this queues their first load.
    onDependencyChanged(allPanels);

    // FirstLoadService asks for the calendar through this signal, which lands in
    // loadTrimesterDates.
    m_firstLoad = new FirstLoadService(this);
    connect(m_firstLoad, &FirstLoadService::calendarNeeded, this, &DashboardPage::loadTrimesterDates);
    // The first load reads the whole record and blocks the event loop: the
    // spinner goes on the screen first.
    PaintFirst::runAfterFirstPaint(
        this, [this] { startDetached(runFirstLoad(QPointer<DashboardPage>(this)), "Dashboard first load"); });
}

DashboardPage::~DashboardPage() = default;

AttendanceCard* DashboardPage::attendanceCard() const {
    return m_body->attendanceCard();
}

QTimer* DashboardPage::autoSyncTimer() const {
    return m_autoUpload->timer();
}

void DashboardPage::connectBody() {
    // The body reports ids, which are looked up in the current lists; an id no longer present is
    // ignored.
    connect(m_body, &DashboardBody::escuelaElegida, this, [this](const QString& id) {
        for (const CentroTrabajo& c : centrosActivos()) {
            if (c.id == id) {
                onEscuelaSelected(c);
                return;
            }
        }
    });
    connect(m_body, &DashboardBody::grupoElegido, this, [this](const QString& id) {
        for (const Grupo& g : AppStores::current().grupos().grupos()) {
            if (g.id == id) {
                onGrupoSelected(g);
                return;
            }
        }
    });
    // The coroutine gets a QPointer so it can tell whether the page still exists after each await.
    connect(m_body, &DashboardBody::contactarSoporte, this,
            [this] { startDetached(launchWhatsApp(QPointer<DashboardPage>(this)), "Support link"); });
    connect(m_body, &DashboardBody::administrarEscuelas, this, [this] { Routes::openCentrosTrabajo(this); });
    connect(m_body, &DashboardBody::weekMoved, this, &DashboardPage::moveWeek);
    connect(m_body, &DashboardBody::daySelected, this, &DashboardPage::selectDay);
    connect(m_body, &DashboardBody::tomarAsistencia, this, [this] { showTomarAsistenciaModal(); });
    connect(m_body, &DashboardBody::suspenderClase, this, [this] { showSuspenderClaseModal(); });
    connect(m_body, &DashboardBody::reanudarClases, this, &DashboardPage::reanudarClases);
    connect(m_body, &DashboardBody::verPaseCompleto, this, [this] {
        if (m_grupo)
            Routes::openAsistenciaCompleta(this, m_grupo->id, m_grupo->nombreGenerado());
    });
    connect(m_body, &DashboardBody::trimestreElegido, this, [this](int n) {
        if (m_grupo)
            Routes::openTrimestre(this, m_grupo->id, m_grupo->nombreGenerado(), n);
    });
    connect(m_body, &DashboardBody::toolChosen, this, &DashboardPage::openTool);
}

// The roulette and the teams tool need a group and do nothing without one; the planner has no
// action.
void DashboardPage::openTool(ToolsPanel::Tool tool) {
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
}

// ---------------------------------------------------------------------------
// Greeting, window watching and first load

void DashboardPage::loadGreeting() {
    try {
        // On failure a fixed greeting is used, so the header always has text.
        m_greeting = PreferencesService::getRandomGreeting();
    } catch (const std::exception& e) {
        warn("greeting", e);
        m_greeting = QStringLiteral("¡Bienvenido(a)!");
    }
}

void DashboardPage::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // This runs on every show, because the page may sit under a different top-level window or
    // navigator than last time.
    watchWindow();
    Navigator* navigator = Navigator::of(this);
    if (navigator != m_navigator) {
        // Drops every connection from the old navigator to this page before following the new one.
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
    // When the page is its own window, there is no outer window to watch.
    if (top == m_watchedWindow || top == this)
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = top;
    top->installEventFilter(this);
    // Starts from the window's present state, since events that came before the filter was
    // installed are never seen.
    m_autoUpload->resetWindowAway(top->isMinimized() || !top->isVisible());
}

// WindowStateChange marks the window as away exactly while it is minimised. Hide always marks it
// away, and Show brings it back only when it is not minimised. The base call lets every event
// through.
bool DashboardPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_watchedWindow) {
        switch (event->type()) {
        case QEvent::WindowStateChange:
            m_autoUpload->setWindowAway(m_watchedWindow->isMinimized());
            break;
        case QEvent::Hide:
            m_autoUpload->setWindowAway(true);
            break;
        case QEvent::Show:
            if (!m_watchedWindow->isMinimized())
                m_autoUpload->setWindowAway(false);
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The page may be destroyed during the await, so self is checked before and after it.
QCoro::Task<void> DashboardPage::runFirstLoad(QPointer<DashboardPage> self) {
    if (!self)
        co_return;
    auto task = FirstLoadService::run(QPointer<FirstLoadService>(self->m_firstLoad));
    co_await std::move(task);
    if (self)
        self->finishFirstLoad();
}

// The selection is synced while m_loading is still set, so a new school does not load trimester
// dates here. The body is then drawn at once with every panel.
void DashboardPage::finishFirstLoad() {
    try {
        syncSelectionsWithStores();
    } catch (const std::exception& e) {
        warn("selection", e);
    }
    m_loading = false;
    m_pendingPanels |= allPanels;
    updateBody();
    emit firstLoadFinished();
}

// ---------------------------------------------------------------------------
// Selection

QList<CentroTrabajo> DashboardPage::centrosActivos() const {
    // Schools marked deleted are left out, and store order is kept.
    QList<CentroTrabajo> centros;
    for (const CentroTrabajo& c : AppStores::current().centros().centros()) {
        if (!c.isDeleted)
            centros.append(c);
    }
    return centros;
}

// Each single-shot task is guarded by its own flag, so a burst of store signals collapses into one
// trimester load and one selection sync. The trimester load is queued even during the first load.
// The selection sync is not.
void DashboardPage::onDependencyChanged(int panels) {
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
    scheduleUpdate(panels);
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
    const bool otraSeleccion = idOf(chosen.centro) != idOf(m_centro) || idOf(chosen.grupo) != idOf(m_grupo);
    // The same choice still takes the objects from the lists: a group
    // renamed elsewhere shows its new name on the chip.
    const bool otroNombre =
        !otraSeleccion && chosen.grupo && chosen.grupo->nombreGenerado() != m_grupo->nombreGenerado();
    m_centro = chosen.centro;
    m_grupo = chosen.grupo;
    if (otraEscuela)
        loadTrimesterDates(m_centro->id);
    if (otraSeleccion)
        scheduleUpdate(allPanels);
    else if (otroNombre)
        scheduleUpdate(headerPanel);
}

// The first group of that school in store order is chosen, and m_grupo is cleared when the school
// has none. Trimester dates load even when the school chosen is the one already shown.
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
    scheduleUpdate(allPanels);
}

// The school selection is left as it is.
void DashboardPage::onGrupoSelected(const std::optional<Grupo>& grupo) {
    if (!grupo)
        return;
    m_grupo = grupo;
    loadGroupData(*grupo);
    scheduleUpdate(allPanels);
}

void DashboardPage::loadGroupData(const Grupo& grupo) {
    AppStores& stores = AppStores::current();
    // The group id is set before loading, so onAlumnosChanged emitted during the load already
    // recognises the list as this group's.
    m_alumnosGrupoId = grupo.id;
    try {
        stores.alumnos().loadAlumnos(grupo.id);
        m_alumnos = stores.alumnos().alumnos();
    } catch (const std::exception& e) {
        warn("students", e);
    }
    try {
        const QDate now = today();
        // The store gets the current month of today, not the month of the week on screen;
        // attendanceState queries that week by range.
        stores.asistencias().loadAsistencias(grupo.id, now.year(), now.month());
    } catch (const std::exception& e) {
        warn("attendance", e);
    }
}

void DashboardPage::onAlumnosChanged() {
    const AlumnoProvider& store = AppStores::current().alumnos();
    if (!store.isLoading() && !m_alumnosGrupoId.isEmpty()) {
        const QList<Alumno>& list = store.alumnos();
        // std::all_of is true on an empty list, so an empty list passes this test.
        const bool delGrupo = std::all_of(list.cbegin(), list.cend(),
                                          [this](const Alumno& a) { return a.grupoId == m_alumnosGrupoId; });
        // An empty list says nothing about whose it is unless this screen
        // asked for it.
        if (delGrupo && (!list.isEmpty() || isOnTop()))
            m_alumnos = list;
    }
    scheduleUpdate(attendancePanel);
}

// Each call reloads the store's calendar for that school and the state from preferences. If that
// fails, the old ranges stay, and the trimester panel is redrawn either way.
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
    scheduleUpdate(trimesterPanel);
}

// Without a navigator the page counts as on top. isAncestorOf also covers the page sitting inside
// a wrapper that is the current page.
bool DashboardPage::isOnTop() const {
    const Navigator* navigator = Navigator::of(this);
    if (!navigator)
        return true;
    const QWidget* top = navigator->currentPage();
    return top && (top == this || top->isAncestorOf(this));
}

// Only a return after being covered triggers a reload. Repeated reports of this page as current do
// nothing.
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

// When the sync switched groups, syncSelections has already loaded the new group, so only an
// unchanged group is reloaded here. The trimester load is outside the try, so it still runs after
// a failed reload.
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

// The card also shows as loading while the cached students are not yet those of the selected
// group.
bool DashboardPage::cardLoading() const {
    AppStores& stores = AppStores::current();
    return stores.alumnos().isLoading() || stores.asistencias().isLoading() || !m_grupo ||
           m_alumnosGrupoId != m_grupo->id;
}

void DashboardPage::selectDay(const QDate& day) {
    if (!day.isValid())
        return;
    m_selectedDate = day;
    scheduleUpdate(attendancePanel);
}

void DashboardPage::moveWeek(int weeks) {
    // The product is taken in qint64 so a large week count cannot overflow int. The selected day
    // stays where it was.
    m_currentWeekBase = m_currentWeekBase.addDays(7 * qint64(weeks));
    scheduleUpdate(attendancePanel);
}

// Returns nullptr without a group or when the day's marks cannot be read. The dialog is parented
// to the page.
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
    // The day is captured at open, so selecting another day while the dialog is open does not
    // change the day suspended.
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
        // If the store holds another school's calendar, or none, it is loaded first. This also
        // replaces m_trimesterRanges with that school's ranges.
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
// Body

DashboardHeaderState DashboardPage::headerState() const {
    DashboardHeaderState state;
    state.greeting = m_greeting;
    state.centros = centrosActivos();
    state.grupos = AppStores::current().grupos().grupos();
    state.centro = m_centro;
    state.grupo = m_grupo;
    return state;
}

// Returns nullopt without a group, which the body takes as no attendance panel.
std::optional<AttendancePanelState> DashboardPage::attendanceState() const {
    if (!m_grupo)
        return std::nullopt;
    AppStores& stores = AppStores::current();
    AttendanceCardModel model;
    model.grupo = *m_grupo;
    model.loading = cardLoading();
    model.alumnos = alumnosDelGrupo();
    model.today = today();
    model.selectedDate = m_selectedDate;
    model.weekBase = m_currentWeekBase;
    // The days shown are read for this group alone, whatever month the
    // shared store holds, so that a week across a month end is whole.
    const QList<QDate> days = Logic::weekDays(m_currentWeekBase);
    try {
        AsistenciaProvider& asistencias = stores.asistencias();
        model.marks = asistencias.getAsistenciasPorRango(m_grupo->id, startOf(days.first()), startOf(days.last()));
        // Example: the week shows Mon 3 to Fri 7 and Mon 10 is selected. The marks of the 10th are
        // added so the day summary has them.
        if (m_selectedDate < days.first() || m_selectedDate > days.last())
            model.marks +=
                asistencias.getAsistenciasPorRango(m_grupo->id, startOf(m_selectedDate), startOf(m_selectedDate));
    } catch (const std::exception& e) {
        warn("week marks", e);
    }
    return AttendancePanelState{model, stores.calendario().util()};
}

TrimesterPanelState DashboardPage::trimesterState() const {
    return TrimesterPanelState{m_trimesterRanges, today(), m_grupo.has_value()};
}

// Bits from several calls are ORed together and served by one queued updateBody.
void DashboardPage::scheduleUpdate(int panels) {
    m_pendingPanels |= panels;
    if (m_updatePending)
        return;
    m_updatePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_updatePending = false;
            updateBody();
        },
        Qt::QueuedConnection);
}

// Sets the panels whose data changed since the last update, and only them.
// Until the first load has finished the spinner stands in for the body and
// the changes wait.
void DashboardPage::updateBody() {
    if (m_loading) {
        m_stack->setCurrentIndex(0);
        return;
    }
    // The bits are cleared before the panels are built, so an update scheduled while they are
    // built is kept for the next pass.
    const int panels = std::exchange(m_pendingPanels, 0);
    QScrollBar* bar = m_scroll->verticalScrollBar();
    const int scrolled = bar->value();
    try {
        if (panels & headerPanel)
            m_body->setHeader(headerState());
        if (panels & attendancePanel)
            m_body->setAttendance(attendanceState());
        if (panels & trimesterPanel)
            m_body->setTrimesters(trimesterState());
    } catch (const std::exception& e) {
        warn("update", e);
    }
    m_stack->setCurrentIndex(1);
    // Rebuilding panels can change the content height and reset the bar. The old position is
    // restored once the layout has settled on the next turn.
    QTimer::singleShot(0, bar, [bar, scrolled] { bar->setValue(scrolled); });
}

// ---------------------------------------------------------------------------
// Support and navigation

QCoro::Task<void> DashboardPage::launchWhatsApp(QPointer<DashboardPage> self) {
    // canOpen is asked before open. An empty URL, a refusal or an exception all leave opened
    // false, which shows a four-second message if the page still exists.
    const QUrl url = SupportContact::chatUrl(SupportContact::load());
    bool opened = false;
    try {
        // Without a support number there is nothing to open.
        const plumaris::plugins::UrlOpenerClient opener(Platform::messenger());
        if (!url.isEmpty()) {
            if (co_await opener.canOpen(url))
                opened = co_await opener.open(url, plumaris::plugins::LaunchMode::externalApplication);
        }
    } catch (const std::exception& e) {
        warn("support link", e);
    }
    if (!opened && self)
        showMessageBar(self, QStringLiteral("No se pudo abrir WhatsApp."), MessageKind::Default, 4000);
}
