// /rest/v1/<table>: select, insert, upsert, update and delete under the access rule
// "a teacher sees and writes only rows with their own user_id; every teacher reads the state calendars".
#include "apis.h"
#include "cloud.h"
#include "util.h"

#include "http.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace localcloud {

namespace {

// Counted on one string: the token is built anew on every call.
std::ptrdiff_t dotsIn(const std::string& token) {
  return std::count(token.begin(), token.end(), '.');
}

const std::set<std::string> kReserved = {"select", "order", "limit", "offset", "on_conflict", "columns", "apikey"};

PgError parseError(const std::string& what) {
  return PgError{400, "PGRST100", "\"failed to parse " + what + "\"", nullptr, nullptr};
}

PgError missingColumn(const Table& t, const std::string& column) {
  return PgError{400, "42703", "column " + t.name + "." + column + " does not exist", nullptr, nullptr};
}

std::vector<std::string> splitTopLevel(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::string cur;
  int depth = 0;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      cur += c;
      if (c == '\\' && i + 1 < text.size()) cur += text[++i];
      else if (c == '"') quoted = false;
      continue;
    }
    if (c == '"') quoted = true;
    else if (c == '(') ++depth;
    else if (c == ')') --depth;
    if (c == sep && depth == 0) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.push_back(cur);
  return out;
}

std::string unquote(const std::string& raw) {
  const std::string t = trim(raw);
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"') {
    std::string out;
    for (std::size_t i = 1; i + 1 < t.size(); ++i) {
      if (t[i] == '\\' && i + 2 < t.size()) ++i;
      out += t[i];
    }
    return out;
  }
  return t;
}

struct Filter {
  int column = -1;
  bool negate = false;
  std::string op;
  std::vector<Json> values;  // coerced operands
  std::string pattern;       // like / ilike
  std::string isValue;       // null, not_null, true, false, unknown
};

struct Order {
  int column;
  bool desc;
  bool nullsFirst;
};

struct Projection {
  int column;
  std::string name;
};

struct Query {
  std::vector<Filter> filters;
  std::vector<Order> order;
  std::vector<Projection> select;
  std::optional<std::int64_t> limit;
  std::int64_t offset = 0;
  std::vector<std::string> onConflict;
  std::vector<std::string> columns;
  bool hasColumns = false;
};

