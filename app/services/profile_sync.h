#pragma once

#include "repositories/record_keys.h"
#include "supabase/json_util.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// The teacher's row of `perfiles_maestros` as the profile screens write it,
// and the profile edit that could not reach the cloud yet.
//
// An edit saved without a connection is kept under "profile_edit_unsent"
// (removed by PreferencesService::clearAllUserData with the rest of the
// teacher's data) as the columns to write, with the id of the teacher it
// belongs to. It is sent before the next profile refresh; while it is kept,
// nothing may rewrite the cached profile from the (older) cloud row.
class ProfileSync {
public:
    ProfileSync() = delete;

    static inline const QString table = QStringLiteral("perfiles_maestros");
    static inline const QString unsentKey{RecordKeys::profileEditUnsent};

    // The local date and time as the profile rows store it: ISO-8601
    // without a zone.
    static QString localTimestamp();

    // Updates the row of `userId` with `columns`. Throws what the client
    // throws (PostgrestException, NetworkException, ...).
    static QCoro::Task<void> updateRow(QString userId, plumaris::supabase::Json columns);

    // Keeps `columns` as unsent for `userId` (empty when nobody was signed
    // in), over an edit already kept: the newer value of a column wins, the
    // columns only the older edit names stay. Throws PreferenceStoreError.
    static void keepUnsent(const QString& userId, const plumaris::supabase::Json& columns);
    // The columns kept, when an edit is kept and readable.
    static std::optional<plumaris::supabase::Json> unsentColumns();
    // The same, only when the edit is `userId`'s or was saved without a
    // session.
    static std::optional<plumaris::supabase::Json> unsentColumnsOf(const QString& userId);
    static void forgetUnsent();
};

// Whether a profile edit is still waiting to be sent. The start gate asks
// this after sendUnsentProfileEdit(): while it holds, the gate's refresh
// must not write the cloud row's values into the cached profile. Never
// throws (an unreadable store counts as nothing kept).
bool hasUnsentProfileEdit();

// Sends the kept profile edit, if any, for the signed-in teacher and forgets
// it once the service took it. Without a connection (or a session) it stays
// for the next try; an edit of another teacher, an unreadable one, or one
// the service refuses for good is dropped. Never throws.
QCoro::Task<void> sendUnsentProfileEdit();
