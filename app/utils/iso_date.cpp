/*
 * Reads and writes ISO 8601 date and time text without going through QDateTime's own parser. parse
 * checks the text character by character with digitsAt and builds the date and time. It returns
 * local midnight for a date alone, local time for a time without a zone, and UTC for a time with Z
 * or an offset; isWritable rejects any result outside the years 1 to 9999. The format functions
 * mirror this: local values are written bare, and all others as UTC with a Z.
 */
#include "utils/iso_date.h"

#include <QHash>
#include <QTimeZone>

#include <cstdlib>

#include <cstdio>

namespace {

// Reads exactly count ASCII digits, with no sign or spaces; running past the end fails rather than
// reading fewer digits.
bool digitsAt(std::string_view s, size_t pos, size_t count, int* out) {
    if (pos + count > s.size())
        return false;
    int value = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        const char c = s[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    *out = value;
    return true;
}

// A local wall-clock time that the zone skips (spring forward) is moved on
// by the length of the gap, as a clock would read it.
QDateTime localDateTime(const QDate& date, const QTime& time) {
    QDateTime result(date, time);
    if (result.isValid())
        return result;
    // Example: a zone at UTC−6 jumps from 02:00 to 03:00. 02:30 is read as UTC and shifted by the
    // day's starting offset of six hours, so it lands on 08:30 UTC, which the clock shows as
    // 03:30.
    const qint64 naive = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    const int offsetBefore = date.startOfDay().offsetFromUtc();
    return QDateTime::fromMSecsSinceEpoch(naive - qint64(offsetBefore) * 1000);
}

// Local midnight of a date. Looking it up goes through the C library's zone
// code (which re-reads the zone file) for every call, and a stored list has
// thousands of records on a few hundred dates, so the answers are kept. A
// change of TZ (tests switch it) starts the table afresh.
QDateTime startOfDayCached(const QDate& date) {
    // The table is kept per thread, so it needs no lock; it is emptied once it passes 4096 dates,
    // which bounds its size.
    thread_local QHash<QDate, QDateTime> cache;
    thread_local QByteArray cachedZone;
    const char* zone = std::getenv("TZ");
    const QByteArray currentZone = zone ? QByteArray(zone) : QByteArray();
    if (currentZone != cachedZone || cache.size() > 4096) {
        cache.clear();
        cachedZone = currentZone;
    }
    auto it = cache.constFind(date);
    if (it == cache.constEnd())
        it = cache.insert(date, date.startOfDay());
    return *it;
}

} // namespace

std::optional<QDateTime> IsoDate::parse(std::string_view s) {
    int year = 0, month = 0, day = 0;
    // digitsAt has already confirmed four characters for the year, and the size check then lets
    // the separators at 4 and 7 be read in bounds.
    if (!digitsAt(s, 0, 4, &year) || s.size() < 10 || s[4] != '-' || !digitsAt(s, 5, 2, &month) || s[7] != '-'
        || !digitsAt(s, 8, 2, &day))
        return std::nullopt;
    // QDate rejects impossible days such as February 30.
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    if (s.size() == 10)
        return startOfDayCached(date);

    if (s[10] != 'T' && s[10] != 't' && s[10] != ' ')
        return std::nullopt;
    size_t pos = 11;
    int hour = 0, minute = 0, second = 0, msec = 0;
    // Hours and minutes are required; seconds and a fraction are optional.
    if (!digitsAt(s, pos, 2, &hour) || pos + 2 >= s.size() || s[pos + 2] != ':' || !digitsAt(s, pos + 3, 2, &minute))
        return std::nullopt;
    pos += 5;
    if (pos < s.size() && s[pos] == ':') {
        if (!digitsAt(s, pos + 1, 2, &second))
            return std::nullopt;
        pos += 3;
        if (pos < s.size() && (s[pos] == '.' || s[pos] == ',')) {
            ++pos;
            size_t digits = 0;
            int scale = 100;
            while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
                // Only the first three fraction digits count and the rest are truncated, so
                // ".1239" gives 123 ms.
                if (digits < 3) {
                    msec += (s[pos] - '0') * scale;
                    scale /= 10;
                }
                ++digits;
                ++pos;
            }
            if (digits == 0 || digits > 9)
                return std::nullopt;
        }
    }
    const QTime time(hour, minute, second, msec);
    // Hour 24 and second 60 fail here.
    if (!time.isValid())
        return std::nullopt;

