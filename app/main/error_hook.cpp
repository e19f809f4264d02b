/*
 * Installs a Qt message handler that passes every message to the handler it replaced, or prints it
 * when there was none. It also logs critical and fatal messages through LoggingService with their
 * source location. A flag keeps install from running twice, and a per-thread flag keeps a log
 * write from re-entering the handler.
 */
#include "error_hook.h"

#include "services/logging_service.h"

#include <QtGlobal>

#include <cstdio>

namespace {

QtMessageHandler g_previous = nullptr;
bool g_installed = false;
// A log write that itself makes Qt complain must not loop back in here.
thread_local bool t_inHook = false;

void toConsole(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (g_previous) {
        g_previous(type, context, message);
        return;
    }
    // With no earlier handler, the text goes through qFormatLogMessage, so Qt's message pattern
    // still applies.
    const QString line = qFormatLogMessage(type, context, message);
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

QString whereFrom(const QMessageLogContext& context) {
    // Without a file name the location is empty, even when a line or function is set.
    if (!context.file)
        return {};
    QString where = QString::fromUtf8(context.file) + u':' + QString::number(context.line);
    if (context.function)
        where += QStringLiteral(" (") + QString::fromUtf8(context.function) + u')';
    return where;
}

void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    toConsole(type, context, message);
    if ((type != QtCriticalMsg && type != QtFatalMsg) || t_inHook)
        return;
    t_inHook = true;
    LoggingService::log(ErrorHook::errorPrefix + message, LogLevel::error, message, whereFrom(context));
    t_inHook = false;
}

} // namespace

namespace ErrorHook {

void install() {
    if (g_installed)
        return;
    g_installed = true;
    g_previous = qInstallMessageHandler(handle);
}

bool isInstalled() {
    return g_installed;
}

} // namespace ErrorHook
