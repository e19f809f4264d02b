#include "cloud.h"

#include "util.h"

#include "http.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

namespace localcloud {

namespace fs = std::filesystem;

Cloud::Cloud(Options options) : opt(std::move(options)) {}

namespace {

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

// The temporary copies save() makes beside the data file, left by a server that was killed mid-write.
int removeStaleTemporaries(const std::string& dataFile) {
  const fs::path target(dataFile);
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string prefix = target.filename().string() + ".tmp-";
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

}  // namespace

void Cloud::load() {
  state = Json::object();
  if (!opt.dataFile.empty() && lockFd < 0) {
    lockFd = lockDataFile(opt.dataFile);
    if (lockFd < 0) throw std::runtime_error("another server is using " + opt.dataFile);
    if (const int removed = removeStaleTemporaries(opt.dataFile))
      std::cerr << "removed " << removed << " temporary file(s) a stopped server left beside " << opt.dataFile
                << "\n";
  }
  if (!opt.dataFile.empty() && fs::exists(opt.dataFile)) {
    std::ifstream in(opt.dataFile, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    if (!in.good() && !in.eof()) throw std::runtime_error("cannot read " + opt.dataFile);
    const std::string text = buffer.str();
    if (!text.empty()) {
      try {
        state = Json::parse(text);
      } catch (const std::exception& e) {
        throw std::runtime_error(opt.dataFile + " is not a data file of this server: " + e.what());
      }
      if (!state.is_object()) throw std::runtime_error(opt.dataFile + " is not a data file of this server");
    }
  }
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
  if (opt.jwtSecret.empty()) {
    if (!state.contains("jwt_secret") || !state["jwt_secret"].is_string() ||
        state["jwt_secret"].get<std::string>().size() < 32)
      state["jwt_secret"] = base64UrlEncode(randomBytes(32));
    opt.jwtSecret = state["jwt_secret"].get<std::string>();
  }
}

bool Cloud::save() {
  if (opt.dataFile.empty()) return true;
  const std::string text = dumpJson(state);
  const fs::path target(opt.dataFile);
  std::error_code ec;
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  std::string tmp = opt.dataFile + ".tmp-XXXXXX";
  const int fd = mkstemp(tmp.data());
  if (fd < 0) {
    console(std::string("⚠️ cannot write the data file: ") + std::strerror(errno));
    return false;
  }
  fchmod(fd, 0600);  // it holds password hashes, tokens and the signing key
  std::size_t written = 0;
  bool ok = true;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    written += static_cast<std::size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = std::rename(tmp.c_str(), opt.dataFile.c_str()) == 0;
  if (!ok) {
    console(std::string("⚠️ cannot write the data file: ") + std::strerror(errno));
    ::unlink(tmp.c_str());
    return false;
  }
  const std::string dir = target.has_parent_path() ? target.parent_path().string() : std::string(".");
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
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

void Cloud::console(const std::string& line) {
  std::lock_guard<std::mutex> lock(consoleMu);
  std::cout << line << std::endl;
}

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
