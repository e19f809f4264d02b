/*
 * Reads, creates and edits the signed-in teacher's row of the profile table through the Supabase
 * client, keyed by user_id. loadRow and createRow map MaestroProfile fields to the row's columns
 * directly. saveEdit goes through editColumns to compare the shown values with a baseline and
 * merges any edit ProfileSync kept from an earlier offline save. It then clears that kept edit
 * when the update succeeds, or stores the new columns as unsent when it does not. hasUnsentEdit
 * and sendUnsentEdit forward to ProfileSync's free functions.
 */
#include "services/profile_service.h"

#include "services/profile_sync.h"
#include "supabase/supabase_client.h"

#include <QDebug>

#include <exception>
#include <stdexcept>

using plumaris::supabase::Json;
using plumaris::supabase::PostgrestException;
using plumaris::supabase::PostgrestQuery;
using plumaris::supabase::Supabase;

namespace {

const QString kNoSession = QStringLiteral("No hay sesión activa.");
// The columns loadRow selects; every column read below must be listed here, or it comes back as
// empty text.
const QString kColumns =
    QStringLiteral("nombres, apellido_paterno, apellido_materno, telefono, genero, fecha_nacimiento");

std::string utf8(const QString& text) {
    return text.toStdString();
}

// A column of the row as text; a null or missing column gives empty text.
QString columnText(const Json& row, const char* column) {
    return plumaris::supabase::textOf(row, column);
}

// The columns an edit writes, in the row's terms. No date (an empty or
// unreadable cache) is none, not an empty text.
Json editColumns(const MaestroProfile& values) {
    // All values go as text, empty text included; only the birth date becomes null when empty.
    Json columns = Json::object();
    columns["nombres"] = utf8(values.nombres);
    columns["apellido_paterno"] = utf8(values.apellidos);
    columns["apellido_materno"] = utf8(values.apellidoMaterno);
    columns["fecha_nacimiento"] =
        values.fechaNacimiento.isEmpty() ? Json(nullptr) : Json(utf8(values.fechaNacimiento));
    columns["telefono"] = utf8(values.telefono);
    columns["genero"] = utf8(values.genero);
    return columns;
}

} // namespace

QCoro::Task<std::optional<MaestroProfile>> ProfileService::loadRow() {
    const auto user = Supabase::client().auth().currentUser();
    if (!user)
        co_return std::nullopt;
    const PostgrestQuery query = Supabase::client()
                                     .from(ProfileSync::table)
                                     .select(kColumns)
                                     .eq(QStringLiteral("user_id"), user->id);
    auto task = query.maybeSingle();
    const std::optional<Json> row = co_await std::move(task);
    if (!row)
        co_return std::nullopt;
    MaestroProfile profile;
    profile.nombres = columnText(*row, "nombres");
    profile.apellidos = columnText(*row, "apellido_paterno");
    profile.apellidoMaterno = columnText(*row, "apellido_materno");
    profile.telefono = columnText(*row, "telefono");
    const Json* genero = plumaris::supabase::memberOf(*row, "genero");
    // columnText alone would turn a null gender into empty text, hence the separate memberOf check
    // before choosing the "femenino" default.
    profile.genero = genero && !genero->is_null() ? columnText(*row, "genero") : QStringLiteral("femenino");
    // Kept as the row's text, empty when the column is null or missing.
    profile.fechaNacimiento = columnText(*row, "fecha_nacimiento");
    co_return profile;
}

QCoro::Task<void> ProfileService::createRow(MaestroProfile values) {
    const auto user = Supabase::client().auth().currentUser();
    if (!user)
        throw std::runtime_error(kNoSession.toStdString());
    Json row = Json::object();
    row["user_id"] = utf8(user->id);
    row["nombres"] = utf8(values.nombres);
    row["apellido_paterno"] = utf8(values.apellidos);
    row["apellido_materno"] = utf8(values.apellidoMaterno);
    // Unlike editColumns, an empty birth date is sent here as empty text, not null.
    row["fecha_nacimiento"] = utf8(values.fechaNacimiento);
    row["telefono"] = utf8(values.telefono);
    row["genero"] = utf8(values.genero);
    row["created_at"] = utf8(ProfileSync::localTimestamp());
    row["updated_at"] = utf8(ProfileSync::localTimestamp());
    const PostgrestQuery query = Supabase::client().from(ProfileSync::table);
    try {
        // Upsert with user_id as the conflict column: repeating the same save updates the
        // teacher's one row instead of inserting a second.
        auto task = query.upsert(std::move(row), QStringLiteral("user_id"));
        co_await std::move(task);
    } catch (const PostgrestException& e) {
        // Only PostgrestException becomes ServiceRefusal, keeping its message and status code;
        // network and other errors propagate unchanged.
        throw ServiceRefusal(e.message(), e.statusCode(), e.what());
    }
}

QCoro::Task<bool> ProfileService::saveEdit(MaestroProfile shown, MaestroProfile baseline, bool wholeRow) {
    const Json shownColumns = editColumns(shown);
    const Json baselineColumns = editColumns(baseline);
    Json columns = Json::object();
    // Example: baseline telefono "" and shown telefono "555", with nombres "Ana" in both. Without
    // wholeRow only telefono is sent; with wholeRow every column is.
    for (auto it = shownColumns.begin(); it != shownColumns.end(); ++it) {
        const auto before = baselineColumns.find(it.key());
        if (wholeRow || before == baselineColumns.end() || *before != it.value())
            columns[it.key()] = it.value();
    }
    // Taken before updated_at is added. An edit with no changed column still stamps the row when
    // online, but nothing is kept offline.
    const bool hasChanges = !columns.empty();
    columns["updated_at"] = utf8(ProfileSync::localTimestamp());

    bool reached = false;
    QString userId;
    try {
        const auto user = Supabase::client().auth().currentUser();
        if (user) {
            userId = user->id;
            // A kept edit of this user, or one saved without a session, is the base. The new
            // columns override it key by key, so one update sends both.
            Json toSend = ProfileSync::unsentColumnsOf(userId).value_or(Json::object());
            for (auto it = columns.begin(); it != columns.end(); ++it)
                toSend[it.key()] = it.value();
            auto task = ProfileSync::updateRow(userId, std::move(toSend));
            co_await std::move(task);
            // Set only once the update returned without throwing.
            reached = true;
        }
    } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("Supabase update skipped (offline): ") +
                                    QString::fromUtf8(e.what());
    }

    // On success the kept edit went out with this update, so it is forgotten. Without a session,
    // userId stays empty and the edit is kept with no owner; the next signed-in send accepts it. A
    // keepUnsent failure propagates to the caller.
    if (reached)
        ProfileSync::forgetUnsent();
    else if (hasChanges)
        ProfileSync::keepUnsent(userId, columns);
    co_return reached;
}

bool ProfileService::hasUnsentEdit() {
    return hasUnsentProfileEdit();
}

QCoro::Task<void> ProfileService::sendUnsentEdit() {
    auto task = sendUnsentProfileEdit();
    co_await std::move(task);
}
