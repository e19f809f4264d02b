// /auth/v1: accounts confirmed at once, PKCE, refresh-token rotation, recovery mails, a Google stand-in page.
#include "apis.h"
#include "cloud.h"
#include "util.h"

#include "http.h"

#include <regex>

namespace localcloud {

namespace {

constexpr std::int64_t kOauthCodeSeconds = 300;
constexpr std::int64_t kRecoveryCodeSeconds = 3600;
constexpr std::size_t kMinPasswordLength = 6;

struct AuthError {
  int status;
  std::string code;
  std::string msg;
  Json extra = Json::object();
};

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
    out = Json::object();
    for (const auto& [k, v] : parseQuery(req.body)) out[k] = v;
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

  Json* userByEmail(const std::string& email) {
    for (Json& u : cloud.users())
      if (u["email"] == email) return &u;
    return nullptr;
  }

  Json* userById(const std::string& id) {
    for (Json& u : cloud.users())
      if (u["id"] == id) return &u;
    return nullptr;
  }

  Json& createUser(const std::string& email, const std::string& passwordHash, const Json& metadata) {
    const std::int64_t now = nowMicros();
    Json u = Json::object();
    u["id"] = uuid4();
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
    cloud.state["refresh_tokens"][hexEncode(sha256(token))] = {
        {"session_id", sessionId}, {"user_id", userId}, {"revoked", false}, {"created_at", nowSeconds()}};
    return token;
  }

  Json sessionJson(Json& user, const std::string& sessionId, const std::string& refreshToken) {
    const std::int64_t iat = nowSeconds();
    const std::int64_t exp = iat + cloud.opt.jwtExpiry;
    const Json& session = cloud.state["sessions"][sessionId];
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
    cloud.state["sessions"][sessionId] = {
        {"user_id", user["id"]}, {"method", method}, {"created_at", nowSeconds()}};
    user["last_sign_in_at"] = nowMicros();
    return sessionJson(user, sessionId, newRefreshToken(sessionId, user["id"].get<std::string>()));
  }

  void endSession(const std::string& sessionId) {
    cloud.state["sessions"].erase(sessionId);
    Json& tokens = cloud.state["refresh_tokens"];
    for (auto it = tokens.begin(); it != tokens.end();) {
      if ((*it)["session_id"] == sessionId) it = tokens.erase(it);
      else ++it;
    }
  }

  std::string newFlowState(const std::string& userId, const std::string& challenge, const std::string& method,
                           const std::string& authMethod) {
    const std::string code = uuid4();
    cloud.state["flow_states"][hexEncode(sha256(code))] = {{"user_id", userId},
                                                           {"code_challenge", challenge},
                                                           {"code_challenge_method", toLower(method)},
                                                           {"authentication_method", authMethod},
                                                           {"created_at", nowSeconds()}};
    return code;
  }

