/*
 * Settings screen: builds an app bar carrying a sync spinner above a scrolling list, reads the
 * stored preferences and Google link state, and runs each long action as a detached coroutine. The
 * actions are upload, download, demo seeding and removal, Google linking, error reports, saving
 * trimester dates and clearing storage. Most follow one shape: the start method refuses while
 * m_busy is set, and the coroutine sets busy and shows a bar before it awaits or blocks. After
 * each suspension it checks its QPointer, since the page may be destroyed meanwhile, and then it
 * clears busy and emits actionFinished. Successful downloads, demo changes and local wipes instead
 * reload the stores and restart at the gate after restartDelay, leaving busy on. Each dialog is
 * held in a member so that only one of it is open at a time.
 */
#include "pages/ajustes/ajustes_page.h"

#include "pages/ajustes/ajustes_rows.h"
#include "pages/ajustes/busy_overlay.h"
#include "pages/ajustes/palette_grid.h"
#include "pages/ajustes/storage_dialog.h"
#include "pages/ajustes/trimestre_dates_dialog.h"
#include "pages/routes.h"
#include "providers/app_stores.h"
#include "providers/calendario_provider.h"
#include "providers/centro_trabajo_provider.h"
#include "providers/grupo_provider.h"
#include "providers/theme_provider.h"
#include "services/account_service.h"
#include "services/demo_seeder_service.h"
#include "services/logging_service.h"
#include "services/platform.h"
#include "services/preferences_service.h"
#include "services/sign_out_service.h"
#include "services/storage_actions.h"
#include "services/sync_service.h"
#include "utils/detached.h"
#include "utils/error_text.h"
#include "widgets/app_bar.h"
#include "widgets/app_look.h"
#include "widgets/app_theme.h"
#include "widgets/circular_spinner.h"
#include "widgets/confirm_dialog.h"
#include "widgets/material_colors.h"
#include "widgets/material_icons.h"
#include "widgets/message_bar_host.h"
#include "widgets/outlined_dropdown.h"
#include "widgets/paint_first.h"
#include "widgets/switch.h"
#include "widgets/unsent_changes_dialog.h"

#include <QComboBox>
#include <QDebug>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorotimer.h>

#include <exception>

using namespace AjustesLogic;

namespace {

// Used for both the page and the scroll canvas, so the two backgrounds match.
const QColor kBackground(0xFFFAFAFA); // grey 50

// The text of what a failed step threw, as the bars show it.
QString errorText(std::exception_ptr error) {
    // Rethrowing the stored exception lets it be sorted by type: a ServiceRefusal shows its own
    // message as is, and anything else, std or not, goes through ErrorText::describe.
    try {
        std::rethrow_exception(error);
    } catch (const ServiceRefusal& e) {
        return e.message();
    } catch (...) {
        return ErrorText::describe(std::current_exception());
    }
}

} // namespace

