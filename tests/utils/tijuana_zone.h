#pragma once

// Puts the process in the Tijuana zone before anything reads local time, so
// the test means the same when run directly as under ctest (which sets TZ too).

#include <QByteArray>
#include <QtGlobal>

#include <time.h>

namespace {
const bool kTijuanaZone = [] {
    qputenv("TZ", QByteArrayLiteral("America/Tijuana"));
    tzset();
    return true;
}();
} // namespace
