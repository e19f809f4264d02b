/*
 * Runs the signed-in home screen. The constructor builds an app bar with a sync spinner and a
 * stacked body (spinner page, then scroll area), and wires the shared stores' change signals to
 * handlers that rebuild or reconcile the selection. It defers the first load until after the first
 * frame. That load fills the group and school stores, restores the cloud copy or seeds a demo
 * school when both are empty, then clears _loading. Selection syncs are deferred and guarded by
 * flags, are skipped while another navigator page covers this one, and are redone on return.
 */
#include "pages/dashboard_page.h"

#include "pages/account/detached.h"
#include "pages/dashboard/attendance_card.h"
#include "pages/dashboard/dashboard_logic.h"
#include "pages/dashboard/quick_roll_call_dialog.h"
#include "pages/dashboard/support_contact.h"
#include "pages/dashboard/suspend_dialog.h"
#include "pages/placeholder_pages.h"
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
#include "widgets/app_drawer.h"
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

// Every "today" on this page comes from Platform::clock(), so the selected day, the week base and
// the attendance month all read the same clock.
QDate today() {
    return Platform::clock().today();
}

// Takes the first school in store order, deleted or not, or nullopt when the store is empty; the
// first load uses it to choose which calendar to load.
std::optional<QString> firstCentroId() {
    const QList<CentroTrabajo>& centros = AppStores::current().centros().centros();
    if (centros.isEmpty())
        return std::nullopt;
    return centros.first().id;
}

// Every catch on this page logs through here with a "Dashboard:" prefix, so a failure becomes a
// warning rather than leaving a slot or coroutine by exception.
void warn(const char* what, const std::exception& e) {
    qWarning().noquote() << "Dashboard:" << what << QString::fromUtf8(e.what());
}

// Midnight at the start of the day; the roll call passes it as both ends of the range to ask for
// that single day.
QDateTime startOf(const QDate& day) {
    return QDateTime(day, QTime(0, 0));
}

} // namespace

DashboardPage::DashboardPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("dashboardPage"));
    // The styled background and the grey Window palette with auto-fill paint the page itself; the
    // scroll viewport and holder below turn their own filling off so this grey shows through.
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(MaterialColors::grey50));
    setPalette(background);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _appBar = new AppBar(QStringLiteral("Inicio"), this);
    connect(_appBar->setMenuButton(), &QAbstractButton::clicked, this, [this] { openAppDrawer(this); });
    _syncIndicator = new CircularSpinner(20, 2, Qt::white, _appBar);
    _syncIndicator->setObjectName(QStringLiteral("syncIndicator"));
    _syncIndicator->setToolTip(QStringLiteral("Sincronizando con la nube..."));
    _appBar->addAction(_syncIndicator);
    // Reads the current state once, then follows the notifier, so a sync already running when the
    // page is built still shows the spinner.
    _syncIndicator->setVisible(SyncService::isSyncing());
    connect(&SyncService::syncingNotifier(), &SyncNotifier::changed, this,
            [this](bool syncing) { _syncIndicator->setVisible(syncing); });
    column->addWidget(_appBar);

    // The spinner box is added first and so is the layout's current page; the scroll area is page
    // 1.
    _body = new QStackedLayout;
    auto* spinnerBox = new QWidget(this);
    auto* spinnerLayout = new QVBoxLayout(spinnerBox);
    auto* spinner = new CircularSpinner(spinnerBox);
    spinner->setObjectName(QStringLiteral("dashboardSpinner"));
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
    _body->addWidget(spinnerBox);
    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("dashboardScroll"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("dashboardHolder"));
    auto* centring = new QHBoxLayout(holder);
    centring->setContentsMargins(24, 24, 24, 32);
    centring->setSpacing(0);
    // The scroll area takes ownership of the parentless holder here; widgetResizable plus the
    // disabled horizontal bar make the content follow the viewport width.
    _scroll->setWidget(holder);
    _scroll->viewport()->setAutoFillBackground(false);
    holder->setAutoFillBackground(false);
    _body->addWidget(_scroll);
    column->addLayout(_body, 1);

    // The shared stores this screen follows.
    AppStores& stores = AppStores::current();
    // Groups, schools, calendar and theme go through _onDependencyChanged, which may reload
    // trimesters and reconcile the selection. Students have their own handler that rejects another
    // group's list. Attendance changes only ask for a rebuild.
    connect(&stores.grupos(), &GrupoProvider::changed, this, &DashboardPage::_onDependencyChanged);
    connect(&stores.centros(), &CentroTrabajoProvider::changed, this, &DashboardPage::_onDependencyChanged);
    connect(&stores.calendario(), &CalendarioProvider::changed, this, &DashboardPage::_onDependencyChanged);
    connect(&stores.theme(), &ThemeProvider::changed, this, &DashboardPage::_onDependencyChanged);
    connect(&stores.alumnos(), &AlumnoProvider::changed, this, &DashboardPage::_onAlumnosChanged);
    connect(&stores.asistencias(), &AsistenciaProvider::changed, this, &DashboardPage::_scheduleRebuild);
    connect(AppTheme::instance(), &AppTheme::primaryChanged, this, [this] {
        // Only the palette's last step: every step of a blend would rebuild.
        if (!AppTheme::instance()->isAnimating())
            _scheduleRebuild();
    });

    _loadGreeting();
    // Maps Qt's application states onto Lifecycle; onLifecycleChanged acts only on the suspended
    // and hidden ones.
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
    _setupAutoSync();
    _selectedDate = today();
    _currentWeekBase = _selectedDate;
    // Both the selected day and the week base start at today. This call only queues the trimester
    // reload, because _loading is still true and the selection waits for the first load.
    _onDependencyChanged();

    // After the first frame.
    QTimer::singleShot(0, this, [this] {
        // The QPointer lets the static coroutine tell, after each suspension, whether the page has
        // been destroyed.
        startDetached(_loadInitialData(QPointer<DashboardPage>(this)), "Dashboard first load");
    });
}

