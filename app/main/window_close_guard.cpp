#include "main/window_close_guard.h"

#include "services/auto_upload_service.h"
#include "services/sync_service.h"
#include "utils/detached.h"

#include "engine/method_channel.h"
#include "plugins/window_manager/window_manager_client.h"

#include <QDeadlineTimer>

#include <qcoro/qcorosignal.h>

#include <cstdio>

namespace {

using plumaris::engine::MethodReply;

std::chrono::milliseconds& bound() {
    static std::chrono::milliseconds value = WindowCloseGuard::kWaitBound;
    return value;
}

void console(const QString& text) {
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    std::fflush(stderr);
}

// Whether the window came back (a second start) while the close waited:
// then the program stays and the transfer simply goes on.
bool shownAgain(const QPointer<QWidget>& root) {
    return root && root->window() && root->window()->isVisible();
}

// Asks every automatic upload under the interface; true when one of them
// still owes an upload once the running transfer ends.
bool tellClosing(const QPointer<QWidget>& root) {
    bool owed = false;
    if (root) {
        const auto services = root->findChildren<AutoUploadService*>();
        for (AutoUploadService* service : services)
            owed = service->onWindowClosing() || owed;
    }
    return owed;
}

QCoro::Task<void> idleOrPast(const QDeadlineTimer& deadline) {
    while (SyncService::isSyncing() && !deadline.hasExpired()) {
        auto changed = qCoro(&SyncService::syncingNotifier(), &SyncNotifier::changed,
                             std::chrono::milliseconds(deadline.remainingTime()));
        co_await std::move(changed);
    }
}

// One bound from the close for everything: the transfer that ran, then the
// upload it left owed.
QCoro::Task<void> answerWhenIdle(MethodReply reply, QPointer<QWidget> root, bool owedAfter) {
    const QDeadlineTimer deadline(bound());
    co_await idleOrPast(deadline);
    if (owedAfter && !SyncService::isSyncing() && !deadline.hasExpired() && !shownAgain(root)) {
        tellClosing(root);
        co_await idleOrPast(deadline);
    }
    if (SyncService::isSyncing() && !shownAgain(root))
        console(
            QStringLiteral("La sincronización no terminó antes del cierre; los cambios siguen en este equipo "
                           "y se subirán en el próximo inicio."));
    reply.success();
}

void onWindowClose(const MethodReply& reply, const QPointer<QWidget>& root) {
    const bool owedAfter = tellClosing(root);
    if (!SyncService::isSyncing()) {
        reply.success();
        return;
    }
    startDetached(answerWhenIdle(reply, root, owedAfter), "Waiting for the upload before the end");
}

} // namespace

void WindowCloseGuard::install(plumaris::engine::BinaryMessenger* messenger, QWidget* root) {
    const plumaris::plugins::WindowManagerClient windows(messenger);
    const QPointer<QWidget> guarded(root);
    windows.setCloseHandler([guarded](const MethodReply& reply) { onWindowClose(reply, guarded); });
}

std::chrono::milliseconds WindowCloseGuard::waitBound() {
    return bound();
}

void WindowCloseGuard::setWaitBoundForTesting(std::chrono::milliseconds value) {
    bound() = value;
}
