/*
 * Checks and converts the fields of stored JSON records, and writes records either as an
 * ordered_json tree or directly as JSON text. Readers look a key up, treat missing and null alike,
 * check the type, and throw RecordFormatError with a message naming record and key. Writers refuse
 * values that could not be read back: non-finite numbers, invalid or out-of-range dates, and lists
 * nested too deep. JsonTextWriter appends each field to the caller's string, with key() placing
 * the commas, and escapes strings itself.
 */
#include "models/json_fields.h"

#include "models/record_format_error.h"
#include "utils/iso_date.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// The library's own type name, such as "number" or "null", shown as the "llegó" part of messages.
const char* typeName(const JsonFields::Json& value) { return value.type_name(); }

// Builds "record.key: problem". For example, a missing trimestre gives "Evidencia.trimestre: falta
// el entero".
[[noreturn]] void fail(const char* record, const char* key, const QString& problem) {
    throw RecordFormatError(QStringLiteral("%1.%2: %3")
                                .arg(QLatin1String(record), QLatin1String(key), problem));
}

// For example, a number under grado gives "Grupo.grado: se esperaba un texto y llegó number".
[[noreturn]] void wrongType(const char* record, const char* key, const char* expected,
                            const JsonFields::Json& value) {
    fail(record, key,
         QStringLiteral("se esperaba %1 y llegó %2").arg(QLatin1String(expected), QLatin1String(typeName(value))));
}

} // namespace

// The message names only the record, since it is the whole value that is wrong and no key applies.
void JsonFields::requireObject(const Json& json, const char* record) {
    if (!json.is_object())
        throw RecordFormatError(QStringLiteral("%1: se esperaba un objeto JSON y llegó %2")
                                    .arg(QLatin1String(record), QLatin1String(typeName(json))));
}