DashboardPage::~DashboardPage() = default;

// QPointer yields null once the card widget is deleted, so callers get nullptr instead of a
// dangling pointer.
AttendanceCard* DashboardPage::attendanceCard() const {
    return _attendanceCard.data();
}

// ---------------------------------------------------------------------------
// Greeting and automatic upload

void DashboardPage::_loadGreeting() {
    try {
        _greeting = PreferencesService::getRandomGreeting();
    } catch (const std::exception& e) {
        warn("greeting", e);
        // A failing preference read still leaves a greeting to show.
        _greeting = QStringLiteral("¡Bienvenido(a)!");
    }
}

void DashboardPage::_setupAutoSync() {
    // A child of the page: it goes with the screen.
    _autoSyncTimer = new QTimer(this);
    _autoSyncTimer->setObjectName(QStringLiteral("autoSyncTimer"));
    _autoSyncTimer->setInterval(autoSyncIntervalMs);
    // _autoUpload is static, so the lambda captures nothing; each tick starts a detached task that
    // checks the setting itself.
    connect(_autoSyncTimer, &QTimer::timeout, this, [] { startDetached(_autoUpload(), "Automatic upload"); });
    _autoSyncTimer->start();
}

QCoro::Task<void> DashboardPage::_autoUpload() {
    // The setting is read on every call, so switching auto sync off takes effect at the next tick
    // or lifecycle event while the timer keeps running.
    if (!PreferencesService::isAutoSyncEnabled())
        co_return;
    co_await SyncService::autoUploadIfNeeded();
}

void DashboardPage::onLifecycleChanged(Lifecycle state) {
    if (state == Lifecycle::paused || state == Lifecycle::hidden)
        startDetached(_autoUpload(), "Automatic upload");
}

void DashboardPage::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The window and navigator are looked up again on each show because reparenting can change
    // them. The old navigator's connections to this page are dropped first, so only one
    // currentPageChanged connection exists at a time.
    _watchWindow();
    Navigator* navigator = Navigator::of(this);
    if (navigator != _navigator) {
        if (_navigator)
            disconnect(_navigator, nullptr, this, nullptr);
        _navigator = navigator;
        if (navigator)
            connect(navigator, &Navigator::currentPageChanged, this, &DashboardPage::_onPageChanged);
    }
}

// The platform reports no hidden application on Linux, so the main
// window's own minimising and hiding count as the app being hidden.
void DashboardPage::_watchWindow() {
    QWidget* top = window();
    // Nothing to do when this window is already watched, or when the page is its own top-level
    // widget.
    if (top == _watchedWindow || top == this)
        return;
    if (_watchedWindow)
        _watchedWindow->removeEventFilter(this);
    _watchedWindow = top;
    top->installEventFilter(this);
    // Seeded from the window's present state, so a window that is already minimised or hidden when
    // watching starts does not count as a fresh departure.
    _windowIsAway = top->isMinimized() || !top->isVisible();
}

