#pragma once

#include "supabase/auth_types.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace plumaris::supabase {

class ClientCore;
class SecretStore;
class PersistedValue;
class Latch;

namespace detail {
struct AuthSubscriber;
}

// Handle of one onAuthStateChange subscription. Dropping the handle keeps
// the subscription; cancel() ends it, and so does the destruction of the
// context object it was made with.
class AuthSubscription {
public:
    AuthSubscription() = default;
    void cancel();
    bool isActive() const;

private:
    friend class SupabaseAuth;
    explicit AuthSubscription(std::weak_ptr<detail::AuthSubscriber> subscriber)
        : m_subscriber(std::move(subscriber)) {}
    std::weak_ptr<detail::AuthSubscriber> m_subscriber;
};

enum class DeepLinkResult {
    // Not one of the client's return links, or one that carries nothing to do.
    ignored,
    signedIn,
    passwordRecovery,
    // One of ours that could not be used (an error in the link, no pending
    // request for it, or a refused exchange); the reason is logged.
    failed,
};

// The accounts part of the client. Made by SupabaseClient; reach it with
// SupabaseClient::auth().
//
// Errors: a request the service refuses throws AuthException with the
// service's message; a request that gets no answer throws NetworkException.
class SupabaseAuth : public QObject, public std::enable_shared_from_this<SupabaseAuth> {
    Q_OBJECT
public:
    SupabaseAuth(std::shared_ptr<ClientCore> core, std::shared_ptr<SecretStore> store);
    ~SupabaseAuth() override;

    // None while signed out. The stored session is current once
    // SupabaseClient::initialize() has returned, even when it has expired
    // and the machine is offline.
    std::optional<Session> currentSession() const { return m_session; }
    std::optional<User> currentUser() const;

    // The handler first receives the latest event (if any was raised yet),
    // then every later one, in order. Every call comes from the event loop,
    // never from inside onAuthStateChange() or the operation that raised
    // the event. A handler's exception is logged and goes no further.
    AuthSubscription onAuthStateChange(QObject* context, std::function<void(const AuthState&)> handler);
    std::optional<AuthState> latestState() const { return m_latest; }

    // Password sign-in; raises signedIn.
    QCoro::Task<AuthResponse> signInWithPassword(QString email, QString password);
    // Creates the account. When the service signs the new account in at
    // once the answer has a session and signedIn is raised; otherwise only
    // the user.
    QCoro::Task<AuthResponse> signUp(QString email, QString password);
    // Sends the recovery mail in the code-exchange flow. The verifier is
    // stored (marked as a recovery) before the request goes out; the
    // return link then raises passwordRecovery (handleDeepLink).
    // An empty redirectTo means SupabaseOptions::resetRedirect.
    QCoro::Task<void> resetPasswordForEmail(QString email, QString redirectTo = {});
    // Stores a new verifier, then hands the service's sign-in page for the
    // provider ("google") to SupabaseOptions::urlOpener and returns that
    // address. The sign-in completes when the return link arrives.
    // An empty redirectTo means SupabaseOptions::loginRedirect.
    QCoro::Task<QUrl> signInWithOAuth(QString provider, QString redirectTo = {});
    // A link the operating system handed to the app. Exchanges a "code" of
    // one of the client's return links for a session (raising signedIn, or
    // passwordRecovery when the code came from a recovery mail). Never
    // throws.
    QCoro::Task<DeepLinkResult> handleDeepLink(QUrl link);

    // Changes the signed-in user (password, e-mail, metadata); raises
    // userUpdated. Throws AuthException when nobody is signed in.
    QCoro::Task<User> updateUser(UserAttributes attributes);
    // The signed-in user as the service has it now (with its identities);
    // the current session's user is updated without an event.
    QCoro::Task<User> getUser();
    // Ends the session here at once (signedOut is raised even when nobody
    // was signed in), then tells the service; a service that cannot be
    // reached changes nothing. Never throws for want of a connection.
    QCoro::Task<void> signOut();

    // Renews the session with its refresh token. Every caller while a
    // renewal runs shares that one request. Only a refusal by the service
    // ends the session (signedOut); without a connection it stays.
    QCoro::Task<Session> refreshSession();
    // The bearer token for a request: the session's access token, renewed
    // first when it has expired (waiting for a renewal already running), or
    // the public key while signed out.
    QCoro::Task<QString> accessToken();

    // Called by SupabaseClient::initialize().
    QCoro::Task<void> restoreSession();
    // No more events, timers or renewals; operations in flight end.
    void close();

private:
    enum class FlowKind { signIn, recovery };
    struct PendingFlow {
        QString verifier;
        FlowKind kind = FlowKind::signIn;
        QString redirectTo;
        qint64 createdAt = 0;
    };
    struct RefreshFlight;

    QCoro::Task<Json> call(QByteArray method, QString path, QList<QPair<QString, QString>> query,
                           std::optional<Json> body, QString bearer,
                           std::chrono::milliseconds timeout = std::chrono::milliseconds{0});
    Session sessionFrom(const Json& json) const;
    QCoro::Task<void> applySession(Session session, AuthChangeEvent event);
    QCoro::Task<void> clearSession(AuthChangeEvent event);
    QCoro::Task<void> runRefresh(std::shared_ptr<RefreshFlight> flight, QString refreshToken,
                                 quint64 generation);
    QCoro::Task<void> autoRefresh();
    void scheduleAutoRefresh();
    std::chrono::seconds refreshLead(const Session& session) const;

    QCoro::Task<void> rememberFlow(PendingFlow flow);
    QCoro::Task<void> forgetFlow(QString verifier);
    QCoro::Task<void> savePendingFlows();
    void loadPendingFlows(const QString& text);
    std::optional<PendingFlow> flowForLink(const QUrl& link) const;
    bool isReturnLink(const QUrl& link) const;
    QCoro::Task<DeepLinkResult> exchangeLink(QUrl link);

    void raise(AuthChangeEvent event);
    void scheduleDelivery(const std::shared_ptr<detail::AuthSubscriber>& subscriber);
    void deliver(const std::weak_ptr<detail::AuthSubscriber>& subscriber);

    std::shared_ptr<ClientCore> m_core;
    std::shared_ptr<SecretStore> m_store;
    std::shared_ptr<PersistedValue> m_sessionSlot;
    std::shared_ptr<PersistedValue> m_flowSlot;

    std::optional<Session> m_session;
    // Changes with every new or dropped session, so a renewal that finishes
    // after a sign-out (or a new sign-in) does not bring the old one back.
    quint64 m_generation = 0;
    std::shared_ptr<RefreshFlight> m_refresh;
    QTimer m_refreshTimer;
    QList<PendingFlow> m_flows;
    bool m_closed = false;

    std::optional<AuthState> m_latest;
    std::vector<std::shared_ptr<detail::AuthSubscriber>> m_subscribers;
};

} // namespace plumaris::supabase
