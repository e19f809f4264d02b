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

    static std::optional<QDateTime> parse(std::string_view text);
    static std::optional<QDateTime> parse(const QString& text);

    static QString format(const QDateTime& value);
    static QString formatDate(const QDateTime& value);
    static QString formatDate(const QDate& value);
    // The same forms as UTF-8 bytes, for the JSON writers.
    static std::string formatUtf8(const QDateTime& value);
    static std::string formatDateUtf8(const QDate& value);
};
