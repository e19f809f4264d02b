// What the readers reach outside themselves, fixed for fuzzing: one moment
// of reading (so a calendar read twice gives the same text) and a log that
// goes nowhere.
#include "services/logging_service.h"
#include "services/platform.h"

Clock& Platform::clock() {
    static FixedClock clock(QDateTime(QDate(2025, 10, 6), QTime(9, 41, 7, 5)));
    return clock;
}

void LoggingService::log(const QString&, LogLevel, const QString&, const QString&) {}