AjustesPage::AjustesPage(QWidget* parent)
    : QWidget(parent) {
    // The name matches the ID selector in the stylesheet below, so the background applies to this
    // widget only and not to its children.
    setObjectName(QStringLiteral("AjustesPage"));
    // A plain QWidget paints a stylesheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#AjustesPage { background-color: %1; }").arg(kBackground.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_appBar = new AppBar(QStringLiteral("Ajustes"), this);
    m_appBar->setBackButton(true);
    // The bar is in the primary colour, on which a spinner of that colour would vanish.
    // The bar places its actions once, so the spinner sits in a holder of a
    // fixed size that is always there, and only the spinner comes and goes.
    auto* holder = new QWidget(m_appBar);
    holder->setFixedSize(36, 36);
    auto* holderLayout = new QVBoxLayout(holder);
    // A right margin of 16 inside the 36-pixel holder leaves 20 pixels across for the spinner.
    holderLayout->setContentsMargins(0, 0, 16, 0);
    m_syncIndicator = new CircularSpinner(20, 2, Qt::white, holder);
    m_syncIndicator->setObjectName(QStringLiteral("syncIndicator"));
    m_syncIndicator->setToolTip(Texts::syncing);
    holderLayout->addWidget(m_syncIndicator, 0, Qt::AlignCenter);
    m_appBar->addAction(holder);
    // The connection below reacts only to later changes, so the current state is applied once
    // here.
    m_syncIndicator->setVisible(SyncService::isSyncing());
    connect(&SyncService::syncingNotifier(), &SyncNotifier::changed, this,
            [this](bool syncing) { m_syncIndicator->setVisible(syncing); });
    column->addWidget(m_appBar);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("settingsList"));
    // The canvas follows the viewport's width, and with the horizontal bar off the list scrolls
    // only vertically.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* canvas = new QWidget;
    canvas->setObjectName(QStringLiteral("settingsCanvas"));
    canvas->setAttribute(Qt::WA_StyledBackground);
    canvas->setStyleSheet(
        QStringLiteral("#settingsCanvas { background-color: %1; }").arg(kBackground.name()));
    m_scroll->setWidget(canvas);
    buildBody(canvas);
    column->addWidget(m_scroll, 1);
    // The overlay sits on the scroll area rather than on the page, so the app bar is not its
    // parent.
    m_overlay = new BusyOverlay(m_scroll);

    // Both readers write to widgets made in buildBody, so they must run after it.
    readSettings();
    readGoogleLink();
}

AjustesPage::~AjustesPage() = default;

ConfirmDialog* AjustesPage::downloadDialog() const {
    return m_downloadDialog;
}

TrimestreDatesDialog* AjustesPage::datesDialog() const {
    return m_datesDialog;
}

StorageDialog* AjustesPage::storageDialog() const {
    return m_storageDialog;
}

void AjustesPage::readSettings() {
    try {
        const bool autoSync = PreferencesService::isAutoSyncEnabled();
        const QString estado = PreferencesService::getEstadoMexico();
        // Both values are read before any member or widget changes, so a throw from the second
        // read leaves the screen as it was built.
        m_autoSync = autoSync;
        m_estado = estado;
        m_switch->setChecked(autoSync);
        // A stored state outside the list stays as it is and shows no selection.
        m_estadoDropdown->setValue(estado);
    } catch (const std::exception& e) {
        qWarning().noquote() << "The settings could not be read:" << e.what();
    }
}

void AjustesPage::readGoogleLink() {
    try {
        // An empty optional, or a failed read, keeps the previous m_googleLinked; the row is
        // painted in every case.
        if (const std::optional<bool> linked = AccountService::isGoogleLinked())
            m_googleLinked = *linked;
    } catch (const std::exception& e) {
        qWarning().noquote() << "The account's identities could not be read:" << e.what();
    }
    paintGoogleRow();
}

void AjustesPage::setBusy(bool busy) {
    // m_busy is the flag every start method reads; the listed widgets and the overlay follow it.
    m_busy = busy;
    for (QWidget* w : std::as_const(m_busyDisabled))
        w->setEnabled(!busy);
    m_overlay->setActive(busy);
}

void AjustesPage::showBar(const QString& text, const QColor& color) {
    MessageBarHost::of(this)->showFloating(text, color);
}

void AjustesPage::reloadAndRestart() {
    // The stores are reloaded first so that a failure here throws to the caller before any restart
    // is scheduled.
    AppStores& stores = AppStores::current();
    stores.centros().loadCentros();
    stores.grupos().loadAllGrupos();
    // The timer dies with the screen: no restart once it is gone.
    QTimer::singleShot(restartDelay, this, [this] { Routes::restartAtGate(this); });
}

// Upload ------------------------------------------------------------------

void AjustesPage::startUpload() {
    // A second tap during any action is dropped, not queued.
    if (!m_busy)
        startDetached(upload(), "Settings upload");
}

