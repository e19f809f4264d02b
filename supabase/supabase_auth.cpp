/*
 * Keeps the client's sign-in state: the current session, the pending browser and recovery
 * requests, and the listeners told of each change. Every request goes through call(), which sends
 * to the /auth/v1 endpoints and turns a failing status into an exception. New sessions pass
 * through applySession and ends of session through clearSession; each updates the generation
 * counter and the renewal timer, queues an event and rewrites the session slot. Renewals share one
 * RefreshFlight, so callers that ask at the same time wait on a single request. restoreSession
 * reads both persisted slots at start-up and raises the initial event.
 */
#include "supabase/supabase_auth.h"

#include "supabase/http_transport.h"
#include "supabase/latch.h"
#include "supabase/persisted_value.h"
#include "supabase/pkce.h"
#include "supabase/query_encoding.h"
#include "supabase/return_link.h"
#include "supabase/secret_store.h"
#include "supabase/supabase_errors.h"


#include <algorithm>
#include <limits>

namespace plumaris::supabase {

namespace detail {
// One listener's state, shared between the auth object's list and the AuthSubscription handle,
// which holds it weakly. pending keeps states in the order they were raised; deliveryScheduled
// keeps at most one posted delivery at a time; active is cleared by cancel or close.
struct AuthSubscriber {
    QPointer<QObject> context;
    // Tells "no context given" apart from "context given and since destroyed", which a null
    // QPointer alone cannot do, so a handler without a context stays alive until it is cancelled.
    bool hasContext = false;
    std::function<void(const AuthState&)> handler;
    std::deque<AuthState> pending;
    bool deliveryScheduled = false;
    bool active = true;

    // Example: a context was given and its object has been deleted, so context is null and
    // hasContext is true; the subscriber counts as dead even though active is still true.
    bool alive() const { return active && (!hasContext || context); }
};
} // namespace detail

// One renewal in progress, shared by every waiter in refreshSession. runRefresh sets either
// session or error, then opens the latch, so waiters resume only once the outcome is known.
struct SupabaseAuth::RefreshFlight {
    std::shared_ptr<Latch> done = std::make_shared<Latch>();
    std::optional<Session> session;
    std::exception_ptr error;
};

namespace {

// Used by every operation that needs a session when none is held, paired with status 0 and the
// code session_missing.
const QString kSessionMissing = QStringLiteral("Auth session missing!");
// A token this close to its end is renewed before it is sent.
constexpr std::chrono::seconds kExpirySkew{10};
// A return link older than this no longer has a code the service accepts.
constexpr qint64 kFlowLifetimeMs = 24LL * 3600 * 1000;

// Decides whether a failed renewal means the refresh token itself was turned down: any 4xx except
// 408 and 429. Example: 401 is a refusal; 429 and 503 are not, and they leave the session in
// place.
bool isRefusal(int status) {
    return status >= 400 && status < 500 && status != 408 && status != 429;
}

// Kind name written with a pending flow; the value 1 is written as recovery and any other as
// signIn, which matches loadPendingFlows reading recovery back and treating every other text as
// signIn.
QString flowKindName(int kind) {
    return kind == 1 ? QStringLiteral("recovery") : QStringLiteral("signIn");
}

// One query item; a braced list inside a co_await expression trips GCC 12.
QList<QPair<QString, QString>> queryOf(const QString& key, const QString& value) {
    return {{key, value}};
}

// Shortens server text for a log line. Runs of whitespace collapse to single spaces, and text
// longer than 200 characters keeps its first 200 plus an ellipsis, so a 500-character body logs as
// 201 characters.
QString clip(const QString& text) {
    QString t = text.simplified();
    if (t.size() > 200)
        t = t.left(200) + QStringLiteral("…");
    return t;
}

} // namespace

// ---- subscription handle

void AuthSubscription::cancel() {
    // Works through a weak reference, so nothing happens if the subscriber is already gone.
    // Clearing pending drops states that were queued but not yet handed to the handler.
    if (auto s = m_subscriber.lock()) {
        s->active = false;
        s->pending.clear();
    }
}

bool AuthSubscription::isActive() const {
    auto s = m_subscriber.lock();
    return s && s->alive();
}

// ---- construction

SupabaseAuth::SupabaseAuth(std::shared_ptr<ClientCore> core, std::shared_ptr<SecretStore> store)
    : m_core(std::move(core))
    , m_store(std::move(store)) {
    // Both slots share the storageKey prefix: with prefix P, the session is kept under P-session
    // and the pending flows under P-code-verifier.
    const QString prefix = m_core->options().storageKey;
    m_sessionSlot = std::make_shared<PersistedValue>(m_store, prefix + QStringLiteral("-session"));
    m_flowSlot = std::make_shared<PersistedValue>(m_store, prefix + QStringLiteral("-code-verifier"));
    // Single shot: scheduleAutoRefresh re-arms it after each session change, and autoRefresh
    // re-arms it only for a retry.
    m_refreshTimer.setSingleShot(true);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] { autoRefresh(); });
}

