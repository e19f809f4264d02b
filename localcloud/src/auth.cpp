// /auth/v1: accounts confirmed at once, PKCE, refresh-token rotation, recovery mails, a Google stand-in page.
#include "apis.h"
#include "cloud.h"
#include "util.h"

#include "http.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <unordered_map>

namespace localcloud {

namespace {

constexpr std::int64_t kOauthCodeSeconds = 300;
constexpr std::int64_t kRecoveryCodeSeconds = 3600;
constexpr std::size_t kMinPasswordLength = 6;

// How long what only grows is kept. A used refresh token is remembered for a week: a second use within it
// ends the session (it may have been stolen); after it the token is unknown. A session that no refresh
// token renewed for 90 days ends (it outlasts the summer holidays). Mails stay a week in the mailbox; codes
// and links twice their life, so that a late one is still told that it expired.
constexpr std::int64_t kDay = 24 * 3600;
constexpr std::int64_t kUsedRefreshTokenSeconds = 7 * kDay;
constexpr std::int64_t kIdleSessionSeconds = 90 * kDay;
constexpr std::int64_t kMailSeconds = 7 * kDay;
// The aged items are looked for at most this often, by a request that changes the accounts anyway.
constexpr std::int64_t kSweepSeconds = 60;

// The accounts' collections a journal entry may name. Users and mails are lists, their items named by
// their "id"; the others are objects.
constexpr const char* kCollections[] = {"users", "sessions", "refresh_tokens", "flow_states", "verify_tokens", "mails"};

bool isCollection(const std::string& name) {
  for (const char* c : kCollections)
    if (name == c) return true;
  return false;
}

bool listedById(const std::string& collection) { return collection == "users" || collection == "mails"; }

// The state is an ordered_json, whose objects find a key by walking their members, while the accounts'
// objects grow with every refresh and sign-in. They are found through these positions instead, each one
// checked where it is used, and all taken anew when the object is another or its size changed behind them.
// Every change of an accounts object goes through them or through forget().
class Positions {
public:
  Json* find(Json::object_t& object, const std::string& key) {
    for (int pass = 0; pass < 2; ++pass) {
      if (m_of != &object || m_size != object.size()) {
        m_at.clear();
        std::size_t i = 0;
        for (const auto& member : object) m_at.emplace(member.first, i++);
        m_of = &object;
        m_size = object.size();
      }
      const auto it = m_at.find(key);
      if (it == m_at.end()) return nullptr;
      auto& member = *(object.begin() + static_cast<std::ptrdiff_t>(it->second));
      if (member.first == key) return &member.second;
      m_of = nullptr;
    }
    return nullptr;
  }

  // Replaces the item, or puts it in at the end.
  Json& put(Json::object_t& object, const std::string& key, Json value) {
    if (Json* item = find(object, key)) return *item = std::move(value);
    object.emplace_back(key, std::move(value));  // find() has just looked the key up
    m_at[key] = object.size() - 1;
    m_size = object.size();
    return object.back().second;
  }

  void forget() { m_of = nullptr; }

private:
  const Json::object_t* m_of = nullptr;
  std::size_t m_size = 0;
  std::unordered_map<std::string, std::size_t> m_at;
};

Json* itemOf(Json& collection, const std::string& name, const std::string& key, Positions& positions) {
  if (listedById(name)) {
    for (Json& item : collection)
      if (item.is_object() && item.contains("id") && item["id"] == key) return &item;
    return nullptr;
  }
  return positions.find(collection.get_ref<Json::object_t&>(), key);
}

// Replaces an item or puts it in (at the end).
Json& putItem(Json& collection, const std::string& name, const std::string& key, Json value, Positions& positions) {
  if (!listedById(name)) return positions.put(collection.get_ref<Json::object_t&>(), key, std::move(value));
  if (Json* item = itemOf(collection, name, key, positions)) return *item = std::move(value);
  collection.push_back(std::move(value));
  return collection.back();
}

// Takes the items out in one pass over the collection.
void eraseItems(Json& collection, const std::string& name, const std::set<std::string>& keys, Positions& positions) {
  if (keys.empty()) return;
  Json kept = listedById(name) ? Json::array() : Json::object();
  if (listedById(name)) {
    for (Json& item : collection)
      if (!(item.is_object() && item.contains("id") && item["id"].is_string() &&
            keys.count(item["id"].get<std::string>())))
        kept.push_back(std::move(item));
  } else {
    auto& to = kept.get_ref<Json::object_t&>();
    for (auto& member : collection.get_ref<Json::object_t&>())
      if (!keys.count(member.first)) to.emplace_back(member.first, std::move(member.second));
  }
  collection = std::move(kept);
  positions.forget();
}

bool utf8Fields(const std::multimap<std::string, std::string>& fields) {
  for (const auto& [k, v] : fields)
    if (!validUtf8(k) || !validUtf8(v)) return false;
  return true;
}

struct AuthError {
  int status;
  std::string code;
  std::string msg;
  Json extra = Json::object();
};

// The data file keeps text as JSON, which holds UTF-8 only.
const AuthError kNotUtf8{400, "validation_failed", "Unable to read the request: its text is not valid UTF-8"};
// A return address becomes a Location header: a line break in it would add headers of its own, and a pattern
// of the allow-list that ends in '*' takes any rest.
const AuthError kBadRedirect{400, "validation_failed", "redirect_to must not hold control characters"};

void sendAuthError(const http::Request& req, http::Response& res, const AuthError& e) {
  Json body = Json::object();
  const std::string version = req.get_header_value("X-Supabase-Api-Version");
  if (!version.empty() && version >= "2024-01-01") {
    // Clients that announce the dated API get the newer error form.
    body["code"] = e.code;
    body["message"] = e.msg;
    res.set_header("X-Supabase-Api-Version", "2024-01-01");
  } else {
    body["code"] = e.status;
    body["error_code"] = e.code;
    body["msg"] = e.msg;
  }
  for (auto it = e.extra.begin(); it != e.extra.end(); ++it) body[it.key()] = it.value();
  sendJson(res, e.status, body);
}

bool parseBody(const http::Request& req, Json& out, AuthError& err) {
  const std::string type = headerLower(req, "Content-Type");
  if (type.rfind("application/x-www-form-urlencoded", 0) == 0) {
    const auto fields = parseQuery(req.body);
    if (!utf8Fields(fields)) {
      err = kNotUtf8;
      return false;
    }
    out = Json::object();
    for (const auto& [k, v] : fields) out[k] = v;
    return true;
  }
  if (req.body.empty()) {
    out = Json::object();
    return true;
  }
  try {
    out = parseClientJson(req.body);
  } catch (const std::exception&) {
    err = {400, "bad_json", "Could not parse request body as JSON"};
    return false;
  }
  if (!out.is_object()) {
    err = {400, "bad_json", "Could not parse request body as JSON"};
    return false;
  }
  return true;
}

std::string str(const Json& body, const char* key) {
  if (!body.contains(key) || !body[key].is_string()) return {};
  return body[key].get<std::string>();
}

bool validEmail(const std::string& email) {
  static const std::regex pattern(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)");
  return email.size() <= 255 && std::regex_match(email, pattern);
}

std::string queryParam(const http::Request& req, const char* key) {
  return req.has_param(key) ? req.get_param_value(key) : std::string();
}

std::string appendQuery(const std::string& url, const std::string& query) {
  const auto hash = url.find('#');
  const std::string base = hash == std::string::npos ? url : url.substr(0, hash);
  return base + (base.find('?') == std::string::npos ? '?' : '&') + query;
}

class Auth {
public:
  explicit Auth(Cloud& c) : cloud(c) {}
  Cloud& cloud;

