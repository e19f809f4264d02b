/*
 * Drives the automatic upload: a repeating timer, and the platform's or the window's reports of
 * the application going away, each call askForUpload. That emits uploadAsked and starts a detached
 * upload coroutine, which checks the setting and awaits the sync service's upload. An upload begun
 * with the window away sets m_awayUploadRunning until it ends, and onWindowClosing reads that flag
 * to decide whether closing must wait for a running sync.
 */
#include "services/auto_upload_service.h"

#include "services/preferences_service.h"
#include "services/sync_service.h"
#include "utils/detached.h"

#include <QScopeGuard>

AutoUploadService::AutoUploadService(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("autoUploadService"));
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("autoSyncTimer"));
    m_timer->setInterval(intervalMs);
    connect(m_timer, &QTimer::timeout, this, &AutoUploadService::askForUpload);
    m_timer->start();
}

AutoUploadService::Lifecycle AutoUploadService::lifecycleOf(Qt::ApplicationState state) {
    switch (state) {
    case Qt::ApplicationSuspended:
        return Lifecycle::paused;
    case Qt::ApplicationHidden:
        return Lifecycle::hidden;
    case Qt::ApplicationInactive:
        return Lifecycle::inactive;
    case Qt::ApplicationActive:
        break;
    }
    // Active, and any state the switch does not list, maps to resumed, which asks for nothing.
    return Lifecycle::resumed;
}

void AutoUploadService::onApplicationStateChanged(Qt::ApplicationState state) {
    onLifecycleChanged(lifecycleOf(state));
}

void AutoUploadService::onLifecycleChanged(Lifecycle state) {
    if (state == Lifecycle::paused || state == Lifecycle::hidden)
        askForUpload();
}

void AutoUploadService::setWindowAway(bool away) {
    // A repeated report of the same state returns here, so a minimise that brings both a state
    // change and a hide asks only once.
    if (away == m_windowAway)
        return;
    m_windowAway = away;
    if (away)
        onLifecycleChanged(Lifecycle::hidden);
}

bool AutoUploadService::onWindowClosing() {
    // A sync this service began with the window away answers false (nothing owed); any other
    // running sync answers true, so the caller waits and calls again.
    if (SyncService::isSyncing())
        return !m_awayUploadRunning;
    bool owed = false;
    try {
        owed = SyncService::hasUnsentChanges();
    } catch (...) {
        // An unreadable store has nothing to send either.
    }
    if (owed)
        askForUpload();
    return false;
}

void AutoUploadService::askForUpload() {
    emit uploadAsked();
    // The coroutine gets a QPointer rather than this, so after its await it can tell whether the
    // service was destroyed.
    startDetached(upload(QPointer<AutoUploadService>(this)), "Automatic upload");
}

// The setting is read at each request: switching it off in the settings
// stops the next upload without touching the timer.
QCoro::Task<void> AutoUploadService::upload(QPointer<AutoUploadService> self) {
    if (!PreferencesService::isAutoSyncEnabled())
        co_return;
    // Idle now, the sync runs this request's upload (if anything changed)
    // until the await below ends.
    const bool away = self && self->m_windowAway && !SyncService::isSyncing();
    if (away)
        self->m_awayUploadRunning = true;
    // The guard clears the flag however the await ends, an exception included, and touches it only
    // while the service still exists.
    auto clear = qScopeGuard([&self, away] {
        if (away && self)
            self->m_awayUploadRunning = false;
    });
    co_await SyncService::autoUploadIfNeeded();
}
