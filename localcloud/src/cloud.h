// The local cloud's state, its options, and what every API shares.
#pragma once

#include "fair_shared_mutex.h"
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
  bool setAsideDamaged = false;  // start without the lines of a damaged journal, moved aside first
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
  FairSharedMutex mu;
  int port = 0;

  // Reads the data file and the journals written after it (when there is one) and fills in what a new state
  // lacks. Throws on a broken file, on a journal line that does not fit, on a journal whose bad line has
  // complete lines after it (unless `setAsideDamaged` says to start without them), and when another server
  // holds the data file: two servers on one file would overwrite each other's state. The holder removes the
  // temporary copies of the file that a killed server left behind (they hold password hashes and the
  // signing key).
  void load();
  int lockFd = -1;  // held for the life of the process

  // Durability. The data file is a snapshot of the state; every change after it is one line of a journal
  // beside it ("<data file>.journal-N"), so a request writes what it changed, not the whole state. While
  // serving, the snapshot is rewritten from a background thread out of the files themselves (the data file
  // and the journals it lacks, read back as a start reads them), so no lock is held while the state becomes
  // text: only the moment the journal starts anew is taken under `mu`.
  //
  // Writes the whole state in memory as the data file (temporary file, fsync, rename) and starts a new
  // journal; the journals it replaces are removed. Takes `mu` itself (shared) for the length of the dump, so
  // it is for the start and the stop, when nobody waits; false when it could not write, with the reason in
  // `error`.
  bool save(std::string* error = nullptr);
  // With `mu` held alone, after a change in memory: appends `entry` (one JSON text) to the journal.
  // Returns the position flush() waits for, or nothing when the write failed; the caller then undoes its
  // change (the journal is as it was).
  std::optional<std::uint64_t> append(const std::string& entry);
  // Returns once the journal is on disk up to `position`; called after letting go of `mu`, so that readers
  // do not wait for the disk. Concurrent callers share one flush: whoever holds the disk takes along
  // everything appended until then. A position already on disk returns at once, without the flush's
  // mutex. When the disk refuses, the process ends: the state in memory would be ahead of what a restart
  // finds, as a database stops then.
  void flush(std::uint64_t position);
  // The journal position known to be on disk (any thread, no lock).
  std::uint64_t flushed() const { return m_durable.load(); }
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

  // A line on standard output. It never waits for the output (see console.h), so it may be said with `mu` held.
  void console(const std::string& line);

  // Google stand-in sign-ins waiting for their form (kept in memory only).
  struct PendingAuthorize {
    std::string redirectTo;
    std::string codeChallenge;
    std::string codeChallengeMethod;
    std::int64_t createdAt = 0;
  };
  std::map<std::string, PendingAuthorize> pendingAuthorize;

  // Where a state stands among the journals: after the first `entries` changes of journal `journal`, or on a
  // data file that never took in a journal. Journal entries name rows by their place, so each journal begins
  // with the mark of the state it was written on, and a data file says which mark it holds; a start then
  // finds journals that were cut or lost before later ones instead of applying those to other rows.
  struct Mark {
    std::optional<std::uint64_t> journal;
    std::uint64_t entries = 0;
    bool operator==(const Mark&) const = default;
  };

private:
  std::string journalPath(std::uint64_t generation) const;
  std::string writeSnapshot(const std::string& text);  // empty, or why it failed
  // The data file's state with the journals [its own number, `upTo`) applied, as a start reads them; puts
  // the data file's journal number in `first`, the number after the last journal read in `generation` and
  // the mark the state reached in `reached`. `atStart` says what to say about torn ends and what to do with
  // damaged journals and gaps (the rewrite in the background reads only journals that this server wrote).
  Json readFiles(std::uint64_t upTo, bool atStart, std::uint64_t& first, std::uint64_t& generation, Mark& reached);
  void retireJournal();  // with m_syncMu held
  void removeJournalsBelow(std::uint64_t generation);
  bool compact();        // the background rewrite
  void compactorLoop();
  [[noreturn]] void diskFailed(const char* what);

  std::mutex m_saveMu;                      // one snapshot at a time
  std::mutex m_syncMu;                      // one flush at a time; guards the journal's file descriptor
  int m_journalFd = -1;                     // the open journal, created at its first entry
  std::uint64_t m_generation = 0;           // the journal entries go to; a snapshot names the first it lacks
  std::uint64_t m_journalBytes = 0;         // in the open journal
  Mark m_mark;                              // of the state in memory (changed with `mu` held alone)
  std::atomic<std::uint64_t> m_written{0};  // bytes ever appended, over all journals
  std::atomic<std::uint64_t> m_durable{0};  // of those, flushed (written under m_syncMu)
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