// A null counts as missing. So a null required field fails as absent, a null optional one reads as
// nullopt, and a null flag reads as false.
const JsonFields::Json* JsonFields::value(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

QString JsonFields::requiredText(const Json& object, const char* key, const char* record) {
    const Json* v = value(object, key);
    if (!v)
        fail(record, key, QStringLiteral("falta el texto"));
    if (!v->is_string())
        wrongType(record, key, "un texto", *v);
    return QString::fromStdString(v->get_ref<const std::string&>());
}

std::optional<QString> JsonFields::optionalText(const Json& object, const char* key, const char* record) {
    const Json* v = value(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        wrongType(record, key, "un texto o null", *v);
    return QString::fromStdString(v->get_ref<const std::string&>());
}

// Strict type: 1 or "true" throws rather than reading as true.
bool JsonFields::flag(const Json& object, const char* key, const char* record) {
    const Json* v = value(object, key);
    if (!v)
        return false;
    if (!v->is_boolean())
        wrongType(record, key, "true o false", *v);
    return v->get<bool>();
}

// Checks for unsigned first, because that branch needs only the upper bound. For example,
// 3000000000 exceeds int and throws rather than wrapping. A float or any other type reaches
// wrongType, which never returns, so no value follows.
std::optional<int> JsonFields::optionalInteger(const Json& object, const char* key, const char* record) {
    const Json* v = value(object, key);
    if (!v)
        return std::nullopt;
    // 12 and 12.0 are told apart: only the first is an integer.
    if (v->is_number_unsigned()) {
        const auto n = v->get<std::uint64_t>();
        if (n > std::uint64_t(std::numeric_limits<int>::max()))
            fail(record, key, QStringLiteral("el entero está fuera de rango"));
        return int(n);
    }
    if (v->is_number_integer()) {
        const auto n = v->get<std::int64_t>();
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            fail(record, key, QStringLiteral("el entero está fuera de rango"));
        return int(n);
    }
    wrongType(record, key, "un entero", *v);
}

// Also throws for null, since value() treats it as missing.
int JsonFields::integer(const Json& object, const char* key, const char* record) {
    const auto n = optionalInteger(object, key, record);
    if (!n)
        fail(record, key, QStringLiteral("falta el entero"));
    return *n;
}

double JsonFields::number(const Json& object, const char* key, const char* record) {
    const Json* v = value(object, key);
    if (!v)
        fail(record, key, QStringLiteral("falta el número"));
    if (!v->is_number())
        wrongType(record, key, "un número", *v);
    // A text such as 1e999 parses to infinity, which no writer can store.
    const double n = v->get<double>();
    if (!std::isfinite(n))
        fail(record, key, QStringLiteral("el número no es finito"));
    return n;
}

// For values with no key of their own, such as list items, `what` names the place in messages
// instead of record.key.
QString JsonFields::textOf(const Json& v, const char* what) {
    if (!v.is_string())
        throw RecordFormatError(QStringLiteral("%1: se esperaba un texto y llegó %2")
                                    .arg(QLatin1String(what), QLatin1String(typeName(v))));
    return QString::fromStdString(v.get_ref<const std::string&>());
}

// Same checks as requiredDate, with `what` in place of record.key in the message.
QDateTime JsonFields::dateOf(const Json& v, const char* what) {
    if (!v.is_string())
        throw RecordFormatError(QStringLiteral("%1: se esperaba una fecha y llegó %2")
                                    .arg(QLatin1String(what), QLatin1String(typeName(v))));
    const std::string& text = v.get_ref<const std::string&>();
    const auto parsed = IsoDate::parse(std::string_view(text));
    if (!parsed)
        throw RecordFormatError(QStringLiteral("%1: \"%2\" no es una fecha")
                                    .arg(QLatin1String(what), QString::fromStdString(text)));
    return *parsed;
}

// Counts only arrays and objects, so scalars add nothing. {"a":[1]} gives 2, a bare scalar gives
// 0, and {} gives 1. It stops as soon as the depth passes kMaxDepth, so any result above kMaxDepth
// means only "too deep", not the exact depth.
int JsonFields::depth(const Json& value) {
    // Iterative, so that the check itself cannot run out of stack.
    int deepest = 0;
    std::vector<std::pair<const Json*, int>> pending{{&value, 1}};
    while (!pending.empty()) {
        const auto [current, level] = pending.back();
        pending.pop_back();
        if (!current->is_structured())
            continue;
        deepest = std::max(deepest, level);
        if (deepest > kMaxDepth)
            return deepest;
        for (const Json& child : *current)
            pending.emplace_back(&child, level + 1);
    }
    return deepest;
}

// Walks the tree the same way as depth(), but throws instead of measuring: at a non-finite float
// anywhere, or when an array or object would sit deeper than kMaxDepth. Levels start at 0 here, so
// a container at level L is at depth L+1.
void JsonFields::checkHeld(const Json& value, const char* what) {
    std::vector<std::pair<const Json*, int>> pending{{&value, 0}};
    while (!pending.empty()) {
        const auto [current, level] = pending.back();
        pending.pop_back();
        if (current->is_number_float() && !std::isfinite(current->get<double>()))
            throw RecordFormatError(QStringLiteral("%1: un número no es finito").arg(QLatin1String(what)));
        if (!current->is_structured())
            continue;
        if (level + 1 > kMaxDepth)
            throw RecordFormatError(QStringLiteral("%1: anidación excesiva").arg(QLatin1String(what)));
        for (const Json& child : *current)
            pending.emplace_back(&child, level + 1);
    }
}

QDateTime JsonFields::requiredDate(const Json& object, const char* key, const char* record) {
    const Json* v = value(object, key);
    if (!v)
        fail(record, key, QStringLiteral("falta la fecha"));
    if (!v->is_string())
        wrongType(record, key, "una fecha", *v);
    const std::string& text = v->get_ref<const std::string&>();
    const auto parsed = IsoDate::parse(std::string_view(text));
    if (!parsed)
        fail(record, key, QStringLiteral("\"%1\" no es una fecha").arg(QString::fromStdString(text)));
    return *parsed;
}

// Only an absent or null key gives nullopt. A present date that is malformed still throws, as a
// required one does.
std::optional<QDateTime> JsonFields::optionalDate(const Json& object, const char* key, const char* record) {
    if (!value(object, key))
        return std::nullopt;
    return requiredDate(object, key, record);
}

JsonFields::Json JsonFields::text(const QString& value) { return Json(value.toStdString()); }

JsonFields::Json JsonFields::text(const std::optional<QString>& value) {
    return value ? Json(value->toStdString()) : Json(nullptr);
}

// Returns the value unchanged so that callers can check and use it in one expression; the message
// shows the refused value.
double JsonFields::finite(double value, const char* record, const char* key) {
    if (!std::isfinite(value))
        fail(record, key, QStringLiteral("no se guarda un número que no es finito (%1)").arg(value));
    return value;
}

// False for any other time spec, and for dates that IsoDate::isWritable rejects.
bool JsonFields::readsBack(const QDateTime& value) {
    return (value.timeSpec() == Qt::LocalTime || value.timeSpec() == Qt::UTC) && IsoDate::isWritable(value);
}

// The date-only form drops the time of day, so a value at 08:30 would read back as the start of
// its day and counts as not reading back.
bool JsonFields::readsBackAsDay(const QDateTime& value) {
    return value.timeSpec() == Qt::LocalTime && IsoDate::isWritable(value) &&
           value == IsoDate::startOfDay(value.date());
}

// The message tells an invalid date apart from a valid one outside the writable years.
std::string JsonFields::dateTimeText(const QDateTime& value, const char* record, const char* key) {
    if (!IsoDate::isWritable(value))
        fail(record, key,
             value.isValid() ? QStringLiteral("no se guarda una fecha fuera de los años 1 a 9999")
                             : QStringLiteral("no se guarda una fecha inválida"));
    return IsoDate::formatUtf8(value);
}

// Only the date part is checked and written; any time of day is dropped.
std::string JsonFields::dateOnlyText(const QDateTime& value, const char* record, const char* key) {
    if (!IsoDate::isWritable(value.date()))
        fail(record, key,
             value.isValid() ? QStringLiteral("no se guarda una fecha fuera de los años 1 a 9999")
                             : QStringLiteral("no se guarda una fecha inválida"));
    return IsoDate::formatDateUtf8(value.date());
}

JsonFields::Json JsonFields::dateTime(const QDateTime& value, const char* record, const char* key) {
    return Json(dateTimeText(value, record, key));
}

JsonFields::Json JsonFields::dateTime(const std::optional<QDateTime>& value, const char* record, const char* key) {
    return value ? dateTime(*value, record, key) : Json(nullptr);
}

JsonFields::Json JsonFields::dateOnly(const QDateTime& value, const char* record, const char* key) {
    return Json(dateOnlyText(value, record, key));
}

// A nullopt is stored as an explicit null, not left out, matching the text writer.
void JsonTreeWriter::integer(const char* key, std::optional<int> value) {
    m_json[key] = value ? Json(*value) : Json(nullptr);
}

namespace {
// Builds "record.key", e.g. "CalendarioEscolar.eventosEspeciales", for messages. Every item is
// checked before anything of the field is written.
void checkHeldList(const QList<JsonFields::Json>& values, const char* record, const char* key) {
    const QByteArray what = QByteArray(record) + '.' + key;
    for (const JsonFields::Json& value : values)
        JsonFields::checkHeld(value, what.constData());
}
} // namespace

// Checking comes first, so a refused list leaves no key behind in m_json.
void JsonTreeWriter::list(const char* key, const QList<Json>& values) {
    checkHeldList(values, m_record, key);
    Json array = Json::array();
    for (const Json& value : values)
        array.push_back(value);
    m_json[key] = std::move(array);
}

// Puts a comma before every key but the first of the object, so fields never need to know their
// position.
void JsonTextWriter::key(const char* name) {
    if (!m_first)
        m_out += ',';
    m_first = false;
    appendString(m_out, name);
    m_out += ':';
}

// Escapes only the quote, the backslash and bytes below 0x20. Bytes of 0x80 and up count as plain,
// so UTF-8 multi-byte text passes through unchanged.
void JsonTextWriter::appendString(std::string& out, std::string_view utf8) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    // Runs that need no escape go in whole: a year of attendance is millions
    // of such characters.
    size_t run = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        const bool plain = c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20;
        if (plain)
            continue;
        // Flushes the plain run before this byte, then restarts the run just after it.
        out.append(utf8.data() + run, i - run);
        run = i + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += "\\u00";
            out += hex[(c >> 4) & 0xf];
            out += hex[c & 0xf];
        }
    }
    // The trailing run after the last escaped byte, or the whole string if nothing needed
    // escaping.
    out.append(utf8.data() + run, utf8.size() - run);
    out += '"';
}