  // ---- the accounts' collections ----
  // Every change of them goes through find(), insert() and erase() (replay at start comes before any request).
  std::map<std::string, Positions> m_positions;
  // find() keeps the positions up to date, also for requests that only read and share `mu`.
  std::mutex m_positionsMu;

  Json* find(const std::string& collection, const std::string& key) {
    std::lock_guard<std::mutex> guard(m_positionsMu);
    return itemOf(cloud.state[collection], collection, key, m_positions[collection]);
  }

  Json& insert(const std::string& collection, const std::string& key, Json value) {
    return putItem(cloud.state[collection], collection, key, std::move(value), m_positions[collection]);
  }

  void erase(const std::string& collection, const std::set<std::string>& keys) {
    eraseItems(cloud.state[collection], collection, keys, m_positions[collection]);
  }

  // ---- holding the state ----
  // A request that changes the accounts does its work in exclusive(), which holds `mu` alone while it works
  // and journals, and answers once that is on disk, after letting go of `mu` so that readers do not wait for
  // the disk. Work that only reads goes through shared(). Neither holds `mu` while a password is hashed
  // (20,000 rounds): that comes before, and the change checks that the hash it relied on is still there.
  template <typename Work>
  void exclusive(const http::Request& req, http::Response& res, Work&& work) {
    std::unique_lock lock(cloud.mu);
    std::uint64_t position = 0;
    begin();
    try {
      work();
      position = finish(req, res);
    } catch (...) {
      undo();
      throw;
    }
    const std::vector<std::string> lines = takeConsoleLines();
    lock.unlock();
    cloud.flush(position);
    for (const std::string& line : lines) cloud.console(line);
  }

  // Runs `work`, which changes nothing, with `mu` shared; returns the journal position an answer made of
  // what it read waits for.
  template <typename Work>
  std::uint64_t shared(Work&& work) {
    std::shared_lock lock(cloud.mu);
    work();
    return cloud.appended();
  }

  // ---- what one request changed ----
  // Every request here holds `mu` alone. An item of the accounts is changed only after touch(), whose first
  // call for it keeps it as it was: the request's journal entry then holds what it changed, whatever the
  // size of the accounts, and a change the journal refused is undone.
  struct Before {
    std::optional<Json> item;  // nothing: it was not there
    std::size_t at = 0;        // its place in a list
  };
  std::map<std::string, std::map<std::string, Before>> m_before;
  std::vector<std::function<void()>> m_undoInMemory;  // changes that are never journaled (pending sign-ins)
  std::vector<std::string> m_consoleLines;             // printed once the change is on disk
  std::int64_t m_sweptAt = 0;

  void touch(const std::string& collection, const std::string& key) {
    auto& items = m_before[collection];
    if (items.count(key)) return;
    Json* item = find(collection, key);
    Before& before = items[key];
    if (!item) return;
    before.item = *item;
    if (listedById(collection)) before.at = static_cast<std::size_t>(item - &cloud.state[collection][0]);
  }

  void touchUser(const Json& user) { touch("users", user["id"].get<std::string>()); }

  // touch() and erase() in one.
  void drop(const std::string& collection, const std::set<std::string>& keys) {
    for (const std::string& key : keys) touch(collection, key);
    erase(collection, keys);
  }

  void begin() {
    m_before.clear();
    m_undoInMemory.clear();
    m_consoleLines.clear();
  }

  void undo() {
    for (auto& [collection, items] : m_before) {
      std::set<std::string> added;
      std::vector<Before*> removed;  // from a list: back to their places, which only appends came after
      for (auto& [key, before] : items) {
        if (!before.item) added.insert(key);
        else if (listedById(collection) && !find(collection, key)) removed.push_back(&before);
        else insert(collection, key, std::move(*before.item));
      }
      erase(collection, added);
      std::sort(removed.begin(), removed.end(), [](const Before* a, const Before* b) { return a->at < b->at; });
      Json& list = cloud.state[collection];
      for (Before* b : removed)
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(b->at, list.size())), std::move(*b->item));
    }
    for (auto it = m_undoInMemory.rbegin(); it != m_undoInMemory.rend(); ++it) (*it)();
    begin();
  }

