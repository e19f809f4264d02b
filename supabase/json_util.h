#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace plumaris::supabase {

using Json = nlohmann::ordered_json;

// Lenient readers for answers and stored text: outside data of the wrong
// shape reads as missing instead of throwing.
std::optional<Json> parseJson(const QByteArray& bytes);
std::optional<Json> parseJson(const QString& text);
QString jsonToText(const Json& value);

// The text under `key` of an object; numbers are given as their text;
// anything else (missing, null, list, object) gives an empty string.
QString textOf(const Json& object, const char* key);
// The integer under `key` (an integer, a whole real or a numeric text).
std::optional<qint64> integerOf(const Json& object, const char* key);
const Json* memberOf(const Json& object, const char* key);

} // namespace plumaris::supabase