SupabaseAuth::~SupabaseAuth() = default;

// After this, raise does nothing, new subscriptions start inactive and runRefresh fails without
// contacting the service. A delivery already posted finds its queue empty and stops.
void SupabaseAuth::close() {
    m_closed = true;
    m_refreshTimer.stop();
    for (auto& s : m_subscribers) {
        s->active = false;
        s->pending.clear();
    }
    m_subscribers.clear();
}

std::optional<User> SupabaseAuth::currentUser() const {
    if (!m_session)
        return std::nullopt;
    return m_session->user;
}

// ---- events

AuthSubscription SupabaseAuth::onAuthStateChange(QObject* context,
                                                 std::function<void(const AuthState&)> handler) {
    // A subscription made after close is returned inactive and is never added to the list.
    auto subscriber = std::make_shared<detail::AuthSubscriber>();
    subscriber->context = context;
    subscriber->hasContext = context != nullptr;
    subscriber->handler = std::move(handler);
    if (m_closed)
        subscriber->active = false;
    else
        m_subscribers.push_back(subscriber);
    // A late subscriber still learns the current state. The last raised state is queued for it
    // alone and delivered from the event loop like any other, never from inside this call.
    if (m_latest && subscriber->active) {
        subscriber->pending.push_back(*m_latest);
        scheduleDelivery(subscriber);
    }
    return AuthSubscription(subscriber);
}

// Records the state for late subscribers, prunes dead subscribers, then queues the state for each
// live one. Handlers run later from the event loop, but each one gets the session as it was at
// this raise.
void SupabaseAuth::raise(AuthChangeEvent event) {
    if (m_closed)
        return;
    m_latest = AuthState{event, m_session};
    std::erase_if(m_subscribers, [](const auto& s) { return !s->alive(); });
    for (const auto& subscriber : m_subscribers) {
        subscriber->pending.push_back(*m_latest);
        scheduleDelivery(subscriber);
    }
}

// Merges deliveries. Example: three raises before the loop runs post one delivery, which calls the
// handler three times in order. The posted lambda holds only a weak reference, so a subscriber
// released in the meantime is skipped.
void SupabaseAuth::scheduleDelivery(const std::shared_ptr<detail::AuthSubscriber>& subscriber) {
    if (subscriber->deliveryScheduled)
        return;
    subscriber->deliveryScheduled = true;
    std::weak_ptr<detail::AuthSubscriber> weak = subscriber;
    QMetaObject::invokeMethod(
        this, [this, weak] { deliver(weak); }, Qt::QueuedConnection);
}

void SupabaseAuth::deliver(const std::weak_ptr<detail::AuthSubscriber>& weak) {
    auto subscriber = weak.lock();
    if (!subscriber)
        return;
    // Cleared before any handler runs, so a raise made from inside a handler posts a new delivery.
    // This loop may deliver that state first; the later delivery then finds the queue empty.
    subscriber->deliveryScheduled = false;
    while (!subscriber->pending.empty()) {
        // Checked before each state, so a handler that cancels its own subscription or closes the
        // auth object stops the states still queued.
        if (!subscriber->alive() || m_closed) {
            subscriber->pending.clear();
            break;
        }
        const AuthState state = subscriber->pending.front();
        subscriber->pending.pop_front();
        // A handler that throws is logged, and the rest of the queue is still delivered.
        try {
            subscriber->handler(state);
        } catch (const std::exception& e) {
            m_core->log(ClientLogLevel::error, QStringLiteral("Error al atender un evento de sesión: ") +
                                                   QString::fromUtf8(e.what()));
        } catch (...) {
            m_core->log(ClientLogLevel::error, QStringLiteral("Error al atender un evento de sesión"));
        }
    }
}

// ---- requests