    if (pos == s.size()) {
        QDateTime local = localDateTime(date, time);
        if (!isWritable(local))
            return std::nullopt;
        return local;
    }

    int offsetSeconds = 0;
    if (s[pos] == 'Z' || s[pos] == 'z') {
        if (pos + 1 != s.size())
            return std::nullopt;
    } else if (s[pos] == '+' || s[pos] == '-') {
        const int sign = s[pos] == '-' ? -1 : 1;
        int oh = 0, om = 0;
        if (!digitsAt(s, pos + 1, 2, &oh))
            return std::nullopt;
        size_t rest = pos + 3;
        if (rest < s.size() && s[rest] == ':')
            ++rest;
        if (rest < s.size()) {
            if (!digitsAt(s, rest, 2, &om) || rest + 2 != s.size())
                return std::nullopt;
        } else if (s[rest - 1] == ':') {
            return std::nullopt;
        }
        if (oh > 23 || om > 59)
            return std::nullopt;
        offsetSeconds = sign * (oh * 3600 + om * 60);
    } else {
        return std::nullopt;
    }
    // The wall time is read as UTC and then moved back by the offset, so "10:00-06:00" becomes
    // 16:00 UTC.
    QDateTime utc(date, time, Qt::UTC);
    if (offsetSeconds != 0)
        utc = utc.addSecs(-offsetSeconds);
    if (!isWritable(utc))
        return std::nullopt;
    return utc;
}

QDateTime IsoDate::startOfDay(const QDate& day) { return startOfDayCached(day); }

bool IsoDate::isWritable(const QDate& value) { return value.isValid() && value.year() >= 1 && value.year() <= 9999; }

bool IsoDate::isWritable(const QDateTime& value) {
    if (!value.isValid())
        return false;
    // A local value is judged by its local date and any other by its UTC date, which is the same
    // date formatUtf8 writes.
    return isWritable(value.timeSpec() == Qt::LocalTime ? value.date() : value.toUTC().date());
}

std::optional<QDateTime> IsoDate::parse(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // Any non-ASCII character becomes more than one byte and fails the digit or separator checks.
    return parse(std::string_view(utf8.constData(), size_t(utf8.size())));
}

QString IsoDate::format(const QDateTime& value) { return QString::fromStdString(formatUtf8(value)); }

QString IsoDate::formatDate(const QDateTime& value) { return formatDate(value.date()); }

QString IsoDate::formatDate(const QDate& value) { return QString::fromStdString(formatDateUtf8(value)); }

std::string IsoDate::formatDateUtf8(const QDate& date) {
    if (!date.isValid())
        return {};
    char buffer[32];
    // %04d pads years below 1000 to four digits, as in 0999-01-01.
    const int n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date.year(), date.month(), date.day());
    return std::string(buffer, size_t(n));
}

std::string IsoDate::formatUtf8(const QDateTime& value) {
    if (!value.isValid())
        return {};
    // The system stores local time; anything else is written as UTC.
    const bool local = value.timeSpec() == Qt::LocalTime;
    const QDateTime shown = local ? value : value.toUTC();
    const QDate d = shown.date();
    const QTime t = shown.time();
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%s", d.year(), d.month(),
                                d.day(), t.hour(), t.minute(), t.second(), t.msec(), local ? "" : "Z");
    return std::string(buffer, size_t(n));
}
