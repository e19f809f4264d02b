#pragma once

#include "supabase/json_util.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace plumaris::supabase {

// One sign-in method linked to an account ("email", "google").
struct UserIdentity {
    QString id;
    QString identityId;
    QString userId;
    QString provider;
    QString email;
    Json identityData = Json::object();

    static std::optional<UserIdentity> fromJson(const Json& json);
};

struct User {
    QString id;
    QString email;
    QString role;
    Json appMetadata = Json::object();
    Json userMetadata = Json::object();
    // None when the answer did not list them; an empty list when it listed none.
    std::optional<QList<UserIdentity>> identities;
    QDateTime createdAt;
    QDateTime lastSignInAt;
    // The answer as received, kept so a stored session keeps every field.
    Json raw = Json::object();

    // None unless the object has a non-empty "id".
    static std::optional<User> fromJson(const Json& json);
    bool hasIdentity(const QString& provider) const;
};

struct Session {
    QString accessToken;
    QString refreshToken;
    QString tokenType = QStringLiteral("bearer");
    // Lifetime the service gave the access token, in seconds (0 when unknown).
    qint64 expiresIn = 0;
    // UTC.
    QDateTime expiresAt;
    User user;

    // From a token answer of the auth service. The expiry is counted from
    // `receivedAt` (the machine's clock) when the answer gives a lifetime,
    // so a clock that differs from the service's does not make a new token
    // look expired; else from "expires_at", else from the token itself.
    // None when a token, the refresh token or the user is missing.
    static std::optional<Session> fromTokenResponse(const Json& json, const QDateTime& receivedAt);
    // From the form toJson() writes (the stored session).
    static std::optional<Session> fromStored(const Json& json);
    Json toJson() const;

    bool expiresWithin(std::chrono::seconds margin, const QDateTime& now) const;
};

enum class AuthChangeEvent {
    initialSession,
    signedIn,
    signedOut,
    tokenRefreshed,
    userUpdated,
    passwordRecovery
};

QString eventName(AuthChangeEvent event);

struct AuthState {
    AuthChangeEvent event = AuthChangeEvent::initialSession;
    // The session as it was when the event was raised.
    std::optional<Session> session;
};

// Answer of sign-in and sign-up. Sign-up may give a user without a session
// (when the project asks for the address to be confirmed first).
struct AuthResponse {
    std::optional<Session> session;
    std::optional<User> user;
};

struct UserAttributes {
    std::optional<QString> email;
    std::optional<QString> password;
    // Replaces user_metadata keys.
    std::optional<Json> data;
};

} // namespace plumaris::supabase
