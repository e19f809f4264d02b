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

QCoro::Task<void> answerWhenIdle(MethodReply reply, QPointer<QWidget> root) {
    const QDeadlineTimer deadline(bound());
    while (SyncService::isSyncing() && !deadline.hasExpired()) {
        auto changed = qCoro(&SyncService::syncingNotifier(), &SyncNotifier::changed,
                             std::chrono::milliseconds(deadline.remainingTime()));
        co_await std::move(changed);
    }
    // Shown again meanwhile, the program stays and the transfer simply
    // goes on: nothing to say then.
    const bool stays = root && root->window() && root->window()->isVisible();
    if (SyncService::isSyncing() && !stays)
        console(
            QStringLiteral("La sincronización no terminó antes del cierre; los cambios siguen en este equipo "
                           "y se subirán en el próximo inicio."));
    reply.success();
}

void onWindowClose(const MethodReply& reply, const QPointer<QWidget>& root) {
    if (root) {
        const auto services = root->findChildren<AutoUploadService*>();
        for (AutoUploadService* service : services)
            service->onWindowClosing();
    }
    if (!SyncService::isSyncing()) {
        reply.success();
        return;
    }
    startDetached(answerWhenIdle(reply, root), "Waiting for the upload before the end");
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