QCoro::Task<Json> SupabaseAuth::call(QByteArray method, QString path, QList<QPair<QString, QString>> query,
                                     std::optional<Json> body, QString bearer,
                                     std::chrono::milliseconds timeout) {
    // Held for the whole coroutine, so the object outlives each suspension; every coroutine here
    // starts the same way. A failing status becomes an AuthException built from status and body,
    // an empty body yields JSON null, and unparseable text becomes a SupabaseException carrying
    // the status.
    auto self = shared_from_this();
    auto core = m_core;
    QUrl url = core->endpoint(QStringLiteral("/auth/v1") + path);
    if (!query.isEmpty())
        url.setQuery(encodeQuery(query), QUrl::StrictMode);
    HeaderList headers{{"Accept", "application/json"}};
    QByteArray payload;
    if (body) {
        headers.emplaceBack("Content-Type", "application/json;charset=UTF-8");
        payload = jsonToText(*body).toUtf8();
    }
    // The bearer is the anon key for sign-in, sign-up, exchange and renewal, and the access token
    // for the user and logout calls.
    const HttpResponse response =
        co_await core->send(method, url, bearer.toUtf8(), headers, payload, timeout);
    if (!response.ok())
        throw AuthException::fromResponse(response.status, response.body);
    if (response.body.trimmed().isEmpty())
        co_return Json(nullptr);
    auto json = parseJson(response.body);
    if (!json)
        throw SupabaseException(QStringLiteral("Respuesta ilegible del servicio de autenticación"),
                                response.status);
    co_return std::move(*json);
}

// Stamps the token response with the core's clock. A response missing what a Session needs throws
// with status 200, because the HTTP exchange itself succeeded.
Session SupabaseAuth::sessionFrom(const Json& json) const {
    auto session = Session::fromTokenResponse(json, m_core->now());
    if (!session)
        throw SupabaseException(QStringLiteral("Respuesta incompleta del servicio de autenticación"), 200);
    return *session;
}

QCoro::Task<void> SupabaseAuth::applySession(Session session, AuthChangeEvent event) {
    auto self = shared_from_this();
    // A renewal or a changed user keeps the session's line; a sign-in starts
    // a new one, and a renewal still running for the old one no longer counts.
    const bool newLine = event != AuthChangeEvent::tokenRefreshed && event != AuthChangeEvent::userUpdated;
    if (newLine) {
        // Bumping the generation makes a runRefresh started for the old session discard its
        // result. Dropping m_refresh makes the next refreshSession start its own request instead
        // of joining the old one.
        ++m_generation;
        m_refresh.reset();
    }
    // Order matters. The session is set and the timer armed before raise, so the queued state
    // carries the new session. The store write comes last.
    m_session = std::move(session);
    scheduleAutoRefresh();
    raise(event);
    co_await m_sessionSlot->save(jsonToText(m_session->toJson()));
}

QCoro::Task<void> SupabaseAuth::clearSession(AuthChangeEvent event) {
    auto self = shared_from_this();
    m_session.reset();
    // As for a new line in applySession: any renewal in flight is disowned, and with no session
    // left the timer is stopped rather than rescheduled.
    ++m_generation;
    m_refresh.reset();
    m_refreshTimer.stop();
    raise(event);
    co_await m_sessionSlot->save(std::nullopt);
}

// ---- sign-in

QCoro::Task<AuthResponse> SupabaseAuth::signInWithPassword(QString email, QString password) {
    auto self = shared_from_this();
    Json body = {{"email", email.toStdString()}, {"password", password.toStdString()}};
    // Password grant, authenticated with the anon key. A refused login comes out as the
    // AuthException from call and leaves the current session untouched.
    const Json json = co_await call("POST", QStringLiteral("/token"),
                                    queryOf(QStringLiteral("grant_type"), QStringLiteral("password")), body,
                                    m_core->options().anonKey);
    Session session = sessionFrom(json);
    co_await applySession(session, AuthChangeEvent::signedIn);
    // applySession took its own copy, so session is still intact for the response.
    co_return AuthResponse{session, session.user};
}

QCoro::Task<AuthResponse> SupabaseAuth::signUp(QString email, QString password) {
    auto self = shared_from_this();
    Json body = {{"email", email.toStdString()}, {"password", password.toStdString()}};
    const Json json = co_await call("POST", QStringLiteral("/signup"), {}, body, m_core->options().anonKey);
    // When the service hands back tokens, the new account is signed in at once with the signedIn
    // event.
    if (memberOf(json, "access_token")) {
        Session session = sessionFrom(json);
        co_await applySession(session, AuthChangeEvent::signedIn);
        co_return AuthResponse{session, session.user};
    }
    // Without a session the answer is the user itself (or wraps it).
    auto user = User::fromJson(json);
    if (!user) {
        if (const Json* inner = memberOf(json, "user"))
            user = User::fromJson(*inner);
    }
    if (!user)
        throw SupabaseException(QStringLiteral("Respuesta incompleta del servicio de autenticación"), 200);
    // No session is returned here, and any current session is left as it was.
    co_return AuthResponse{std::nullopt, user};
}