QCoro::Task<void> AjustesPage::upload() {
    // The QPointer turns null if the page is destroyed while the coroutine is suspended; each use
    // after a co_await goes through it.
    QPointer<AjustesPage> self(this);
    setBusy(true);
    showBar(Texts::uploading, BarColor::white);
    auto task = SyncService::uploadLocalData();
    const bool ok = co_await std::move(task);
    // If the page closed during the upload, the upload still ran, but no bar is shown and no
    // signal is emitted.
    if (!self)
        co_return;
    self->setBusy(false);
    self->showBar(ok ? Texts::uploaded : Texts::uploadFailed, ok ? BarColor::green : BarColor::red);
    emit self->actionFinished();
}

// Download ----------------------------------------------------------------

void AjustesPage::askDownload() {
    // Refused while an action runs or while a confirmation is already up.
    if (m_busy || m_downloadDialog)
        return;
    auto* dialog = new ConfirmDialog(Texts::downloadTitle, Texts::downloadQuestion,
                                     QStringLiteral("Descargar"), window());
    dialog->setObjectName(QStringLiteral("downloadDialog"));
    dialog->setConfirmLook(ConfirmDialog::Look::filled, QColor::fromRgba(MaterialColors::orange));
    // The dialog is closed first; from then on the download's busy state guards against repeats.
    connect(dialog, &ConfirmDialog::confirmed, this, [this, dialog] {
        dialog->close();
        startDetached(download(), "Settings download");
    });
    m_downloadDialog = dialog;
    dialog->open();
}

QCoro::Task<void> AjustesPage::download() {
    QPointer<AjustesPage> self(this);
    setBusy(true);
    showBar(Texts::downloading, BarColor::white);
    auto task = SyncService::downloadCloudData();
    const bool ok = co_await std::move(task);
    if (!self)
        co_return;
    // On failure busy is cleared and the screen stays; only success leads to a restart.
    if (!ok) {
        self->setBusy(false);
        self->showBar(Texts::downloadFailed, BarColor::red);
        emit self->actionFinished();
        co_return;
    }
    // On success busy is left on, so nothing can start during the restartDelay before the restart.
    try {
        self->showBar(Texts::downloaded, BarColor::green);
        self->reloadAndRestart();
    } catch (const std::exception& e) {
        // The record is on disk; the restart reads it anew, so only the reload failed.
        qWarning().noquote() << "Reloading after the download failed:" << e.what();
        // Only the restart is scheduled here; the page is the timer's context, so it never fires
        // after the page is destroyed.
        QTimer::singleShot(restartDelay, self.data(), [page = self.data()] { Routes::restartAtGate(page); });
    }
    emit self->actionFinished();
}

// Demo school ---------------------------------------------------------------

void AjustesPage::startSeedDemo() {
    if (!m_busy)
        startDetached(seedDemo(), "Seeding the demo school");
}

QCoro::Task<void> AjustesPage::seedDemo() {
    QPointer<AjustesPage> self(this);
    setBusy(true);
    showBar(Texts::seeding, BarColor::teal);
    // The work below blocks the event loop: the busy state goes on the screen first.
    PaintFirst::paintNow(this);
    // Painting can outlive the page, so the page is checked again; there is no suspension after
    // this, so `this` is used directly below.
    if (!self)
        co_return;
    try {
        // A false return means the service refused, and the screen stays with an orange bar; on
        // true, busy stays on until the restart.
        if (!DemoSeederService::seedDemoSchool()) {
            setBusy(false);
            showBar(Texts::seedRefused, BarColor::orange);
        } else {
            showBar(Texts::seeded, BarColor::green);
            reloadAndRestart();
        }
    } catch (...) {
        setBusy(false);
        showBar(Texts::seedFailed + errorText(std::current_exception()), BarColor::red);
    }
    // Emitted after all three outcomes: refused, seeded or failed.
    emit actionFinished();
}

void AjustesPage::startRemoveDemo() {
    if (!m_busy)
        startDetached(removeDemo(), "Removing the demo school");
}

