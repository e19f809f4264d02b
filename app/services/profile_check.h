#pragma once

#include "repositories/record_keys.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// What the teacher-profile check found out, stored by its name under
// profileStatusKey for the next start without a connection.
enum class ProfileStatus { needsProfile, profileReady };

namespace ProfileCheck {

inline const QString profileStatusKey{RecordKeys::profileStatus};
// The account the local record on this machine belongs to.
inline const QString recordOwnerKey{RecordKeys::recordOwner};

QString toString(ProfileStatus status);
std::optional<ProfileStatus> profileStatusFromString(const QString& text);

// Makes the local record belong to `userId`: a record of another account is
// wiped first (nothing of it is uploaded). A record that names no owner is
// taken over. Returns whether it wiped. Throws PreferenceStoreError.
bool claimLocalRecord(const QString& userId);

} // namespace ProfileCheck

// Looks the teacher's row up in perfiles_maestros, caches the names and
// gender (unless a profile edit of this machine is still unsent: the cache
// holds it) and stores the outcome. When the lookup or the caching fails
// the stored outcome decides: "needsProfile" gives needsProfile, anything
// else profileReady. Never throws.
QCoro::Task<ProfileStatus> checkTeacherProfile(QString userId);
