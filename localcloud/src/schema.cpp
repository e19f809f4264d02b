/*
 * Defines the fixed set of tables the local cloud serves and converts column values between client
 * input, the stored JSON form and the answer form. buildTables assembles the schema once,
 * allTables caches it, and findTable searches it by name. coerceJson and coerceText turn request
 * values and filter operands into stored values through per-type parsers that report failures as
 * PgError. renderValue turns stored values back into answers, and compareStored and hashStored
 * order and hash stored values so that equal values hash alike. Doubles that JSON cannot carry
 * (NaN and the infinities) are kept as fixed strings that each of these paths recognises.
 */
#include "schema.h"

#include "supabase/json_depth.h"

#include "temporal.h"
#include "util.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>

namespace localcloud {

Json parseClientJson(const std::string& text) {
  // The depth check runs on the raw text, so an overly nested document is refused before the
  // parser builds any tree from it; coerceText turns the thrown error into a json syntax error.
  if (plumaris::json_depth::nestsDeeperThan(text)) throw std::runtime_error("JSON nested too deep");
  return Json::parse(text);
}


// Linear search by exact, case-sensitive name that returns the first match, or -1 when the column
// is absent; column() turns that -1 into nullptr.
int Table::indexOf(const std::string& column) const {
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (columns[i].name == column) return static_cast<int>(i);
  return -1;
}

const Column* Table::column(const std::string& name) const {
  const int i = indexOf(name);
  // For the tables from allTables the pointer stays valid for the whole run, since that vector is
  // never rebuilt.
  return i < 0 ? nullptr : &columns[static_cast<std::size_t>(i)];
}

namespace {

using T = ColType;

// Shorthands for column specs: text and of give nullable columns with no default, and required
// gives a not-null one; the last three fix the bookkeeping columns that most tables share.
Column text(const char* n) { return {n, T::Text}; }
Column required(const char* n, ColType t) { return {n, t, true}; }
Column of(const char* n, ColType t) { return {n, t}; }
Column isDeleted() { return {"is_deleted", T::Boolean, true, Default::False}; }
Column owner() { return {"user_id", T::Uuid, true, Default::AuthUid}; }
Column updatedAt() { return {"updated_at", T::Timestamptz, true, Default::Now}; }

// Builds a record table: a not-null text id first, then the given columns in order, with an orden
// bigint placed just before user_id, and id as the primary key named <name>_pkey. For example,
// grupos comes out as id, centro_trabajo_id, grado, grupo_letra, ciclo_escolar, is_deleted, orden,
// user_id, updated_at.
Table recordTable(const char* name, std::vector<Column> body) {
  Table t;
  t.name = name;
  t.columns.push_back(required("id", T::Text));
  for (auto& c : body) {
    // The row's place in the teacher's local list, null for rows sent before it was kept; before the
    // owner, as in the hosted schema.
    if (c.name == "user_id") t.columns.push_back(of("orden", T::BigInt));
    t.columns.push_back(std::move(c));
  }
  t.uniqueKeys.push_back({std::string(name) + "_pkey", {"id"}});
  return t;
}

// The order here is the order allTables keeps; every table but perfiles_maestros goes through
// recordTable, so each of them gets the text id and the orden column.
std::vector<Table> buildTables() {
  std::vector<Table> v;
  v.push_back(recordTable("centros_trabajo", {text("nombre"), text("clave"), text("sector"), text("zona"),
                                              text("comunidad"), isDeleted(), owner(), updatedAt()}));
  v.push_back(recordTable("grupos", {text("centro_trabajo_id"), text("grado"), text("grupo_letra"),
                                     text("ciclo_escolar"), isDeleted(), owner(), updatedAt()}));
  v.push_back(recordTable("alumnos", {text("grupo_id"), text("matricula"), text("apellido_paterno"),
                                      text("apellido_materno"), text("nombres"), text("genero"),
                                      of("edad", T::Integer), text("observaciones"), text("curp"), isDeleted(),
                                      owner(), updatedAt()}));
  v.push_back(recordTable("asistencias", {text("grupo_id"), text("alumno_id"), of("fecha", T::Date),
                                          text("estado"), owner(), updatedAt()}));
  v.push_back(recordTable("evidencias", {text("rasgo_id"), text("grupo_id"), of("trimestre", T::Integer),
                                         text("nombre"), text("descripcion"), of("fecha_creacion", T::Timestamp),
                                         isDeleted(), owner(), updatedAt()}));
  v.push_back(recordTable("calificaciones", {text("evidencia_id"), text("alumno_id"), of("valor", T::Double),
                                             text("observacion"), owner(), updatedAt()}));
  v.push_back(recordTable("rasgos_evaluacion", {text("grupo_id"), text("campo_formativo"), text("nombre"),
                                                of("porcentaje", T::Integer), of("deleted_at", T::Timestamp),
                                                owner(), updatedAt()}));
  Table cal = recordTable(
      "calendarios_escolares",
      {text("centro_trabajo_id"), text("estado_republica"), text("ciclo_nombre"), of("t1_inicio", T::Date),
       of("t1_fin", T::Date), of("t2_inicio", T::Date), of("t2_fin", T::Date), of("t3_inicio", T::Date),
       of("t3_fin", T::Date), {"eventos_especiales", T::JsonDoc, true, Default::EmptyJsonArray},
       {"is_active", T::Boolean, true, Default::True}, {"created_at", T::Timestamp, true, Default::LocalNow},
       // State calendars are put in by the administrator and belong to nobody.
       {"user_id", T::Uuid, false, Default::AuthUid}, updatedAt()});
  // This is the only table given this access; the others keep the default OwnRows.
  cal.access = Access::OwnRowsAndStateCalendars;
  v.push_back(std::move(cal));

  // Built by hand rather than through recordTable: a uuid id that defaults to a random one, no
  // orden, local-time timestamps, and a second unique key so that each user_id has at most one
  // profile.
  Table p;
  p.name = "perfiles_maestros";
  p.columns = {{"id", T::Uuid, true, Default::RandomUuid},
               owner(),
               text("nombres"),
               text("apellido_paterno"),
               text("apellido_materno"),
               of("fecha_nacimiento", T::Date),
               text("telefono"),
               text("genero"),
               {"created_at", T::Timestamp, true, Default::LocalNow},
               {"updated_at", T::Timestamp, true, Default::LocalNow}};
  p.uniqueKeys = {{"perfiles_maestros_pkey", {"id"}}, {"perfiles_maestros_user_id_key", {"user_id"}}};
  v.push_back(std::move(p));
  return v;
}

// All parse errors share this 400 body. The message quotes the input as the caller gave it, before
// trimming, and temporal parsing passes its own code.
PgError syntaxError(const std::string& type, const std::string& text, const char* code = "22P02") {
  return PgError{400, code, "invalid input syntax for type " + type + ": \"" + text + "\"", nullptr, nullptr};
}

// Strings pass through without quotes and other JSON is written out, so 12 becomes "12" and true
// becomes "true" before a text parser sees them.
std::string jsonAsText(const Json& in) { return in.is_string() ? in.get<std::string>() : in.dump(); }

// After trimming, accepts an optional sign followed only by ASCII digits, so " 42 " passes but
// "4.0", "1e3" and a lone "+" do not. On its own, strtoll refuses only values beyond 64 bits;
// without big, values outside int are refused as well, so 2147483648 fails for integer but not for
// bigint.
std::optional<PgError> parseInteger(const std::string& raw, Json& out, bool big = false) {
  const std::string t = trim(raw);
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  if (i == t.size()) return syntaxError("integer", raw);
  for (std::size_t k = i; k < t.size(); ++k)
    if (t[k] < '0' || t[k] > '9') return syntaxError("integer", raw);
  // errno is cleared first because strtoll only sets it on overflow, so a stale value would
  // otherwise read as a range error.
  errno = 0;
  const long long v = std::strtoll(t.c_str(), nullptr, 10);
  if (errno == ERANGE || (!big && (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())))
    return PgError{400, "22003",
                   "value \"" + raw + "\" is out of range for type " + (big ? "bigint" : "integer"), nullptr,
                   nullptr};
  out = static_cast<std::int64_t>(v);
  return std::nullopt;
}

// JSON has no number for NaN and the infinities, and a JSON writer puts null in their place: they are stored as
// the text the database answers them with, so the journal and the data file keep them as they are.
constexpr const char* kNaN = "NaN";
constexpr const char* kInfinity = "Infinity";
constexpr const char* kMinusInfinity = "-Infinity";

std::optional<PgError> parseDouble(const std::string& raw, Json& out) {
  // The special values are matched case-insensitively after trimming and stored as the fixed
  // strings, so "  -INF " is stored as "-Infinity".
  const std::string t = toLower(trim(raw));
  if (t == "nan") {
    out = kNaN;
    return std::nullopt;
  }
  if (t == "infinity" || t == "+infinity" || t == "inf") {
    out = kInfinity;
    return std::nullopt;
  }
  if (t == "-infinity" || t == "-inf") {
    out = kMinusInfinity;
    return std::nullopt;
  }
  if (t.empty()) return syntaxError("double precision", raw);
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(t.c_str(), &end);
  // strtod must consume the whole text. Any text containing x or p is refused, which shuts out
  // hexadecimal forms such as 0x1p3 that strtod would otherwise accept.
  if (end != t.c_str() + t.size() || t.find_first_of("xp") != std::string::npos)
    return syntaxError("double precision", raw);
  // Only overflow is refused. ERANGE with a finite result is underflow, and that tiny or zero
  // value is kept, so 1e-400 is stored as 0.
  if (errno == ERANGE && std::isinf(v))
    return PgError{400, "22003", "\"" + raw + "\" is out of range for type double precision", nullptr, nullptr};
  out = v;
  return std::nullopt;
}

// A stored double as a number; anything else a hand-edited file may hold reads as NaN.
double storedDouble(const Json& stored) {
  // The string "NaN" is not matched here; it falls through to the final return like any other
  // unknown value.
  if (stored.is_number()) return stored.get<double>();
  if (stored.is_string()) {
    const std::string& t = stored.get_ref<const std::string&>();
    if (t == kInfinity) return std::numeric_limits<double>::infinity();
    if (t == kMinusInfinity) return -std::numeric_limits<double>::infinity();
  }
  return std::numeric_limits<double>::quiet_NaN();
}

std::optional<PgError> parseBoolean(const std::string& raw, Json& out) {
  // The same spellings work for either value, compared in lower case after trimming, so " YES " is
  // true and "2" is a syntax error.
  const std::string t = toLower(trim(raw));
  if (t == "t" || t == "true" || t == "y" || t == "yes" || t == "on" || t == "1") out = true;
  else if (t == "f" || t == "false" || t == "n" || t == "no" || t == "off" || t == "0") out = false;
  else return syntaxError("boolean", raw);
  return std::nullopt;
}

// Accepts one pair of surrounding braces, digits in either case and hyphens, and stores the
// lowercase 8-4-4-4-12 form. For example, {0123ABCD-4567-89ab-CDEF-0123456789AB} becomes
// 0123abcd-4567-89ab-cdef-0123456789ab.
std::optional<PgError> parseUuid(const std::string& raw, Json& out) {
  std::string t = trim(raw);
  if (t.size() >= 2 && t.front() == '{' && t.back() == '}') t = t.substr(1, t.size() - 2);
  std::string hex;
  for (char ch : t) {
    if (ch == '-') continue;
    const bool isHex = (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
    if (!isHex) return syntaxError("uuid", raw);
    hex += ch;
  }
  // Hyphens are allowed only between groups of four digits, as the database reads them.
  std::size_t digits = 0;
  for (std::size_t k = 0; k < t.size(); ++k) {
    if (t[k] == '-') {
      // A hyphen after 4, 8 or 12 digits passes but one after 3 does not; a leading, trailing or
      // doubled hyphen is refused.
      if (digits == 0 || digits % 4 != 0 || k + 1 == t.size() || t[k + 1] == '-') return syntaxError("uuid", raw);
    } else {
      ++digits;
    }
  }
  // Exactly 32 digits are required; the first loop has already refused any character other than a
  // hex digit or a hyphen.
  if (hex.size() != 32) return syntaxError("uuid", raw);
  hex = toLower(hex);
  out = hex.substr(0, 8) + '-' + hex.substr(8, 4) + '-' + hex.substr(12, 4) + '-' + hex.substr(16, 4) + '-' +
        hex.substr(20);
  return std::nullopt;
}

std::optional<PgError> parseTemporalInto(ColType type, const std::string& raw, Json& out) {
  const std::string name = typeName(type);
  const TemporalValue v = parseTemporal(raw);
  if (v.status == TemporalValue::Status::Syntax) return syntaxError(name, raw, "22007");
  if (v.status == TemporalValue::Status::OutOfRange)
    return PgError{400, "22008", "date/time field value out of range: \"" + raw + "\"", nullptr, nullptr};
  // Date and timestamp keep the wall-clock reading, while timestamptz is written from the instant
  // with a +00:00 suffix.
  switch (type) {
    case T::Date: out = formatDate(v.wallMicros); break;
    case T::Timestamp: out = formatTimestampPg(v.wallMicros); break;
    default: out = formatTimestampPg(v.micros) + "+00:00"; break;  // the hosted database runs in UTC
  }
  return std::nullopt;
}

// Recovers the instant by parsing the stored text again, because the three temporal types store
// strings; ordering and hashing both rely on it.
std::int64_t temporalMicros(const Json& stored) {
  return parseTemporal(stored.get<std::string>()).micros;
}

}  // namespace

const std::vector<Table>& allTables() {
  // Built on the first call only; later calls return the same vector, so Table pointers handed out
  // by findTable stay valid.
  static const std::vector<Table> tables = buildTables();
  return tables;
}

const Table* findTable(const std::string& name) {
  for (const Table& t : allTables())
    if (t.name == name) return &t;
  return nullptr;
}

// Only code, details, hint and message go into the body; the status is not part of it.
Json pgErrorBody(const PgError& e) {
  Json j = Json::object();
  j["code"] = e.code;
  j["details"] = e.details;
  j["hint"] = e.hint;
  j["message"] = e.message;
  return j;
}

// These names appear in error messages, as in "invalid input syntax for type double precision".
// The final return runs only for a value outside the enum.
std::string typeName(ColType t) {
  switch (t) {
    case T::Text: return "text";
    case T::Integer: return "integer";
    case T::BigInt: return "bigint";
    case T::Double: return "double precision";
    case T::Boolean: return "boolean";
    case T::Date: return "date";
    case T::Timestamp: return "timestamp without time zone";
    case T::Timestamptz: return "timestamp with time zone";
    case T::Uuid: return "uuid";
    case T::JsonDoc: return "json";
  }
  return "text";
}

// Null passes through for every type, and no not-null rule is checked here. Numbers and booleans
// take a direct path where the type allows it; everything else is turned into text and handed to
// the same parser coerceText uses, so "42" and 42 both store as 42 in an integer column.
std::optional<PgError> coerceJson(const Column& c, const Json& in, Json& out) {
  if (in.is_null()) {
    out = nullptr;
    return std::nullopt;
  }
  switch (c.type) {
    case T::Text:
      out = jsonAsText(in);
      return std::nullopt;
    case T::JsonDoc:
      out = in;
      return std::nullopt;
    case T::Integer:
      if (in.is_number_integer()) {
        // An unsigned JSON integer can only be too large, while a signed one is checked both ways;
        // 3000000000 is refused for integer but stored for bigint.
        if (in.is_number_unsigned() ? in.get<std::uint64_t>() > std::numeric_limits<int>::max()
                                    : (in.get<std::int64_t>() > std::numeric_limits<int>::max() ||
                                       in.get<std::int64_t>() < std::numeric_limits<int>::min()))
          return PgError{400, "22003", "value \"" + in.dump() + "\" is out of range for type integer", nullptr,
                         nullptr};
        out = in.get<std::int64_t>();
        return std::nullopt;
      }
      return parseInteger(jsonAsText(in), out);
    case T::BigInt:
      if (in.is_number_integer()) {
        if (in.is_number_unsigned() &&
            in.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
          return PgError{400, "22003", "value \"" + in.dump() + "\" is out of range for type bigint", nullptr,
                         nullptr};
        out = in.get<std::int64_t>();
        return std::nullopt;
      }
      return parseInteger(jsonAsText(in), out, true);
    case T::Double:
      if (in.is_number()) {
        // The parser refuses numbers past a double's range, so this one is finite.
        out = in.get<double>();
        return std::nullopt;
      }
      if (in.is_boolean()) return syntaxError("double precision", in.dump());
      return parseDouble(jsonAsText(in), out);
    case T::Boolean:
      if (in.is_boolean()) {
        out = in.get<bool>();
        return std::nullopt;
      }
      return parseBoolean(jsonAsText(in), out);
    case T::Uuid:
      // Uuid has no JSON shortcut: even a number is turned into text and checked digit by digit.
      return parseUuid(jsonAsText(in), out);
    case T::Date:
    case T::Timestamp:
    case T::Timestamptz:
      return parseTemporalInto(c.type, jsonAsText(in), out);
  }
  return std::nullopt;
}

// Unlike coerceJson there is no null case. Every text, even an empty one, is parsed as a value of
// the column's type, so an empty text stays empty in a text column and is a syntax error for
// integer.
std::optional<PgError> coerceText(const Column& c, const std::string& text, Json& out) {
  switch (c.type) {
    case T::Text: out = text; return std::nullopt;
    case T::JsonDoc:
      try {
        out = parseClientJson(text);
      } catch (const std::exception&) {
        return syntaxError("json", text);
      }
      return std::nullopt;
    case T::Integer: return parseInteger(text, out);
    case T::BigInt: return parseInteger(text, out, true);
    case T::Double: return parseDouble(text, out);
    case T::Boolean: return parseBoolean(text, out);
    case T::Uuid: return parseUuid(text, out);
    // The default branch covers Date, Timestamp and Timestamptz, the only types left.
    default: return parseTemporalInto(c.type, text, out);
  }
}

// Only doubles are reshaped; every other stored value is answered as it is. For example, a stored
// 8.0 answers 8, 2.5 stays 2.5, and 1e15 stays a double because the integer form is used only
// below that size.
Json renderValue(const Column& c, const Json& stored) {
  if (stored.is_null()) return nullptr;
  if (c.type == T::Double && stored.is_number()) {
    const double v = stored.get<double>();
    // The database prints 8.0 as 8; keep whole numbers as integers in the answer.
    if (std::isfinite(v) && std::floor(v) == v && std::fabs(v) < 1e15) return static_cast<std::int64_t>(v);
    if (std::isnan(v)) return kNaN;
    if (std::isinf(v)) return v > 0 ? kInfinity : kMinusInfinity;
    return v;
  }
  return stored;  // a non-finite double is stored as its answer already
}

// Any other string is refused, including a lowercase "nan", since stored doubles keep only the
// three fixed spellings.
bool isStoredDouble(const Json& v) {
  if (v.is_number()) return true;
  if (!v.is_string()) return false;
  const std::string& t = v.get_ref<const std::string&>();
  return t == kNaN || t == kInfinity || t == kMinusInfinity;
}

// Both values must already be in the column's stored form and not null, because the get calls
// throw on any other JSON kind. Doubles go through storedDouble, so the infinity strings compare
// as numbers and "-Infinity" sorts below -1e308.
int compareStored(const Column& c, const Json& a, const Json& b) {
  switch (c.type) {
    case T::Integer:
    case T::BigInt: {
      const auto x = a.get<std::int64_t>(), y = b.get<std::int64_t>();
      return x < y ? -1 : x > y ? 1 : 0;
    }
    case T::Double: {
      const double x = storedDouble(a), y = storedDouble(b);
      // NaN sorts above every number, as in the database.
      if (std::isnan(x) || std::isnan(y)) return std::isnan(x) == std::isnan(y) ? 0 : std::isnan(x) ? 1 : -1;
      return x < y ? -1 : x > y ? 1 : 0;
    }
    // false sorts before true, and the difference is always -1, 0 or 1.
    case T::Boolean: return static_cast<int>(a.get<bool>()) - static_cast<int>(b.get<bool>());
    case T::Date:
    case T::Timestamp:
    case T::Timestamptz: {
      const auto x = temporalMicros(a), y = temporalMicros(b);
      return x < y ? -1 : x > y ? 1 : 0;
    }
    case T::JsonDoc: {
      // JSON documents are ordered by their serialised text, key order included, since Json keeps
      // insertion order; this branch returns the raw compare result rather than -1, 0 or 1.
      const std::string x = a.dump(), y = b.dump();
      return x.compare(y);
    }
    default: {
      const std::string& x = a.get_ref<const std::string&>();
      const std::string& y = b.get_ref<const std::string&>();
      const int r = x.compare(y);
      return r < 0 ? -1 : r > 0 ? 1 : 0;
    }
  }
}

// Temporal values hash by their instant, so two texts naming the same microsecond hash alike, just
// as compareStored finds them equal.
std::size_t hashStored(const Column& c, const Json& v) {
  switch (c.type) {
    case T::Integer:
    case T::BigInt: return std::hash<std::int64_t>()(v.get<std::int64_t>());
    case T::Double: {
      const double x = storedDouble(v);
      // Every NaN is one value, and -0 is 0.
      return std::isnan(x) ? 0x7ff8u : x == 0 ? 0 : std::hash<double>()(x);
    }
    case T::Boolean: return v.get<bool>() ? 1 : 2;
    case T::Date:
    case T::Timestamp:
    case T::Timestamptz: return std::hash<std::int64_t>()(temporalMicros(v));
    case T::JsonDoc: return std::hash<std::string>()(v.dump());
    default: return std::hash<std::string>()(v.get_ref<const std::string&>());
  }
}

// Now gives UTC with a +00:00 suffix, for timestamptz columns; LocalNow gives the same clock
// reading without a suffix. An empty authUid yields null, and RandomUuid draws a fresh uuid on
// each call, so each new row gets its own.
Json defaultValue(const Column& c, const std::string& authUid) {
  switch (c.def) {
    case Default::Null: return nullptr;
    case Default::False: return false;
    case Default::True: return true;
    case Default::Now: return formatTimestampPg(nowMicros()) + "+00:00";
    case Default::LocalNow: return formatTimestampPg(nowMicros());
    case Default::AuthUid: return authUid.empty() ? Json(nullptr) : Json(authUid);
    case Default::RandomUuid: return uuid4();
    case Default::EmptyJsonArray: return Json::array();
  }
  return nullptr;
}

}  // namespace localcloud