// QString is UTF-16, so it is converted to UTF-8 before escaping.
void JsonTextWriter::text(const char* name, const QString& value) {
    key(name);
    const QByteArray utf8 = value.toUtf8();
    appendString(m_out, std::string_view(utf8.constData(), size_t(utf8.size())));
}

// nullopt is written as null under the key, never skipped.
void JsonTextWriter::text(const char* name, const std::optional<QString>& value) {
    if (!value) {
        key(name);
        m_out += "null";
        return;
    }
    text(name, *value);
}

void JsonTextWriter::flag(const char* name, bool value) {
    key(name);
    m_out += value ? "true" : "false";
}

void JsonTextWriter::integer(const char* name, std::optional<int> value) {
    key(name);
    m_out += value ? std::to_string(*value) : std::string("null");
}

// The value is checked before key() so that a refused number leaves no dangling key or comma in
// `out`.
void JsonTextWriter::real(const char* name, double value) {
    const double checked = JsonFields::finite(value, m_record, name);
    key(name);
    // The tree's own number form, so both ends agree to the digit.
    m_out += Json(checked).dump();
}

// The text is built before key() for the same reason: a refused date throws before anything is
// appended.
void JsonTextWriter::dateTime(const char* name, const std::optional<QDateTime>& value) {
    if (!value) {
        key(name);
        m_out += "null";
        return;
    }
    const std::string text = JsonFields::dateTimeText(*value, m_record, name);
    key(name);
    appendString(m_out, text);
}

void JsonTextWriter::dateOnly(const char* name, const QDateTime& value) {
    const std::string text = JsonFields::dateOnlyText(value, m_record, name);
    key(name);
    appendString(m_out, text);
}

// Items are checked before the key goes out. Each item then goes through the library's dump, which
// gives compact JSON with no added spaces.
void JsonTextWriter::list(const char* name, const QList<Json>& values) {
    checkHeldList(values, m_record, name);
    key(name);
    m_out += '[';
    bool first = true;
    for (const Json& value : values) {
        if (!first)
            m_out += ',';
        first = false;
        m_out += value.dump();
    }
    m_out += ']';
}