QCoro::Task<void> AjustesPage::removeDemo() {
    QPointer<AjustesPage> self(this);
    setBusy(true);
    showBar(Texts::removingDemo, BarColor::red);
    // The work below blocks the event loop: the busy state goes on the screen first.
    PaintFirst::paintNow(this);
    if (!self)
        co_return;
    try {
        // As with seeding, success keeps busy on until the restart, while a throw clears it and
        // shows the error.
        DemoSeederService::clearDemoSchool();
        showBar(Texts::demoRemoved, BarColor::green);
        reloadAndRestart();
    } catch (...) {
        setBusy(false);
        showBar(Texts::removeDemoFailed + errorText(std::current_exception()), BarColor::red);
    }
    emit actionFinished();
}

// Switch, state, palette, profile -------------------------------------------

void AjustesPage::onAutoSyncToggled(bool on) {
    // The member and the switch change before storing, so the switch shows the choice even when
    // storing it fails.
    m_autoSync = on;
    m_switch->setChecked(on);
    try {
        PreferencesService::setAutoSyncEnabled(on);
        showBar(on ? Texts::autoSyncOn : Texts::autoSyncOff, BarColor::white);
    } catch (const std::exception& e) {
        qWarning().noquote() << "The automatic-upload setting could not be stored:" << e.what();
        showBar(QStringLiteral("No se pudo guardar el ajuste: ") + QString::fromUtf8(e.what()),
                BarColor::red);
    }
}

void AjustesPage::onEstadoPicked(const QString& estado) {
    m_estado = estado;
    try {
        PreferencesService::saveEstadoMexico(estado);
        // The calendar is reloaded for the new state only after the state has been stored; a throw
        // from either call leaves m_estado already changed.
        AppStores::current().calendario().loadCalendarioByEstado(estado);
        showBar(Texts::estadoUpdated + estado, BarColor::green);
    } catch (const std::exception& e) {
        qWarning().noquote() << "The state could not be stored:" << e.what();
        showBar(QStringLiteral("No se pudo guardar el estado: ") + QString::fromUtf8(e.what()),
                BarColor::red);
    }
}

void AjustesPage::onPalettePicked(const QString& id) {
    // The grid shows the pick before setTheme runs, so it stays selected even when setTheme
    // throws.
    m_palettes->setSelectedId(id);
    try {
        AppStores::current().theme().setTheme(id);
    } catch (const std::exception& e) {
        // The palette is in force for this run; only remembering it failed.
        qWarning().noquote() << "The palette could not be stored:" << e.what();
    }
}

void AjustesPage::editProfile() {
    QPointer<AjustesPage> self(this);
    // The callback may run after the page is gone; it repaints only when the profile was saved and
    // the page still exists.
    Routes::openEditarPerfil(this, [self](bool saved) {
        if (saved && self)
            self->update();
    });
}

// Google link ---------------------------------------------------------------

void AjustesPage::startLinkGoogle() {
    if (!m_busy)
        startDetached(linkGoogle(), "Linking a Google account");
}

QCoro::Task<void> AjustesPage::linkGoogle() {
    QPointer<AjustesPage> self(this);
    setBusy(true);
    try {
        // The browser may come back with another teacher's session, and the
        // record tied to its account would then be wiped: nothing unsent
        // may be at stake without the teacher's word.
        SignOutService::ConfirmDiscard confirm = [self]() {
            // The confirmation receives the page through the QPointer, so it gets null if the page
            // has closed by the time it is asked.
            return askLinkDespiteUnsentChanges(self.data());
        };
        auto secure = SignOutService::secureUnsentChanges(QPointer<QObject>(self.data()), std::move(confirm));
        // A false result skips the link quietly, with no bar; busy is still cleared below.
        const bool goOn = co_await std::move(secure);
        if (!self)
            co_return;
        if (goOn) {
            // Any throw from the link, or from securing unsent changes, lands in the catch and
            // shows its text after "Error al vincular cuenta: ".
            auto link = AccountService::linkGoogle(AccountService::signInReturnLink());
            co_await std::move(link);
        }
    } catch (...) {
        // The page may already be gone in the catch, so the bar is shown only through a live
        // pointer.
        if (self)
            self->showBar(Texts::linkFailed + errorText(std::current_exception()), BarColor::red);
    }
    if (!self)
        co_return;
    // Busy is cleared whether the link went ahead, was skipped or failed.
    self->setBusy(false);
    emit self->actionFinished();
}