// LIKE with % (or *) for any run and _ for one character; linear backtracking to the last %, never exponential.
bool likeMatch(const std::string& s, const std::string& p) {
  std::size_t si = 0, pi = 0, star = std::string::npos, mark = 0;
  while (si < s.size()) {
    if (pi < p.size() && (p[pi] == '_' || (p[pi] == s[si] && p[pi] != '%' && p[pi] != '*'))) {
      ++si;
      ++pi;
    } else if (pi < p.size() && (p[pi] == '%' || p[pi] == '*')) {
      star = pi++;
      mark = si;
    } else if (star != std::string::npos) {
      pi = star + 1;
      si = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && (p[pi] == '%' || p[pi] == '*')) ++pi;
  return pi == p.size();
}

std::optional<PgError> parseFilter(const Table& t, const std::string& key, const std::string& value, Filter& f) {
  f.column = t.indexOf(key);
  if (f.column < 0) return missingColumn(t, key);
  const Column& col = t.columns[static_cast<std::size_t>(f.column)];
  std::string rest = value;
  if (rest.rfind("not.", 0) == 0) {
    f.negate = true;
    rest = rest.substr(4);
  }
  const auto dot = rest.find('.');
  if (dot == std::string::npos) return parseError("filter (" + value + ")");
  f.op = rest.substr(0, dot);
  const std::string operand = rest.substr(dot + 1);
  static const std::set<std::string> comparisons = {"eq", "neq", "gt", "gte", "lt", "lte"};
  if (comparisons.count(f.op)) {
    if (col.type == ColType::JsonDoc)
      return PgError{404, "42883", "operator does not exist: json = unknown", nullptr,
                     "No operator matches the given name and argument types. You might need to add explicit type casts."};
    Json v;
    if (auto e = coerceText(col, operand, v)) return e;
    f.values.push_back(std::move(v));
    return std::nullopt;
  }
  if (f.op == "in") {
    if (operand.size() < 2 || operand.front() != '(' || operand.back() != ')')
      return parseError("filter (" + value + ")");
    const std::string inner = operand.substr(1, operand.size() - 2);
    if (!trim(inner).empty()) {
      for (const std::string& item : splitTopLevel(inner, ',')) {
        Json v;
        if (auto e = coerceText(col, unquote(item), v)) return e;
        f.values.push_back(std::move(v));
      }
    }
    return std::nullopt;
  }
  if (f.op == "like" || f.op == "ilike") {
    if (col.type != ColType::Text)
      return PgError{404, "42883", "operator does not exist: " + typeName(col.type) + " ~~ unknown", nullptr, nullptr};
    f.pattern = f.op == "ilike" ? toLower(operand) : operand;
    return std::nullopt;
  }
  if (f.op == "is") {
    f.isValue = toLower(operand);
    if (f.isValue != "null" && f.isValue != "not_null" && f.isValue != "true" && f.isValue != "false" &&
        f.isValue != "unknown")
      return parseError("filter (" + value + ")");
    return std::nullopt;
  }
  return parseError("filter (" + value + ")");
}

bool matches(const Table& t, const Json& row, const Filter& f) {
  const Column& col = t.columns[static_cast<std::size_t>(f.column)];
  const Json& v = row[col.name];
  if (f.op == "is") {
    bool r;
    if (f.isValue == "null" || f.isValue == "unknown") r = v.is_null();
    else if (f.isValue == "not_null") r = !v.is_null();
    else r = v.is_boolean() && v.get<bool>() == (f.isValue == "true");
    return f.negate ? !r : r;
  }
  // A comparison with a null is unknown, which no filter lets through, negated or not.
  if (v.is_null()) return false;
  bool r = false;
  if (f.op == "in") {
    for (const Json& x : f.values)
      if (compareStored(col, v, x) == 0) r = true;
  } else if (f.op == "like" || f.op == "ilike") {
    const std::string s = f.op == "ilike" ? toLower(v.get<std::string>()) : v.get<std::string>();
    r = likeMatch(s, f.pattern);
  } else {
    const int c = compareStored(col, v, f.values[0]);
    if (f.op == "eq") r = c == 0;
    else if (f.op == "neq") r = c != 0;
    else if (f.op == "gt") r = c > 0;
    else if (f.op == "gte") r = c >= 0;
    else if (f.op == "lt") r = c < 0;
    else r = c <= 0;
  }
  return f.negate ? !r : r;
}

std::optional<PgError> parseQueryParams(const Table& t, const std::multimap<std::string, std::string>& params,
                                        Query& q) {
  for (const auto& [key, value] : params) {
    if (key == "select") {
      for (const std::string& rawItem : splitTopLevel(value, ',')) {
        std::string item = trim(rawItem);
        if (item.empty()) continue;
        if (item == "*") {
          for (std::size_t i = 0; i < t.columns.size(); ++i) q.select.push_back({static_cast<int>(i), t.columns[i].name});
          continue;
        }
        std::string alias;
        const auto colon = item.find(':');
        if (colon != std::string::npos && (colon + 1 >= item.size() || item[colon + 1] != ':')) {
          alias = trim(item.substr(0, colon));
          item = trim(item.substr(colon + 1));
        }
        const std::string name = unquote(item);
        const int index = t.indexOf(name);
        if (index < 0) return missingColumn(t, name);
        q.select.push_back({index, alias.empty() ? name : alias});
      }
    } else if (key == "order") {
      for (const std::string& rawItem : splitTopLevel(value, ',')) {
        const std::string item = trim(rawItem);
        if (item.empty()) continue;
        std::vector<std::string> parts;
        std::size_t start = 0;
        while (true) {
          const auto dot = item.find('.', start);
          parts.push_back(item.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
          if (dot == std::string::npos) break;
          start = dot + 1;
        }
        const int index = t.indexOf(unquote(parts[0]));
        if (index < 0) return missingColumn(t, unquote(parts[0]));
        if (t.columns[static_cast<std::size_t>(index)].type == ColType::JsonDoc)
          return PgError{400, "42883", "could not identify an ordering operator for type json", nullptr,
                         "Use an explicit ordering operator or modify the query."};
        Order o{index, false, false};
        bool nullsGiven = false;
        for (std::size_t k = 1; k < parts.size(); ++k) {
          if (parts[k] == "asc") o.desc = false;
          else if (parts[k] == "desc") o.desc = true;
          else if (parts[k] == "nullsfirst") { o.nullsFirst = true; nullsGiven = true; }
          else if (parts[k] == "nullslast") { o.nullsFirst = false; nullsGiven = true; }
          else return parseError("order (" + item + ")");
        }
        if (!nullsGiven) o.nullsFirst = o.desc;  // the database's own default
        q.order.push_back(o);
      }
    } else if (key == "limit" || key == "offset") {
      std::int64_t n = -1;
      try {
        std::size_t used = 0;
        n = std::stoll(value, &used);
        if (used != value.size()) n = -1;
      } catch (...) {
        n = -1;
      }
      if (n < 0) return parseError(key + " parameter (" + value + ")");
      if (key == "limit") q.limit = n;
      else q.offset = n;
    } else if (key == "on_conflict") {
      for (const std::string& c : splitTopLevel(value, ',')) q.onConflict.push_back(unquote(c));
    } else if (key == "columns") {
      q.hasColumns = true;
      for (const std::string& c : splitTopLevel(value, ','))
        if (!trim(c).empty()) q.columns.push_back(unquote(c));
    } else if (key == "apikey") {
      continue;
    } else if (key == "or" || key == "and" || key.rfind("not.", 0) == 0) {
      return parseError("logic tree (" + value + ")");
    } else {
      Filter f;
      if (auto e = parseFilter(t, key, value, f)) return e;
      q.filters.push_back(std::move(f));
    }
  }
  if (q.select.empty())
    for (std::size_t i = 0; i < t.columns.size(); ++i) q.select.push_back({static_cast<int>(i), t.columns[i].name});
  return std::nullopt;
}

struct Prefer {
  std::string returnMode = "minimal";
  std::string resolution;
  bool countExact = false;
  bool missingDefault = false;
  std::vector<std::string> applied;
};

Prefer parsePrefer(const http::Request& req) {
  Prefer p;
  const auto count = req.get_header_value_count("Prefer");
  for (std::size_t n = 0; n < count; ++n) {
    for (const std::string& raw : splitTopLevel(req.get_header_value("Prefer", n), ',')) {
      const std::string item = trim(raw);
      if (item == "return=representation" || item == "return=minimal" || item == "return=headers-only") {
        p.returnMode = item.substr(7);
        p.applied.push_back(item);
      } else if (item == "resolution=merge-duplicates" || item == "resolution=ignore-duplicates") {
        p.resolution = item.substr(11);
        p.applied.push_back(item);
      } else if (item == "count=exact" || item == "count=planned" || item == "count=estimated") {
        p.countExact = true;
        p.applied.push_back(item);
      } else if (item == "missing=default") {
        p.missingDefault = true;
        p.applied.push_back(item);
      }
    }
  }
  return p;
}

std::string valueText(const Json& v) {
  if (v.is_null()) return "null";
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_float()) {
    const Json r = renderValue(Column{"", ColType::Double}, v);
    return r.is_string() ? r.get<std::string>() : r.dump();
  }
  return v.dump();
}

// The stored rows of one table by each of its unique keys: the key's values lead to the rows holding them.
// Values are equal when compareStored says so, as in a scan of the rows, and a key with a null in it meets
// no other (nor is it kept). Positions are the rows' places in the table's list. Hashed, so that a request
// of a year of rows looks each one up in a step or two while it holds the lock alone.
class TableIndex {
public:
  explicit TableIndex(const Table& t) {
    for (const UniqueKey& key : t.uniqueKeys) {
      std::vector<const Column*> columns;
      for (const std::string& c : key.columns) columns.push_back(t.column(c));
      m_keys.emplace_back(16, KeyHash{columns}, KeyEqual{columns});
    }
  }

  void build(const Json& rows) {
    for (KeyMap& m : m_keys) {
      m.clear();
      m.reserve(rows.size());
    }
    for (std::size_t i = 0; i < rows.size(); ++i) insert(i, rows[i]);
  }

  void insert(std::size_t at, const Json& row) {
    for (std::size_t k = 0; k < m_keys.size(); ++k)
      if (indexable(k, row)) m_keys[k].emplace(keyOf(k, row), at);
  }

  void erase(std::size_t at, const Json& row) {
    for (std::size_t k = 0; k < m_keys.size(); ++k)
      if (indexable(k, row)) eraseEntry(k, at, row);
  }

  // The row at `at` becomes `next`; keys that keep their values stay as they are.
  void update(std::size_t at, const Json& before, const Json& next) {
    for (std::size_t k = 0; k < m_keys.size(); ++k) {
      const bool was = indexable(k, before), is = indexable(k, next);
      if (was && is && m_keys[k].key_eq()(RowKey{&before}, RowKey{&next})) continue;
      if (was) eraseEntry(k, at, before);
      if (is) m_keys[k].emplace(keyOf(k, next), at);
    }
  }

  // After rows were taken out (their keys erased first): where every kept row went.
  void renumber(const std::vector<std::size_t>& moved) {
    for (KeyMap& m : m_keys)
      for (auto& entry : m) entry.second = moved[entry.second];
  }

  // The last row holding the row's values of key `k` (as a scan keeps the last it meets), or -1.
  std::int64_t last(std::size_t k, const Json& row) const {
    if (!indexable(k, row)) return -1;
    std::int64_t found = -1;
    auto [first, end] = m_keys[k].equal_range(RowKey{&row});
    for (auto it = first; it != end; ++it) found = std::max(found, static_cast<std::int64_t>(it->second));
    return found;
  }

  // Whether a row other than `self` holds the row's values of key `k`.
  bool taken(std::size_t k, const Json& row, std::int64_t self) const {
    if (!indexable(k, row)) return false;
    auto [first, end] = m_keys[k].equal_range(RowKey{&row});
    for (auto it = first; it != end; ++it)
      if (static_cast<std::int64_t>(it->second) != self) return true;
    return false;
  }

private:
  // A row's key values read in place, for looking up without copying them.
  struct RowKey {
    const Json* row;
  };
  static const Json& value(const std::vector<Json>& key, std::size_t i, const Column&) { return key[i]; }
  static const Json& value(const RowKey& key, std::size_t, const Column& c) { return *key.row->find(c.name); }
  struct KeyHash {
    using is_transparent = void;
    std::vector<const Column*> columns;
    template <typename K>
    std::size_t operator()(const K& key) const {
      std::size_t h = 0;
      for (std::size_t i = 0; i < columns.size(); ++i)
        h = h * 1000003u ^ hashStored(*columns[i], value(key, i, *columns[i]));
      return h;
    }
  };
  struct KeyEqual {
    using is_transparent = void;
    std::vector<const Column*> columns;
    template <typename A, typename B>
    bool operator()(const A& a, const B& b) const {
      for (std::size_t i = 0; i < columns.size(); ++i) {
        const Column& c = *columns[i];
        if (compareStored(c, value(a, i, c), value(b, i, c)) != 0) return false;
      }
      return true;
    }
  };
  using KeyMap = std::unordered_multimap<std::vector<Json>, std::size_t, KeyHash, KeyEqual>;

  // A value compareStored can read: what the server stores. A hand-edited data file may hold others; such a
  // row meets no key.
  static bool comparable(const Column& c, const Json& v) {
    switch (c.type) {
      case ColType::Integer:
      case ColType::BigInt: return v.is_number_integer();
      case ColType::Double: return isStoredDouble(v);
      case ColType::Boolean: return v.is_boolean();
      case ColType::JsonDoc: return true;
      default: return v.is_string();
    }
  }

  // Whether the row takes part in key `k`: every one of its values there, none of them null.
  bool indexable(std::size_t k, const Json& row) const {
    for (const Column* c : m_keys[k].key_eq().columns) {
      const auto it = row.find(c->name);
      if (it == row.end() || it->is_null() || !comparable(*c, *it)) return false;
    }
    return true;
  }

  std::vector<Json> keyOf(std::size_t k, const Json& row) const {
    std::vector<Json> key;
    for (const Column* c : m_keys[k].key_eq().columns) key.push_back(*row.find(c->name));
    return key;
  }

  void eraseEntry(std::size_t k, std::size_t at, const Json& row) {
    auto [first, last] = m_keys[k].equal_range(RowKey{&row});
    for (auto it = first; it != last; ++it)
      if (it->second == at) {
        m_keys[k].erase(it);
        return;
      }
  }

  std::vector<KeyMap> m_keys;
};

// One request's changes to a table, made in place as the request goes, with what it takes to undo them: a
// request that fails on its hundredth row leaves the table as it found it. Its journal entry holds the rows
// it wrote, in the order it wrote them.
class TableChange {
public:
  TableChange(const Table& t, Json& rows, TableIndex& index) : m_table(t), m_rows(rows), m_index(index) {}

  // `text`, when given, is the row as JSON already, made before the lock was taken.
  const Json& replace(std::size_t at, Json row, std::string text = {}) {
    m_index.update(at, m_rows[at], row);
    m_undo.push_back({at, std::move(m_rows[at]), std::move(text)});
    m_rows[at] = std::move(row);
    return m_rows[at];
  }

  const Json& append(Json row, std::string text = {}) {
    const std::size_t at = m_rows.size();
    m_rows.push_back(std::move(row));
    m_index.insert(at, m_rows[at]);
    m_undo.push_back({at, std::nullopt, std::move(text)});
    return m_rows[at];
  }

  bool empty() const { return m_undo.empty(); }
  void reserve(std::size_t rows) { m_undo.reserve(rows); }

  // Every row the change touched, as it was and as it is.
  template <typename Visit>
  void forEachRow(Visit&& visit) const {
    for (const Step& step : m_undo) {
      if (step.before) visit(*step.before);
      visit(m_rows[step.at]);
    }
  }

  void undo() {
    for (auto it = m_undo.rbegin(); it != m_undo.rend(); ++it) {
      if (it->before) {
        m_index.update(it->at, m_rows[it->at], *it->before);
        m_rows[it->at] = std::move(*it->before);
      } else {  // appended, so the last row now
        m_index.erase(it->at, m_rows[it->at]);
        m_rows.erase(m_rows.end() - 1);
      }
    }
    m_undo.clear();
  }

  std::string entry() const {
    std::string out = "{\"table\":" + dumpJson(m_table.name) + ",\"rows\":[";
    std::size_t size = out.size() + 2;
    for (const Step& step : m_undo) size += step.text.size() + 24;
    out.reserve(size);
    for (std::size_t n = 0; n < m_undo.size(); ++n) {
      const std::size_t at = m_undo[n].at;
      out += n ? ",[" : "[";
      out += std::to_string(at);
      out += ',';
      out += m_undo[n].text.empty() ? dumpJson(m_rows[at]) : m_undo[n].text;
      out += ']';
    }
    out += "]}";
    return out;
  }

private:
  struct Step {
    std::size_t at;
    std::optional<Json> before;  // none: the row was appended
    std::string text;            // the row written, when made beforehand
  };
  const Table& m_table;
  Json& m_rows;
  TableIndex& m_index;
  std::vector<Step> m_undo;
};

// A write's hold on the state, and the flush its answer waits for: up to everything the request saw,
// whatever it answers (a change, nothing to change, or a refusal that read the state), so no answer is ahead
// of the disk. The flush comes after the lock is let go, so nobody waits for the disk behind it.
class WriteLock {
public:
  explicit WriteLock(Cloud& cloud) : m_cloud(cloud), m_lock(cloud.mu) {}
  ~WriteLock() {
    release();
    m_cloud.flush(m_seen);
  }
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;

  void release() {
    if (!m_lock.owns_lock()) return;
    m_seen = m_cloud.appended();
    m_lock.unlock();
  }

  // Lets go and waits for the disk now, so that what the request frees afterwards holds up only itself.
  void settle() {
    release();
    m_cloud.flush(m_seen);
  }

private:
  Cloud& m_cloud;
  std::unique_lock<FairSharedMutex> m_lock;
  std::uint64_t m_seen = 0;
};

// A read's hold on the state; once it lets go, the answer waits for the changes its caller may see that
// are not on disk yet, and for no other.
class ReadLock {
public:
  explicit ReadLock(Cloud& cloud) : m_cloud(cloud), m_lock(cloud.mu) {}
  ~ReadLock() {
    release();
    m_cloud.flush(m_wait);
  }
  ReadLock(const ReadLock&) = delete;
  ReadLock& operator=(const ReadLock&) = delete;

  void waitFor(std::uint64_t position) { m_wait = position; }
  // Lets go of the state; the wait for the disk stays for the end.
  void release() {
    if (m_lock.owns_lock()) m_lock.unlock();
  }

private:
  Cloud& m_cloud;
  std::shared_lock<FairSharedMutex> m_lock;
  std::uint64_t m_wait = 0;
};

class Rest {
public:
  // The state is loaded: every table's index is built once here and kept up to date by every change.
  explicit Rest(Cloud& c) : cloud(c) {
    for (const Table& t : allTables()) {
      auto [it, added] = indexes.emplace(t.name, TableIndex(t));
      it->second.build(cloud.table(t.name));
      marks.emplace(t.name, Marks{});
    }
  }
  Cloud& cloud;
  std::map<std::string, TableIndex> indexes;

  // Where the journal stood after the last change to each owner's rows, per table (guarded by `mu`). A
  // caller may see only its own rows and the state calendars (no owner), so its read waits for those
  // owners' changes alone: another teacher's upload, still on its way to the disk, holds up nobody else.
  struct Marks {
    std::uint64_t any = 0;
    std::unordered_map<std::string, std::uint64_t> byOwner;  // "" for rows without one
  };
  std::map<std::string, Marks> marks;

  // With `mu` held alone, once a change to rows is in the journal at `position`; `forEachRow` visits the
  // rows, before and after, which mostly share one owner.
  template <typename ForEachRow>
  void mark(const Table& t, std::uint64_t position, ForEachRow&& forEachRow) {
    Marks& m = marks.at(t.name);
    m.any = std::max(m.any, position);
    static const Json none;
    const Json* last = nullptr;
    forEachRow([&](const Json& row) {
      const auto found = row.find("user_id");
      const Json& owner = found != row.end() ? *found : none;
      if (last && *last == owner) return;
      last = &owner;
      std::uint64_t& mine = m.byOwner[owner.is_string() ? owner.get<std::string>() : std::string()];
      mine = std::max(mine, position);
    });
  }

  // With `mu` held: the journal position a read of the caller has to wait for.
  std::uint64_t visibleChanges(const Table& t, const Caller& who) const {
    const Marks& m = marks.at(t.name);
    if (who.role == Caller::Role::Service) return m.any;
    if (who.role != Caller::Role::Authenticated) return 0;
    std::uint64_t wait = 0;
    if (const auto it = m.byOwner.find(who.uid); it != m.byOwner.end()) wait = it->second;
    if (t.access == Access::OwnRowsAndStateCalendars)
      if (const auto it = m.byOwner.find(std::string()); it != m.byOwner.end()) wait = std::max(wait, it->second);
    return wait;
  }

  static bool isState(const Table& t, const Json& row) {
    return t.access == Access::OwnRowsAndStateCalendars && row["user_id"].is_null() &&
           row["centro_trabajo_id"].is_null();
  }
  static bool owns(const Caller& who, const Json& row) {
    return who.role == Caller::Role::Authenticated && row["user_id"].is_string() && row["user_id"] == who.uid;
  }
  static bool canSee(const Table& t, const Caller& who, const Json& row) {
    if (who.role == Caller::Role::Service) return true;
    if (who.role != Caller::Role::Authenticated) return false;
    return owns(who, row) || isState(t, row);
  }
  static bool canWrite(const Caller& who, const Json& row) {
    return who.role == Caller::Role::Service || owns(who, row);
  }

  static PgError rls(const Table& t, const Caller& who, bool usingExpression) {
    PgError e;
    // Anonymous callers are told to sign in, signed-in ones that they may not.
    e.status = who.role == Caller::Role::Anon ? 401 : 403;
    e.code = "42501";
    e.message = std::string("new row violates row-level security policy ") +
                (usingExpression ? "(USING expression) " : "") + "for table \"" + t.name + "\"";
    return e;
  }

  static std::optional<PgError> notNull(const Table& t, const Json& row) {
    for (const Column& c : t.columns) {
      if (c.notNull && row[c.name].is_null()) {
        std::string failing;
        for (const Column& k : t.columns) failing += (failing.empty() ? "" : ", ") + valueText(row[k.name]);
        return PgError{400, "23502",
                       "null value in column \"" + c.name + "\" of relation \"" + t.name +
                           "\" violates not-null constraint",
                       "Failing row contains (" + failing + ").", nullptr};
      }
    }
    return std::nullopt;
  }

  // The unique keys in their order, as the database checks them; `skip` is the conflict target an update
  // came in by.
  static std::optional<PgError> unique(const Table& t, const TableIndex& index, const Json& row, std::int64_t self,
                                       const UniqueKey* skip = nullptr) {
    for (std::size_t k = 0; k < t.uniqueKeys.size(); ++k) {
      const UniqueKey& key = t.uniqueKeys[k];
      if (&key == skip || !index.taken(k, row, self)) continue;
      std::string cols, vals;
      for (const std::string& c : key.columns) {
        cols += (cols.empty() ? "" : ", ") + c;
        vals += (vals.empty() ? "" : ", ") + valueText(row[c]);
      }
      return PgError{409, "23505", "duplicate key value violates unique constraint \"" + key.constraint + "\"",
                     "Key (" + cols + ")=(" + vals + ") already exists.", nullptr};
    }
    return std::nullopt;
  }

  TableIndex& indexFor(const Table& t) { return indexes.at(t.name); }

  Json renderRow(const Table& t, const Json& row, const Query& q) const {
    Json out = Json::object();
    for (const Projection& p : q.select) {
      const Column& c = t.columns[static_cast<std::size_t>(p.column)];
      out[p.name] = renderValue(c, row[c.name]);
    }
    return out;
  }

  static bool wantsObject(const http::Request& req) {
    return headerLower(req, "Accept").find("application/vnd.pgrst.object+json") != std::string::npos;
  }

  void sendError(http::Response& res, const PgError& e) {
    sendJson(res, e.status, pgErrorBody(e));
    if (e.code == "PGRST303" || e.code == "PGRST301")
      res.set_header("WWW-Authenticate", "Bearer error=\"invalid_token\", error_description=\"" + e.message + "\"");
  }

  // Rows back in the form the request asked for (list or one object).
  void sendRows(const http::Request& req, http::Response& res, int status, const Json& rows,
                const std::string& contentRange) {
    if (!contentRange.empty()) res.set_header("Content-Range", contentRange);
    if (wantsObject(req)) {
      if (rows.size() != 1)
        return sendError(res, PgError{406, "PGRST116", "Cannot coerce the result to a single JSON object",
                                      "The result contains " + std::to_string(rows.size()) + " rows", nullptr});
      res.status = status;
      res.set_content(dumpJson(rows[0]), "application/vnd.pgrst.object+json; charset=utf-8");
      return;
    }
    sendJson(res, status, rows);
  }

  // Common start of every request; false when an answer was already sent.
  bool begin(const http::Request& req, http::Response& res, const Table*& t, Caller& who, Query& q) {
    switch (cloud.resolveBearer(req, who)) {
      case JwtCheck::Ok: break;
      case JwtCheck::Expired: sendError(res, PgError{401, "PGRST303", "JWT expired", nullptr, nullptr}); return false;
      case JwtCheck::Malformed:
        sendError(res, PgError{401, "PGRST301", "Expected 3 parts in JWT; got " +
                                                    std::to_string(1 + dotsIn(bearerToken(req))),
                               nullptr, nullptr});
        return false;
      case JwtCheck::BadSignature:
        sendError(res, PgError{401, "PGRST301", "JWSError JWSInvalidSignature", nullptr, nullptr});
        return false;
    }
    for (const char* profileHeader : {"Accept-Profile", "Content-Profile"}) {
      const std::string profile = req.get_header_value(profileHeader);
      if (!profile.empty() && profile != "public") {
        sendError(res, PgError{406, "PGRST106", "Invalid schema: " + profile, nullptr,
                               "Only the following schemas are exposed: public"});
        return false;
      }
    }
    const std::string name = req.matches[1];
    t = findTable(name);
    if (!t) {
      sendError(res, PgError{404, "PGRST205", "Could not find the table 'public." + name + "' in the schema cache",
                             nullptr, nullptr});
      return false;
    }
    const auto qpos = req.target.find('?');
    const auto params = parseQuery(qpos == std::string::npos ? std::string() : req.target.substr(qpos + 1));
    if (auto e = parseQueryParams(*t, params, q)) {
      sendError(res, *e);
      return false;
    }
    return true;
  }

  bool filtersMatch(const Table& t, const Json& row, const Query& q) const {
    for (const Filter& f : q.filters)
      if (!matches(t, row, f)) return false;
    return true;
  }

  // Writes a change that is already in memory to the journal, with `mu` held alone; on failure undoes it
  // with `undo` and answers.
  template <typename Undo>
  std::optional<std::uint64_t> journal(http::Response& res, const std::string& entry, Undo&& undo) {
    if (auto position = cloud.append(entry)) return position;
    undo();
    sendError(res, PgError{503, "53100", "could not write the local cloud's data file", nullptr, nullptr});
    return std::nullopt;
  }

  // Journals a table's change that is already in memory and lets the lock go (the answer waits for the disk
  // when `lock` ends); false, with the change undone and answered, when the journal refused it.
  bool commit(http::Response& res, const Table& t, TableChange& change, WriteLock& lock) {
    if (!change.empty()) {
      const auto position = journal(res, change.entry(), [&] { change.undo(); });
      if (!position) return false;
      mark(t, *position, [&](auto&& visit) { change.forEachRow(visit); });
    }
    lock.release();
    return true;
  }

  void get(const http::Request& req, http::Response& res) {
    const Table* t = nullptr;
    Caller who;
    Query q;
    if (!begin(req, res, t, who, q)) return;
    const Prefer prefer = parsePrefer(req);
    ReadLock lock(cloud);
    lock.waitFor(visibleChanges(*t, who));
    const Json& rows = std::as_const(cloud).table(t->name);
    std::vector<const Json*> hits;
    for (const Json& row : rows)
      if (canSee(*t, who, row) && filtersMatch(*t, row, q)) hits.push_back(&row);
    if (!q.order.empty()) {
      std::stable_sort(hits.begin(), hits.end(), [&](const Json* a, const Json* b) {
        for (const Order& o : q.order) {
          const Column& c = t->columns[static_cast<std::size_t>(o.column)];
          const Json& x = (*a)[c.name];
          const Json& y = (*b)[c.name];
          if (x.is_null() || y.is_null()) {
            if (x.is_null() && y.is_null()) continue;
            return x.is_null() ? o.nullsFirst : !o.nullsFirst;
          }
          const int r = compareStored(c, x, y);
          if (r != 0) return o.desc ? r > 0 : r < 0;
        }
        return false;
      });
    }
    // Paging: the Range header and limit/offset narrow each other; the row cap applies last.
    std::int64_t first = q.offset;
    std::optional<std::int64_t> last;
    if (q.limit) last = q.offset + *q.limit - 1;
    const std::string range = req.get_header_value("Range");
    if (!range.empty() && (req.get_header_value("Range-Unit").empty() || req.get_header_value("Range-Unit") == "items")) {
      const auto dash = range.find('-');
      try {
        if (dash != std::string::npos) {
          const std::int64_t rs = std::stoll(range.substr(0, dash));
          const std::string re = range.substr(dash + 1);
          first = std::max(first, q.offset + rs);
          if (!re.empty()) {
            const std::int64_t e = q.offset + std::stoll(re);
            last = last ? std::min(*last, e) : e;
          }
        }
      } catch (...) {
        // An unreadable Range header is ignored, as the service does.
      }
    }
    const auto total = static_cast<std::int64_t>(hits.size());
    std::int64_t end = last ? std::min(*last, total - 1) : total - 1;
    end = std::min(end, first + cloud.opt.maxRows - 1);
    // The answer's values are copied out, so that the rows may change once the lock is let go; making the
    // answer and its text, which costs more than finding the rows, holds up no change.
    const std::size_t width = q.select.size();
    const std::size_t count =
        first <= end && first < total ? static_cast<std::size_t>(std::min(end + 1, total) - first) : 0;
    std::vector<Json> values;
    values.reserve(count * width);
    for (std::size_t i = 0; i < count; ++i) {
      const Json& row = *hits[static_cast<std::size_t>(first) + i];
      for (const Projection& p : q.select) values.push_back(row[t->columns[static_cast<std::size_t>(p.column)].name]);
    }
    lock.release();
    Json out = Json::array();
    for (std::size_t i = 0; i < count; ++i) {
      Json row = Json::object();
      for (std::size_t k = 0; k < width; ++k) {
        const Projection& p = q.select[k];
        row[p.name] = renderValue(t->columns[static_cast<std::size_t>(p.column)], values[i * width + k]);
      }
      out.push_back(std::move(row));
    }
    const std::string totalText = prefer.countExact ? std::to_string(total) : "*";
    if (prefer.countExact && first > 0 && first >= total && !(first == 0 && total == 0)) {
      res.set_header("Content-Range", "*/" + totalText);
      return sendError(res, PgError{416, "PGRST103", "Requested range not satisfiable",
                                    "An offset of " + std::to_string(first) + " was requested, but there are only " +
                                        std::to_string(total) + " rows.",
                                    nullptr});
    }
    const std::string contentRange =
        out.empty() ? "*/" + totalText
                    : std::to_string(first) + "-" + std::to_string(first + static_cast<std::int64_t>(out.size()) - 1) +
                          "/" + totalText;
    if (!prefer.applied.empty() && prefer.countExact) res.set_header("Preference-Applied", "count=exact");
    const bool partial = prefer.countExact && static_cast<std::int64_t>(out.size()) < total;
    sendRows(req, res, partial ? 206 : 200, out, contentRange);
  }

  void post(const http::Request& req, http::Response& res) {
    const Table* t = nullptr;
    Caller who;
    Query q;
    if (!begin(req, res, t, who, q)) return;
    const Prefer prefer = parsePrefer(req);
    Json body;
    try {
      body = parseClientJson(req.body);
    } catch (const std::exception&) {
      return sendError(res, PgError{400, "PGRST102", "Empty or invalid json", nullptr, nullptr});
    }
    if (body.is_object()) body = Json::array({body});
    if (!body.is_array()) return sendError(res, PgError{400, "PGRST102", "Empty or invalid json", nullptr, nullptr});
    for (const Json& r : body)
      if (!r.is_object())
        return sendError(res, PgError{400, "PGRST102", "All object keys must match", nullptr, nullptr});

    // The payload's columns: the columns parameter, or the keys of the first object.
    std::vector<std::string> payload = q.columns;
    if (!q.hasColumns && !body.empty())
      for (auto it = body[0].begin(); it != body[0].end(); ++it) payload.push_back(it.key());
    for (const std::string& c : payload)
      if (t->indexOf(c) < 0)
        return sendError(res, PgError{400, "PGRST204",
                                      "Could not find the '" + c + "' column of '" + t->name + "' in the schema cache",
                                      nullptr, nullptr});

    const UniqueKey* target = nullptr;
    if (!prefer.resolution.empty()) {
      std::vector<std::string> wanted = q.onConflict;
      if (wanted.empty()) wanted = t->uniqueKeys[0].columns;
      std::sort(wanted.begin(), wanted.end());
      for (const UniqueKey& k : t->uniqueKeys) {
        std::vector<std::string> cols = k.columns;
        std::sort(cols.begin(), cols.end());
        if (cols == wanted) target = &k;
      }
      if (!target)
        return sendError(res, PgError{400, "42P10",
                                      "there is no unique or exclusion constraint matching the ON CONFLICT columns",
                                      nullptr, nullptr});
    }

    // The proposed rows are made before the lock: values in their stored form, defaults filled in, and the
    // insert rule met by each. The first row that fails ends the list; its error is the answer once the rows
    // before it have passed, as when every row is taken in turn.
    std::vector<Json> proposed;
    proposed.reserve(body.size());
    std::optional<PgError> stop;
    for (const Json& in : body) {
      Json row = Json::object();
      for (const Column& c : t->columns) {
        const bool given = std::find(payload.begin(), payload.end(), c.name) != payload.end();
        if (!given || (!in.contains(c.name) && prefer.missingDefault)) {
          row[c.name] = defaultValue(c, who.uid);
          continue;
        }
        Json v;
        if (auto e = coerceJson(c, in.contains(c.name) ? in[c.name] : Json(nullptr), v)) {
          stop = std::move(e);
          break;
        }
        row[c.name] = std::move(v);
      }
      if (stop) break;
      // As in the database, the proposed row meets the insert rule before any conflict is looked at; only
      // then does the row it would replace have to be the caller's own ("USING expression").
      if (!canWrite(who, row)) {
        stop = rls(*t, who, false);
        break;
      }
      proposed.push_back(std::move(row));
    }
    // When the payload names every column, an updated row is the proposed row itself; an inserted row always
    // is. So the journal's text of the rows is made here too, and the lock is held for less.
    bool wholeRows = true;
    for (const Column& c : t->columns)
      if (std::find(payload.begin(), payload.end(), c.name) == payload.end()) wholeRows = false;
    std::vector<std::string> texts;
    if (cloud.durable()) {
      texts.reserve(proposed.size());
      for (const Json& row : proposed) texts.push_back(dumpJson(row));
    }
    const std::size_t targetKey = target ? static_cast<std::size_t>(target - t->uniqueKeys.data()) : 0;
    body = Json();  // a year of rows: freed before the lock, not while others wait

    WriteLock lock(cloud);
    Json& rows = cloud.table(t->name);
    TableIndex& index = indexFor(*t);
    TableChange change(*t, rows, index);
    change.reserve(proposed.size());
    const bool representation = prefer.returnMode == "representation";
    Json affected = Json::array();
    std::vector<bool> touched(rows.size() + proposed.size(), false);
    auto refuse = [&](const PgError& e) {
      change.undo();
      sendError(res, e);
    };
    for (std::size_t n = 0; n < proposed.size(); ++n) {
      Json& row = proposed[n];
      std::string text = n < texts.size() ? std::move(texts[n]) : std::string();
      const std::int64_t existing = target ? index.last(targetKey, row) : -1;
      if (existing >= 0) {
        const auto at = static_cast<std::size_t>(existing);
        if (prefer.resolution == "ignore-duplicates") continue;
        if (touched[at])
          return refuse(PgError{400, "21000", "ON CONFLICT DO UPDATE command cannot affect row a second time",
                                nullptr,
                                "Ensure that no rows proposed for insertion within the same command have "
                                "duplicate constrained values."});
        if (!canWrite(who, rows[at])) return refuse(rls(*t, who, true));
        Json updated;
        if (wholeRows) {
          updated = std::move(row);
        } else {
          updated = rows[at];
          for (const std::string& c : payload) updated[c] = row[c];
          text.clear();
        }
        if (!canWrite(who, updated)) return refuse(rls(*t, who, false));
        if (auto e = notNull(*t, updated)) return refuse(*e);
        if (auto e = unique(*t, index, updated, existing, target)) return refuse(*e);
        const Json& stored = change.replace(at, std::move(updated), std::move(text));
        touched[at] = true;
        if (representation) affected.push_back(stored);
      } else {
        if (auto e = notNull(*t, row)) return refuse(*e);
        // The conflict target was just looked up and is free: the other keys are what is left to check.
        if (auto e = unique(*t, index, row, -1, target)) return refuse(*e);
        const Json& stored = change.append(std::move(row), std::move(text));
        touched[rows.size() - 1] = true;
        if (representation) affected.push_back(stored);
      }
    }
    if (stop) return refuse(*stop);
    if (!commit(res, *t, change, lock)) return;
    lock.settle();
    if (!prefer.applied.empty()) {
      std::string applied;
      for (const std::string& a : prefer.applied) applied += (applied.empty() ? "" : ", ") + a;
      res.set_header("Preference-Applied", applied);
    }
    if (!representation) {
      res.status = 201;
      res.set_header("Content-Range", "*/*");
      return;
    }
    Json out = Json::array();
    for (const Json& r : affected) out.push_back(renderRow(*t, r, q));
    sendRows(req, res, 201, out, "*/*");
  }

  void patch(const http::Request& req, http::Response& res) {
    const Table* t = nullptr;
    Caller who;
    Query q;
    if (!begin(req, res, t, who, q)) return;
    const Prefer prefer = parsePrefer(req);
    Json body;
    try {
      body = parseClientJson(req.body);
    } catch (const std::exception&) {
      return sendError(res, PgError{400, "PGRST102", "Empty or invalid json", nullptr, nullptr});
    }
    if (!body.is_object()) return sendError(res, PgError{400, "PGRST102", "Empty or invalid json", nullptr, nullptr});
    Json changes = Json::object();
    for (auto it = body.begin(); it != body.end(); ++it) {
      const Column* c = t->column(it.key());
      if (!c)
        return sendError(res, PgError{400, "PGRST204",
                                      "Could not find the '" + it.key() + "' column of '" + t->name +
                                          "' in the schema cache",
                                      nullptr, nullptr});
      Json v;
      if (auto e = coerceJson(*c, it.value(), v)) return sendError(res, *e);
      changes[c->name] = std::move(v);
    }
    // Like the hosted project, an update or delete without any filter is refused rather than hitting every row.
    if (q.filters.empty())
      return sendError(res, PgError{400, "21000", "UPDATE requires a WHERE clause", nullptr, nullptr});
    WriteLock lock(cloud);
    Json& rows = cloud.table(t->name);
    TableIndex& index = indexFor(*t);
    TableChange change(*t, rows, index);
    Json affected = Json::array();
    auto refuse = [&](const PgError& e) {
      change.undo();
      sendError(res, e);
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (!canWrite(who, rows[i]) || !filtersMatch(*t, rows[i], q)) continue;
      Json updated = rows[i];
      for (auto it = changes.begin(); it != changes.end(); ++it) updated[it.key()] = it.value();
      if (!canWrite(who, updated)) return refuse(rls(*t, who, false));
      if (auto e = notNull(*t, updated)) return refuse(*e);
      if (auto e = unique(*t, index, updated, static_cast<std::int64_t>(i))) return refuse(*e);
      affected.push_back(change.replace(i, std::move(updated)));
    }
    if (!commit(res, *t, change, lock)) return;
    if (prefer.returnMode != "representation") {
      res.status = 204;
      res.set_header("Content-Range", affected.empty() ? "*/*" : "0-" + std::to_string(affected.size() - 1) + "/*");
      return;
    }
    Json out = Json::array();
    for (const Json& r : affected) out.push_back(renderRow(*t, r, q));
    sendRows(req, res, 200, out, "");
  }

  void remove(const http::Request& req, http::Response& res) {
    const Table* t = nullptr;
    Caller who;
    Query q;
    if (!begin(req, res, t, who, q)) return;
    const Prefer prefer = parsePrefer(req);
    if (q.filters.empty())
      return sendError(res, PgError{400, "21000", "DELETE requires a WHERE clause", nullptr, nullptr});
    WriteLock lock(cloud);
    Json& rows = cloud.table(t->name);
    std::vector<std::size_t> gone;
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (canWrite(who, rows[i]) && filtersMatch(*t, rows[i], q)) gone.push_back(i);
    Json removed = Json::array();
    if (!gone.empty()) {
      // Written first and then done: a journal that refuses the line leaves nothing to undo.
      std::string entry = "{\"table\":" + dumpJson(t->name) + ",\"delete\":[";
      for (std::size_t n = 0; n < gone.size(); ++n) entry += (n ? "," : "") + std::to_string(gone[n]);
      entry += "]}";
      const auto position = journal(res, entry, [] {});
      if (!position) return;
      mark(*t, *position, [&](auto&& visit) {
        for (const std::size_t i : gone) visit(rows[i]);
      });
      TableIndex& index = indexFor(*t);
      std::vector<std::size_t> moved(rows.size(), 0);
      Json kept = Json::array();
      std::size_t next = 0;
      for (std::size_t i = 0; i < rows.size(); ++i) {
        if (next < gone.size() && gone[next] == i) {
          ++next;
          index.erase(i, rows[i]);
          removed.push_back(std::move(rows[i]));
        } else {
          moved[i] = kept.size();
          kept.push_back(std::move(rows[i]));
        }
      }
      rows = std::move(kept);
      index.renumber(moved);
    }
    lock.release();
    if (prefer.returnMode != "representation") {
      res.status = 204;
      return;
    }
    Json out = Json::array();
    for (const Json& r : removed) out.push_back(renderRow(*t, r, q));
    sendRows(req, res, 200, out, "");
  }
};

}  // namespace

