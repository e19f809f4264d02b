// The local cloud's state, its options, and what every API shares.
#pragma once

#include "http.h"
#include "jwt.h"
#include "schema.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>


namespace localcloud {

struct Options {
  int port = 54321;
  std::string dataFile;  // empty: memory only
  std::string anonKey;
  std::string jwtSecret;  // empty: generated once and kept in the data file
  std::int64_t jwtExpiry = 3600;
  int maxRows = 1000;
  int maxConnections = 256;
  http::Limits limits;  // deadlines of slow clients, memory budget
  std::string siteUrl = "vaderorovuz://login-callback/";
  std::vector<std::string> redirectAllow = {"vaderorovuz://*", "http://127.0.0.1*", "http://localhost*"};
  std::vector<std::string> loadCalendars;
  std::vector<std::string> loadVideotecas;
  bool loadOnly = false;
  bool quiet = false;
};

struct Caller {
  enum class Role { Anon, Authenticated, Service } role = Role::Anon;
  std::string uid;
  std::string email;
  std::string sessionId;
};

class Cloud {
public:
  explicit Cloud(Options options);
  ~Cloud();
  Cloud(const Cloud&) = delete;
  Cloud& operator=(const Cloud&) = delete;

  Options opt;
  Json state;  // everything that survives a restart
  // Readers of the state share this lock; a change holds it alone, and writes its journal entry before it
  // lets go, so the journal's order is the order of the changes.
  std::shared_mutex mu;
  int port = 0;

  // Reads the data file and the journals written after it (when there is one) and fills in what a new state
  // lacks. Throws on a broken file, and when another server holds the data file: two servers on one file
  // would overwrite each other's state. The holder removes the temporary copies of the file that a killed
  // server left behind (they hold password hashes and the signing key).
  void load();
  int lockFd = -1;  // held for the life of the process

  // Durability. The data file is a snapshot of the state; every change after it is one line of a journal
  // beside it ("<data file>.journal-N"), so a request writes what it changed, not the whole state. The
  // snapshot is rewritten now and then from a background thread, which holds `mu` shared while it copies
  // the state to text, and never while it writes the file.
  //
  // Writes the whole state as the data file (temporary file, fsync, rename) and starts a new journal; the
  // journals it replaces are removed. Takes `mu` itself (shared); false when it could not write.
  bool save();
  // With `mu` held alone, after a change in memory: appends `entry` (one JSON text) to the journal.
  // Returns the position flush() waits for, or nothing when the write failed; the caller then undoes its
  // change (the journal is as it was).
  std::optional<std::uint64_t> append(const std::string& entry);
  // Returns once the journal is on disk up to `position`; best called after letting go of `mu`, so that
  // readers do not wait for the disk. Concurrent callers share one flush. When the disk refuses, the
  // process ends: the state in memory would be ahead of what a restart finds, as a database stops then.
  void flush(std::uint64_t position);
  // Whether changes are written to disk at all (a data file was given).
  bool durable() const { return !opt.dataFile.empty(); }
  // With `mu` held (shared or alone): the position of everything appended so far. A request that only read,
  // changed nothing or was refused passes it to flush() once it has let go of `mu`, so it never answers
  // ahead of what it saw being on disk.
  std::uint64_t appended() const { return m_written.load(); }
  // append() and flush() in one, for changes made with `mu` held throughout.
  bool commit(const std::string& entry);
  // The background rewriting of the snapshot while serving.
  void startCompactor();
  void stopCompactor();

  std::string baseUrl() const;
  const std::string& jwtSecret() const;
  JwtCheck resolveBearer(const http::Request& req, Caller& out) const;
  bool apiKeyOk(const http::Request& req) const;

  Json& table(const std::string& name);
  const Json& table(const std::string& name) const;  // for readers under a shared lock: never inserts
  Json& objects(const std::string& bucket);
  Json& users() { return state["users"]; }

  // A redirect target the auth endpoints may send codes to; anything else falls back to the site URL.
  std::string allowedRedirect(const std::string& requested) const;

  void console(const std::string& line);
  std::mutex consoleMu;

  // Google stand-in sign-ins waiting for their form (kept in memory only).
  struct PendingAuthorize {
    std::string redirectTo;
    std::string codeChallenge;
    std::string codeChallengeMethod;
    std::int64_t createdAt = 0;
  };
  std::map<std::string, PendingAuthorize> pendingAuthorize;

private:
  std::string journalPath(std::uint64_t generation) const;
  bool writeSnapshot(const std::string& text);
  void replayJournal(const std::string& path);
  void retireJournal();  // with m_syncMu held
  void compactorLoop();
  [[noreturn]] void diskFailed(const char* what);

  std::mutex m_saveMu;                      // one snapshot at a time
  std::mutex m_syncMu;                      // one flush at a time; guards the journal's file descriptor
  int m_journalFd = -1;                     // the open journal, created at its first entry
  std::uint64_t m_generation = 0;           // the journal entries go to; a snapshot names the first it lacks
  std::uint64_t m_journalBytes = 0;         // in the open journal
  std::atomic<std::uint64_t> m_written{0};  // bytes ever appended, over all journals
  std::uint64_t m_durable = 0;              // of those, flushed (guarded by m_syncMu)
  std::atomic<std::uint64_t> m_snapshotBytes{0};

  std::thread m_compactor;
  std::mutex m_compactMu;
  std::condition_variable m_compactCv;
  bool m_compactWanted = false;
  bool m_compactorStopping = false;
};

// Helpers for answers.
void sendJson(http::Response& res, int status, const Json& body);
std::string dumpJson(const Json& j);
std::string bearerToken(const http::Request& req);
std::string headerLower(const http::Request& req, const char* name);
using http::parseQuery;
using http::urlDecode;

}  // namespace localcloud