  // What the request changed, as the "accounts" member of a journal line: for each collection, the items
  // as they are now, null for one taken out. Empty when nothing differs from before.
  Json changes() {
    Json out = Json::object();
    for (auto& [collection, items] : m_before) {
      for (auto& [key, before] : items) {
        const Json* item = find(collection, key);
        if (item ? before.item && *before.item == *item : !before.item) continue;
        out[collection][key] = item ? *item : Json(nullptr);
      }
    }
    return out;
  }

  // After the request's own work, with `mu` still held: journals its change (with what has aged out, when it
  // is time to look), or undoes it and answers 503, which the app's client retries (a 4xx would end its
  // session). Returns the position the answer waits for once `mu` is let go.
  std::uint64_t finish(const http::Request& req, http::Response& res) {
    if (m_before.empty() && m_undoInMemory.empty()) return cloud.appended();
    Json change = changes();
    if (change.empty()) {
      begin();
      return cloud.appended();
    }
    const std::int64_t now = nowSeconds();
    const bool sweeping = now - m_sweptAt >= kSweepSeconds;
    if (sweeping) {
      dropAged(now);
      change = changes();
    }
    if (const auto position = cloud.append("{\"accounts\":" + dumpJson(change) + "}")) {
      if (sweeping) m_sweptAt = now;
      m_before.clear();
      m_undoInMemory.clear();
      return *position;
    }
    undo();
    res = http::Response();
    sendAuthError(req, res,
                  {503, "unexpected_failure", "The local cloud could not write its data file; nothing was changed"});
    return cloud.appended();
  }

  std::vector<std::string> takeConsoleLines() { return std::exchange(m_consoleLines, {}); }

  // Used refresh tokens, idle sessions, old mails, and codes and links well past their life.
  void dropAged(std::int64_t now) {
    std::set<std::string> idle, gone;
    for (auto it = cloud.state["sessions"].begin(); it != cloud.state["sessions"].end(); ++it)
      if (now - lastUse(*it) > kIdleSessionSeconds) idle.insert(it.key());
    drop("sessions", idle);
    for (auto it = cloud.state["refresh_tokens"].begin(); it != cloud.state["refresh_tokens"].end(); ++it)
      if (idle.count(it->value("session_id", std::string())) || usedLongAgo(*it, now)) gone.insert(it.key());
    drop("refresh_tokens", std::exchange(gone, {}));
    for (auto it = cloud.state["flow_states"].begin(); it != cloud.state["flow_states"].end(); ++it) {
      const std::int64_t life =
          (*it)["authentication_method"] == "recovery" ? kRecoveryCodeSeconds : kOauthCodeSeconds;
      if (now - it->value("created_at", std::int64_t{0}) > 2 * life) gone.insert(it.key());
    }
    drop("flow_states", std::exchange(gone, {}));
    for (auto it = cloud.state["verify_tokens"].begin(); it != cloud.state["verify_tokens"].end(); ++it)
      if (now - it->value("created_at", std::int64_t{0}) > 2 * kRecoveryCodeSeconds) gone.insert(it.key());
    drop("verify_tokens", std::exchange(gone, {}));
    // Mails come in the order they were sent, and the fixed-width UTC time sorts as text.
    const std::string oldest = formatUtcMicros((now - kMailSeconds) * 1000000);
    for (const Json& m : cloud.state["mails"]) {
      if (!m.is_object() || !m.contains("id") || !m["id"].is_string() || !(m.value("sent_at", oldest) < oldest)) break;
      gone.insert(m["id"].get<std::string>());
    }
    drop("mails", gone);
  }

  static std::int64_t lastUse(const Json& session) {
    return session.value("refreshed_at", session.value("created_at", std::int64_t{0}));
  }

  // A token used so long ago that it counts as unknown, also before the sweep takes it out.
  static bool usedLongAgo(const Json& token, std::int64_t now) {
    if (!token.value("revoked", false)) return false;
    return now - token.value("revoked_at", token.value("created_at", std::int64_t{0})) > kUsedRefreshTokenSeconds;
  }

  // Lookups only, also for requests that share `mu`.
  Json* userByEmail(const std::string& email) { return userWith("email", email); }
  Json* userById(const std::string& id) { return userWith("id", id); }
  Json* userWith(const char* field, const std::string& value) {
    for (Json& u : cloud.users()) {
      const auto it = u.find(field);
      if (it != u.end() && *it == value) return &u;
    }
    return nullptr;
  }

  Json& createUser(const std::string& email, const std::string& passwordHash, const Json& metadata) {
    const std::int64_t now = nowMicros();
    Json u = Json::object();
    u["id"] = uuid4();
    touchUser(u);
    u["email"] = email;
    u["encrypted_password"] = passwordHash;
    u["email_confirmed_at"] = now;
    u["created_at"] = now;
    u["updated_at"] = now;
    u["last_sign_in_at"] = nullptr;
    u["user_metadata"] = metadata.is_object() ? metadata : Json::object();
    u["identities"] = Json::array();
    cloud.users().push_back(std::move(u));
    return cloud.users().back();
  }

  void addIdentity(Json& user, const std::string& provider, Json identityData) {
    for (const Json& i : user["identities"])
      if (i["provider"] == provider) return;
    touchUser(user);
    const std::int64_t now = nowMicros();
    Json i = Json::object();
    i["identity_id"] = uuid4();
    i["provider"] = provider;
    // The e-mail identity is keyed by the user id; an outside provider by its own account number.
    i["provider_id"] = provider == "email" ? user["id"].get<std::string>() : identityData.value("sub", uuid4());
    identityData["email"] = user["email"];
    identityData["email_verified"] = true;
    identityData["phone_verified"] = false;
    if (!identityData.contains("sub")) identityData["sub"] = i["provider_id"];
    i["identity_data"] = std::move(identityData);
    i["created_at"] = now;
    i["updated_at"] = now;
    i["last_sign_in_at"] = now;
    user["identities"].push_back(std::move(i));
  }

