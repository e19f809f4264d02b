#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

namespace plumaris::engine {
class BinaryMessenger;
}
namespace plumaris::plugins {
class PreferenceStoreClient;
}

namespace plumaris::supabase {

// Levels handed to SupabaseOptions::log, in the order of the app's log
// levels (info, warning, error).
enum class ClientLogLevel { info = 0, warning = 1, error = 2 };

// Where the session (with its long-lived refresh token) and the pending
// sign-in verifiers are kept between runs.
enum class SessionStorage {
    // The system credential store, with the preference store as fall-back
    // when none answers.
    keychain,
    // The preference store only (tests, machines without a credential store).
    preferences,
    // Nowhere: the session lives as long as the client.
    memory,
};

struct SupabaseOptions {
    // Address of the project (SUPABASE_URL) and its public key (SUPABASE_ANON_KEY).
    QUrl url;
    QString anonKey;

    // Transfer timeout of every request.
    std::chrono::milliseconds requestTimeout{20000};
    // Sign-out tells the service in passing; it never waits longer than this.
    std::chrono::milliseconds signOutTimeout{5000};

    // Session keeping. The environment variable PLUMARIS_SESSION_STORE
    // ("keychain", "preferences" or "memory") overrides sessionStorage.
    SessionStorage sessionStorage = SessionStorage::keychain;
    // Needed for SessionStorage::preferences and as the keychain's fall-back;
    // without it the session is kept in memory only.
    plugins::PreferenceStoreClient* preferences = nullptr;
    // Service name under which the credential store files the entries.
    QString keychainService = QStringLiteral("mx.plumaris.quendanem");
    // How long a credential-store operation may take before the client
    // gives up on the credential store for the rest of the run.
    std::chrono::milliseconds keychainTimeout{3000};
    // Prefix of the keys the client writes ("<prefix>-session", "<prefix>-code-verifier").
    QString storageKey = QStringLiteral("sb-plumaris-auth");

    // Token refresh.
    bool autoRefreshToken = true;
    // The automatic refresh runs this long before the access token expires
    // (at half its lifetime for tokens shorter than twice this).
    std::chrono::seconds refreshMargin{60};
    // After a refresh that found no connection, the next try.
    std::chrono::seconds refreshRetryInterval{30};

    // Return links of the code-exchange flows.
    QString loginRedirect = QStringLiteral("vaderorovuz://login-callback/");
    QString resetRedirect = QStringLiteral("vaderorovuz://reset-callback/");

    // The app's end of the plug-in channels. When set, initialize() listens
    // to the deep-link plug-in once the stored session and the pending
    // sign-in requests are loaded (so a link that started the app is handled
    // with its verifier at hand) and exchanges the return links that arrive.
    engine::BinaryMessenger* deepLinks = nullptr;

    // Opens the service's sign-in page in the system browser (the app wires
    // its URL-opener plug-in here).
    std::function<void(const QUrl&)> urlOpener;
    // Diagnostics of the client; never given a token, a password or a header.
    std::function<void(ClientLogLevel level, const QString& message)> log;
    // UTC "now"; tests move it to make a token expire.
    std::function<QDateTime()> clock;
};

} // namespace plumaris::supabase
