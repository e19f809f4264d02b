/*
 * Keeps the one profile edit that could not reach the cloud, stored as JSON text holding user_id
 * and columns under unsentKey, and sends it later. saveEdit's path uses keepUnsent,
 * unsentColumnsOf and forgetUnsent; the start gate uses sendUnsentProfileEdit and
 * hasUnsentProfileEdit. readKept is the single parser of the entry. Readers that cannot use a
 * broken entry swallow its invalid_argument, while sendUnsentProfileEdit deletes it. The stored
 * owner id decides whether an entry may be merged or sent for the current user, and an empty id
 * matches anyone.
 */
#include "profile_sync.h"

#include "plugins/preference_store/preference_store_client.h"
#include "services/platform.h"
#include "supabase/supabase_client.h"
#include "utils/iso_date.h"

#include <QDebug>

#include <exception>

using plumaris::supabase::Json;
using plumaris::supabase::PostgrestException;
using plumaris::supabase::Supabase;

namespace {

// userId may be empty (saved without a session); columns is always a JSON object once readKept
// returns it.
struct KeptEdit {
    QString userId;
    Json columns;
};

// None when nothing is kept; throws std::invalid_argument when the kept
// text cannot be read as an edit.
std::optional<KeptEdit> readKept() {
    const auto text = Platform::preferences().getString(ProfileSync::unsentKey);
    if (!text)
        return std::nullopt;
    const auto json = plumaris::supabase::parseJson(*text);
    if (!json || !json->is_object())
        throw std::invalid_argument("unreadable profile edit");
    const Json* columns = plumaris::supabase::memberOf(*json, "columns");
    if (!columns || !columns->is_object())
        throw std::invalid_argument("profile edit without columns");
    // A missing or null user_id gives empty text, treated everywhere as an edit saved without a
    // session.
    return KeptEdit{plumaris::supabase::textOf(*json, "user_id"), *columns};
}

// A refusal that a later try would get again: the edit can never be sent.
// No answer, an expired token, a busy or failing service are worth another
// try.
bool isRefusedForGood(const PostgrestException& e) {
    const int status = e.statusCode();
    // Examples: 400, 403, 404 and 409 drop the edit; 401, 408 and 429 keep it, as does any status
    // below 400 or from 500 up.
    return status >= 400 && status < 500 && status != 401 && status != 408 && status != 429;
}

} // namespace

QString ProfileSync::localTimestamp() {
    // Converted to local time before formatting, so the stored text carries no zone.
    return IsoDate::format(Platform::clock().now().toLocalTime());
}

QCoro::Task<void> ProfileSync::updateRow(QString userId, Json columns) {
    // Filtering on user_id limits the update to that teacher's row.
    auto task = Supabase::client().from(table).eq(QStringLiteral("user_id"), userId).update(std::move(columns));
    co_await std::move(task);
}

void ProfileSync::keepUnsent(const QString& userId, const Json& columns) {
    Json merged = Json::object();
    try {
        // An older edit of a different owner is discarded, not merged. Example: kept {telefono}
        // with no owner, plus new {genero} for "u1", gives both columns under "u1".
        if (const auto kept = readKept(); kept && (kept->userId.isEmpty() || kept->userId == userId))
            merged = kept->columns;
    } catch (const std::invalid_argument&) {
        // An unreadable older edit has nothing worth keeping.
    }
    for (auto it = columns.begin(); it != columns.end(); ++it)
        merged[it.key()] = it.value();
    Json kept = Json::object();
    // The entry's owner always becomes the latest userId, even when it merged an ownerless older
    // edit.
    kept["user_id"] = userId.toStdString();
    kept["columns"] = std::move(merged);
    Platform::preferences().setString(unsentKey, plumaris::supabase::jsonToText(kept));
}

// Unlike unsentColumnsOf, this returns the columns whoever the owner is.
std::optional<Json> ProfileSync::unsentColumns() {
    try {
        if (const auto kept = readKept())
            return kept->columns;
    } catch (const std::invalid_argument&) {
    }
    return std::nullopt;
}

std::optional<Json> ProfileSync::unsentColumnsOf(const QString& userId) {
    try {
        if (const auto kept = readKept(); kept && (kept->userId.isEmpty() || kept->userId == userId))
            return kept->columns;
    } catch (const std::invalid_argument&) {
    }
    return std::nullopt;
}

void ProfileSync::forgetUnsent() {
    Platform::preferences().remove(unsentKey);
}

bool hasUnsentProfileEdit() {
    try {
        // Only checks that the key exists, so an unreadable entry still counts as waiting until
        // sendUnsentProfileEdit drops it.
        return Platform::preferences().containsKey(ProfileSync::unsentKey);
    } catch (const std::exception& e) {
        qWarning().noquote() << "Could not read the unsent profile edit:" << e.what();
        return false;
    }
}

QCoro::Task<void> sendUnsentProfileEdit() {
    try {
        std::optional<KeptEdit> kept;
        try {
            kept = readKept();
        } catch (const std::invalid_argument& e) {
            qWarning().noquote() << "Dropping an unreadable unsent profile edit:" << e.what();
            ProfileSync::forgetUnsent();
            co_return;
        }
        // Without a client or a session the edit stays for a later try.
        if (!kept || !Supabase::isInitialized())
            co_return;
        const auto user = Supabase::client().auth().currentUser();
        if (!user)
            co_return;
        if (!kept->userId.isEmpty() && kept->userId != user->id) {
            // Another teacher's edit must never reach this teacher's row.
            qWarning().noquote() << "Dropping an unsent profile edit of another account";
            ProfileSync::forgetUnsent();
            co_return;
        }
        // An entry with no columns has nothing to send and is forgotten without a request.
        if (kept->columns.empty()) {
            ProfileSync::forgetUnsent();
            co_return;
        }
        // The exact text before sending, compared after the await. The dereference relies on
        // readKept having just found the key.
        const QString sentText = *Platform::preferences().getString(ProfileSync::unsentKey);
        try {
            co_await ProfileSync::updateRow(user->id, kept->columns);
        } catch (const PostgrestException& e) {
            // A retryable failure rethrows to the outer handler, which keeps the edit. A lasting
            // refusal falls through to the forget below.
            if (!isRefusedForGood(e))
                throw;
            qWarning().noquote() << "The service refused the unsent profile edit; dropping it:" << e.what();
        }
        // A newer edit kept while this one was on its way stays for the next try.
        if (Platform::preferences().getString(ProfileSync::unsentKey) == sentText)
            ProfileSync::forgetUnsent();
    } catch (const std::exception& e) {
        // Also catches store failures while reading or forgetting, so the coroutine never throws.
        qWarning().noquote() << "The unsent profile edit stays for later:" << e.what();
    } catch (...) {
        qWarning().noquote() << "The unsent profile edit stays for later";
    }
}
