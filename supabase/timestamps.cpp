/*
 * Parses a service timestamp with one regular-expression match, then builds the date, clock,
 * milliseconds and zone offset from the captured groups and converts the result to UTC. Any group
 * that fails to parse or is out of range gives an invalid QDateTime.
 */
#include "supabase/timestamps.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace plumaris::supabase {

QDateTime parseTimestamp(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4}-\d{2}-\d{2})[T ](\d{2}:\d{2})(?::(\d{2}))?(?:[.,](\d{1,9}))?\s*(Z|z|[+-]\d{2}(?::?\d{2})?)?$)"));
    const auto m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return {};
    const QDate date = QDate::fromString(m.captured(1), Qt::ISODate);
    // Seconds are optional: "10:15" is read as 10:15:00.
    QString clock =
        m.captured(2) + QLatin1Char(':') + (m.captured(3).isEmpty() ? QStringLiteral("00") : m.captured(3));
    const QTime hms = QTime::fromString(clock, QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !hms.isValid())
        return {};
    // Only milliseconds are kept: ".5" is padded to "500" and ".1234567" is cut to "123".
    QString fraction = m.captured(4).left(3);
    while (fraction.size() < 3)
        fraction.append(QLatin1Char('0'));
    const QTime time = hms.addMSecs(fraction.toInt());

    int offsetSeconds = 0;
    const QString zone = m.captured(5);
    if (!zone.isEmpty() && zone.compare(QLatin1String("Z"), Qt::CaseInsensitive) != 0) {
        QString digits = zone.mid(1);
        digits.remove(QLatin1Char(':'));
        const int hours = digits.left(2).toInt();
        // "+05:30" and "+0530" both become the digits "0530", which is 5 h 30 min or 19800 s.
        // "-07" has no minutes and becomes -25200 s.
        const int minutes = digits.size() >= 4 ? digits.mid(2, 2).toInt() : 0;
        if (hours > 23 || minutes > 59)
            return {};
        offsetSeconds = (hours * 3600 + minutes * 60) * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
    }
    QDateTime result(date, time, QTimeZone(offsetSeconds));
    if (!result.isValid())
        return {};
    return result.toUTC();
}

} // namespace plumaris::supabase