void registerRest(http::Server& server, Cloud& cloud) {
  auto rest = std::make_shared<Rest>(cloud);
  // Each method takes the state's lock itself, once its request is read: shared to read, alone to change,
  // and never while it waits for the disk.
  auto bound = [rest](void (Rest::*method)(const http::Request&, http::Response&)) {
    return [rest, method](const http::Request& req, http::Response& res) { ((*rest).*method)(req, res); };
  };
  const std::string pattern = R"(/rest/v1/([A-Za-z0-9_]+))";
  server.Get(pattern, bound(&Rest::get));
  server.Post(pattern, bound(&Rest::post));
  server.Patch(pattern, bound(&Rest::patch));
  server.Delete(pattern, bound(&Rest::remove));
}

int loadCalendars(Cloud& cloud, const std::string& text) {
  Json doc = Json::parse(text);
  if (doc.is_object()) doc = Json::array({doc});
  if (!doc.is_array()) throw std::runtime_error("a calendar file holds one calendar object or a list of them");
  const Table& t = *findTable("calendarios_escolares");
  Json& rows = cloud.table(t.name);
  int count = 0;
  for (const Json& in : doc) {
    if (!in.is_object()) throw std::runtime_error("every calendar must be a JSON object");
    Json row = Json::object();
    for (const Column& c : t.columns) {
      if (!in.contains(c.name) || (c.name == "id" && in[c.name].is_null())) {
        row[c.name] = c.name == "id" ? Json(uuid4()) : c.name == "user_id" ? Json(nullptr) : defaultValue(c, "");
        continue;
      }
      Json v;
      if (auto e = coerceJson(c, in[c.name], v)) throw std::runtime_error(c.name + ": " + e->message);
      row[c.name] = std::move(v);
    }
    row["updated_at"] = defaultValue(*t.column("updated_at"), "");
    bool replaced = false;
    for (Json& existing : rows)
      if (existing["id"] == row["id"]) {
        existing = row;
        replaced = true;
      }
    if (!replaced) rows.push_back(row);
    ++count;
  }
  return count;
}

}  // namespace localcloud
