// The tables the local cloud holds, their column types, and how values enter and leave them
// (the same text forms as the hosted database).
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace localcloud {

using Json = nlohmann::ordered_json;

// Parses JSON that came from a client; refuses (std::runtime_error) a text
// nested too deep to copy safely, before parsing it.
Json parseClientJson(const std::string& text);

enum class ColType { Text, Integer, BigInt, Double, Boolean, Date, Timestamp, Timestamptz, Uuid, JsonDoc };
enum class Default { Null, False, True, Now, LocalNow, AuthUid, RandomUuid, EmptyJsonArray };
enum class Access {
  OwnRows,                   // a teacher sees and writes only rows with their own user_id
  OwnRowsAndStateCalendars,  // ... and every teacher reads rows with neither owner nor school
};

struct Column {
  std::string name;
  ColType type;
  bool notNull = false;
  Default def = Default::Null;
};

struct UniqueKey {
  std::string constraint;
  std::vector<std::string> columns;
};

struct Table {
  std::string name;
  std::vector<Column> columns;
  std::vector<UniqueKey> uniqueKeys;  // the first is the primary key
  Access access = Access::OwnRows;

  int indexOf(const std::string& column) const;
  const Column* column(const std::string& name) const;
};

const std::vector<Table>& allTables();
const Table* findTable(const std::string& name);

// A database error as the REST layer reports it.
struct PgError {
  int status = 400;
  std::string code;
  std::string message;
  Json details = nullptr;
  Json hint = nullptr;
};
Json pgErrorBody(const PgError& e);

std::string typeName(ColType t);

// A JSON value of a request body into the stored form of the column (null stays null).
std::optional<PgError> coerceJson(const Column& c, const Json& in, Json& out);
// A text (a filter operand) into the stored form of the column.
std::optional<PgError> coerceText(const Column& c, const std::string& text, Json& out);
// The stored form as the service answers it.
Json renderValue(const Column& c, const Json& stored);
// Whether a value is a double precision column's stored form: a number, or the text of NaN or an infinity.
bool isStoredDouble(const Json& v);
// Orders two non-null stored values of one column (<0, 0, >0).
int compareStored(const Column& c, const Json& a, const Json& b);
// A hash of a stored value that agrees with compareStored: values it finds equal hash alike (instants by their
// microsecond, numbers by their value).
std::size_t hashStored(const Column& c, const Json& v);
// What a column's default gives for a new row.
Json defaultValue(const Column& c, const std::string& authUid);

}  // namespace localcloud