// Error report --------------------------------------------------------------

void AjustesPage::startErrorReport() {
    if (!m_busy)
        startDetached(errorReport(), "Sending the error report");
}

QCoro::Task<void> AjustesPage::errorReport() {
    QPointer<AjustesPage> self(this);
    setBusy(true);
    showBar(Texts::reporting, BarColor::white);
    auto task = LoggingService::uploadLogsToSupabase();
    const bool ok = co_await std::move(task);
    if (!self)
        co_return;
    self->setBusy(false);
    if (ok) {
        self->showBar(Texts::reported, BarColor::green);
        // The manual report is logged only after the upload succeeded.
        LoggingService::log(Texts::reportLogged, LogLevel::info);
    } else {
        self->showBar(Texts::reportFailed, BarColor::red);
    }
    emit self->actionFinished();
}

// Trimester dates -----------------------------------------------------------

void AjustesPage::openDatesDialog() {
    // This dialog does not check m_busy when it opens; instead, each save request checks it.
    if (m_datesDialog)
        return;
    CalendarioEscolar base;
    std::optional<CentroTrabajo> escuela;
    std::array<RangoFechas, 3> rangos;
    try {
        AppStores& stores = AppStores::current();
        const CalendarioProvider& calendario = stores.calendario();
        // With no loaded calendar the fallback calendar is used as the base, so the dialog still
        // has dates to show.
        base = calendario.calendario() ? *calendario.calendario() : CalendarioEscolar::fallback();
        // Ranges are computed only when a school exists; without one the function returns below
        // before they are used.
        escuela = escuelaDestino(stores.centros().centros(), calendario.centroCargado(), base);
        if (escuela)
            rangos = rangosDe(base);
    } catch (const std::exception& e) {
        qWarning().noquote() << "The trimester dates could not be prepared:" << e.what();
        showBar(Texts::datesFailed + QString::fromUtf8(e.what()), BarColor::red);
        return;
    }
    if (!escuela) {
        showBar(Texts::noSchool, BarColor::red);
        return;
    }
    auto* dialog = new TrimestreDatesDialog(rangos, window());
    // The dialog deletes itself when it closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The school's id and the base calendar are copied into the handler, so every save from this
    // dialog uses them as they were when it opened.
    const QString centroId = escuela->id;
    connect(dialog, &TrimestreDatesDialog::saveRequested, this,
            [this, centroId, base](const std::array<RangoFechas, 3>& r) {
                // Save requests that arrive while an action runs are dropped.
                if (!m_busy)
                    startDetached(saveDates(centroId, base, r), "Saving the trimester dates");
            });
    m_datesDialog = dialog;
    dialog->open();
}

QCoro::Task<void> AjustesPage::saveDates(QString centroTrabajoId, CalendarioEscolar base,
                                         std::array<RangoFechas, 3> rangos) {
    QPointer<AjustesPage> self(this);
    setBusy(true);
    // The work below blocks the event loop: the busy state goes on the screen first.
    PaintFirst::paintNow(this);
    if (!self)
        co_return;
    try {
        const CalendarioEscolar nuevo =
            calendarioEscuela(base, centroTrabajoId, rangos, Platform::clock().now());
        // The dialog is accepted only after storing succeeds; on a throw it stays open with the
        // dates, so the teacher can retry.
        AppStores::current().calendario().saveCalendarioEscuela(centroTrabajoId, nuevo);
        if (m_datesDialog)
            m_datesDialog->accept();
        // Saved on this machine only: the cloud gets it with the next upload.
        showBar(Texts::datesSaved, BarColor::green);
    } catch (...) {
        showBar(Texts::datesFailed + errorText(std::current_exception()), BarColor::red);
    }
    // Busy is cleared after both success and failure; saving dates never restarts.
    setBusy(false);
    emit actionFinished();
}

