/*
 * Turns JSON answers of the auth service into UserIdentity, User and Session values, and turns a
 * Session back into JSON for storage. Reading is lenient: members that are missing or of the wrong
 * type become empty text or empty objects through textOf and objectOr, and only a few required
 * fields reject the whole value. A session's expiry comes from the first source present: its
 * lifetime, its absolute "expires_at", the token's own "exp" claim, or else the moment it was
 * received. fromStored reuses fromTokenResponse, and toJson writes what fromStored reads back.
 */
#include "supabase/auth_types.h"

#include "supabase/timestamps.h"

#include <QByteArray>
#include <QStringList>

#include <algorithm>

namespace plumaris::supabase {

namespace {

// A non-object member (array, string, null) counts as absent, so callers can read inside the
// result with textOf without checking it first.
Json objectOr(const Json& object, const char* key) {
    const Json* v = memberOf(object, key);
    if (v && v->is_object())
        return *v;
    return Json::object();
}

// The "exp" claim of an access token, read without checking the signature
// (the service checks it; the client only wants to know when to refresh).
std::optional<qint64> expiryClaim(const QString& token) {
    // Only a token of exactly three dot-separated parts has a claims part; any other token gives
    // no claim. Decoding stops at the first bad character instead of skipping it, so garbled
    // claims give none rather than partial JSON.
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(
        parts.at(1).toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const auto claims = parseJson(*decoded);
    if (!claims)
        return std::nullopt;
    // integerOf also takes a numeric string; an absent or non-numeric "exp" gives none.
    return integerOf(*claims, "exp");
}

QDateTime fromUnixSeconds(qint64 seconds) {
    // Far-off or negative values from outside data stay representable.
    constexpr qint64 limit = 253402300799; // 9999-12-31
    // Negative values become the epoch and larger ones the limit, so the result is always a valid
    // date.
    return QDateTime::fromSecsSinceEpoch(std::clamp<qint64>(seconds, 0, limit), Qt::UTC);
}

} // namespace

// Only a provider is required; an empty "email" falls back to the one inside "identity_data".
std::optional<UserIdentity> UserIdentity::fromJson(const Json& json) {
    if (!json.is_object())
        return std::nullopt;
    UserIdentity identity;
    identity.id = textOf(json, "id");
    identity.identityId = textOf(json, "identity_id");
    identity.userId = textOf(json, "user_id");
    identity.provider = textOf(json, "provider");
    identity.identityData = objectOr(json, "identity_data");
    identity.email = textOf(json, "email");
    if (identity.email.isEmpty())
        identity.email = textOf(identity.identityData, "email");
    if (identity.provider.isEmpty())
        return std::nullopt;
    return identity;
}

std::optional<User> User::fromJson(const Json& json) {
    if (!json.is_object())
        return std::nullopt;
    User user;
    user.id = textOf(json, "id");
    if (user.id.isEmpty())
        return std::nullopt;
    user.email = textOf(json, "email");
    user.role = textOf(json, "role");
    user.appMetadata = objectOr(json, "app_metadata");
    user.userMetadata = objectOr(json, "user_metadata");
    // The list is set only when "identities" is an array. Items that are not objects or have no
    // provider are skipped, so an array of only such items gives an empty list, not none.
    if (const Json* list = memberOf(json, "identities"); list && list->is_array()) {
        QList<UserIdentity> identities;
        for (const Json& item : *list) {
            if (auto identity = UserIdentity::fromJson(item))
                identities.append(*identity);
        }
        user.identities = identities;
    }
    user.createdAt = parseTimestamp(textOf(json, "created_at"));
    user.lastSignInAt = parseTimestamp(textOf(json, "last_sign_in_at"));
    user.raw = json;
    return user;
}

// The match is exact and case-sensitive; with no list, or an empty one, the answer is false.
bool User::hasIdentity(const QString& provider) const {
    if (!identities)
        return false;
    for (const UserIdentity& identity : *identities) {
        if (identity.provider == provider)
            return true;
    }
    return false;
}

std::optional<Session> Session::fromTokenResponse(const Json& json, const QDateTime& receivedAt) {
    if (!json.is_object())
        return std::nullopt;
    Session session;
    session.accessToken = textOf(json, "access_token");
    session.refreshToken = textOf(json, "refresh_token");
    const Json* userJson = memberOf(json, "user");
    auto user = userJson ? User::fromJson(*userJson) : std::nullopt;
    if (session.accessToken.isEmpty() || session.refreshToken.isEmpty() || !user)
        return std::nullopt;
    session.user = *user;
    const QString type = textOf(json, "token_type");
    // The default "bearer" is kept unless the answer gives a non-empty type.
    if (!type.isEmpty())
        session.tokenType = type;

    const auto expiresIn = integerOf(json, "expires_in");
    const auto expiresAt = integerOf(json, "expires_at");
    // Example: "expires_in" 3600 received at 12:00:00 UTC gives expiresAt 13:00:00 UTC. A lifetime
    // of 0 or less falls through to "expires_at", and expiresIn then stays 0.
    if (expiresIn && *expiresIn > 0) {
        session.expiresIn = *expiresIn;
        session.expiresAt = receivedAt.toUTC().addSecs(*expiresIn);
    } else if (expiresAt) {
        session.expiresAt = fromUnixSeconds(*expiresAt);
    } else if (const auto claim = expiryClaim(session.accessToken)) {
        session.expiresAt = fromUnixSeconds(*claim);
    } else {
        // Nothing says when it ends: treat it as expiring now, so the first
        // use refreshes it.
        session.expiresAt = receivedAt.toUTC();
    }
    return session;
}

// "expires_at" is read before the copy is made. Erasing "expires_in" forces fromTokenResponse onto
// its "expires_at" branch, so the epoch passed as receivedAt is never used. A stored session
// without "expires_at" is rejected, even when the token's claim could date it. expiresIn is
// restored afterwards so the value survives a store and reload.
std::optional<Session> Session::fromStored(const Json& json) {
    if (!json.is_object())
        return std::nullopt;
    const auto expiresAt = integerOf(json, "expires_at");
    // The stored form is the token answer with an absolute expiry.
    Json copy = json;
    copy.erase("expires_in");
    auto session = fromTokenResponse(copy, QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
    if (!session)
        return std::nullopt;
    if (!expiresAt)
        return std::nullopt;
    session->expiresIn = integerOf(json, "expires_in").value_or(0);
    return session;
}

// The expiry is written as whole seconds since the epoch, the form fromStored reads. "user" is the
// raw answer, so fields this code does not read are kept too.
Json Session::toJson() const {
    Json json = Json::object();
    json["access_token"] = accessToken.toStdString();
    json["token_type"] = tokenType.toStdString();
    json["expires_in"] = expiresIn;
    json["expires_at"] = expiresAt.toSecsSinceEpoch();
    json["refresh_token"] = refreshToken.toStdString();
    json["user"] = user.raw;
    return json;
}

// An unknown expiry counts as expiring. Example: expiresAt 13:00:00, now 12:59:30 and a margin of
// 60 s give 13:00:30 >= 13:00:00, so the result is true.
bool Session::expiresWithin(std::chrono::seconds margin, const QDateTime& now) const {
    if (!expiresAt.isValid())
        return true;
    return now.toUTC().addSecs(margin.count()) >= expiresAt;
}

// A value outside the listed cases gives an empty name.
QString eventName(AuthChangeEvent event) {
    switch (event) {
    case AuthChangeEvent::initialSession:
        return QStringLiteral("initialSession");
    case AuthChangeEvent::signedIn:
        return QStringLiteral("signedIn");
    case AuthChangeEvent::signedOut:
        return QStringLiteral("signedOut");
    case AuthChangeEvent::tokenRefreshed:
        return QStringLiteral("tokenRefreshed");
    case AuthChangeEvent::userUpdated:
        return QStringLiteral("userUpdated");
    case AuthChangeEvent::passwordRecovery:
        return QStringLiteral("passwordRecovery");
    }
    return {};
}

} // namespace plumaris::supabase