  static Json time(const Json& micros) {
    return micros.is_number() ? Json(formatUtcMicros(micros.get<std::int64_t>())) : Json(nullptr);
  }

  Json userJson(const Json& u) const {
    Json providers = Json::array();
    for (const Json& i : u["identities"]) providers.push_back(i["provider"]);
    Json identities = Json::array();
    for (const Json& i : u["identities"]) {
      Json o = Json::object();
      o["identity_id"] = i["identity_id"];
      o["id"] = i["provider_id"];
      o["user_id"] = u["id"];
      o["identity_data"] = i["identity_data"];
      o["provider"] = i["provider"];
      o["last_sign_in_at"] = time(i["last_sign_in_at"]);
      o["created_at"] = time(i["created_at"]);
      o["updated_at"] = time(i["updated_at"]);
      o["email"] = u["email"];
      identities.push_back(std::move(o));
    }
    Json j = Json::object();
    j["id"] = u["id"];
    j["aud"] = "authenticated";
    j["role"] = "authenticated";
    j["email"] = u["email"];
    j["email_confirmed_at"] = time(u["email_confirmed_at"]);
    j["phone"] = "";
    j["confirmed_at"] = time(u["email_confirmed_at"]);
    j["last_sign_in_at"] = time(u["last_sign_in_at"]);
    j["app_metadata"] = {{"provider", providers.empty() ? Json("email") : providers[0]}, {"providers", providers}};
    j["user_metadata"] = u["user_metadata"];
    j["identities"] = std::move(identities);
    j["created_at"] = time(u["created_at"]);
    j["updated_at"] = time(u["updated_at"]);
    j["is_anonymous"] = false;
    return j;
  }

  std::string newRefreshToken(const std::string& sessionId, const std::string& userId) {
    const std::string token = randomToken(24);
    const std::string key = hexEncode(sha256(token));
    touch("refresh_tokens", key);
    insert("refresh_tokens", key,
           {{"session_id", sessionId}, {"user_id", userId}, {"revoked", false}, {"created_at", nowSeconds()}});
    return token;
  }

  Json sessionJson(Json& user, const std::string& sessionId, const std::string& refreshToken) {
    const std::int64_t iat = nowSeconds();
    const std::int64_t exp = iat + cloud.opt.jwtExpiry;
    const Json* found = find("sessions", sessionId);
    const Json session = found ? *found : Json::object();
    const Json full = userJson(user);
    Json claims = Json::object();
    claims["iss"] = cloud.baseUrl() + "/auth/v1";
    claims["sub"] = user["id"];
    claims["aud"] = "authenticated";
    claims["exp"] = exp;
    claims["iat"] = iat;
    claims["email"] = user["email"];
    claims["phone"] = "";
    claims["app_metadata"] = full["app_metadata"];
    claims["user_metadata"] = user["user_metadata"];
    claims["role"] = "authenticated";
    claims["aal"] = "aal1";
    claims["amr"] = Json::array({{{"method", session.value("method", "password")},
                                  {"timestamp", session.value("created_at", iat)}}});
    claims["session_id"] = sessionId;
    claims["is_anonymous"] = false;
    Json s = Json::object();
    s["access_token"] = signJwt(claims, cloud.jwtSecret());
    s["token_type"] = "bearer";
    s["expires_in"] = cloud.opt.jwtExpiry;
    s["expires_at"] = exp;
    s["refresh_token"] = refreshToken;
    s["user"] = full;
    return s;
  }

  Json startSession(Json& user, const std::string& method) {
    const std::string sessionId = uuid4();
    touch("sessions", sessionId);
    touchUser(user);
    insert("sessions", sessionId, {{"user_id", user["id"]}, {"method", method}, {"created_at", nowSeconds()}});
    user["last_sign_in_at"] = nowMicros();
    return sessionJson(user, sessionId, newRefreshToken(sessionId, user["id"].get<std::string>()));
  }

  void endSession(const std::string& sessionId) {
    drop("sessions", {sessionId});
    std::set<std::string> gone;
    for (auto it = cloud.state["refresh_tokens"].begin(); it != cloud.state["refresh_tokens"].end(); ++it)
      if ((*it)["session_id"] == sessionId) gone.insert(it.key());
    drop("refresh_tokens", gone);
  }

  std::string newFlowState(const std::string& userId, const std::string& challenge, const std::string& method,
                           const std::string& authMethod) {
    const std::string code = uuid4();
    const std::string key = hexEncode(sha256(code));
    touch("flow_states", key);
    insert("flow_states", key,
           {{"user_id", userId},
            {"code_challenge", challenge},
            {"code_challenge_method", toLower(method)},
            {"authentication_method", authMethod},
            {"created_at", nowSeconds()}});
    return code;
  }

  // The signed-in user of an /auth/v1 request; the session must still exist.
  bool requireUser(const http::Request& req, http::Response& res, Json*& user, std::string& sessionId) {
    const std::string token = bearerToken(req);
    if (token.empty()) {
      sendAuthError(req, res, {401, "no_authorization", "This endpoint requires a valid Bearer token"});
      return false;
    }
    Json claims;
    switch (verifyJwt(token, cloud.jwtSecret(), claims)) {
      case JwtCheck::Ok: break;
      case JwtCheck::Expired:
        sendAuthError(req, res,
                      {403, "bad_jwt", "invalid JWT: unable to parse or verify signature, token has invalid claims: "
                                       "token is expired"});
        return false;
      case JwtCheck::Malformed:
        sendAuthError(req, res, {403, "bad_jwt", "invalid JWT: unable to parse or verify signature, token is malformed"});
        return false;
      case JwtCheck::BadSignature:
        sendAuthError(req, res,
                      {403, "bad_jwt", "invalid JWT: unable to parse or verify signature, signature is invalid"});
        return false;
    }
    sessionId = claims.value("session_id", std::string());
    if (sessionId.empty() || !find("sessions", sessionId)) {
      sendAuthError(req, res, {403, "session_not_found", "Session from session_id claim in JWT does not exist"});
      return false;
    }
    user = userById(claims.value("sub", std::string()));
    if (!user) {
      sendAuthError(req, res, {403, "user_not_found", "User from sub claim in JWT does not exist"});
      return false;
    }
    return true;
  }

