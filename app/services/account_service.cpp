/*
 * Wraps the Supabase authentication client behind plain account calls. Queries answer with nothing
 * while the client is not initialized. Each awaited auth call turns an AuthException into a
 * ServiceRefusal carrying its message and status code. Auth state changes reach subscribers
 * translated into AccountEvent, and Google sign-in and linking share one OAuth call.
 */
#include "services/account_service.h"

#include "supabase/supabase_client.h"

using plumaris::supabase::AuthChangeEvent;
using plumaris::supabase::AuthException;
using plumaris::supabase::AuthState;
using plumaris::supabase::Supabase;
using plumaris::supabase::SupabaseAuth;
using plumaris::supabase::UserAttributes;

namespace {

SupabaseAuth& auth() {
    return Supabase::client().auth();
}

ServiceRefusal refusalOf(const AuthException& e) {
    return ServiceRefusal(e.message(), e.statusCode(), e.what());
}

// One case per auth event; a value outside them falls back to initialSession.
AccountEvent eventOf(AuthChangeEvent event) {
    switch (event) {
    case AuthChangeEvent::initialSession:
        return AccountEvent::initialSession;
    case AuthChangeEvent::signedIn:
        return AccountEvent::signedIn;
    case AuthChangeEvent::signedOut:
        return AccountEvent::signedOut;
    case AuthChangeEvent::tokenRefreshed:
        return AccountEvent::tokenRefreshed;
    case AuthChangeEvent::userUpdated:
        return AccountEvent::userUpdated;
    case AuthChangeEvent::passwordRecovery:
        return AccountEvent::passwordRecovery;
    }
    return AccountEvent::initialSession;
}

QCoro::Task<void> openGoogleSignIn(QString redirectTo) {
    try {
        // The task is created inside the try, so a failure while starting the call is translated
        // as well as one while awaiting it.
        auto task = auth().signInWithOAuth(QStringLiteral("google"), redirectTo);
        co_await std::move(task);
    } catch (const AuthException& e) {
        throw refusalOf(e);
    }
}

} // namespace

// The readable message and status code are kept apart from the what() text.
ServiceRefusal::ServiceRefusal(const QString& message, int statusCode, const char* whatText)
    : std::runtime_error(whatText)
    , m_message(message)
    , m_statusCode(statusCode) {}

bool AccountService::isAvailable() {
    return Supabase::isInitialized();
}

// Nullopt both without a client and without a session; hasSession builds on this.
std::optional<QString> AccountService::currentUserId() {
    if (!Supabase::isInitialized())
        return std::nullopt;
    const auto session = auth().currentSession();
    if (!session)
        return std::nullopt;
    return session->user.id;
}

// An empty string stands for either no client or no user.
QString AccountService::currentEmail() {
    if (!Supabase::isInitialized())
        return {};
    const auto user = auth().currentUser();
    return user ? user->email : QString();
}

bool AccountService::hasSession() {
    return currentUserId().has_value();
}

// Three answers: nullopt when there is no client, no user or no loaded identity list; otherwise
// whether a google identity is among them.
std::optional<bool> AccountService::isGoogleLinked() {
    if (!Supabase::isInitialized())
        return std::nullopt;
    const auto user = auth().currentUser();
    if (!user || !user->identities)
        return std::nullopt;
    return user->hasIdentity(QStringLiteral("google"));
}

// Without an initialized client the handler is never registered, so it is never called.
void AccountService::subscribe(QObject* context, std::function<void(AccountEvent)> handler) {
    if (!Supabase::isInitialized())
        return;
    auth().onAuthStateChange(context,
                             [handler = std::move(handler)](const AuthState& state) { handler(eventOf(state.event)); });
}

QCoro::Task<void> AccountService::signIn(QString email, QString password) {
    try {
        auto task = auth().signInWithPassword(email, password);
        co_await std::move(task);
    } catch (const AuthException& e) {
        throw refusalOf(e);
    }
}

QCoro::Task<void> AccountService::signUp(QString email, QString password) {
    try {
        auto task = auth().signUp(email, password);
        co_await std::move(task);
    } catch (const AuthException& e) {
        throw refusalOf(e);
    }
}

QCoro::Task<void> AccountService::sendRecoveryMail(QString email, QString redirectTo) {
    try {
        auto task = auth().resetPasswordForEmail(email, redirectTo);
        co_await std::move(task);
    } catch (const AuthException& e) {
        throw refusalOf(e);
    }
}

QCoro::Task<void> AccountService::signInWithGoogle(QString redirectTo) {
    auto task = openGoogleSignIn(redirectTo);
    co_await std::move(task);
}

QCoro::Task<void> AccountService::linkGoogle(QString redirectTo) {
    auto task = openGoogleSignIn(redirectTo);
    co_await std::move(task);
}

// Only the password is set in the attributes sent.
QCoro::Task<void> AccountService::changePassword(QString password) {
    UserAttributes attributes;
    attributes.password = password;
    try {
        auto task = auth().updateUser(std::move(attributes));
        co_await std::move(task);
    } catch (const AuthException& e) {
        throw refusalOf(e);
    }
}

// Read from a default SupabaseOptions built for the call.
QString AccountService::signInReturnLink() {
    return plumaris::supabase::SupabaseOptions().loginRedirect;
}

QString AccountService::recoveryReturnLink() {
    return plumaris::supabase::SupabaseOptions().resetRedirect;
}

// Without a client this returns at once; errors from signOut are not converted to ServiceRefusal.
QCoro::Task<void> AccountService::signOut() {
    if (!Supabase::isInitialized())
        co_return;
    auto task = auth().signOut();
    co_await std::move(task);
}
