/*
 * Decides at start whether the signed-in teacher still has to fill in a profile.
 * checkTeacherProfile runs lookUp against the profile table. A found row has its names and gender
 * cached through PreferencesService, unless an unsent edit is pending. Either outcome of a lookup
 * is written under profileStatusKey. When the lookup throws, storedOutcome reads that key back, so
 * the last known outcome decides a start without a connection. claimLocalRecord is separate from
 * the check: it ties the local record to one account through recordOwnerKey and wipes it when the
 * owner changes.
 */
#include "profile_check.h"

#include "plugins/preference_store/preference_store_client.h"
#include "services/platform.h"
#include "services/preferences_service.h"
#include "services/profile_sync.h"
#include "supabase/supabase_client.h"

#include <QDebug>

#include <exception>
#include <stdexcept>

using plumaris::supabase::Json;
using plumaris::supabase::Supabase;

namespace {

// A text column of the row: an absent or null one gives `fallback`, any
// other kind of value fails the lookup.
QString textColumn(const Json& row, const char* name, const QString& fallback) {
    const auto it = row.find(name);
    if (it == row.end() || it->is_null())
        return fallback;
    // A number or any other non-text value throws here; checkTeacherProfile catches it and falls
    // back to the stored outcome.
    if (!it->is_string())
        throw std::runtime_error(std::string("the column ") + name + " of perfiles_maestros is not text");
    return QString::fromStdString(it->get<std::string>());
}

QCoro::Task<ProfileStatus> lookUp(QString userId) {
    auto query = Supabase::client()
                     .from(ProfileSync::table)
                     .select(QStringLiteral("nombres, apellido_paterno, genero"))
                     .eq(QStringLiteral("user_id"), userId)
                     .maybeSingle();
    // An empty result means no row matches this user_id, so the teacher has no profile yet.
    // Storing that lets storedOutcome give needsProfile on a later start without a connection.
    const std::optional<Json> row = co_await std::move(query);
    if (!row) {
        Platform::preferences().setString(ProfileCheck::profileStatusKey,
                                          ProfileCheck::toString(ProfileStatus::needsProfile));
        co_return ProfileStatus::needsProfile;
    }
    if (!row->is_object())
        throw std::runtime_error("the profile row is not an object");
    // Only these three columns are selected. A null gender falls back to
    // PreferencesService::defaultGenero, while null names give empty text.
    MaestroProfile profile;
    profile.apellidos = textColumn(*row, "apellido_paterno", QString());
    profile.genero = textColumn(*row, "genero", PreferencesService::defaultGenero);
    profile.nombres = textColumn(*row, "nombres", QString());
    // An edit that has not reached the cloud yet is newer than this row.
    if (!hasUnsentProfileEdit())
        PreferencesService::saveMaestroProfile(profile);
    // The ready status is stored even when the cache was left alone because of an unsent edit.
    Platform::preferences().setString(ProfileCheck::profileStatusKey,
                                      ProfileCheck::toString(ProfileStatus::profileReady));
    co_return ProfileStatus::profileReady;
}

// Only a stored "needsProfile" gives needsProfile. A missing key, an unknown text or a store that
// throws all give profileReady.
ProfileStatus storedOutcome() {
    try {
        const auto stored = Platform::preferences().getString(ProfileCheck::profileStatusKey);
        if (stored && ProfileCheck::profileStatusFromString(*stored) == ProfileStatus::needsProfile)
            return ProfileStatus::needsProfile;
    } catch (const std::exception& e) {
        qWarning().noquote() << "The stored profile check could not be read:" << e.what();
    }
    return ProfileStatus::profileReady;
}

} // namespace

namespace ProfileCheck {

// Any value other than needsProfile maps to "profileReady"; with two enumerators this round-trips
// through profileStatusFromString.
QString toString(ProfileStatus status) {
    return status == ProfileStatus::needsProfile ? QStringLiteral("needsProfile") : QStringLiteral("profileReady");
}

// Unknown text gives none, which storedOutcome then treats as profileReady.
std::optional<ProfileStatus> profileStatusFromString(const QString& text) {
    if (text == QLatin1String("needsProfile"))
        return ProfileStatus::needsProfile;
    if (text == QLatin1String("profileReady"))
        return ProfileStatus::profileReady;
    return std::nullopt;
}

bool claimLocalRecord(const QString& userId) {
    auto& prefs = Platform::preferences();
    const auto owner = prefs.getString(recordOwnerKey);
    bool wiped = false;
    // An empty stored owner counts as no owner and is taken over without a wipe. Example: owner
    // "a" and userId "b" wipes the record, then the owner is rewritten to "b".
    if (owner && !owner->isEmpty() && *owner != userId) {
        // Another teacher's students must never be shown to, or uploaded
        // under, this account. Their cloud copy is untouched.
        qWarning().noquote() << "The local record belongs to another account; clearing it";
        PreferencesService::clearAllUserData();
        wiped = true;
    }
    // Writes the owner when it is missing, different, or after a wipe, so the key ends up holding
    // userId whatever the wipe removed. When it already equals userId, nothing is written.
    if (!owner || *owner != userId || wiped)
        prefs.setString(recordOwnerKey, userId);
    return wiped;
}

} // namespace ProfileCheck

QCoro::Task<ProfileStatus> checkTeacherProfile(QString userId) {
    // Left empty when lookUp throws, which is how the fallback below is chosen.
    std::optional<ProfileStatus> found;
    try {
        found = co_await lookUp(userId);
    } catch (const std::exception& e) {
        qWarning().noquote() << "Profile lookup failed; using the stored outcome:" << e.what();
    } catch (...) {
        qWarning().noquote() << "Profile lookup failed; using the stored outcome";
    }
    if (found)
        co_return ProfileStatus(*found);
    // Reached only after lookUp threw, including a throw from the preference store while caching
    // or storing the outcome.
    co_return storedOutcome();
}