QCoro::Task<void> SupabaseAuth::resetPasswordForEmail(QString email, QString redirectTo) {
    auto self = shared_from_this();
    // An empty redirectTo falls back to the configured reset address. The address is stored with
    // the flow so that the return link can later be matched to it.
    const QString redirect = redirectTo.isEmpty() ? m_core->options().resetRedirect : redirectTo;
    // The verifier stays local and only its s256 challenge is sent. The flow is stamped now so
    // that loadPendingFlows drops it after kFlowLifetimeMs.
    PendingFlow flow{pkce::generateVerifier(), FlowKind::recovery, redirect,
                     QDateTime::currentMSecsSinceEpoch()};
    const QString challenge = pkce::challengeFor(flow.verifier);
    // Stored before the mail can arrive.
    co_await rememberFlow(flow);
    Json body = {{"email", email.toStdString()},
                 {"code_challenge", challenge.toStdString()},
                 {"code_challenge_method", "s256"}};
    // The redirect goes in the query and the challenge in the body; the JSON result is not used.
    co_await call("POST", QStringLiteral("/recover"), queryOf(QStringLiteral("redirect_to"), redirect), body,
                  m_core->options().anonKey);
}

QCoro::Task<QUrl> SupabaseAuth::signInWithOAuth(QString provider, QString redirectTo) {
    auto self = shared_from_this();
    const QString redirect = redirectTo.isEmpty() ? m_core->options().loginRedirect : redirectTo;
    PendingFlow flow{pkce::generateVerifier(), FlowKind::signIn, redirect,
                     QDateTime::currentMSecsSinceEpoch()};
    // Stored before the browser opens: the app may be restarted before the
    // return link comes back.
    co_await rememberFlow(flow);
    QUrl url = m_core->endpoint(QStringLiteral("/auth/v1/authorize"));
    // Authorization URL for the PKCE flow. The service later sends the browser to redirect with a
    // code, which exchangeLink trades for a session together with the stored verifier.
    url.setQuery(encodeQuery({{QStringLiteral("provider"), provider},
                              {QStringLiteral("redirect_to"), redirect},
                              {QStringLiteral("flow_type"), QStringLiteral("pkce")},
                              {QStringLiteral("code_challenge"), pkce::challengeFor(flow.verifier)},
                              {QStringLiteral("code_challenge_method"), QStringLiteral("s256")}}),
                 QUrl::StrictMode);
    // Opening the browser is best effort: a missing or throwing opener is only logged, and the URL
    // is returned either way.
    const auto& opener = m_core->options().urlOpener;
    if (!opener) {
        m_core->log(ClientLogLevel::warning,
                    QStringLiteral("No hay con qué abrir el navegador para iniciar sesión"));
    } else {
        try {
            opener(url);
        } catch (const std::exception& e) {
            m_core->log(ClientLogLevel::warning,
                        QStringLiteral("No se pudo abrir el navegador: ") + QString::fromUtf8(e.what()));
        } catch (...) {
            m_core->log(ClientLogLevel::warning, QStringLiteral("No se pudo abrir el navegador"));
        }
    }
    co_return url;
}

// ---- return links

bool SupabaseAuth::isReturnLink(const QUrl& link) const {
    // A link counts as a return link when it goes to either configured redirect or to the redirect
    // of any pending flow, so a custom redirectTo given at sign-in is recognised too.
    const auto& options = m_core->options();
    if (return_link::returnsTo(link, options.loginRedirect) || return_link::returnsTo(link, options.resetRedirect))
        return true;
    return std::any_of(m_flows.begin(), m_flows.end(),
                       [&](const PendingFlow& f) { return return_link::returnsTo(link, f.redirectTo); });
}

std::optional<SupabaseAuth::PendingFlow> SupabaseAuth::flowForLink(const QUrl& link) const {
    if (m_flows.isEmpty())
        return std::nullopt;
    // Searches from newest to oldest for a flow whose redirect the link goes to, and otherwise
    // falls back to the last flow added. Example: with a sign-in flow to A and a recovery flow to
    // B, a link to B picks recovery, while a link to the configured login address C picks
    // whichever flow was added last.
    for (auto it = m_flows.crbegin(); it != m_flows.crend(); ++it) {
        if (return_link::returnsTo(link, it->redirectTo))
            return *it;
    }
    return m_flows.last();
}

