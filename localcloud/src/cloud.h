// The local cloud's state, its options, and what every API shares.
#pragma once

#include "http.h"
#include "jwt.h"
#include "schema.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>


namespace localcloud {

struct Options {
  int port = 54321;
  std::string dataFile;  // empty: memory only
  std::string anonKey;
  std::string jwtSecret;  // empty: generated once and kept in the data file
  std::int64_t jwtExpiry = 3600;
  int maxRows = 1000;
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

  Options opt;
  Json state;  // everything that survives a restart
  std::mutex mu;  // every request works on the state under this lock
  int port = 0;

  // Reads the data file (when there is one) and fills in what a new state lacks. Throws on a broken file,
  // and when another server holds the data file: two servers on one file would overwrite each other's
  // state. The holder removes the temporary copies of the file that a killed server left behind (they hold
  // password hashes and the signing key).
  void load();
  int lockFd = -1;  // held for the life of the process
  // Writes the data file atomically (temporary file, fsync, rename). False when it could not.
  bool save();

  std::string baseUrl() const;
  const std::string& jwtSecret() const;
  JwtCheck resolveBearer(const http::Request& req, Caller& out) const;
  bool apiKeyOk(const http::Request& req) const;

  Json& table(const std::string& name);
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
};

// Helpers for answers.
void sendJson(http::Response& res, int status, const Json& body);
std::string dumpJson(const Json& j);
std::string bearerToken(const http::Request& req);
std::string headerLower(const http::Request& req, const char* name);
using http::parseQuery;
using http::urlDecode;

}  // namespace localcloud