  void dropStaleFlowStates() {
    Json& flows = cloud.state["flow_states"];
    const std::int64_t now = nowSeconds();
    for (auto it = flows.begin(); it != flows.end();) {
      const std::int64_t life =
          (*it)["authentication_method"] == "recovery" ? kRecoveryCodeSeconds : kOauthCodeSeconds;
      if (now - (*it)["created_at"].get<std::int64_t>() > 2 * life) it = flows.erase(it);
      else ++it;
    }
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
    if (sessionId.empty() || !cloud.state["sessions"].contains(sessionId)) {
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

  // The accounts' part of the state, whole: small beside the tables, and each entry stands on its own, so a
  // write that failed is made good by the next one.
  void persist() {
    std::string entry = "{\"set\":{";
    const char* sep = "";
    for (const char* key : {"users", "sessions", "refresh_tokens", "flow_states", "verify_tokens", "mails"}) {
      entry += sep;
      entry += '"';
      entry += key;
      entry += "\":";
      entry += dumpJson(cloud.state[key]);
      sep = ",";
    }
    entry += "}}";
    if (!cloud.commit(entry)) cloud.console("⚠️ the change is kept in memory only");
  }

  void mail(const std::string& to, const std::string& subject, const std::string& link, const std::string& text) {
    Json m = Json::object();
    m["id"] = uuid4();
    m["to"] = to;
    m["subject"] = subject;
    m["link"] = link;
    m["text"] = text;
    m["sent_at"] = formatUtcMicros(nowMicros());
    cloud.state["mails"].push_back(std::move(m));
    cloud.console("📧 Correo para " + to + ": " + subject + "\n    " + link);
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
    if (userByEmail(email)) return sendAuthError(req, res, {422, "user_already_exists", "User already registered"});
    Json& user = createUser(email, hashPassword(password), body.contains("data") ? body["data"] : Json::object());
    addIdentity(user, "email", Json::object({{"sub", user["id"]}}));
    const Json session = startSession(user, "password");
    persist();
    sendJson(res, 200, session);
  }

  void token(const http::Request& req, http::Response& res) {
    Json body;
    AuthError err;
    if (!parseBody(req, body, err)) return sendAuthError(req, res, err);
    const std::string grant = queryParam(req, "grant_type");
    if (grant == "password") return passwordGrant(req, res, body);
    if (grant == "refresh_token") return refreshGrant(req, res, body);
    if (grant == "pkce") return pkceGrant(req, res, body);
    sendAuthError(req, res, {400, "validation_failed", "unsupported_grant_type"});
  }

  void passwordGrant(const http::Request& req, http::Response& res, const Json& body) {
    const std::string email = toLower(trim(str(body, "email")));
    const std::string password = str(body, "password");
    Json* user = email.empty() ? nullptr : userByEmail(email);
    const std::string stored = user ? user->value("encrypted_password", std::string()) : std::string();
    if (!user || stored.empty() || !verifyPassword(password, stored))
      return sendAuthError(req, res, {400, "invalid_credentials", "Invalid login credentials"});
    const Json session = startSession(*user, "password");
    persist();
    sendJson(res, 200, session);
  }

  void refreshGrant(const http::Request& req, http::Response& res, const Json& body) {
    const std::string presented = str(body, "refresh_token");
    if (presented.empty())
      return sendAuthError(req, res, {400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found"});
    Json& tokens = cloud.state["refresh_tokens"];
    const std::string key = hexEncode(sha256(presented));
    if (!tokens.contains(key))
      return sendAuthError(req, res, {400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found"});
    Json record = tokens[key];
    const std::string sessionId = record["session_id"].get<std::string>();
    if (record["revoked"].get<bool>()) {
      // A refresh token used twice may have been stolen: the whole session ends.
      endSession(sessionId);
      persist();
      return sendAuthError(req, res, {400, "refresh_token_already_used", "Invalid Refresh Token: Already Used"});
    }
    Json* user = userById(record["user_id"].get<std::string>());
    if (!user || !cloud.state["sessions"].contains(sessionId))
      return sendAuthError(req, res, {400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found"});
    tokens[key]["revoked"] = true;
    const Json session = sessionJson(*user, sessionId, newRefreshToken(sessionId, record["user_id"].get<std::string>()));
    persist();
    sendJson(res, 200, session);
  }

  void pkceGrant(const http::Request& req, http::Response& res, const Json& body) {
    const std::string code = str(body, "auth_code");
    const std::string verifier = str(body, "code_verifier");
    if (code.empty() || verifier.empty())
      return sendAuthError(req, res, {400, "validation_failed",
                                      "invalid request: both auth code and code verifier should be non-empty"});
    Json& flows = cloud.state["flow_states"];
    const std::string key = hexEncode(sha256(code));
    if (!flows.contains(key))
      return sendAuthError(req, res, {404, "flow_state_not_found", "invalid flow state, no valid flow state found"});
    const Json flow = flows[key];
    const std::int64_t life = flow["authentication_method"] == "recovery" ? kRecoveryCodeSeconds : kOauthCodeSeconds;
    if (nowSeconds() - flow["created_at"].get<std::int64_t>() > life) {
      flows.erase(key);
      persist();
      return sendAuthError(req, res, {422, "flow_state_expired", "invalid flow state, flow state has expired"});
    }
    const std::string method = flow["code_challenge_method"].get<std::string>();
    const std::string challenge = flow["code_challenge"].get<std::string>();
    const std::string computed = method == "plain" ? verifier : base64UrlEncode(sha256(verifier));
    if (!constantTimeEquals(computed, challenge))
      return sendAuthError(req, res,
                           {403, "bad_code_verifier", "code challenge does not match previously saved code verifier"});
    Json* user = userById(flow["user_id"].get<std::string>());
    flows.erase(key);  // a code is good for one exchange only
    if (!user) {
      persist();
      return sendAuthError(req, res, {404, "user_not_found", "User not found"});
    }
    const Json session = startSession(*user, flow["authentication_method"].get<std::string>());
    persist();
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
    const std::string target = cloud.allowedRedirect(redirect);
    const std::string challenge = str(body, "code_challenge");
    std::string method = str(body, "code_challenge_method");
    if (!challenge.empty() && !validChallenge(req, res, challenge, method)) return;
    Json* user = userByEmail(email);
    if (user) {  // an unknown address gets the same answer, so addresses cannot be probed
      std::string link;
      if (!challenge.empty()) {
        dropStaleFlowStates();
        link = appendQuery(target, "code=" + newFlowState((*user)["id"].get<std::string>(), challenge, method, "recovery"));
      } else {
        const std::string token = randomToken(32);
        cloud.state["verify_tokens"][hexEncode(sha256(token))] = {
            {"user_id", (*user)["id"]}, {"type", "recovery"}, {"redirect_to", target}, {"created_at", nowSeconds()}};
        link = cloud.baseUrl() + "/auth/v1/verify?token=" + token + "&type=recovery&redirect_to=" + urlEncode(target);
      }
      mail(email, "Restablece tu contraseña",
           link, "Recibimos una solicitud para restablecer la contraseña de tu cuenta. Abre este enlace: " + link);
      persist();
    }
    sendJson(res, 200, Json::object());
  }

  void verify(const http::Request& req, http::Response& res) {
    const std::string token = queryParam(req, "token");
    Json& tokens = cloud.state["verify_tokens"];
    const std::string key = hexEncode(sha256(token));
    std::string target = cloud.allowedRedirect(queryParam(req, "redirect_to"));
    if (token.empty() || !tokens.contains(key) ||
        nowSeconds() - tokens[key]["created_at"].get<std::int64_t>() > kRecoveryCodeSeconds) {
      return redirect(res, target + "#error=access_denied&error_code=otp_expired&error_description=" +
                               urlEncode("Email link is invalid or has expired"));
    }
    const Json record = tokens[key];
    tokens.erase(key);
    Json* user = userById(record["user_id"].get<std::string>());
    if (!user) {
      persist();
      return redirect(res, target + "#error=access_denied&error_code=user_not_found");
    }
    target = record["redirect_to"].get<std::string>();
    const Json s = startSession(*user, record["type"].get<std::string>());
    persist();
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
    Cloud::PendingAuthorize pending;
    pending.redirectTo = cloud.allowedRedirect(queryParam(req, "redirect_to"));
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
    Json* user = userByEmail(email);
    if (!user) user = &createUser(email, std::string(), Json::object());
    Json identity = Json::object();
    identity["sub"] = "10" + hexEncode(sha256(email)).substr(0, 19);  // a stable stand-in account number
    const std::string name = trim(field("name"));
    if (!name.empty()) identity["full_name"] = name;
    identity["iss"] = "https://accounts.google.com";
    addIdentity(*user, "google", identity);
    (*user)["updated_at"] = nowMicros();
    if (!pending.codeChallenge.empty()) {
      dropStaleFlowStates();
      const std::string code =
          newFlowState((*user)["id"].get<std::string>(), pending.codeChallenge, pending.codeChallengeMethod, "oauth");
      persist();
      return redirect(res, appendQuery(pending.redirectTo, "code=" + code));
    }
    const Json s = startSession(*user, "oauth");
    persist();
    redirect(res, pending.redirectTo + "#access_token=" + s["access_token"].get<std::string>() +
                      "&expires_at=" + std::to_string(s["expires_at"].get<std::int64_t>()) +
                      "&expires_in=" + std::to_string(cloud.opt.jwtExpiry) +
                      "&provider_token=&refresh_token=" + s["refresh_token"].get<std::string>() +
                      "&token_type=bearer");
  }

  void getUser(const http::Request& req, http::Response& res) {
    Json* user = nullptr;
    std::string sessionId;
    if (!requireUser(req, res, user, sessionId)) return;
    sendJson(res, 200, userJson(*user));
  }

  void putUser(const http::Request& req, http::Response& res) {
    Json* user = nullptr;
    std::string sessionId;
    if (!requireUser(req, res, user, sessionId)) return;
    Json body;
    AuthError err;
    if (!parseBody(req, body, err)) return sendAuthError(req, res, err);
    if (body.contains("password") && body["password"].is_string()) {
      const std::string password = body["password"].get<std::string>();
      if (password.size() < kMinPasswordLength)
        return sendAuthError(req, res, {422, "weak_password", "Password should be at least 6 characters.",
                                        {{"weak_password", {{"reasons", {"length"}}}}}});
      const std::string stored = user->value("encrypted_password", std::string());
      if (!stored.empty() && verifyPassword(password, stored))
        return sendAuthError(req, res,
                             {422, "same_password", "New password should be different from the old password."});
      (*user)["encrypted_password"] = hashPassword(password);
      if (user->contains("identities")) addIdentity(*user, "email", Json::object({{"sub", (*user)["id"]}}));
    }
    if (body.contains("email") && body["email"].is_string()) {
      const std::string email = toLower(trim(body["email"].get<std::string>()));
      if (!validEmail(email))
        return sendAuthError(req, res, {400, "validation_failed", "Unable to validate email address: invalid format"});
      Json* other = userByEmail(email);
      if (other && other != user)
        return sendAuthError(req, res,
                             {422, "email_exists", "A user with this email address has already been registered"});
      (*user)["email"] = email;
    }
    if (body.contains("data") && body["data"].is_object())
      for (auto it = body["data"].begin(); it != body["data"].end(); ++it) (*user)["user_metadata"][it.key()] = it.value();
    (*user)["updated_at"] = nowMicros();
    persist();
    sendJson(res, 200, userJson(*user));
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
    persist();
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
  auto locked = [auth](void (Auth::*method)(const http::Request&, http::Response&)) {
    return [auth, method](const http::Request& req, http::Response& res) {
      std::lock_guard<FairSharedMutex> lock(auth->cloud.mu);
      ((*auth).*method)(req, res);
    };
  };
  server.Post("/auth/v1/signup", locked(&Auth::signup));
  server.Post("/auth/v1/token", locked(&Auth::token));
  server.Post("/auth/v1/recover", locked(&Auth::recover));
  server.Get("/auth/v1/verify", locked(&Auth::verify));
  server.Get("/auth/v1/authorize", locked(&Auth::authorize));
  server.Post("/auth/v1/google-standin", locked(&Auth::googleStandin));
  server.Get("/auth/v1/user", locked(&Auth::getUser));
  server.Put("/auth/v1/user", locked(&Auth::putUser));
  server.Post("/auth/v1/logout", locked(&Auth::logout));
  server.Get("/auth/v1/settings", locked(&Auth::settings));
  server.Get("/auth/v1/health", [](const http::Request&, http::Response& res) {
    sendJson(res, 200, {{"name", "plumaris-localcloud"}, {"description", "local stand-in of the hosted auth service"}});
  });
}

void applyAccountsEntry(Json& /*state*/, const Json& /*accounts*/) {
  throw std::runtime_error("a journal entry of an unknown kind");
}

}  // namespace localcloud
