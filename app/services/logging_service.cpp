#include "logging_service.h"

#include "services/platform.h"
#include "utils/error_text.h"

#include "plugins/application_info/application_info_client.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace {

struct LogState {
    QString file; // empty until init has chosen it
    bool initialized = false;
};

LogState& state() {
    static LogState s;
    return s;
}

// Messages of the logging machinery itself. They go to stderr directly,
// not through qWarning(), because the error hook forwards Qt's messages
// into this very log.
void console(const QString& text) {
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

// Set while this thread is inside the service: anything that logs from in
// there (a clock, a Qt message raised by the file code and forwarded by
// the error hook) goes to stderr instead of re-entering.
thread_local bool t_inside = false;

class Inside {
public:
    Inside() { t_inside = true; }
    ~Inside() { t_inside = false; }
    Inside(const Inside&) = delete;
    Inside& operator=(const Inside&) = delete;
};

// The error hook may report from Qt's own worker threads.
std::recursive_mutex& mutex() {
    static std::recursive_mutex m;
    return m;
}

QString formatEntry(const QDateTime& now, const QString& message, LogLevel level, const QString& error,
                    const QString& stackTrace) {
    QString entry = QLatin1Char('[') + now.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("] [") +
                    toString(level) + QStringLiteral("] ") + message;
    if (!error.isEmpty())
        entry += QStringLiteral("\nError: ") + error;
    if (!stackTrace.isEmpty())
        entry += QStringLiteral("\nStacktrace:\n") + stackTrace;
    entry += QLatin1Char('\n');
    return entry;
}

// One whole entry in one write, on disk before returning.
void append(const QString& path, const QString& entry) {
    if (path.isEmpty())
        return;
    QFile file(path);
    const QByteArray bytes = entry.toUtf8();
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Append) && file.write(bytes) == bytes.size() &&
              file.flush();
#if defined(Q_OS_UNIX)
    if (ok && ::fsync(file.handle()) != 0)
        ok = false;
#endif
    if (!ok)
        console(QStringLiteral("Fallo al escribir en log: ") + path + QStringLiteral(": ") +
                file.errorString());
}

struct AppInfo {
    QString version;
    QString buildNumber;
};

QString bannerText(const AppInfo& info) {
    return QStringLiteral("=== INICIO DE SESIÓN DE APLICACIÓN - Versión ") + info.version + QLatin1Char('+') +
           info.buildNumber + QStringLiteral(" ===");
}

// Deletes every ".log" file of the folder that is six or more whole days
// old by its modification time.
void rotate(const QString& folder) {
    constexpr qint64 kMsPerDay = 86'400'000;
    try {
        const QDateTime now = Platform::clock().now();
        const QFileInfoList entries =
            QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
        for (const QFileInfo& entry : entries) {
            if (!entry.filePath().endsWith(QLatin1String(".log")))
                continue;
            const QDateTime modified = entry.lastModified();
            if (!modified.isValid())
                throw std::runtime_error(
                    QString(QStringLiteral("no modification time for ") + entry.filePath()).toStdString());
            const qint64 ageDays = modified.msecsTo(now) / kMsPerDay;
            if (ageDays < 6)
                continue;
            QFile file(entry.filePath());
            if (!file.remove())
                throw std::runtime_error(
                    QString(entry.filePath() + QStringLiteral(": ") + file.errorString()).toStdString());
            console(QStringLiteral("Log antiguo eliminado: ") + entry.filePath());
        }
    } catch (...) {
        console(QStringLiteral("Error rotando logs: ") + ErrorText::describe(std::current_exception()));
    }
}

void initLocked(const AppInfo* given) {
    LogState& s = state();
    if (s.initialized)
        return;
    try {
        const QString folder = LoggingService::logFolder();
        if (QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).isEmpty())
            throw std::runtime_error("no application-support folder");
        if (!QDir().mkpath(folder))
            throw std::runtime_error(QString(QStringLiteral("cannot create ") + folder).toStdString());
        // The first append creates it.
        s.file = QDir(folder).filePath(QStringLiteral("plumaris_") +
                                       Platform::clock().today().toString(QStringLiteral("yyyy-MM-dd")) +
                                       QStringLiteral(".log"));
        rotate(folder);
        s.initialized = true;
        if (given) {
            append(s.file, formatEntry(Platform::clock().now(), bannerText(*given), LogLevel::info, {}, {}));
            return;
        }
        // The host answers within the call, so the banner is normally
        // written before init() returns; should it ever answer later, the
        // banner follows when it does.
        QCoro::Task<plumaris::plugins::ApplicationInfo> pending =
            plumaris::plugins::ApplicationInfoClient(Platform::messenger()).get();
        if (pending.isReady()) {
            const plumaris::plugins::ApplicationInfo info = pending.operator co_await().await_resume();
            append(s.file, formatEntry(Platform::clock().now(), bannerText({info.version, info.buildNumber}),
                                       LogLevel::info, {}, {}));
        } else {
            // Both tasks live on until the answer comes (the second refers
            // to the first).
            static std::optional<QCoro::Task<plumaris::plugins::ApplicationInfo>> asked;
            static std::optional<QCoro::Task<>> banner;
            asked.emplace(std::move(pending));
            banner.emplace(asked->then(
                [](const plumaris::plugins::ApplicationInfo& info) {
                    LoggingService::log(bannerText({info.version, info.buildNumber}));
                },
                [](const std::exception& e) {
                    console(QStringLiteral("Error inicializando LoggingService: ") +
                            QString::fromUtf8(e.what()));
                }));
        }
    } catch (...) {
        console(QStringLiteral("Error inicializando LoggingService: ") + ErrorText::describe(std::current_exception()));
    }
}

} // namespace

QString toString(LogLevel level) {
    switch (level) {
    case LogLevel::info:
        return QStringLiteral("INFO");
    case LogLevel::warning:
        return QStringLiteral("WARNING");
    case LogLevel::error:
        return QStringLiteral("ERROR");
    }
    return QStringLiteral("INFO");
}

void LoggingService::init() {
    if (t_inside)
        return;
    const Inside inside;
    const std::lock_guard lock(mutex());
    initLocked(nullptr);
}

void LoggingService::init(const QString& version, const QString& buildNumber) {
    if (t_inside)
        return;
    const Inside inside;
    const std::lock_guard lock(mutex());
    const AppInfo info{version, buildNumber};
    initLocked(&info);
}

void LoggingService::log(const QString& message, LogLevel level, const QString& error,
                         const QString& stackTrace) {
    if (t_inside) {
        // Something inside the service tried to log: say it on the console
        // and go no deeper.
        console(formatEntry(QDateTime::currentDateTime(), message, level, error, stackTrace).chopped(1));
        return;
    }
    const Inside inside;
    try {
        const std::lock_guard lock(mutex());
        initLocked(nullptr);
        append(state().file, formatEntry(Platform::clock().now(), message, level, error, stackTrace));
    } catch (...) {
        console(QStringLiteral("Fallo al escribir en log: ") + ErrorText::describe(std::current_exception()));
    }
}

QString LoggingService::logFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("logs"));
}

QString LoggingService::currentLogFile() {
    const std::lock_guard lock(mutex());
    return state().file;
}

bool LoggingService::isInitialized() {
    const std::lock_guard lock(mutex());
    return state().initialized;
}

void LoggingService::resetForTesting() {
    const std::lock_guard lock(mutex());
    state() = LogState{};
}