  void mail(const std::string& to, const std::string& subject, const std::string& link, const std::string& text) {
    Json m = Json::object();
    m["id"] = uuid4();
    m["to"] = to;
    m["subject"] = subject;
    m["link"] = link;
    m["text"] = text;
    m["sent_at"] = formatUtcMicros(nowMicros());
    const std::string id = m["id"].get<std::string>();
    touch("mails", id);
    insert("mails", id, std::move(m));
    m_consoleLines.push_back("📧 Correo para " + to + ": " + subject + "\n    " + link);
  }

  // ---- endpoints ----

  void signup(const http::Request& req, http::Response& res) {
    Json body;
    AuthError err;
    if (!parseBody(req, body, err)) return sendAuthError(req, res, err);
    const std::string email = toLower(trim(str(body, "email")));
    const std::string password = str(body, "password");
    if (email.empty()) return sendAuthError(req, res, {400, "validation_failed", "To signup, please provide your email"});
    if (!validEmail(email))
      return sendAuthError(req, res, {400, "validation_failed", "Unable to validate email address: invalid format"});
    if (password.empty()) return sendAuthError(req, res, {422, "validation_failed", "Signup requires a valid password"});
    if (password.size() < kMinPasswordLength)
      return sendAuthError(req, res, {422, "weak_password", "Password should be at least 6 characters.",
                                      {{"weak_password", {{"reasons", {"length"}}}}}});
    const std::string hash = hashPassword(password);
    exclusive(req, res, [&] {
      if (userByEmail(email)) return sendAuthError(req, res, {422, "user_already_exists", "User already registered"});
      Json& user = createUser(email, hash, body.contains("data") ? body["data"] : Json::object());
      addIdentity(user, "email", Json::object({{"sub", user["id"]}}));
      const Json session = startSession(user, "password");
      sendJson(res, 200, session);
    });
  }

  void token(const http::Request& req, http::Response& res) {
    Json body;
    AuthError err;
    if (!parseBody(req, body, err)) return sendAuthError(req, res, err);
    const std::string grant = queryParam(req, "grant_type");
    if (grant == "password") return passwordGrant(req, res, body);
    if (grant == "refresh_token") return exclusive(req, res, [&] { refreshGrant(req, res, body); });
    if (grant == "pkce") return exclusive(req, res, [&] { pkceGrant(req, res, body); });
    sendAuthError(req, res, {400, "validation_failed", "unsupported_grant_type"});
  }

  void passwordGrant(const http::Request& req, http::Response& res, const Json& body) {
    const std::string email = toLower(trim(str(body, "email")));
    const std::string password = str(body, "password");
    while (true) {
      std::string stored;
      const std::uint64_t seen = shared([&] {
        const Json* user = email.empty() ? nullptr : userByEmail(email);
        if (user) stored = user->value("encrypted_password", std::string());
      });
      if (stored.empty() || !verifyPassword(password, stored)) {
        cloud.flush(seen);
        return sendAuthError(req, res, {400, "invalid_credentials", "Invalid login credentials"});
      }
      bool changed = false;
      exclusive(req, res, [&] {
        Json* user = userByEmail(email);
        // A password changed since it was checked: checked again against the new one.
        if (!user || user->value("encrypted_password", std::string()) != stored) {
          changed = true;
          return;
        }
        const Json session = startSession(*user, "password");
        sendJson(res, 200, session);
      });
      if (!changed) return;
    }
  }

