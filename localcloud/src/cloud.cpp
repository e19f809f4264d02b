#include "cloud.h"
#include "apis.h"

#include "console.h"
#include "util.h"

#include "http.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace localcloud {

namespace fs = std::filesystem;

Cloud::Cloud(Options options) : opt(std::move(options)) {}

Cloud::~Cloud() {
  stopCompactor();
  if (m_journalFd >= 0) ::close(m_journalFd);
}

namespace {

// Past this many bytes of journal, and past the size of the snapshot, the snapshot is rewritten: replaying
// the journal at start then costs no more than reading the snapshot, and every byte is rewritten a bounded
// number of times.
constexpr std::uint64_t kCompactFloorBytes = 16 * 1024 * 1024;

// Takes `<data file>.lock` for the life of the process; -1 when another process holds it.
int lockDataFile(const std::string& dataFile) {
  const fs::path target(dataFile);
  std::error_code ec;
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  const std::string path = dataFile + ".lock";
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

fs::path folderOf(const std::string& dataFile) {
  const fs::path target(dataFile);
  return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

// The temporary copies save() makes beside the data file, left by a server that was killed mid-write.
int removeStaleTemporaries(const std::string& dataFile) {
  const fs::path dir = folderOf(dataFile);
  const std::string prefix = fs::path(dataFile).filename().string() + ".tmp-";
  int removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 && it->is_regular_file(ec) &&
        fs::remove(it->path(), ec))
      ++removed;
  }
  return removed;
}

// The journals beside the data file, by generation.
std::map<std::uint64_t, fs::path> journalsOf(const std::string& dataFile) {
  std::map<std::uint64_t, fs::path> out;
  const std::string prefix = fs::path(dataFile).filename().string() + ".journal-";
  std::error_code ec;
  for (fs::directory_iterator it(folderOf(dataFile), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string digits = name.substr(prefix.size());
    if (digits.size() > 18 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    out[std::stoull(digits)] = it->path();
  }
  return out;
}

void syncFolder(const std::string& dataFile) {
  const int dfd = ::open(folderOf(dataFile).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

bool writeAll(int fd, const char* data, std::size_t size) {
  std::size_t written = 0;
  while (written < size) {
    const ssize_t n = ::write(fd, data + written, size - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  return true;
}

bool writeLine(int fd, const std::string& text) {
  static const char end = '\n';
  iovec parts[2] = {{const_cast<char*>(text.data()), text.size()}, {const_cast<char*>(&end), 1}};
  iovec* next = parts;
  int count = 2;
  while (count > 0) {
    const ssize_t n = ::writev(fd, next, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    auto left = static_cast<std::size_t>(n);
    while (count > 0 && left >= next->iov_len) {
      left -= next->iov_len;
      ++next;
      --count;
    }
    if (count > 0) {
      next->iov_base = static_cast<char*>(next->iov_base) + left;
      next->iov_len -= left;
    }
  }
  return true;
}

std::size_t positionIn(const Json& rows, const Json& at) {
  if (!at.is_number_unsigned() || at.get<std::uint64_t>() > rows.size())
    throw std::runtime_error("a journal entry names a row the table does not have");
  return static_cast<std::size_t>(at.get<std::uint64_t>());
}

// One journal entry onto the state, as the request that wrote it changed it.
void applyEntry(Json& state, const Json& entry) {
  if (!entry.is_object()) throw std::runtime_error("a journal entry is not an object");
  if (entry.contains("table")) {
    const Json& name = entry["table"];
    if (!name.is_string() || !findTable(name.get<std::string>()))
      throw std::runtime_error("a journal entry names an unknown table");
    Json& rows = state["tables"][name.get<std::string>()];
    if (entry.contains("rows")) {
      for (const Json& change : entry["rows"]) {
        if (!change.is_array() || change.size() != 2 || !change[1].is_object())
          throw std::runtime_error("a journal entry holds a broken row");
        const std::size_t at = positionIn(rows, change[0]);
        if (at == rows.size()) rows.push_back(change[1]);
        else rows[at] = change[1];
      }
    } else if (entry.contains("delete")) {
      std::vector<bool> gone(rows.size(), false);
      for (const Json& at : entry["delete"]) {
        const std::size_t i = positionIn(rows, at);
        if (i == rows.size()) throw std::runtime_error("a journal entry deletes a row the table does not have");
        gone[i] = true;
      }
      Json kept = Json::array();
      for (std::size_t i = 0; i < rows.size(); ++i)
        if (!gone[i]) kept.push_back(std::move(rows[i]));
      rows = std::move(kept);
    } else {
      throw std::runtime_error("a journal entry says nothing about its table");
    }
  } else if (entry.contains("set")) {
    for (auto it = entry["set"].begin(); it != entry["set"].end(); ++it) state[it.key()] = it.value();
  } else if (entry.contains("accounts")) {
    applyAccountsEntry(state, entry["accounts"]);
  } else if (entry.contains("object")) {
    const Json& bucket = entry["object"];
    const Json& name = entry.value("name", Json());
    if (!bucket.is_string() || !name.is_string() || !state["objects"].contains(bucket.get<std::string>()))
      throw std::runtime_error("a journal entry names an unknown object");
    Json& objects = state["objects"][bucket.get<std::string>()];
    const Json value = entry.value("value", Json());
    if (value.is_null()) objects.erase(name.get<std::string>());
    else objects[name.get<std::string>()] = value;
  } else {
    throw std::runtime_error("a journal entry of an unknown kind");
  }
}

}  // namespace

std::string Cloud::journalPath(std::uint64_t generation) const {
  return opt.dataFile + ".journal-" + std::to_string(generation);
}

namespace {

// What every state holds, whatever an older or hand-edited data file lacks; journal positions count rows
// of the state made so.
void fillIn(Json& state) {
  state["version"] = 1;
  for (const char* key : {"users", "mails"})
    if (!state.contains(key) || !state[key].is_array()) state[key] = Json::array();
  for (const char* key : {"sessions", "refresh_tokens", "flow_states", "verify_tokens", "tables", "objects"})
    if (!state.contains(key) || !state[key].is_object()) state[key] = Json::object();
  Json users = Json::array();
  for (Json& u : state["users"]) {
    if (!u.is_object() || !u.contains("id") || !u["id"].is_string() || !u.contains("email") || !u["email"].is_string())
      continue;
    if (!u.contains("identities") || !u["identities"].is_array()) u["identities"] = Json::array();
    if (!u.contains("user_metadata") || !u["user_metadata"].is_object()) u["user_metadata"] = Json::object();
    for (const char* key : {"email_confirmed_at", "created_at", "updated_at", "last_sign_in_at"})
      if (!u.contains(key)) u[key] = nullptr;
    users.push_back(std::move(u));
  }
  state["users"] = std::move(users);
  for (const Table& t : allTables()) {
    if (!state["tables"].contains(t.name) || !state["tables"][t.name].is_array())
      state["tables"][t.name] = Json::array();
    // Every row carries every column, in the table's order, whatever an edited or older file holds.
    Json rows = Json::array();
    for (const Json& stored : state["tables"][t.name]) {
      if (!stored.is_object()) continue;
      Json row = Json::object();
      for (const Column& c : t.columns) row[c.name] = stored.contains(c.name) ? stored[c.name] : Json(nullptr);
      rows.push_back(std::move(row));
    }
    state["tables"][t.name] = std::move(rows);
  }
  for (const char* bucket : {"app_data", "videoteca"})
    if (!state["objects"].contains(bucket) || !state["objects"][bucket].is_object())
      state["objects"][bucket] = Json::object();
}

bool readWhole(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream buffer;
  buffer << in.rdbuf();
  if (!in.good() && !in.eof()) return false;
  out = buffer.str();
  return true;
}

// One line of a journal: an entry that reads, ended by its newline. A write cut short by a kill or a full
// disk leaves a last line without one, or bytes that do not read.
struct Line {
  std::string_view text;
  bool ended = false;
};

std::optional<Json> entryOf(const Line& line) {
  if (!line.ended) return std::nullopt;
  try {
    Json entry = Json::parse(line.text);
    if (entry.is_object()) return entry;
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

std::vector<Line> linesOf(const std::string& text) {
  std::vector<Line> out;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      out.push_back({std::string_view(text).substr(start), false});
      break;
    }
    out.push_back({std::string_view(text).substr(start, end - start), true});
    start = end + 1;
  }
  return out;
}

// How a journal reads: every line applied; a torn end (its first bad line has no complete line after it,
// which is what a cut write leaves); or damage, a line that does not read or fit with complete lines after
// it, which are answered changes that were never applied.
struct Replay {
  enum class Outcome { Whole, TornEnd, Damaged } outcome = Outcome::Whole;
  std::size_t line = 0;     // the first line not applied (1-based)
  std::size_t entries = 0;  // changes applied
  std::string why;
};

Replay replayText(Json& state, const std::vector<Line>& lines, std::size_t from) {
  Replay r;
  for (std::size_t n = from; n < lines.size(); ++n) {
    std::optional<Json> entry = entryOf(lines[n]);
    if (entry) {
      try {
        applyEntry(state, *entry);
        ++r.entries;
        continue;
      } catch (const std::exception& e) {
        // A line that reads but does not fit is never a cut write.
        r.outcome = Replay::Outcome::Damaged;
        r.line = n + 1;
        r.why = std::string("it does not fit the state before it: ") + e.what();
        return r;
      }
    }
    r.outcome = Replay::Outcome::TornEnd;
    r.line = n + 1;
    for (std::size_t later = n + 1; later < lines.size(); ++later)
      if (entryOf(lines[later])) {
        r.outcome = Replay::Outcome::Damaged;
        r.why = "it does not read, and complete lines follow it";
        break;
      }
    return r;
  }
  return r;
}

Json markJson(const Cloud::Mark& mark) {
  if (!mark.journal) return nullptr;
  Json j = Json::object();
  j["journal"] = *mark.journal;
  j["entries"] = mark.entries;
  return j;
}

// A mark as a data file or a journal's first line holds it; nothing when it does not read as one.
std::optional<Cloud::Mark> markOf(const Json& j) {
  if (j.is_null()) return Cloud::Mark{};
  if (!j.is_object() || j.size() != 2) return std::nullopt;
  const auto journal = j.find("journal");
  const auto entries = j.find("entries");
  if (journal == j.end() || entries == j.end() || !journal->is_number_unsigned() || !entries->is_number_unsigned())
    return std::nullopt;
  return Cloud::Mark{journal->get<std::uint64_t>(), entries->get<std::uint64_t>()};
}

// Whether a journal's first line says what it continues (journals of older servers begin with a change);
// `mark` is then what it says, or nothing when that does not read.
bool continuesLine(const std::vector<Line>& lines, std::optional<Cloud::Mark>& mark) {
  if (lines.empty()) return false;
  const std::optional<Json> first = entryOf(lines[0]);
  if (!first || first->size() != 1 || !first->contains("continues")) return false;
  mark = markOf((*first)["continues"]);
  return true;
}

// Whether a journal holds complete lines after a bad one (a journal the data file already holds is not
// replayed; this only says whether it may go).
bool damaged(const std::string& text) {
  const std::vector<Line> lines = linesOf(text);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    if (entryOf(lines[n])) continue;
    for (std::size_t later = n + 1; later < lines.size(); ++later)
      if (entryOf(lines[later])) return true;
    return false;
  }
  return false;
}

// Moves a journal out of the journals' pattern, so that no start replays it and no rewrite removes it.
std::string setAside(const std::string& dataFile, std::uint64_t generation, const fs::path& path) {
  const std::string base = dataFile + ".damaged-journal-" + std::to_string(generation);
  std::string target = base;
  std::error_code ec;
  for (int n = 1; fs::exists(target, ec); ++n) target = base + "." + std::to_string(n);
  fs::rename(path, target, ec);
  if (ec) throw std::runtime_error("cannot move " + path.string() + " aside: " + ec.message());
  syncFolder(dataFile);
  return target;
}

}  // namespace

Json Cloud::readFiles(std::uint64_t upTo, bool atStart, std::uint64_t& first, std::uint64_t& generation,
                      Mark& reached) {
  Json read = Json::object();
  beginAccountsReplay();
  first = 0;
  // Where the state read so far stands; not known on a data file of an older server, which does not say.
  std::optional<Mark> at = Mark{};
  std::string text;
  if (fs::exists(opt.dataFile)) {
    if (!readWhole(opt.dataFile, text)) throw std::runtime_error("cannot read " + opt.dataFile);
    if (!text.empty()) {
      try {
        read = Json::parse(text);
      } catch (const std::exception& e) {
        throw std::runtime_error(opt.dataFile + " is not a data file of this server: " + e.what());
      }
      if (!read.is_object()) throw std::runtime_error(opt.dataFile + " is not a data file of this server");
    }
  }
  if (atStart) m_snapshotBytes = text.size();
  text.clear();
  text.shrink_to_fit();
  if (read.contains("journal")) {
    if (read["journal"].is_number_unsigned()) first = read["journal"].get<std::uint64_t>();
    read.erase("journal");
  }
  if (read.contains("holds")) {
    at = markOf(read["holds"]);
    read.erase("holds");
  } else if (!read.empty()) {
    at = std::nullopt;
  }
  fillIn(read);
  const auto describe = [this](const std::optional<Mark>& mark) {
    if (!mark) return opt.dataFile + " (it does not say which journal it holds)";
    if (!mark->journal) return opt.dataFile + " before any journal";
    return journalPath(*mark->journal) + " after its entry " + std::to_string(mark->entries);
  };
  // A torn end is a write that was never answered when no journal follows it, or when the next one was written
  // on the lines before it (a start left it out and went on); said once that is known.
  std::string torn;
  const auto sayTorn = [&] {
    if (atStart && !torn.empty()) std::cerr << torn;
    torn.clear();
  };
  // The changes made after the snapshot, in their order. Older journals are already in it (a snapshot
  // whose predecessors' removal was cut short leaves them behind).
  generation = first;
  const auto journals = journalsOf(opt.dataFile);
  for (auto it = journals.begin(); it != journals.end(); ++it) {
    const auto& [number, path] = *it;
    if (number >= upTo) break;
    if (number < first) {
      if (!atStart) continue;
      // Kept when it holds lines an older server never applied: nothing here deletes an answered change.
      std::error_code ec;
      if (readWhole(path.string(), text) && damaged(text))
        std::cerr << "set aside " << path.string() << " as " << setAside(opt.dataFile, number, path)
                  << ": the data file is newer, but it holds complete lines after a bad one\n";
      else
        fs::remove(path, ec);
      continue;
    }
    if (!readWhole(path.string(), text)) throw std::runtime_error("cannot read " + path.string());
    const std::vector<Line> lines = linesOf(text);
    std::optional<Mark> continues;
    const bool marked = continuesLine(lines, continues);
    Replay r;
    if (marked && !continues) {
      r = {Replay::Outcome::Damaged, 1, 0, "its first line does not say what it continues"};
    } else if (marked && !(at ? *continues == *at : !continues->journal || *continues->journal < first)) {
      // Written on another state than the one read: its rows' places are not these rows' places.
      std::string why =
          path.string() + " continues " + describe(continues) + ", but the files before it end at " + describe(at);
      if (continues->journal && *continues->journal >= first && !journals.count(*continues->journal))
        why += " (" + journalPath(*continues->journal) + " is missing)";
      why += ": answered changes it was written after are not there";
      if (!atStart || !opt.setAsideDamaged)
        throw std::runtime_error(why + ". Bring them back, or start with --set-aside-damaged-journal to start " +
                                 "without " + path.string() + " and the journals after it (they are moved aside " +
                                 "first)");
      for (auto later = it; later != journals.end(); ++later)
        std::cerr << "set aside " << later->second.string() << " as "
                  << setAside(opt.dataFile, later->first, later->second)
                  << (later == it ? ": " + why : std::string(": written after it")) << "\n";
      torn.clear();  // not known to be unanswered: the journal set aside counted on more
      break;
    } else {
      sayTorn();
      r = replayText(read, lines, marked ? 1 : 0);
    }
    // Never append to a journal that was read: its last line may be the cut-off write of a killed server.
    generation = std::max(generation, number + 1);
    at = Mark{number, r.entries};
    if (r.outcome == Replay::Outcome::TornEnd) {
      torn = "ignored the unfinished end of " + path.string() + " from line " + std::to_string(r.line) +
             " on: a write cut short, never answered\n";
    } else if (r.outcome == Replay::Outcome::Damaged) {
      const std::string where = path.string() + ", line " + std::to_string(r.line);
      if (!atStart || !opt.setAsideDamaged)
        throw std::runtime_error(where + ": " + r.why +
                                 "; the changes from there on were never applied. Mend the line, or start with "
                                 "--set-aside-damaged-journal to start without them (the journal and the ones "
                                 "after it are moved aside first)");
      // The later journals were written on top of the lines left out: they go aside too.
      for (auto later = it; later != journals.end(); ++later)
        std::cerr << "set aside " << later->second.string() << " as "
                  << setAside(opt.dataFile, later->first, later->second)
                  << (later == it ? " (applied up to line " + std::to_string(r.line - 1) + "): " + r.why
                                  : std::string(": written after it"))
                  << "\n";
      break;
    }
  }
  sayTorn();
  reached = at ? *at : Mark{};
  return read;
}

void Cloud::load() {
  state = Json::object();
  if (!opt.dataFile.empty() && lockFd < 0) {
    lockFd = lockDataFile(opt.dataFile);
    if (lockFd < 0) throw std::runtime_error("another server is using " + opt.dataFile);
    if (const int removed = removeStaleTemporaries(opt.dataFile))
      std::cerr << "removed " << removed << " temporary file(s) a stopped server left beside " << opt.dataFile
                << "\n";
  }
  if (opt.dataFile.empty()) {
    fillIn(state);
  } else {
    std::uint64_t first = 0;
    state = readFiles(std::numeric_limits<std::uint64_t>::max(), true, first, m_generation, m_mark);
  }
  if (opt.jwtSecret.empty()) {
    if (!state.contains("jwt_secret") || !state["jwt_secret"].is_string() ||
        state["jwt_secret"].get<std::string>().size() < 32)
      state["jwt_secret"] = base64UrlEncode(randomBytes(32));
    opt.jwtSecret = state["jwt_secret"].get<std::string>();
  }
}

std::string Cloud::writeSnapshot(const std::string& text) {
  const fs::path target(opt.dataFile);
  std::error_code ec;
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  std::string tmp = opt.dataFile + ".tmp-XXXXXX";
  const int fd = mkstemp(tmp.data());
  if (fd < 0) return std::strerror(errno);
  fchmod(fd, 0600);  // it holds password hashes, tokens and the signing key
  int failure = 0;
  if (!writeAll(fd, text.data(), text.size()) || ::fsync(fd) != 0) failure = errno;
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure == 0 && std::rename(tmp.c_str(), opt.dataFile.c_str()) != 0) failure = errno;
  if (failure != 0) {
    ::unlink(tmp.c_str());
    return std::strerror(failure);
  }
  syncFolder(opt.dataFile);
  return {};
}

void Cloud::retireJournal() {
  if (m_journalFd >= 0) {
    if (m_durable < m_written && ::fdatasync(m_journalFd) != 0) diskFailed("cannot flush the journal");
    m_durable = m_written.load();
    ::close(m_journalFd);
    m_journalFd = -1;
  }
  ++m_generation;
  m_journalBytes = 0;
}

namespace {

// The snapshot's text: the first journal it lacks and the mark it holds, in front of the state's own keys.
std::string snapshotText(const Json& state, std::uint64_t generation, const Cloud::Mark& holds) {
  const std::string text = dumpJson(state);
  const std::string head = "{\"journal\":" + std::to_string(generation) + ",\"holds\":" + dumpJson(markJson(holds));
  return text.size() > 2 ? head + "," + text.substr(1) : head + "}";
}

}  // namespace

void Cloud::removeJournalsBelow(std::uint64_t generation) {
  for (const auto& [older, path] : journalsOf(opt.dataFile)) {
    std::error_code ec;
    if (older < generation) fs::remove(path, ec);
  }
}

bool Cloud::save(std::string* error) {
  if (opt.dataFile.empty()) return true;
  std::lock_guard<std::mutex> one(m_saveMu);
  std::string text;
  std::uint64_t generation = 0;
  {
    // Shared: readers go on, changes wait until the state is text. The journal starts anew at the same
    // moment, so the snapshot holds exactly the journals before it.
    std::shared_lock<FairSharedMutex> lock(mu);
    {
      std::lock_guard<std::mutex> sync(m_syncMu);
      retireJournal();
      generation = m_generation;
    }
    text = snapshotText(state, generation, m_mark);
  }
  const std::string why = writeSnapshot(text);
  if (!why.empty()) {
    if (error) *error = why;
    return false;
  }
  m_snapshotBytes = text.size();
  removeJournalsBelow(generation);
  return true;
}

bool Cloud::compact() {
  std::lock_guard<std::mutex> one(m_saveMu);
  std::uint64_t generation = 0;
  Json secret;
  Mark mark;
  {
    // Appends hold `mu` alone, so between two of them the journal can end here and a new one begin. Every
    // line before this point is on disk once the old journal is retired.
    std::shared_lock<FairSharedMutex> lock(mu);
    std::lock_guard<std::mutex> sync(m_syncMu);
    retireJournal();
    generation = m_generation;
    secret = state.value("jwt_secret", Json());
    mark = m_mark;
  }
  std::string text;
  try {
    std::uint64_t first = 0, read = 0;
    Mark reached;
    Json rebuilt = readFiles(generation, false, first, read, reached);
    if (!(reached == mark))
      throw std::runtime_error("the journals end at another change than the last one this server wrote");
    if (!secret.is_null()) rebuilt["jwt_secret"] = secret;  // made at a start whose rewrite failed
    text = snapshotText(rebuilt, generation, reached);
  } catch (const std::exception& e) {
    console(std::string("⚠️ cannot rewrite the data file: ") + e.what());
    return false;
  }
  const std::string why = writeSnapshot(text);
  if (!why.empty()) {
    console("⚠️ cannot write the data file: " + why);
    return false;
  }
  m_snapshotBytes = text.size();
  removeJournalsBelow(generation);
  return true;
}

std::optional<std::uint64_t> Cloud::append(const std::string& entry) {
  if (opt.dataFile.empty()) return 0;
  if (m_journalFd < 0) {
    std::string path = journalPath(m_generation);
    // A new file each time: its length is what this server wrote, which is where a failed write is cut.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
    for (int tries = 0; fd < 0 && errno == EEXIST && tries < 100; ++tries) {
      path = journalPath(++m_generation);
      fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
    }
    if (fd < 0) {
      console("⚠️ cannot write the journal " + path + ": " + std::strerror(errno));
      return std::nullopt;
    }
    fchmod(fd, 0600);  // its lines hold what the data file holds
    // First the state its entries apply to, so that a start can tell whether the files before it hold that.
    const std::string head = "{\"continues\":" + dumpJson(markJson(m_mark)) + "}";
    if (!writeLine(fd, head)) {
      console("⚠️ cannot write the journal " + path + ": " + std::strerror(errno));
      ::close(fd);
      ::unlink(path.c_str());
      return std::nullopt;
    }
    syncFolder(opt.dataFile);  // the new name lasts as long as the lines in it
    std::lock_guard<std::mutex> sync(m_syncMu);
    m_journalFd = fd;
    m_journalBytes = head.size() + 1;
    m_mark = Mark{m_generation, 0};
  }
  // The entry and its end in one write, without copying what may be a year of rows.
  const std::size_t size = entry.size() + 1;
  if (!writeLine(m_journalFd, entry)) {
    console(std::string("⚠️ cannot write the journal: ") + std::strerror(errno));
    // Cut the half-written line off; when even that fails, the next entry goes to a new journal and this
    // one ends at the line that does not read.
    if (::ftruncate(m_journalFd, static_cast<off_t>(m_journalBytes)) != 0) {
      std::lock_guard<std::mutex> sync(m_syncMu);
      retireJournal();
    }
    return std::nullopt;
  }
  m_journalBytes += size;
  ++m_mark.entries;
  const std::uint64_t position = m_written += size;
  if (m_journalBytes > std::max<std::uint64_t>(kCompactFloorBytes, m_snapshotBytes)) {
    std::lock_guard<std::mutex> lock(m_compactMu);
    m_compactWanted = true;
    m_compactCv.notify_one();
  }
  return position;
}

void Cloud::flush(std::uint64_t position) {
  if (opt.dataFile.empty() || m_durable.load() >= position) return;
  std::lock_guard<std::mutex> sync(m_syncMu);
  if (m_durable.load() >= position) return;  // a flush of another request took it along
  // Everything appended until now goes along: the requests queued behind this one find it done.
  const std::uint64_t upTo = m_written.load();
  if (m_journalFd >= 0 && ::fdatasync(m_journalFd) != 0) diskFailed("cannot flush the journal");
  m_durable = upTo;
}

bool Cloud::commit(const std::string& entry) {
  const auto position = append(entry);
  if (!position) return false;
  flush(*position);
  return true;
}

void Cloud::diskFailed(const char* what) {
  console(std::string("⚠️ ") + what + ": " + std::strerror(errno) +
          "; stopping, so that no answer promises what the disk may not hold");
  console::drain(std::chrono::seconds(2));
  std::_Exit(70);
}

void Cloud::startCompactor() {
  if (opt.dataFile.empty() || m_compactor.joinable()) return;
  m_compactorStopping = false;
  try {
    m_compactor = std::thread([this] { compactorLoop(); });
  } catch (...) {
    // Without it the journal only grows until the stop rewrites the data file.
    console("⚠️ no thread for rewriting the data file in the background");
  }
}

void Cloud::compactorLoop() {
  std::unique_lock<std::mutex> lock(m_compactMu);
  while (true) {
    m_compactCv.wait(lock, [this] { return m_compactorStopping || m_compactWanted; });
    if (m_compactorStopping) return;
    m_compactWanted = false;
    lock.unlock();
    compact();
    lock.lock();
  }
}

void Cloud::stopCompactor() {
  if (!m_compactor.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(m_compactMu);
    m_compactorStopping = true;
    m_compactCv.notify_one();
  }
  m_compactor.join();
}

std::string Cloud::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port); }

const std::string& Cloud::jwtSecret() const { return opt.jwtSecret; }

JwtCheck Cloud::resolveBearer(const http::Request& req, Caller& out) const {
  out = Caller{};
  const std::string token = bearerToken(req);
  if (token.empty() || token == opt.anonKey) return JwtCheck::Ok;
  Json claims;
  const JwtCheck check = verifyJwt(token, opt.jwtSecret, claims);
  if (check != JwtCheck::Ok) return check;
  const std::string role = claims.value("role", std::string());
  if (role == "authenticated" && claims.contains("sub") && claims["sub"].is_string()) {
    out.role = Caller::Role::Authenticated;
    out.uid = claims["sub"].get<std::string>();
    out.email = claims.value("email", std::string());
    out.sessionId = claims.value("session_id", std::string());
  } else if (role == "service_role") {
    out.role = Caller::Role::Service;
  }
  return JwtCheck::Ok;
}

bool Cloud::apiKeyOk(const http::Request& req) const {
  std::string key = req.get_header_value("apikey");
  if (key.empty() && req.has_param("apikey")) key = req.get_param_value("apikey");
  return !key.empty() && constantTimeEquals(key, opt.anonKey);
}

Json& Cloud::table(const std::string& name) { return state["tables"][name]; }

const Json& Cloud::table(const std::string& name) const { return state.at("tables").at(name); }

Json& Cloud::objects(const std::string& bucket) { return state["objects"][bucket]; }

std::string Cloud::allowedRedirect(const std::string& requested) const {
  if (requested.empty()) return opt.siteUrl;
  for (const std::string& pattern : opt.redirectAllow) {
    if (!pattern.empty() && pattern.back() == '*') {
      if (requested.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0) return requested;
    } else if (requested == pattern) {
      return requested;
    }
  }
  return opt.siteUrl;
}

void Cloud::console(const std::string& line) { console::print(line); }

std::string dumpJson(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

void sendJson(http::Response& res, int status, const Json& body) {
  res.status = status;
  res.set_content(dumpJson(body), "application/json; charset=utf-8");
}

std::string bearerToken(const http::Request& req) {
  const std::string h = req.get_header_value("Authorization");
  if (h.size() > 7 && toLower(h.substr(0, 7)) == "bearer ") return trim(h.substr(7));
  return {};
}

std::string headerLower(const http::Request& req, const char* name) {
  return toLower(req.get_header_value(name));
}

}  // namespace localcloud