// Local storage -------------------------------------------------------------

void AjustesPage::openStorageDialog() {
    if (m_busy || m_storageDialog)
        return;
    auto* dialog = new StorageDialog(window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this,
            [this, dialog] { startDetached(clearStorage(dialog->choice()), "Clearing local storage"); });
    m_storageDialog = dialog;
    dialog->open();
}

QCoro::Task<void> AjustesPage::clearStorage(StorageChoice choice) {
    QPointer<AjustesPage> self(this);
    setBusy(true);
    // The work below blocks the event loop: the busy state goes on the screen first.
    PaintFirst::paintNow(this);
    if (!self)
        co_return;
    try {
        // The steps run in a fixed order: video cache, then preferences, then the local record. A
        // throw skips the remaining steps and shows a generic bar; the error's text goes only to
        // the log.
        if (choice.videoCache) {
            auto task = StorageActions::clearVideoCache();
            // This await can outlive the page, so every later step checks self.
            co_await std::move(task);
            LoggingService::log(Texts::videoCacheLog, LogLevel::info);
        }
        if (choice.preferences) {
            // After the reset, the defaults are mirrored into the members, switch, drop-down,
            // theme and calendar; if the page is gone only the log is written.
            StorageActions::resetAppPreferences();
            if (self) {
                self->m_autoSync = true;
                self->m_switch->setChecked(true);
                self->m_estado = PreferencesService::defaultEstado;
                self->m_estadoDropdown->setValue(PreferencesService::defaultEstado);
                AppStores::current().theme().setTheme(defaultThemeId);
                AppStores::current().calendario().loadCalendarioByEstado(PreferencesService::defaultEstado);
            }
            LoggingService::log(Texts::preferencesLog, LogLevel::info);
        }
        // wipeLocalRecord is a member, so the wipe runs only while the page exists; it ends in
        // reload and restart.
        if (choice.localRecord && self) {
            auto task = self->wipeLocalRecord();
            co_await std::move(task);
            LoggingService::log(Texts::localRecordLog, LogLevel::warning);
        }
        if (self)
            self->showBar(Texts::cleaned, BarColor::green);
    } catch (...) {
        // The text is taken before the page is checked, so the log gets it even when the page is
        // gone.
        const QString error = errorText(std::current_exception());
        if (self)
            self->showBar(Texts::cleanFailed, BarColor::red);
        LoggingService::log(Texts::cleanFailedLog + error, LogLevel::error);
    }
    if (!self)
        co_return;
    self->setBusy(false);
    emit self->actionFinished();
}

QCoro::Task<void> AjustesPage::wipeLocalRecord() {
    QPointer<AjustesPage> self(this);
    // An automatic upload or the dashboard's first download may hold the
    // flag; the wipe waits for it and takes the flag in the same turn, so
    // neither loses its guard and none starts meanwhile.
    while (SyncService::isSyncing()) {
        // Syncing is checked again after each wake, since another sync may have started before
        // this coroutine resumed.
        auto wait = SyncService::waitUntilIdle();
        co_await std::move(wait);
    }
    // The throw goes to clearStorage's catch, which logs it.
    if (!self)
        throw std::runtime_error("la pantalla se cerró antes de borrar");
    SyncNotifier& flag = SyncService::syncingNotifier();
    // Remembers whether this call raised the flag, so that it lowers only a flag it raised.
    const bool setHere = !flag.value();
    flag.setValue(true);
    try {
        // The clear and reload run under the flag; on a throw the flag is restored and the error
        // passed up.
        StorageActions::clearLocalRecord();
        self->reloadAndRestart();
    } catch (...) {
        if (setHere)
            flag.setValue(false);
        throw;
    }
    // The flag comes down right away; the restart itself only fires later, from reloadAndRestart's
    // timer.
    if (setHere)
        flag.setValue(false);
}