  void refreshGrant(const http::Request& req, http::Response& res, const Json& body) {
    const std::string presented = str(body, "refresh_token");
    if (presented.empty())
      return sendAuthError(req, res, {400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found"});
    const std::string key = hexEncode(sha256(presented));
    const std::int64_t now = nowSeconds();
    // A token used too long ago is unknown, whether or not the sweep has taken it out yet.
    const Json* found = find("refresh_tokens", key);
    if (!found || usedLongAgo(*found, now))
      return sendAuthError(req, res, {400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found"});
    const Json record = *found;
    const std::string sessionId = record["session_id"].get<std::string>();
    if (record["revoked"].get<bool>()) {
      // A refresh token used twice may have been stolen: the whole session ends.
      endSession(sessionId);
      return sendAuthError(req, res, {400, "refresh_token_already_used", "Invalid Refresh Token: Already Used"});
    }
    Json* user = userById(record["user_id"].get<std::string>());
    const Json* live = find("sessions", sessionId);
    if (!user || !live || now - lastUse(*live) > kIdleSessionSeconds)
      return sendAuthError(req, res, {400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found"});
    touch("refresh_tokens", key);
    Json& used = *find("refresh_tokens", key);
    used["revoked"] = true;
    used["revoked_at"] = now;
    touch("sessions", sessionId);
    (*find("sessions", sessionId))["refreshed_at"] = now;
    const Json session = sessionJson(*user, sessionId, newRefreshToken(sessionId, record["user_id"].get<std::string>()));
    sendJson(res, 200, session);
  }

  void pkceGrant(const http::Request& req, http::Response& res, const Json& body) {
    const std::string code = str(body, "auth_code");
    const std::string verifier = str(body, "code_verifier");
    if (code.empty() || verifier.empty())
      return sendAuthError(req, res, {400, "validation_failed",
                                      "invalid request: both auth code and code verifier should be non-empty"});
    const std::string key = hexEncode(sha256(code));
    const Json* found = find("flow_states", key);
    if (!found)
      return sendAuthError(req, res, {404, "flow_state_not_found", "invalid flow state, no valid flow state found"});
    const Json flow = *found;
    const std::int64_t life = flow["authentication_method"] == "recovery" ? kRecoveryCodeSeconds : kOauthCodeSeconds;
    if (nowSeconds() - flow["created_at"].get<std::int64_t>() > life) {
      drop("flow_states", {key});
      return sendAuthError(req, res, {422, "flow_state_expired", "invalid flow state, flow state has expired"});
    }
    const std::string method = flow["code_challenge_method"].get<std::string>();
    const std::string challenge = flow["code_challenge"].get<std::string>();
    const std::string computed = method == "plain" ? verifier : base64UrlEncode(sha256(verifier));
    if (!constantTimeEquals(computed, challenge))
      return sendAuthError(req, res,
                           {403, "bad_code_verifier", "code challenge does not match previously saved code verifier"});
    Json* user = userById(flow["user_id"].get<std::string>());
    drop("flow_states", {key});  // a code is good for one exchange only
    if (!user) return sendAuthError(req, res, {404, "user_not_found", "User not found"});
    const Json session = startSession(*user, flow["authentication_method"].get<std::string>());
    sendJson(res, 200, session);
  }

  bool validChallenge(const http::Request& req, http::Response& res, const std::string& challenge,
                      std::string& method) {
    method = toLower(method.empty() ? std::string("s256") : method);
    if (method != "s256" && method != "plain") {
      sendAuthError(req, res, {400, "validation_failed", "code challenge method not supported"});
      return false;
    }
    if (challenge.size() < 43 || challenge.size() > 128) {
      sendAuthError(req, res, {400, "validation_failed", "code challenge has to be between 43 and 128 characters"});
      return false;
    }
    return true;
  }

  void recover(const http::Request& req, http::Response& res) {
    Json body;
    AuthError err;
    if (!parseBody(req, body, err)) return sendAuthError(req, res, err);
    const std::string email = toLower(trim(str(body, "email")));
    if (email.empty()) return sendAuthError(req, res, {422, "validation_failed", "Password recovery requires an email"});
    if (!validEmail(email))
      return sendAuthError(req, res, {400, "validation_failed", "Unable to validate email address: invalid format"});
    std::string redirect = queryParam(req, "redirect_to");
    if (redirect.empty()) redirect = str(body, "redirect_to");
    if (!http::validFieldValue(redirect)) return sendAuthError(req, res, kBadRedirect);
    const std::string target = cloud.allowedRedirect(redirect);
    const std::string challenge = str(body, "code_challenge");
    std::string method = str(body, "code_challenge_method");
    if (!challenge.empty() && !validChallenge(req, res, challenge, method)) return;
    Json* user = userByEmail(email);
    if (user) {  // an unknown address gets the same answer, so addresses cannot be probed
      std::string link;
      if (!challenge.empty()) {
        link = appendQuery(target, "code=" + newFlowState((*user)["id"].get<std::string>(), challenge, method, "recovery"));
      } else {
        const std::string token = randomToken(32);
        const std::string key = hexEncode(sha256(token));
        touch("verify_tokens", key);
        insert("verify_tokens", key,
               {{"user_id", (*user)["id"]},
                {"type", "recovery"},
                {"redirect_to", target},
                {"created_at", nowSeconds()}});
        link = cloud.baseUrl() + "/auth/v1/verify?token=" + token + "&type=recovery&redirect_to=" + urlEncode(target);
      }
      mail(email, "Restablece tu contraseña",
           link, "Recibimos una solicitud para restablecer la contraseña de tu cuenta. Abre este enlace: " + link);
    }
    sendJson(res, 200, Json::object());
  }

  void verify(const http::Request& req, http::Response& res) {
    const std::string token = queryParam(req, "token");
    const std::string key = hexEncode(sha256(token));
    const std::string requested = queryParam(req, "redirect_to");
    if (!http::validFieldValue(requested)) return sendAuthError(req, res, kBadRedirect);
    std::string target = cloud.allowedRedirect(requested);
    const Json* found = token.empty() ? nullptr : find("verify_tokens", key);
    if (!found || nowSeconds() - (*found)["created_at"].get<std::int64_t>() > kRecoveryCodeSeconds) {
      return redirect(res, target + "#error=access_denied&error_code=otp_expired&error_description=" +
                               urlEncode("Email link is invalid or has expired"));
    }
    const Json record = *found;
    drop("verify_tokens", {key});
    Json* user = userById(record["user_id"].get<std::string>());
    if (!user) return redirect(res, target + "#error=access_denied&error_code=user_not_found");
    target = record["redirect_to"].get<std::string>();
    const Json s = startSession(*user, record["type"].get<std::string>());
    redirect(res, target + "#access_token=" + s["access_token"].get<std::string>() +
                      "&expires_at=" + std::to_string(s["expires_at"].get<std::int64_t>()) +
                      "&expires_in=" + std::to_string(cloud.opt.jwtExpiry) +
                      "&refresh_token=" + s["refresh_token"].get<std::string>() + "&token_type=bearer&type=" +
                      record["type"].get<std::string>());
  }

  static void redirect(http::Response& res, const std::string& location) {
    res.status = 303;
    res.set_header("Location", location);
    res.set_content("<!doctype html><meta charset=\"utf-8\"><title>Plumaris</title><p>Volviendo a la aplicación… <a href=\"" +
                        htmlEscape(location) + "\">Continuar</a></p>",
                    "text/html; charset=utf-8");
  }

  void authorize(const http::Request& req, http::Response& res) {
    const std::string provider = queryParam(req, "provider");
    if (provider != "google")
      return sendAuthError(req, res, {400, "validation_failed", "Unsupported provider: provider is not enabled"});
    const std::string requested = queryParam(req, "redirect_to");
    if (!http::validFieldValue(requested)) return sendAuthError(req, res, kBadRedirect);
    Cloud::PendingAuthorize pending;
    pending.redirectTo = cloud.allowedRedirect(requested);
    pending.codeChallenge = queryParam(req, "code_challenge");
    pending.codeChallengeMethod = queryParam(req, "code_challenge_method");
    if (!pending.codeChallenge.empty() && !validChallenge(req, res, pending.codeChallenge, pending.codeChallengeMethod))
      return;
    pending.createdAt = nowSeconds();
    for (auto it = cloud.pendingAuthorize.begin(); it != cloud.pendingAuthorize.end();) {
      if (pending.createdAt - it->second.createdAt > 3600) it = cloud.pendingAuthorize.erase(it);
      else ++it;
    }
    const std::string state = randomToken(32);
    cloud.pendingAuthorize[state] = pending;
    const std::string hint = htmlEscape(queryParam(req, "login_hint"));
    res.status = 200;
    res.set_content(
        "<!doctype html>\n<html lang=\"es-MX\"><head><meta charset=\"utf-8\">"
        "<title>Google (nube local)</title>"
        "<style>body{font-family:sans-serif;max-width:28rem;margin:4rem auto;padding:0 1rem}"
        "input,button{font-size:1rem;padding:.5rem;width:100%;box-sizing:border-box;margin:.4rem 0}"
        "button{background:#1a73e8;color:#fff;border:0;border-radius:4px}</style></head><body>"
        "<h1>Iniciar sesión con Google</h1>"
        "<p>Esta página de la nube local sustituye a la de Google. Escribe el correo de la cuenta con la que quieres "
        "entrar.</p>"
        "<form method=\"post\" action=\"/auth/v1/google-standin\">"
        "<input type=\"hidden\" name=\"state\" value=\"" + state + "\">"
        "<label>Correo electrónico<input type=\"email\" name=\"email\" required value=\"" + hint + "\"></label>"
        "<label>Nombre (opcional)<input type=\"text\" name=\"name\"></label>"
        "<button type=\"submit\">Continuar</button></form>"
        "<p><small>Volverás a: " + htmlEscape(pending.redirectTo) + "</small></p></body></html>\n",
        "text/html; charset=utf-8");
  }

  void googleStandin(const http::Request& req, http::Response& res) {
    const auto form = parseQuery(req.body);
    if (!utf8Fields(form)) return sendAuthError(req, res, kNotUtf8);
    auto field = [&](const char* k) {
      const auto it = form.find(k);
      return it == form.end() ? std::string() : it->second;
    };
    const auto pendingIt = cloud.pendingAuthorize.find(field("state"));
    if (pendingIt == cloud.pendingAuthorize.end()) {
      res.status = 400;
      res.set_content("<!doctype html><meta charset=\"utf-8\"><p>La solicitud de inicio de sesión ya no es válida; "
                      "vuelve a empezar desde la aplicación.</p>",
                      "text/html; charset=utf-8");
      return;
    }
    const std::string email = toLower(trim(field("email")));
    if (!validEmail(email)) {
      res.status = 400;
      res.set_content("<!doctype html><meta charset=\"utf-8\"><p>Escribe un correo electrónico válido.</p>",
                      "text/html; charset=utf-8");
      return;
    }
    const Cloud::PendingAuthorize pending = pendingIt->second;
    cloud.pendingAuthorize.erase(pendingIt);
    m_undoInMemory.push_back([this, state = field("state"), pending] { cloud.pendingAuthorize[state] = pending; });
    Json* user = userByEmail(email);
    if (!user) user = &createUser(email, std::string(), Json::object());
    touchUser(*user);
    Json identity = Json::object();
    identity["sub"] = "10" + hexEncode(sha256(email)).substr(0, 19);  // a stable stand-in account number
    const std::string name = trim(field("name"));
    if (!name.empty()) identity["full_name"] = name;
    identity["iss"] = "https://accounts.google.com";
    addIdentity(*user, "google", identity);
    (*user)["updated_at"] = nowMicros();
    if (!pending.codeChallenge.empty()) {
      const std::string code =
          newFlowState((*user)["id"].get<std::string>(), pending.codeChallenge, pending.codeChallengeMethod, "oauth");
      return redirect(res, appendQuery(pending.redirectTo, "code=" + code));
    }
    const Json s = startSession(*user, "oauth");
    redirect(res, pending.redirectTo + "#access_token=" + s["access_token"].get<std::string>() +
                      "&expires_at=" + std::to_string(s["expires_at"].get<std::int64_t>()) +
                      "&expires_in=" + std::to_string(cloud.opt.jwtExpiry) +
                      "&provider_token=&refresh_token=" + s["refresh_token"].get<std::string>() +
                      "&token_type=bearer");
  }

  void getUser(const http::Request& req, http::Response& res) {
    cloud.flush(shared([&] {
      Json* user = nullptr;
      std::string sessionId;
      if (requireUser(req, res, user, sessionId)) sendJson(res, 200, userJson(*user));
    }));
  }

  void putUser(const http::Request& req, http::Response& res) {
    Json body;
    AuthError err;
    const bool parsed = parseBody(req, body, err);
    const bool newPassword = parsed && body.contains("password") && body["password"].is_string();
    const std::string password = newPassword ? body["password"].get<std::string>() : std::string();
    while (true) {
      // Everything is checked before anything changes: a refused request keeps nothing of itself.
      bool signedIn = false;
      std::string stored;
      const std::uint64_t seen = shared([&] {
        Json* user = nullptr;
        std::string sessionId;
        if (!requireUser(req, res, user, sessionId)) return;
        signedIn = true;
        stored = user->value("encrypted_password", std::string());
      });
      std::optional<AuthError> refused;
      if (signedIn && !parsed) refused = err;
      else if (signedIn && newPassword && password.size() < kMinPasswordLength)
        refused = AuthError{422, "weak_password", "Password should be at least 6 characters.",
                            {{"weak_password", {{"reasons", {"length"}}}}}};
      else if (signedIn && newPassword && !stored.empty() && verifyPassword(password, stored))
        refused = AuthError{422, "same_password", "New password should be different from the old password."};
      if (!signedIn || refused) {
        cloud.flush(seen);
        if (refused) sendAuthError(req, res, *refused);
        return;
      }
      const std::string hash = newPassword ? hashPassword(password) : std::string();
      bool changed = false;
      exclusive(req, res, [&] {
        Json* user = nullptr;
        std::string sessionId;
        if (!requireUser(req, res, user, sessionId)) return;
        // A password changed since it was compared with the new one: compared again.
        if (newPassword && user->value("encrypted_password", std::string()) != stored) {
          changed = true;
          return;
        }
        const bool newEmail = body.contains("email") && body["email"].is_string();
        const std::string email = newEmail ? toLower(trim(body["email"].get<std::string>())) : std::string();
        if (newEmail) {
          if (!validEmail(email))
            return sendAuthError(req, res,
                                 {400, "validation_failed", "Unable to validate email address: invalid format"});
          Json* other = userByEmail(email);
          if (other && other != user)
            return sendAuthError(req, res,
                                 {422, "email_exists", "A user with this email address has already been registered"});
        }
        touchUser(*user);
        if (newPassword) {
          (*user)["encrypted_password"] = hash;
          if (user->contains("identities")) addIdentity(*user, "email", Json::object({{"sub", (*user)["id"]}}));
        }
        if (newEmail) (*user)["email"] = email;
        if (body.contains("data") && body["data"].is_object())
          for (auto it = body["data"].begin(); it != body["data"].end(); ++it)
            (*user)["user_metadata"][it.key()] = it.value();
        (*user)["updated_at"] = nowMicros();
        sendJson(res, 200, userJson(*user));
      });
      if (!changed) return;
    }
  }

  void logout(const http::Request& req, http::Response& res) {
    Json* user = nullptr;
    std::string sessionId;
    if (!requireUser(req, res, user, sessionId)) return;
    std::string scope = queryParam(req, "scope");
    if (scope.empty()) scope = "global";
    if (scope != "global" && scope != "local" && scope != "others")
      return sendAuthError(req, res, {400, "validation_failed", "Unsupported logout scope"});
    std::vector<std::string> ending;
    for (auto it = cloud.state["sessions"].begin(); it != cloud.state["sessions"].end(); ++it) {
      const bool mine = (*it)["user_id"] == (*user)["id"];
      if (!mine) continue;
      if (scope == "global" || (scope == "local" && it.key() == sessionId) || (scope == "others" && it.key() != sessionId))
        ending.push_back(it.key());
    }
    for (const std::string& s : ending) endSession(s);
    res.status = 204;
  }

  void settings(const http::Request&, http::Response& res) {
    sendJson(res, 200,
             {{"external", {{"email", true}, {"google", true}}},
              {"disable_signup", false},
              {"mailer_autoconfirm", true},
              {"phone_autoconfirm", false}});
  }
};

}  // namespace

void registerAuth(http::Server& server, Cloud& cloud) {
  auto auth = std::make_shared<Auth>(cloud);
  // Query values such as redirect_to and code_challenge are kept. Endpoints that hash a password or only
  // read take the lock themselves; the others do all their work with it held alone.
  auto own = [auth](void (Auth::*method)(const http::Request&, http::Response&)) {
    return [auth, method](const http::Request& req, http::Response& res) {
      if (!utf8Fields(req.params)) return sendAuthError(req, res, kNotUtf8);
      ((*auth).*method)(req, res);
    };
  };
  auto locked = [auth](void (Auth::*method)(const http::Request&, http::Response&)) {
    return [auth, method](const http::Request& req, http::Response& res) {
      if (!utf8Fields(req.params)) return sendAuthError(req, res, kNotUtf8);
      auth->exclusive(req, res, [&] { ((*auth).*method)(req, res); });
    };
  };
  server.Post("/auth/v1/signup", own(&Auth::signup));
  server.Post("/auth/v1/token", own(&Auth::token));
  server.Post("/auth/v1/recover", locked(&Auth::recover));
  server.Get("/auth/v1/verify", locked(&Auth::verify));
  server.Get("/auth/v1/authorize", locked(&Auth::authorize));
  server.Post("/auth/v1/google-standin", locked(&Auth::googleStandin));
  server.Get("/auth/v1/user", own(&Auth::getUser));
  server.Put("/auth/v1/user", own(&Auth::putUser));
  server.Post("/auth/v1/logout", locked(&Auth::logout));
  server.Get("/auth/v1/settings", own(&Auth::settings));
  server.Get("/auth/v1/health", [](const http::Request&, http::Response& res) {
    sendJson(res, 200, {{"name", "plumaris-localcloud"}, {"description", "local stand-in of the hosted auth service"}});
  });
}

namespace {
// A replay reads the files into a state of its own, at start and in the background rewrite of the data file;
// each replay runs on one thread from its first line to its last. Between these entries only the
// whole-collection "set" lines of older servers change the collections, and they come before any of them (a
// server that journals these entries writes no others for the accounts), so the positions stay good from
// line to line of one replay, and are dropped when the next one begins.
thread_local std::map<std::string, Positions> replayPositions;
}  // namespace

void beginAccountsReplay() { replayPositions.clear(); }

void applyAccountsEntry(Json& state, const Json& accounts) {
  auto& positions = replayPositions;
  if (!accounts.is_object()) throw std::runtime_error("an accounts entry is not an object");
  for (auto c = accounts.begin(); c != accounts.end(); ++c) {
    const std::string& name = c.key();
    if (!isCollection(name) || !c->is_object()) throw std::runtime_error("an accounts entry names an unknown part");
    Json& collection = state[name];
    if (!collection.is_object() && !collection.is_array())
      throw std::runtime_error("an accounts entry does not fit the state");
    std::set<std::string> gone;
    for (auto it = c->begin(); it != c->end(); ++it) {
      if (it->is_null()) {
        gone.insert(it.key());
        continue;
      }
      if (!it->is_object() || (listedById(name) && (!it->contains("id") || (*it)["id"] != it.key())))
        throw std::runtime_error("an accounts entry holds a broken item");
      putItem(collection, name, it.key(), *it, positions[name]);
    }
    eraseItems(collection, name, gone, positions[name]);
  }
}

}  // namespace localcloud
