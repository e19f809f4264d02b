#pragma once

#include <QDateTime>
#include <QString>

namespace plumaris::supabase {

// Reads the date-time forms the service sends: ISO-8601 with "T" or a
// blank, 0 to 9 fraction digits, and "Z", "+HH:MM", "+HHMM", "+HH" or no
// zone (read as UTC). Anything else gives an invalid QDateTime. The result
// is in UTC.
QDateTime parseTimestamp(const QString& text);

} // namespace plumaris::supabase
