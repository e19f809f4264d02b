#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

enum class LogLevel {
    info,
    warning,
    error,
};

// "INFO", "WARNING", "ERROR".
QString toString(LogLevel level);

// The application's technical log: one UTF-8 file per day,
// "plumaris_yyyy-MM-dd.log" in the "logs" folder of the application-support
// directory, chosen once at initialisation (a run past midnight keeps the
// file of the day it started). Class-wide. Logging never disturbs its
// caller: its own failures go to stderr only, never back into the log.
class LoggingService {
public:
    LoggingService() = delete;

    // Chooses the day's file, deletes ".log" files six or more whole days
    // old and writes the session banner with the version and build number
    // that the application-information facility reports. Later calls do
    // nothing; never throws.
    static void init();
    // The same with the version and build number given by the caller.
    static void init(const QString& version, const QString& buildNumber);

    // Appends "[HH:mm:ss] [LEVEL] message", then "\nError: " and the error
    // and "\nStacktrace:\n" and the trace when given, in one write flushed
    // to disk before it returns. Initialises first when needed. Never
    // throws.
    static void log(const QString& message, LogLevel level = LogLevel::info, const QString& error = {},
                    const QString& stackTrace = {});

    // The folder of the log files (whether or not it exists yet).
    static QString logFolder();
    // The day's file, or empty while none was chosen.
    static QString currentLogFile();
    static bool isInitialized();

    // Uploads the day's file to "app_data/error_reports/<user id>/<file name>",
    // replacing an earlier upload of that day. False when no file was chosen
    // or written yet, nobody is signed in, or the upload failed. Never throws.
    static QCoro::Task<bool> uploadLogsToSupabase();

    // Forgets the day's file and the initialised flag, as at process
    // start. For tests.
    static void resetForTesting();
};
