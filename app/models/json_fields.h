#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

// Field readers and writers shared by the records' JSON forms. Each reader
// throws RecordFormatError naming the record and the field.
class JsonFields {
public:
    using Json = nlohmann::ordered_json;

    JsonFields() = delete;

    // The value must be a JSON object.
    static void requireObject(const Json& json, const char* record);

    // The value under `key`, or nullptr when the key is missing or null.
    static const Json* value(const Json& object, const char* key);

    static QString requiredText(const Json& object, const char* key, const char* record);
    static std::optional<QString> optionalText(const Json& object, const char* key, const char* record);
    // true/false; missing or null reads as false.
    static bool flag(const Json& object, const char* key, const char* record);
    // A JSON integer (12.0 is a real and fails).
    static int integer(const Json& object, const char* key, const char* record);
    static std::optional<int> optionalInteger(const Json& object, const char* key, const char* record);
    // An integer or a real, taken as a real.
    static double number(const Json& object, const char* key, const char* record);
    static QDateTime requiredDate(const Json& object, const char* key, const char* record);
    static std::optional<QDateTime> optionalDate(const Json& object, const char* key, const char* record);

    // How deeply arrays and objects nest in `value` (a scalar is 0); counts
    // stop a little past kMaxDepth.
    static constexpr int kMaxDepth = 32;
    static int depth(const Json& value);
    // A value held as read (a calendar's events): refused when it nests past
    // kMaxDepth or holds a number that is not finite, which JSON cannot
    // write back.
    static void checkHeld(const Json& value, const char* what);

    // Checks of a value already looked up (`what` names it in the error).
    static QString textOf(const Json& value, const char* what);
    static QDateTime dateOf(const Json& value, const char* what);

    // Writer helpers for one value. A writer never writes what its reader
    // would refuse: a number that is not finite, or a date that is invalid or
    // whose written form lies outside the years 1 to 9999, throws
    // RecordFormatError naming the record and the field, so the stored text
    // stays as it was.
    static Json text(const QString& value);
    static Json text(const std::optional<QString>& value);
    static Json dateTime(const QDateTime& value, const char* record, const char* key);
    static Json dateTime(const std::optional<QDateTime>& value, const char* record, const char* key);
    static Json dateOnly(const QDateTime& value, const char* record, const char* key);
    static double finite(double value, const char* record, const char* key);
    // Whether the written form of `value` reads back as `value` itself: the
    // full form (local time or UTC, in the years 1 to 9999), or the date-only
    // form (local midnight).
    static bool readsBack(const QDateTime& value);
    static bool readsBack(const std::optional<QDateTime>& value) { return !value || readsBack(*value); }
    static bool readsBackAsDay(const QDateTime& value);
    static std::string dateTimeText(const QDateTime& value, const char* record, const char* key);
    static std::string dateOnlyText(const QDateTime& value, const char* record, const char* key);
};

// The two ends a record writes its fields to, in table order: a JSON tree
// (toJson) or JSON text appended to a buffer (appendJson, which the
// repositories use for whole lists without building a tree per record).
// Both give the same object: same keys, same order, same value forms.
class JsonTreeWriter {
public:
    using Json = nlohmann::ordered_json;

    // `record` names the record type in a refusal.
    explicit JsonTreeWriter(const char* record) : m_record(record) {}

    void text(const char* key, const QString& value) { m_json[key] = JsonFields::text(value); }
    void text(const char* key, const std::optional<QString>& value) { m_json[key] = JsonFields::text(value); }
    void flag(const char* key, bool value) { m_json[key] = value; }
    void integer(const char* key, std::optional<int> value);
    // Always a real: 8 is written 8.0.
    void real(const char* key, double value) { m_json[key] = JsonFields::finite(value, m_record, key); }
    void dateTime(const char* key, const std::optional<QDateTime>& value) {
        m_json[key] = JsonFields::dateTime(value, m_record, key);
    }
    void dateOnly(const char* key, const QDateTime& value) { m_json[key] = JsonFields::dateOnly(value, m_record, key); }
    void list(const char* key, const QList<Json>& values);

    Json take() { return std::move(m_json); }

private:
    const char* m_record;
    Json m_json = Json::object();
};

class JsonTextWriter {
public:
    using Json = nlohmann::ordered_json;

    // Appends one object to `out`; the object is closed by finish(). A
    // refusal (see JsonFields) leaves `out` part-written: callers drop it.
    JsonTextWriter(std::string& out, const char* record) : m_out(out), m_record(record) { m_out += '{'; }
    void finish() { m_out += '}'; }

    void text(const char* key, const QString& value);
    void text(const char* key, const std::optional<QString>& value);
    void flag(const char* key, bool value);
    void integer(const char* key, std::optional<int> value);
    void real(const char* key, double value);
    void dateTime(const char* key, const std::optional<QDateTime>& value);
    void dateOnly(const char* key, const QDateTime& value);
    void list(const char* key, const QList<Json>& values);

    // A JSON string literal, escaped as the tree's dump escapes it.
    static void appendString(std::string& out, std::string_view utf8);

private:
    void key(const char* name);

    std::string& m_out;
    const char* m_record;
    bool m_first = true;
};