bool DashboardPage::eventFilter(QObject* watched, QEvent* event) {
    // A minimise or a hide counts as leaving. Any other state change, or a show while not
    // minimised, marks the window back. The base result is returned, so the window still receives
    // every event.
    if (watched == _watchedWindow) {
        switch (event->type()) {
        case QEvent::WindowStateChange:
            if (_watchedWindow->isMinimized())
                _windowAway();
            else
                _windowIsAway = false;
            break;
        case QEvent::Hide:
            _windowAway();
            break;
        case QEvent::Show:
            if (!_watchedWindow->isMinimized())
                _windowIsAway = false;
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DashboardPage::_windowAway() {
    // Minimising can bring a state change and a hide; one upload suffices.
    if (_windowIsAway)
        return;
    // Stays set until the window is restored or shown again, which is what lets the next departure
    // upload once more.
    _windowIsAway = true;
    onLifecycleChanged(Lifecycle::hidden);
}

// ---------------------------------------------------------------------------
// First load

QCoro::Task<void> DashboardPage::_loadInitialData(QPointer<DashboardPage> self) {
    try {
        // The page is reached only through self, checked before the first use and again after
        // every co_await.
        if (!self)
            co_return;
        AppStores& stores = AppStores::current();
        stores.grupos().loadAllGrupos();
        stores.centros().loadCentros();
        // The calendar is chosen from the first school before the code decides whether the record
        // is empty.
        self->_loadTrimesterDates(firstCentroId());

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
                self->_loadTrimesterDates(firstCentroId());
            }
            // Still empty after a failed download or an empty cloud copy: a demo school is seeded
            // and the stores reloaded, and its calendar is loaded only if a school actually
            // appeared.
            if (stores.grupos().grupos().isEmpty() && stores.centros().centros().isEmpty()) {
                DemoSeederService::seedDemoSchool();
                stores.grupos().loadAllGrupos();
                stores.centros().loadCentros();
                if (!stores.centros().centros().isEmpty())
                    self->_loadTrimesterDates(firstCentroId());
            }
        }
    } catch (const std::exception& e) {
        warn("first load", e);
    }
    // Runs after errors too, so as long as the page exists, _loading is cleared and
    // firstLoadFinished is emitted even when the load threw.
    if (self)
        self->_finishFirstLoad();
}

void DashboardPage::_finishFirstLoad() {
    try {
        // Runs while _loading is still true, so _syncSelections does not reload trimesters for a
        // newly chosen school and the calendar the first load picked stays.
        _syncSelectionsWithStores();
    } catch (const std::exception& e) {
        warn("selection", e);
    }
    _loading = false;
    _rebuild();
    emit firstLoadFinished();
}

// ---------------------------------------------------------------------------
// Selection

QList<CentroTrabajo> DashboardPage::_centrosActivos() const {
    QList<CentroTrabajo> centros;
    for (const CentroTrabajo& c : AppStores::current().centros().centros()) {
        // Soft-deleted schools are left out of the selectable list; groups are passed on
        // unfiltered.
        if (!c.isDeleted)
            centros.append(c);
    }
    return centros;
}

void DashboardPage::_onDependencyChanged() {
    // Two separate deferrals, each behind a flag so that a burst of store signals in one
    // event-loop turn queues at most one of each: the trimester reload while no ranges are known,
    // and the selection sync once loading is over.
    if (_trimesterRanges.isEmpty() && !_trimesterReloadPending) {
        _trimesterReloadPending = true;
        QTimer::singleShot(0, this, [this] {
            _trimesterReloadPending = false;
            // Checked again because a load may have filled the ranges before this deferred call
            // ran.
            if (_trimesterRanges.isEmpty())
                _loadTrimesterDates(_centro ? std::optional<QString>(_centro->id) : std::nullopt);
        });
    }
    if (_loading)
        return;
    _scheduleRebuild();
    if (_syncPending)
        return;
    _syncPending = true;
    QTimer::singleShot(0, this, [this] {
        _syncPending = false;
        // Another screen on top may have loaded one school's groups into
        // the store; the selection waits until this screen is back.
        if (!_isOnTop())
            return;
        _syncSelectionsWithStores();
    });
}

void DashboardPage::_syncSelectionsWithStores() {
    _syncSelections(AppStores::current().grupos().grupos(), _centrosActivos());
}

void DashboardPage::_syncSelections(const QList<Grupo>& grupos, const QList<CentroTrabajo>& centros) {
    // The group's students and attendance are reloaded only when the chosen group id differs from
    // the current one, so repeated syncs with the same result do not reload them.
    const Logic::Selection chosen = Logic::syncSelections(grupos, centros, _centro, _grupo);
    if (chosen.grupo && (!_grupo || _grupo->id != chosen.grupo->id))
        _loadGroupData(*chosen.grupo);
    // Compared with the old pick before _centro is overwritten. For example, old school A and
    // chosen B reload B's trimesters; chosen A again reloads nothing.
    const bool otraEscuela = !_loading && chosen.centro && (!_centro || _centro->id != chosen.centro->id);
    _centro = chosen.centro;
    _grupo = chosen.grupo;
    if (otraEscuela)
        _loadTrimesterDates(_centro->id);
    _scheduleRebuild();
}

void DashboardPage::onEscuelaSelected(const std::optional<CentroTrabajo>& centro) {
    if (!centro)
        return;
    std::optional<Grupo> nuevo;
    // The school's first group in store order becomes the selection. With none, _grupo is cleared.
    // The calendar is reloaded even when the same school is chosen again.
    for (const Grupo& g : AppStores::current().grupos().grupos()) {
        if (g.centroTrabajoId == centro->id) {
            nuevo = g;
            break;
        }
    }
    if (nuevo)
        _loadGroupData(*nuevo);
    _loadTrimesterDates(centro->id);
    _centro = centro;
    _grupo = nuevo;
    _scheduleRebuild();
}

void DashboardPage::onGrupoSelected(const std::optional<Grupo>& grupo) {
    if (!grupo)
        return;
    _grupo = grupo;
    // Students and attendance are reloaded even when the same group is chosen again; the
    // trimesters are left as they are.
    _loadGroupData(*grupo);
    _scheduleRebuild();
}

void DashboardPage::_loadGroupData(const Grupo& grupo) {
    AppStores& stores = AppStores::current();
    // Set before the load, so any change signal the load emits is judged against the new group.
    // The two loads are caught separately, so a failure with students still loads attendance,
    // which covers only today's calendar month.
    _alumnosGrupoId = grupo.id;
    try {
        stores.alumnos().loadAlumnos(grupo.id);
        _alumnos = stores.alumnos().alumnos();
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

void DashboardPage::_onAlumnosChanged() {
    const AlumnoProvider& store = AppStores::current().alumnos();
    if (!store.isLoading() && !_alumnosGrupoId.isEmpty()) {
        const QList<Alumno>& list = store.alumnos();
        // all_of is true for an empty list, which is why the next test treats an empty list apart.
        // A rebuild is scheduled either way, so the card sees the store's loading state change.
        const bool delGrupo = std::all_of(list.cbegin(), list.cend(),
                                          [this](const Alumno& a) { return a.grupoId == _alumnosGrupoId; });
        // An empty list says nothing about whose it is unless this screen
        // asked for it.
        if (delGrupo && (!list.isEmpty() || _isOnTop()))
            _alumnos = list;
    }
    _scheduleRebuild();
}

void DashboardPage::_loadTrimesterDates(const std::optional<QString>& centroId) {
    try {
        const QString estado = PreferencesService::getEstadoMexico();
        CalendarioProvider& store = AppStores::current().calendario();
        store.loadCalendario(centroId, estado);
        const CalendarioEscolar calendario = store.activeCalendario();
        // Ranges are replaced only on success; on failure the old ones stay and a rebuild is still
        // scheduled.
        _trimesterRanges = {calendario.getTrimesterRange(1), calendario.getTrimesterRange(2),
                            calendario.getTrimesterRange(3)};
    } catch (const std::exception& e) {
        warn("calendar", e);
    }
    _scheduleRebuild();
}

bool DashboardPage::_isOnTop() const {
    // With no navigator the page counts as on top; otherwise the current page must be this page or
    // contain it.
    const Navigator* navigator = Navigator::of(this);
    if (!navigator)
        return true;
    const QWidget* top = navigator->currentPage();
    return top && (top == this || top->isAncestorOf(this));
}

void DashboardPage::_onPageChanged(QWidget* page) {
    // _covered records that another page came on top, so the return triggers one reload. A change
    // that keeps the dashboard on top, including the first one, does nothing.
    const bool onTop = page && (page == this || page->isAncestorOf(this));
    if (!onTop) {
        _covered = true;
        return;
    }
    if (!_covered)
        return;
    _covered = false;
    // The first load reloads everything by itself when it ends.
    if (_loading)
        return;
    _reloadAfterReturn();
}

void DashboardPage::_reloadAfterReturn() {
    AppStores& stores = AppStores::current();
    // Tells a kept group, whose data is reloaded here, from a changed one, which _syncSelections
    // has already reloaded. The calendar then follows whatever school ends up selected, or nullopt
    // when there is none.
    const std::optional<QString> grupoAntes = _grupo ? std::optional<QString>(_grupo->id) : std::nullopt;
    try {
        stores.grupos().loadAllGrupos();
        stores.centros().loadCentros();
        _syncSelectionsWithStores();
        // The same group: its students and month may have been replaced
        // by another screen's meanwhile.
        if (_grupo && grupoAntes == _grupo->id)
            _loadGroupData(*_grupo);
    } catch (const std::exception& e) {
        warn("reload", e);
    }
    _loadTrimesterDates(_centro ? std::optional<QString>(_centro->id) : std::nullopt);
}

// ---------------------------------------------------------------------------
// Attendance card

QList<Alumno> DashboardPage::_alumnosDelGrupo() const {
    // Empty unless the cached students were loaded for the group now selected, so this never hands
    // out a previous group's list.
    if (!_grupo || _alumnosGrupoId != _grupo->id)
        return {};
    return _alumnos;
}

bool DashboardPage::_cardLoading() const {
    AppStores& stores = AppStores::current();
    // The card counts as loading while either store is busy, no group is selected, or the cached
    // students belong to another group.
    return stores.alumnos().isLoading() || stores.asistencias().isLoading() || !_grupo ||
           _alumnosGrupoId != _grupo->id;
}

void DashboardPage::selectDay(const QDate& day) {
    // Invalid dates are ignored and the previous day stays selected.
    if (!day.isValid())
        return;
    _selectedDate = day;
    _scheduleRebuild();
}

void DashboardPage::moveWeek(int weeks) {
    // Widened to qint64 so that 7 * weeks cannot overflow int; moveWeek(-2) moves the base 14 days
    // back and leaves the selected day alone.
    _currentWeekBase = _currentWeekBase.addDays(7 * qint64(weeks));
    _scheduleRebuild();
}

QuickRollCallDialog* DashboardPage::showTomarAsistenciaModal() {
    // Returns nullptr when no group is selected or the day's marks cannot be read; otherwise an
    // opened dialog owned by the page.
    if (!_grupo)
        return nullptr;
    const QDate day = _selectedDate;
    const QList<Alumno> alumnos = _alumnosDelGrupo();
    QHash<QString, Asistencia> marks;
    try {
        marks = Logic::marksOfDay(
            AppStores::current().asistencias().getAsistenciasPorRango(_grupo->id, startOf(day), startOf(day)),
            _grupo->id, alumnos, day);
    } catch (const std::exception& e) {
        // Without the day's marks their ids are unknown, and a save would
        // add a second mark per student.
        warn("roll call marks", e);
        return nullptr;
    }
    auto* dialog = new QuickRollCallDialog(*_grupo, day, alumnos, marks, this);
    dialog->open();
    return dialog;
}

SuspendDialog* DashboardPage::showSuspenderClaseModal() {
    if (!_grupo)
        return nullptr;
    // The day is captured when the dialog opens, so the suspension applies to that day even if the
    // selection moves meanwhile.
    const QDate day = _selectedDate;
    auto* dialog = new SuspendDialog(day, this);
    connect(dialog, &SuspendDialog::suspender, this,
            [this, day](const QString& motivo) { _setExcepcion(day, motivo); });
    dialog->open();
    return dialog;
}

void DashboardPage::reanudarClases() {
    // No reason means removal: _setExcepcion deletes the day's exception.
    _setExcepcion(_selectedDate, std::nullopt);
}

// Suspends (with a reason) or resumes a day on the calendar of the selected
// group's school, never on whatever other calendar the store holds.
void DashboardPage::_setExcepcion(const QDate& day, const std::optional<QString>& motivo) {
    if (!_grupo)
        return;
    const QString centroId = _grupo->centroTrabajoId;
    try {
        CalendarioProvider& store = AppStores::current().calendario();
        const auto& loaded = store.calendario();
        // When the store holds no calendar or another school's, the group's school calendar is
        // loaded first, which also replaces the trimester ranges, so the change lands on the right
        // calendar.
        if (!loaded || loaded->centroTrabajoId != centroId)
            _loadTrimesterDates(centroId);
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

QCoro::Task<void> DashboardPage::_launchWhatsApp(QPointer<DashboardPage> self) {
    // The URL comes from the stored support contact. Both a thrown error and a refused canOpen
    // leave opened false, and the message is shown only if the page still exists.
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

void DashboardPage::_open(QWidget* page) {
    // Takes ownership of page: it is pushed onto the navigator, or deleted at once when none is
    // found.
    Navigator* navigator = Navigator::of(this);
    if (!navigator) {
        delete page;
        return;
    }
    navigator->push(page);
}