QCoro::Task<DeepLinkResult> SupabaseAuth::handleDeepLink(QUrl link) {
    auto self = shared_from_this();
    // Never throws. Each failure from exchangeLink is logged by its kind and reported as failed;
    // service messages are clipped because they are server text.
    try {
        co_return co_await exchangeLink(link);
    } catch (const AuthException& e) {
        m_core->log(ClientLogLevel::warning,
                    QStringLiteral("El servicio rechazó el código del enlace de regreso: ") +
                        clip(e.message()));
    } catch (const NetworkException& e) {
        m_core->log(ClientLogLevel::warning,
                    QStringLiteral("No se pudo canjear el código del enlace de regreso: ") + e.message());
    } catch (const std::exception& e) {
        m_core->log(ClientLogLevel::warning,
                    QStringLiteral("No se pudo usar el enlace de regreso: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        m_core->log(ClientLogLevel::warning, QStringLiteral("No se pudo usar el enlace de regreso"));
    }
    co_return DeepLinkResult::failed;
}

QCoro::Task<DeepLinkResult> SupabaseAuth::exchangeLink(QUrl link) {
    auto self = shared_from_this();
    // A closed client, an invalid URL or a link to none of the known addresses is reported as
    // ignored rather than failed.
    if (m_closed || !link.isValid() || !isReturnLink(link))
        co_return DeepLinkResult::ignored;

    const auto flow = flowForLink(link);
    // Either parameter alone marks the link as an error answer; the description is preferred for
    // the log.
    const QString error = return_link::parameter(link, QStringLiteral("error"));
    const QString description = return_link::parameter(link, QStringLiteral("error_description"));
    if (!error.isEmpty() || !description.isEmpty()) {
        m_core->log(ClientLogLevel::warning, QStringLiteral("El enlace de regreso trae un error: ") +
                                                 clip(description.isEmpty() ? error : description));
        // The request it answered is over.
        if (flow && return_link::returnsTo(link, flow->redirectTo))
            co_await forgetFlow(flow->verifier);
        co_return DeepLinkResult::failed;
    }

    // A return link with neither an error nor a code is ignored.
    const QString code = return_link::parameter(link, QStringLiteral("code"));
    if (code.isEmpty())
        co_return DeepLinkResult::ignored;
    // Codes longer than 1024 characters are refused before anything is sent.
    if (code.size() > 1024) {
        m_core->log(ClientLogLevel::warning, QStringLiteral("El enlace de regreso trae un código no válido"));
        co_return DeepLinkResult::failed;
    }
    // A code without any pending flow has no verifier to pair with, so no exchange is attempted.
    if (!flow) {
        m_core->log(ClientLogLevel::warning,
                    QStringLiteral("Llegó un enlace de regreso sin una solicitud pendiente; se ignora"));
        co_return DeepLinkResult::failed;
    }

    // PKCE exchange: the code from the link plus the verifier stored when the flow began, whose
    // challenge the service was sent earlier.
    Json body = {{"auth_code", code.toStdString()}, {"code_verifier", flow->verifier.toStdString()}};
    Json json;
    try {
        json = co_await call("POST", QStringLiteral("/token"),
                             queryOf(QStringLiteral("grant_type"), QStringLiteral("pkce")), body,
                             m_core->options().anonKey);
    } catch (const AuthException&) {
        // A code is good for one exchange, so the request it answered is
        // over. A request picked only for want of a better match is left
        // alone: the link may have answered something else.
        if (return_link::returnsTo(link, flow->redirectTo))
            forgetFlow(flow->verifier);
        throw;
    }
    // If the response lacks a session, sessionFrom throws here and the flow stays stored.
    Session session = sessionFrom(json);
    co_await forgetFlow(flow->verifier);
    // The flow's kind decides the outcome, not the link: a recovery flow raises passwordRecovery
    // and reports DeepLinkResult::passwordRecovery.
    const bool recovery = flow->kind == FlowKind::recovery;
    co_await applySession(session, recovery ? AuthChangeEvent::passwordRecovery : AuthChangeEvent::signedIn);
    co_return recovery ? DeepLinkResult::passwordRecovery : DeepLinkResult::signedIn;
}

QCoro::Task<void> SupabaseAuth::rememberFlow(PendingFlow flow) {
    auto self = shared_from_this();
    // One pending request of each kind: a newer one replaces the older.
    m_flows.removeIf([&](const PendingFlow& f) { return f.kind == flow.kind; });
    m_flows.append(std::move(flow));
    // Persisted before returning, so a caller that awaits this has the verifier stored before the
    // mail or the browser is involved.
    co_await savePendingFlows();
}

QCoro::Task<void> SupabaseAuth::forgetFlow(QString verifier) {
    auto self = shared_from_this();
    // Matched by verifier. The store is rewritten only when something was removed, so forgetting
    // an unknown or already forgotten verifier costs no write.
    const auto removed = m_flows.removeIf([&](const PendingFlow& f) { return f.verifier == verifier; });
    if (removed > 0)
        co_await savePendingFlows();
}

QCoro::Task<void> SupabaseAuth::savePendingFlows() {
    auto self = shared_from_this();
    // An empty list removes the slot instead of storing []. Otherwise each flow is written with
    // its kind name and its creation time in milliseconds.
    if (m_flows.isEmpty()) {
        co_await m_flowSlot->save(std::nullopt);
        co_return;
    }
    Json list = Json::array();
    for (const PendingFlow& f : m_flows) {
        list.push_back({{"verifier", f.verifier.toStdString()},
                        {"kind", flowKindName(int(f.kind)).toStdString()},
                        {"redirect_to", f.redirectTo.toStdString()},
                        {"created_at", f.createdAt}});
    }
    co_await m_flowSlot->save(jsonToText(list));
}

void SupabaseAuth::loadPendingFlows(const QString& text) {
    // Unreadable text or a value that is not an array leaves m_flows untouched.
    const auto json = parseJson(text);
    if (!json || !json->is_array())
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QList<PendingFlow> flows;
    for (const Json& item : *json) {
        PendingFlow f;
        f.verifier = textOf(item, "verifier");
        f.kind = textOf(item, "kind") == QLatin1String("recovery") ? FlowKind::recovery : FlowKind::signIn;
        f.redirectTo = textOf(item, "redirect_to");
        f.createdAt = integerOf(item, "created_at").value_or(0);
        // Entries without a verifier, or older than a day, are dropped. A missing created_at reads
        // as 0 and so counts as expired.
        if (f.verifier.isEmpty() || now - f.createdAt > kFlowLifetimeMs)
            continue;
        // Keeps one flow per kind, the later entry in the list winning, as rememberFlow does when
        // adding.
        flows.removeIf([&](const PendingFlow& other) { return other.kind == f.kind; });
        flows.append(f);
    }
    m_flows = flows;
}

// ---- user

QCoro::Task<User> SupabaseAuth::updateUser(UserAttributes attributes) {
    auto self = shared_from_this();
    // Fails at once without a session. Otherwise accessToken may renew a token that is close to
    // expiry before the request goes out.
    if (!m_session)
        throw AuthException(kSessionMissing, 0, QStringLiteral("session_missing"));
    const QString token = co_await accessToken();
    Json body = Json::object();
    // Only the attributes that were set go into the body, so an empty UserAttributes sends {}.
    if (attributes.email)
        body["email"] = attributes.email->toStdString();
    if (attributes.password)
        body["password"] = attributes.password->toStdString();
    if (attributes.data)
        body["data"] = *attributes.data;
    const Json json = co_await call("PUT", QStringLiteral("/user"), {}, body, token);
    auto user = User::fromJson(json);
    if (!user)
        throw SupabaseException(QStringLiteral("Respuesta incompleta del servicio de autenticación"), 200);
    // Still the same account (a renewal meanwhile does not matter).
    if (m_session && m_session->user.id == user->id) {
        Session updated = *m_session;
        updated.user = *user;
        // Raised as userUpdated, which keeps the generation, so a renewal in flight still counts.
        co_await applySession(updated, AuthChangeEvent::userUpdated);
    }
    co_return *user;
}

QCoro::Task<User> SupabaseAuth::getUser() {
    auto self = shared_from_this();
    if (!m_session)
        throw AuthException(kSessionMissing, 0, QStringLiteral("session_missing"));
    const QString token = co_await accessToken();
    const Json json = co_await call("GET", QStringLiteral("/user"), {}, std::nullopt, token);
    auto user = User::fromJson(json);
    if (!user)
        throw SupabaseException(QStringLiteral("Respuesta incompleta del servicio de autenticación"), 200);
    // Updates the user in place and stores it without raising an event, unlike updateUser.
    if (m_session && m_session->user.id == user->id) {
        m_session->user = *user;
        co_await m_sessionSlot->save(jsonToText(m_session->toJson()));
    }
    co_return *user;
}

QCoro::Task<void> SupabaseAuth::signOut() {
    auto self = shared_from_this();
    // The token is taken before clearing, because clearSession drops it.
    const std::optional<QString> token = m_session ? std::optional(m_session->accessToken) : std::nullopt;
    // Locally first: the session ends whatever the service says.
    co_await clearSession(AuthChangeEvent::signedOut);
    // Nothing was signed in, so no request is sent.
    if (!token)
        co_return;
    // The local sign-out has already happened; a SupabaseException from the logout request is only
    // logged.
    try {
        co_await call("POST", QStringLiteral("/logout"), {}, std::nullopt, *token,
                      m_core->options().signOutTimeout);
    } catch (const SupabaseException& e) {
        m_core->log(ClientLogLevel::info,
                    QStringLiteral("El servicio no confirmó el cierre de sesión: ") + clip(e.message()));
    }
}

// ---- renewal

QCoro::Task<Session> SupabaseAuth::refreshSession() {
    auto self = shared_from_this();
    if (!m_session)
        throw AuthException(kSessionMissing, 0, QStringLiteral("session_missing"));
    // Single flight: a renewal already running is joined, so callers share one request and one
    // result. The refresh token and the generation are captured when the flight starts.
    auto flight = m_refresh;
    if (!flight) {
        flight = std::make_shared<RefreshFlight>();
        m_refresh = flight;
        // Started without being awaited; this coroutine then waits on the latch like every other
        // caller.
        runRefresh(flight, m_session->refreshToken, m_generation);
    }
    const auto done = flight->done;
    co_await done->wait();
    if (flight->error)
        std::rethrow_exception(flight->error);
    // A copy for each waiter: QCoro moves from an lvalue given to co_return.
    co_return Session(*flight->session);
}

QCoro::Task<void> SupabaseAuth::runRefresh(std::shared_ptr<RefreshFlight> flight, QString refreshToken,
                                           quint64 generation) {
    auto self = shared_from_this();
    bool refused = false;
    try {
        // A closed client fails the flight as a network error, which is not a refusal, so the
        // session is not cleared.
        if (m_closed)
            throw NetworkException(QStringLiteral("Sin conexión con el servicio: cliente cerrado"),
                                   QNetworkReply::OperationCanceledError, false);
        Json body = {{"refresh_token", refreshToken.toStdString()}};
        const Json json =
            co_await call("POST", QStringLiteral("/token"),
                          queryOf(QStringLiteral("grant_type"), QStringLiteral("refresh_token")), body,
                          m_core->options().anonKey);
        flight->session = sessionFrom(json);
    } catch (const AuthException& e) {
        flight->error = std::current_exception();
        // Only a refusal status marks the token as dead. A 408, 429 or 5xx leaves the session for
        // a later retry.
        refused = isRefusal(e.statusCode());
        if (refused)
            m_core->log(ClientLogLevel::info,
                        QStringLiteral("El servicio rechazó la renovación de la sesión: ") +
                            clip(e.message()));
    } catch (...) {
        flight->error = std::current_exception();
    }
    // Cleared before waiters resume, so a later refreshSession starts a new flight. It is compared
    // with flight because applySession or clearSession may already have replaced it.
    if (m_refresh == flight)
        m_refresh.reset();

    // An unchanged generation with a session still held means the session this renewal began from
    // is still current. Example: a renewal starts at generation 3 and a sign-out moves it to 4, so
    // a successful answer is thrown away and waiters get session_missing.
    const bool sameSession = m_generation == generation && m_session.has_value();
    if (flight->session && !sameSession) {
        // Signed out (or in again) while the renewal ran: it no longer counts.
        flight->session.reset();
        flight->error =
            std::make_exception_ptr(AuthException(kSessionMissing, 0, QStringLiteral("session_missing")));
    }
    // Waiters go on as soon as the outcome is known; storing it follows.
    std::optional<QCoro::Task<void>> storing;
    if (flight->session)
        storing.emplace(applySession(*flight->session, AuthChangeEvent::tokenRefreshed));
    else if (refused && sameSession)
        storing.emplace(clearSession(AuthChangeEvent::signedOut)); // only a refusal ends the session
    // applySession and clearSession change the in-memory state before their first suspension,
    // which is the store write, so waiters resume with m_session already renewed or cleared.
    flight->done->open();
    if (storing)
        co_await std::move(*storing);
}

// How long before expiry to renew: the configured margin, but at most half the token's lifetime.
// Example: with a 60 s margin, expiresIn 3600 gives 60 s and expiresIn 40 gives 20 s; an unknown
// lifetime (0 or less) uses the margin.
std::chrono::seconds SupabaseAuth::refreshLead(const Session& session) const {
    const auto margin = m_core->options().refreshMargin;
    if (session.expiresIn > 0)
        return std::min(margin, std::chrono::seconds(session.expiresIn / 2));
    return margin;
}

void SupabaseAuth::scheduleAutoRefresh() {
    m_refreshTimer.stop();
    if (m_closed || !m_session || !m_core->options().autoRefreshToken)
        return;
    // Due at expiry minus the lead. The delay is clamped to 0 at the low end, so an overdue
    // session fires at once, and to the int range that QTimer takes at the high end.
    const QDateTime due = m_session->expiresAt.addSecs(-refreshLead(*m_session).count());
    const qint64 delay = std::clamp<qint64>(m_core->now().msecsTo(due), 0, std::numeric_limits<int>::max());
    m_refreshTimer.start(int(delay));
}

QCoro::Task<void> SupabaseAuth::autoRefresh() {
    auto self = shared_from_this();
    if (m_closed || !m_session)
        co_return;
    // Every failure is logged and swallowed, because this runs from the timer with no caller to
    // receive it.
    try {
        co_await refreshSession();
    } catch (const NetworkException&) {
        m_core->log(ClientLogLevel::info,
                    QStringLiteral("Sin conexión para renovar la sesión; se reintentará"));
    } catch (const std::exception& e) {
        m_core->log(ClientLogLevel::info,
                    QStringLiteral("No se renovó la sesión: ") + clip(QString::fromUtf8(e.what())));
    } catch (...) {
    }
    // Still signed in but not renewed: try again later.
    if (!m_closed && m_session && !m_refreshTimer.isActive() &&
        m_session->expiresWithin(refreshLead(*m_session), m_core->now())) {
        // The check on the timer skips the retry when a successful renewal has already rescheduled
        // it. The retry interval is held to at least one second.
        const auto retry =
            std::chrono::duration_cast<std::chrono::milliseconds>(m_core->options().refreshRetryInterval);
        m_refreshTimer.start(int(std::clamp<qint64>(retry.count(), 1000, std::numeric_limits<int>::max())));
    }
}

QCoro::Task<QString> SupabaseAuth::accessToken() {
    auto self = shared_from_this();
    // Without a session, the anon key serves as the bearer.
    if (!m_session)
        co_return m_core->options().anonKey;
    // A token this close to its end would expire on the way; short-lived
    // tokens get a proportionally shorter allowance.
    auto skew = kExpirySkew;
    // Example: expiresIn 20 gives a skew of 5 s instead of 10, while expiresIn 3600 keeps 10 s.
    if (m_session->expiresIn > 0)
        skew = std::min(skew, std::chrono::seconds(m_session->expiresIn / 4));
    if (m_session->expiresWithin(skew, m_core->now())) {
        const Session session = co_await refreshSession();
        co_return session.accessToken;
    }
    // Explicit copy, for the same reason as the co_return in refreshSession.
    co_return QString(m_session->accessToken);
}

// ---- start-up

QCoro::Task<void> SupabaseAuth::restoreSession() {
    auto self = shared_from_this();
    // Stored flows are loaded only if none were added this run, so a sign-in started before
    // restoration is not overwritten.
    if (const auto flows = co_await m_flowSlot->load(); flows && m_flows.isEmpty())
        loadPendingFlows(*flows);
    const auto stored = co_await m_sessionSlot->load();
    if (m_session || m_closed)
        co_return; // signed in meanwhile
    std::optional<Session> session;
    if (stored) {
        if (const auto json = parseJson(*stored))
            session = Session::fromStored(*json);
        // An unreadable stored session is erased, so the next start does not read it again.
        if (!session) {
            m_core->log(ClientLogLevel::warning,
                        QStringLiteral("La sesión guardada no se pudo leer; se descarta"));
            co_await m_sessionSlot->save(std::nullopt);
        }
    }
    // The initial event goes out even when no session was restored, so listeners learn the
    // start-up state either way.
    if (!session) {
        raise(AuthChangeEvent::initialSession);
        co_return;
    }
    m_session = session;
    // A restored session starts a new line, which disowns any renewal begun before it.
    ++m_generation;
    raise(AuthChangeEvent::initialSession);
    // Current now; the renewal (when due) runs from the event loop and is
    // not waited for.
    scheduleAutoRefresh();
}

} // namespace plumaris::supabase
