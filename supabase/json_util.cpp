/*
 * Parses JSON text into Json values and reads their members leniently. parseJson refuses deeply
 * nested text before parsing and turns parse errors into none. The readers give empty text or none
 * when the value is not an object, the key is missing or the type does not fit, so callers can
 * chain them without checks.
 */
#include "supabase/json_util.h"

#include "supabase/json_depth.h"

#include <cmath>
#include <limits>

namespace plumaris::supabase {

// Example: text that opens 257 nested arrays gives none without being parsed.
std::optional<Json> parseJson(const QByteArray& bytes) {
    // Too deep to handle safely counts as unreadable: a failed request, or
    // a stored session that is not there.
    if (json_depth::nestsDeeperThan(std::string_view(bytes.constData(), std::size_t(bytes.size()))))
        return std::nullopt;
    try {
        return Json::parse(bytes.constBegin(), bytes.constEnd());
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

std::optional<Json> parseJson(const QString& text) {
    return parseJson(text.toUtf8());
}

// The output is compact (no indentation) and keeps non-ASCII characters as they are.
QString jsonToText(const Json& value) {
    // Invalid UTF-8 inside strings is replaced instead of throwing.
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// The pointer points into `object` and stays valid only while that object lives unchanged.
const Json* memberOf(const Json& object, const char* key) {
    if (!object.is_object())
        return nullptr;
    auto it = object.find(key);
    if (it == object.end())
        return nullptr;
    return &*it;
}

// Numbers become text, so 42 gives "42". Booleans, null, arrays and objects give empty text.
QString textOf(const Json& object, const char* key) {
    const Json* v = memberOf(object, key);
    if (!v)
        return {};
    if (v->is_string())
        return QString::fromStdString(v->get<std::string>());
    if (v->is_number_integer())
        return QString::number(v->get<qint64>());
    if (v->is_number_unsigned())
        return QString::number(v->get<quint64>());
    if (v->is_number_float())
        return QString::number(v->get<double>());
    return {};
}

// Floats count only when whole and within the bound: 1.5e9 gives 1500000000, while 2.5 gives none.
// Strings must be whole integers: "123" gives 123, while "12a" gives none. Unsigned values above
// the qint64 range give none.
std::optional<qint64> integerOf(const Json& object, const char* key) {
    const Json* v = memberOf(object, key);
    if (!v)
        return std::nullopt;
    if (v->is_number_integer())
        return v->get<qint64>();
    if (v->is_number_unsigned()) {
        const auto u = v->get<quint64>();
        if (u > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(u);
    }
    if (v->is_number_float()) {
        const double d = v->get<double>();
        if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > 9.0e15)
            return std::nullopt;
        return qint64(d);
    }
    if (v->is_string()) {
        bool ok = false;
        const qint64 n = QString::fromStdString(v->get<std::string>()).toLongLong(&ok);
        if (ok)
            return n;
    }
    return std::nullopt;
}

} // namespace plumaris::supabase
