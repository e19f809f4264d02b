#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <string_view>

// The one place where record dates meet text. Written forms:
//   full:       YYYY-MM-DDTHH:MM:SS.mmm, plus three microsecond digits when not
//               zero (never, as QDateTime keeps milliseconds), "Z" for UTC and
//               nothing for local time;
//   date only:  YYYY-MM-DD, the date part of the full form.
// Read forms: the date alone (local midnight of that day), or a date and time
// ("T" or a space between) with 0 to 9 fraction digits (kept to the
// millisecond), optionally followed by "Z" or an offset (+HH, +HHMM, +HH:MM),
// which makes the time UTC. Anything else is not a date.
class IsoDate {
public:
    IsoDate() = delete;

    // A text whose written form would fall outside the years 1 to 9999
    // ("9999-12-31T23:00:00-05:00" is 10000 in UTC) is not a date either:
    // every date read here is written back in a form read here again.
    static std::optional<QDateTime> parse(std::string_view text);
    static std::optional<QDateTime> parse(const QString& text);

    // Whether `value` has a written form that parse() reads back: valid, and
    // in the years 1 to 9999 as written (local time as it is, any other in
    // UTC).
    static bool isWritable(const QDateTime& value);
    static bool isWritable(const QDate& value);
    // Local midnight of `day`, as the date-only form reads.
    static QDateTime startOfDay(const QDate& day);

    static QString format(const QDateTime& value);
    static QString formatDate(const QDateTime& value);
    static QString formatDate(const QDate& value);
    // The same forms as UTF-8 bytes, for the JSON writers.
    static std::string formatUtf8(const QDateTime& value);
    static std::string formatDateUtf8(const QDate& value);
};
