/*
 * Runs a void coroutine that no caller awaits: guarded awaits it and turns any exception that
 * escapes into one critical log line naming the job.
 */
#include "detached.h"

#include <QDebug>
#include <QString>

#include <exception>

namespace {

QCoro::Task<void> guarded(QCoro::Task<void> task, const char* what) {
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        qCritical().noquote() << QString::fromUtf8(what) << "failed:" << QString::fromUtf8(e.what());
    } catch (...) {
        qCritical().noquote() << QString::fromUtf8(what) << "failed with an unknown error";
    }
}

} // namespace

void startDetached(QCoro::Task<void> task, const char* what) {
    guarded(std::move(task), what);
}
