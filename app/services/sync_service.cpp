#include "services/sync_service.h"

#include "models/alumno.h"
#include "models/asistencia.h"
#include "models/calendario_escolar.h"
#include "models/calificacion.h"
#include "models/centro_trabajo.h"
#include "models/evidencia.h"
#include "models/grupo.h"
#include "models/rasgo_evaluacion.h"
#include "plugins/preference_store/preference_store_client.h"
#include "repositories/record_keys.h"
#include "services/logging_service.h"
#include "services/platform.h"
#include "services/preferences_service.h"
#include "supabase/supabase_client.h"
#include "utils/error_text.h"

#include <QCryptographicHash>
#include <QHash>

#include <qcoro/qcorosignal.h>

#include <cstdio>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;
using plumaris::supabase::PostgrestException;
using plumaris::supabase::PostgrestQuery;
using plumaris::supabase::Supabase;

using RecordKeys::RecordKey;

// The one list with rules of its own: only school calendars go up, and the
// download keeps the school calendars held only here.
const QString kCalendarios{RecordKeys::calendarios.storageKey};

// The cloud column with a row's place in its local list; no local record has it.
constexpr const char* kOrden = "orden";

QString tableOf(const QString& key) {
    const RecordKey* row = RecordKeys::rowOf(key);
    return row ? QString(row->cloudTable) : QString();
}

// Local JSON key -> cloud column; every other key keeps its name.
const std::vector<std::pair<std::string, std::string>>& renames() {
    static const std::vector<std::pair<std::string, std::string>> pairs{
        {"isDeleted", "is_deleted"},
        {"centroTrabajoId", "centro_trabajo_id"},
        {"grupoId", "grupo_id"},
        {"alumnoId", "alumno_id"},
        {"evidenciaId", "evidencia_id"},
        {"rasgoId", "rasgo_id"},
        {"campoFormativo", "campo_formativo"},
        {"apellidoPaterno", "apellido_paterno"},
        {"apellidoMaterno", "apellido_materno"},
        {"grupoLetra", "grupo_letra"},
        {"cicloEscolar", "ciclo_escolar"},
        {"fechaCreacion", "fecha_creacion"},
        {"deletedAt", "deleted_at"},
    };
    return pairs;
}

std::string renamed(const std::string& key, bool toCloud) {
    for (const auto& [local, cloud] : renames()) {
        if (toCloud && key == local)
            return cloud;
        if (!toCloud && key == cloud)
            return local;
    }
    return key;
}

// Rebuilds a row with its keys renamed in place. When a row carries a key
// under both spellings (a calendar saved by the app after a download), the
// value that is set wins over a null, so renaming never loses a school id.
Json renameKeys(const Json& row, bool toCloud) {
    Json out = Json::object();
    for (auto it = row.begin(); it != row.end(); ++it) {
        const std::string name = renamed(it.key(), toCloud);
        auto existing = out.find(name);
        if (existing != out.end() && it.value().is_null())
            continue;
        out[name] = it.value();
    }
    return out;
}

struct SyncState {
    SyncNotifier* notifier = nullptr;
    QHash<QString, QByteArray> hashes;
    bool shuttingDown = false;
};

SyncState& state() {
    static SyncState s;
    return s;
}

bool cutShort() {
    return state().shuttingDown;
}

// Diagnostics of the sync go to stderr only: the log file gets just the
// lines that are meant for it, and the error hook forwards Qt's own
// messages into the log.
void console(const QString& text) {
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

bool isRefusedByAccessRules(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const PostgrestException& e) {
        return e.code() == QLatin1String("42501") || QString::fromUtf8(e.what()).contains(QLatin1String("42501"));
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what()).contains(QLatin1String("42501"));
    } catch (...) {
        return false;
    }
}

QByteArray hashOf(const QString& text) {
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
}

QString textOf(const Json& value) {
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return {};
}

QString toText(const Json& value) {
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

Json parseList(const QString& key, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    Json json;
    try {
        json = Json::parse(utf8.constBegin(), utf8.constEnd());
    } catch (const Json::exception& e) {
        throw std::runtime_error(QStringLiteral("\"%1\" no contiene JSON válido: %2")
                                     .arg(key, QString::fromUtf8(e.what()))
                                     .toStdString());
    }
    if (!json.is_array())
        throw std::runtime_error(QStringLiteral("\"%1\" no contiene una lista JSON").arg(key).toStdString());
    return json;
}

std::optional<plumaris::supabase::Session> currentSession() {
    if (!Supabase::isInitialized())
        return std::nullopt;
    return Supabase::client().auth().currentSession();
}

// Sets the busy flag for the life of a transfer, cleared on every way out.
class BusyScope {
public:
    BusyScope() { SyncService::syncingNotifier().setValue(true); }
    ~BusyScope() { SyncService::syncingNotifier().setValue(false); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

// ---- upload ---------------------------------------------------------------

// The table's upload order; a list kept per group goes in the store's key
// order of its groups.
QStringList uploadOrder(const QStringList& storeKeys) {
    QStringList order;
    for (const RecordKey& row : RecordKeys::uploadOrder()) {
        if (!row.isPerGroup()) {
            order.append(row.storageKey);
            continue;
        }
        for (const QString& key : storeKeys) {
            if (row.holds(key))
                order.append(key);
        }
    }
    return order;
}

Json cloudRows(const QString& key, const QString& text, const QString& userId) {
    const Json list = parseList(key, text);
    Json rows = Json::array();
    std::int64_t place = 0;
    for (const Json& element : list) {
        if (!element.is_object())
            throw std::runtime_error(
                QStringLiteral("\"%1\" contiene un elemento que no es un objeto").arg(key).toStdString());
        Json row = element;
        // The row's place in its local list: the download reads the table in
        // this order, so the lists come back as the teacher kept them.
        row[kOrden] = place++;
        row["user_id"] = userId.toStdString();
        row["updated_at"] =
            Platform::clock().now().toUTC().toString(Qt::ISODateWithMs).toStdString();
        rows.push_back(renameKeys(row, true));
    }
    return rows;
}

// School calendars only: state calendars come from the cloud alone, and a
// calendar without an id has nothing to be matched on.
Json schoolCalendars(const Json& rows) {
    Json kept = Json::array();
    for (const Json& row : rows) {
        const auto school = row.find("centro_trabajo_id");
        const auto id = row.find("id");
        if (school == row.end() || id == row.end() || textOf(*school).isEmpty() || textOf(*id).isEmpty())
            continue;
        kept.push_back(row);
    }
    return kept;
}

// Logs and prints a failed table. Returns whether it makes the upload fail:
// a calendar the access rules refuse is one that already sits in the cloud
// without an owner, which is harmless.
bool reportTableFailure(const QString& key, const std::exception_ptr& failure) {
    const QString error = ErrorText::describe(failure);
    LoggingService::log(QStringLiteral("Error sincronizando tabla ") + key, LogLevel::error, error);
    if (key == kCalendarios && isRefusedByAccessRules(failure)) {
        console(QStringLiteral("⚠️  Sync: RLS en calendarios_escolares — un calendario de escuela ya existe en "
                               "Supabase con user_id=null (insertado por admin). Esto es inofensivo."));
        console(QStringLiteral("   Si quieres resolverlo: en Supabase SQL Editor ejecuta:\n   UPDATE "
                               "calendarios_escolares SET user_id = auth.uid() WHERE centro_trabajo_id IS NOT "
                               "NULL AND user_id IS NULL;"));
        return false;
    }
    console(QStringLiteral("Error sincronizando tabla ") + key + QStringLiteral(": ") + error);
    return true;
}

// One refused calendar would otherwise hold back every other school
// calendar of the teacher: send them one at a time and let only the
// refused ones stay behind.
QCoro::Task<bool> sendCalendarsOneByOne(Json rows) {
    const QString table = tableOf(kCalendarios);
    bool ok = true;
    for (const Json& row : rows) {
        std::exception_ptr failure;
        Json single = Json::array();
        single.push_back(row);
        try {
            auto upsert = Supabase::client().from(table).upsert(std::move(single), QStringLiteral("id"));
            co_await std::move(upsert);
        } catch (...) {
            failure = std::current_exception();
        }
        if (cutShort())
            co_return false;
        if (failure && reportTableFailure(kCalendarios, failure))
            ok = false;
    }
    co_return ok;
}

// Sends one key. Returns false when it failed (already reported).
QCoro::Task<bool> sendKey(QString key, QString text, QString userId) {
    std::exception_ptr failure;
    Json rows;
    try {
        rows = cloudRows(key, text, userId);
        if (key == kCalendarios) {
            rows = schoolCalendars(rows);
            if (!rows.empty()) {
                QStringList ids;
                for (const Json& row : rows)
                    ids.append(textOf(row["id"]));
                console(QStringLiteral("📤 Subiendo %1 calendario(s) de escuela: [%2]")
                            .arg(rows.size())
                            .arg(ids.join(QStringLiteral(", "))));
            }
        }
        if (!rows.empty()) {
            auto upsert = Supabase::client().from(tableOf(key)).upsert(rows, QStringLiteral("id"));
            co_await std::move(upsert);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return true;
    // The request was cancelled as the app ends (or the client is gone):
    // no failure of this table.
    if (cutShort())
        co_return false;
    if (key == kCalendarios && rows.size() > 1 && isRefusedByAccessRules(failure))
        co_return co_await sendCalendarsOneByOne(std::move(rows));
    co_return !reportTableFailure(key, failure);
}

QCoro::Task<bool> runUpload(QString userId) {
    auto& prefs = Platform::preferences();
    const QStringList order = uploadOrder(prefs.getKeys());
    bool success = true;
    QHash<QString, QByteArray> seen;
    for (const QString& key : order) {
        if (cutShort())
            co_return false;
        std::optional<QString> text;
        try {
            text = prefs.getString(key);
        } catch (...) {
            reportTableFailure(key, std::current_exception());
            success = false;
            continue;
        }
        if (!text)
            continue;
        seen.insert(key, hashOf(*text));
        if (text->isEmpty())
            continue;
        if (!co_await sendKey(key, *text, userId))
            success = false;
    }
    if (cutShort())
        co_return false;
    if (success) {
        for (auto it = seen.constBegin(); it != seen.constEnd(); ++it)
            state().hashes.insert(it.key(), it.value());
    }
    co_return success;
}

// ---- download -------------------------------------------------------------

// Every row of a table, page by page in the order of the rows' places in the
// lists they were uploaded from (rows sent before places were kept come
// last), then of their ids, so that no row is skipped or read twice between
// pages and the lists come back in their order. A table that does not come back
// whole is an error: storing part of it would lose the rest locally.
QCoro::Task<Json> readWholeTable(QString table) {
    using plumaris::supabase::CountOption;
    using plumaris::supabase::SupabaseException;
    Json all = Json::array();
    qint64 offset = 0;
    std::optional<qint64> total;
    for (;;) {
        auto page = Supabase::client()
                        .from(table)
                        .select()
                        .order(QString::fromLatin1(kOrden), true, PostgrestQuery::Nulls::last)
                        .order(QStringLiteral("id"))
                        .range(offset, offset + SyncService::pageSize - 1)
                        .count(CountOption::exact)
                        .get();
        auto response = co_await std::move(page);
        if (!response.data.is_array())
            throw SupabaseException(QStringLiteral("La tabla ") + table +
                                    QStringLiteral(" no respondió con una lista de filas"));
        const qint64 received = qint64(response.data.size());
        if (received > 0 && response.range && response.range->first >= 0 && response.range->first != offset)
            throw SupabaseException(QStringLiteral("La tabla ") + table + QStringLiteral(" no respetó la paginación"));
        const std::optional<qint64> pageTotal = response.range ? response.range->total : std::nullopt;
        if (total && pageTotal && *pageTotal != *total)
            throw SupabaseException(QStringLiteral("La tabla ") + table +
                                    QStringLiteral(" cambió mientras se leía; no se guardó"));
        if (pageTotal)
            total = pageTotal;
        for (Json& row : response.data)
            all.push_back(std::move(row));
        offset += received;
        if (total) {
            if (offset >= *total)
                break;
            if (received == 0)
                break; // checked below
        } else if (received == 0) {
            break;
        }
    }
    if (total && offset != *total)
        throw SupabaseException(QStringLiteral("La tabla %1 llegó incompleta (%2 de %3 filas); no se guardó")
                                    .arg(table)
                                    .arg(offset)
                                    .arg(*total));
    co_return all;
}

// Throws when `row` is not a record its reader takes, or one whose stored
// form its writer refuses.
template <class T> void checkRecord(const Json& row) {
    std::string text;
    T::fromJson(row).appendJson(text);
}

using RecordCheck = void (*)(const Json&);

// One check per record key: a key added without one fails to build here
// rather than downloading its rows unchecked.
RecordCheck checkOf(const QString& table) {
    static const std::pair<QString, RecordCheck> checks[] = {
        {QString(RecordKeys::centrosTrabajo.cloudTable), &checkRecord<CentroTrabajo>},
        {QString(RecordKeys::grupos.cloudTable), &checkRecord<Grupo>},
        {QString(RecordKeys::alumnos.cloudTable), &checkRecord<Alumno>},
        {QString(RecordKeys::asistencias.cloudTable), &checkRecord<Asistencia>},
        {QString(RecordKeys::evidencias.cloudTable), &checkRecord<Evidencia>},
        {QString(RecordKeys::calificaciones.cloudTable), &checkRecord<Calificacion>},
        {QString(RecordKeys::calendarios.cloudTable), &checkRecord<CalendarioEscolar>},
        {QString(RecordKeys::rasgos.cloudTable), &checkRecord<RasgoEvaluacion>},
    };
    static_assert(sizeof(checks) / sizeof(checks[0]) == RecordKeys::records.size());
    for (const auto& [name, check] : checks) {
        if (name == table)
            return check;
    }
    return nullptr;
}

QString idOf(const Json& row);

// Whether `row` reads as a record of `table`. One that does not is left out
// and named in the log: the cloud's columns are nullable, and a single such
// row stored with the rest would make the whole list unreadable here.
bool keepsRow(const QString& table, const Json& row) {
    const RecordCheck check = checkOf(table);
    QString problem;
    if (!row.is_object()) {
        problem = QStringLiteral("la fila no es un objeto");
    } else if (check) {
        try {
            check(row);
            return true;
        } catch (const std::exception& e) {
            problem = QString::fromUtf8(e.what());
        }
    } else {
        return true;
    }
    const QString id = idOf(row);
    const QString message = QStringLiteral("Fila descartada al descargar %1 (id %2)")
                                .arg(table, id.isEmpty() ? QStringLiteral("sin id") : id);
    LoggingService::log(message, LogLevel::warning, problem);
    console(message + QStringLiteral(": ") + problem);
    return false;
}

// The cloud's rows in the local form, each checked by its reader. Columns
// the local records do not have (the owner, the upload time, the position)
// are dropped, so the stored form stays the one the app writes itself.
Json localRows(const QString& table, const Json& cloud) {
    Json rows = Json::array();
    for (const Json& row : cloud) {
        if (!row.is_object()) {
            keepsRow(table, row);
            continue;
        }
        Json copy = row;
        copy.erase("user_id");
        copy.erase("updated_at");
        copy.erase(kOrden);
        Json local = renameKeys(copy, false);
        if (keepsRow(table, local))
            rows.push_back(std::move(local));
    }
    return rows;
}

bool isSchoolCalendar(const Json& row) {
    if (!row.is_object())
        return false;
    for (const char* key : {"centro_trabajo_id", "centroTrabajoId"}) {
        const auto it = row.find(key);
        if (it != row.end() && !it->is_null())
            return true;
    }
    return false;
}

QString idOf(const Json& row) {
    if (!row.is_object())
        return {};
    const auto it = row.find("id");
    return it == row.end() ? QString() : textOf(*it);
}

// The cloud's calendars (state and school), then the school calendars held
// only here. Local copies of state calendars go: those come from the cloud.
Json mergeCalendars(const Json& cloudRows, const std::optional<QString>& localText) {
    Json local = Json::array();
    if (localText && !localText->trimmed().isEmpty())
        local = parseList(kCalendarios, *localText);
    QSet<QString> cloudIds;
    Json merged = Json::array();
    for (const Json& row : cloudRows) {
        cloudIds.insert(idOf(row));
        merged.push_back(row);
    }
    const QString table(RecordKeys::calendarios.cloudTable);
    for (const Json& row : local) {
        if (isSchoolCalendar(row) && !cloudIds.contains(idOf(row)) && keepsRow(table, row))
            merged.push_back(row);
    }
    return merged;
}

// Replaces every key of a list kept per group with the rows of its table,
// grouped by their grupoId: groups in the order of their first row, rows in
// the order received; a row without a group is dropped. The old keys go
// only once the table was read whole.
QCoro::Task<void> downloadPerGroup(RecordKey row) {
    auto& prefs = Platform::preferences();
    const QString table(row.cloudTable);
    auto read = readWholeTable(table);
    const Json cloud = co_await std::move(read);
    if (cutShort())
        co_return;
    const Json rows = localRows(table, cloud);
    QStringList groupOrder;
    QHash<QString, Json> byGroup;
    for (const Json& record : rows) {
        const auto it = record.find("grupoId");
        const QString grupoId = it == record.end() ? QString() : textOf(*it);
        if (grupoId.isEmpty())
            continue;
        if (!byGroup.contains(grupoId)) {
            groupOrder.append(grupoId);
            byGroup.insert(grupoId, Json::array());
        }
        byGroup[grupoId].push_back(record);
    }
    for (const QString& key : prefs.getKeys()) {
        if (row.holds(key))
            prefs.remove(key);
    }
    for (const QString& grupoId : groupOrder)
        prefs.setString(row.keyOf(grupoId), toText(byGroup.value(grupoId)));
}

QCoro::Task<void> runDownload() {
    auto& prefs = Platform::preferences();
    for (const RecordKey& row : RecordKeys::downloadOrder()) {
        if (cutShort())
            co_return;
        if (row.isPerGroup()) {
            co_await downloadPerGroup(row);
            continue;
        }
        const QString key(row.storageKey);
        const QString table(row.cloudTable);
        auto read = readWholeTable(table);
        const Json cloud = co_await std::move(read);
        if (cutShort())
            co_return;
        const Json rows = localRows(table, cloud);
        if (key == kCalendarios)
            prefs.setString(key, toText(mergeCalendars(rows, prefs.getString(key))));
        else
            prefs.setString(key, toText(rows));
    }
}

} // namespace

void SyncNotifier::setValue(bool value) {
    if (m_value == value)
        return;
    m_value = value;
    emit changed(value);
}

SyncNotifier& SyncService::syncingNotifier() {
    if (!state().notifier)
        state().notifier = new SyncNotifier;
    return *state().notifier;
}

bool SyncService::isSyncing() { return syncingNotifier().value(); }

bool SyncService::isRecordKey(const QString& key) { return RecordKeys::isRecordKey(key); }

QCoro::Task<bool> SyncService::uploadLocalData() {
    if (isSyncing() || cutShort())
        co_return false;
    const auto session = currentSession();
    if (!session)
        co_return false;
    // A record that belongs to another teacher is never sent under this
    // session's id: the start gate wipes it when it sees the new session, and
    // an upload started in between (a timer tick) must not get ahead of it.
    const auto owner = Platform::preferences().getString(QString(RecordKeys::recordOwner));
    if (owner && !owner->isEmpty() && *owner != session->user.id) {
        console(QStringLiteral("Sincronización omitida: los datos locales pertenecen a otra cuenta."));
        co_return false;
    }
    BusyScope busy;
    std::exception_ptr failure;
    try {
        co_return co_await runUpload(session->user.id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (cutShort())
        co_return false;
    // The store itself failed (not one table): nothing was remembered.
    console(QStringLiteral("Error sincronizando con la nube: ") + ErrorText::describe(failure));
    co_return false;
}

bool SyncService::hasUnsentChanges() {
    auto& prefs = Platform::preferences();
    const auto& hashes = state().hashes;
    for (const QString& key : prefs.getKeys()) {
        if (!isRecordKey(key))
            continue;
        const auto remembered = hashes.constFind(key);
        if (remembered == hashes.constEnd() || *remembered != hashOf(prefs.getString(key).value_or(QString())))
            return true;
    }
    return false;
}

namespace {
void addSyncLog(const QString& message) {
    try {
        PreferencesService::addSyncLog(message);
    } catch (...) {
        console(QStringLiteral("No se pudo escribir el registro de sincronización: ") +
                ErrorText::describe(std::current_exception()));
    }
}
} // namespace

QCoro::Task<void> SyncService::autoUploadIfNeeded() {
    if (isSyncing() || cutShort())
        co_return;
    bool changed = true;
    try {
        changed = hasUnsentChanges();
    } catch (...) {
        // An unreadable store is no reason to skip: the upload reports it.
    }
    if (!changed) {
        addSyncLog(QStringLiteral("AutoSync Omitido: No hay cambios locales."));
        co_return;
    }
    LoggingService::log(QStringLiteral("Iniciando Auto-Upload detectado por cambios en hashes."), LogLevel::info);
    const bool ok = co_await uploadLocalData();
    if (cutShort()) {
        // Neither a success nor a failure, and the sync log's channel is
        // gone with the app.
        console(
            QStringLiteral("Subida automática interrumpida al cerrar la aplicación; los cambios siguen en "
                           "este equipo y se subirán en el próximo inicio."));
        co_return;
    }
    if (ok) {
        addSyncLog(QStringLiteral("AutoSync Exitosa ✅"));
        LoggingService::log(QStringLiteral("AutoSync completada con éxito."), LogLevel::info);
    } else {
        addSyncLog(QStringLiteral("AutoSync Fallida ❌ (Sin internet o error BD)"));
        LoggingService::log(QStringLiteral("AutoSync falló. Revisar conexión o permisos RLS."), LogLevel::warning);
    }
}

QCoro::Task<bool> SyncService::downloadCloudData() {
    if (isSyncing() || cutShort())
        co_return false;
    if (!currentSession())
        co_return false;
    BusyScope busy;
    std::exception_ptr failure;
    try {
        co_await runDownload();
        co_return !cutShort();
    } catch (...) {
        failure = std::current_exception();
    }
    if (cutShort()) {
        console(QStringLiteral("Descarga de la nube interrumpida al cerrar la aplicación."));
        co_return false;
    }
    console(QStringLiteral("Error descargando árbol de la nube: ") + ErrorText::describe(failure));
    co_return false;
}

QCoro::Task<void> SyncService::waitUntilIdle() {
    while (isSyncing())
        co_await qCoro(&syncingNotifier(), &SyncNotifier::changed);
}

void SyncService::shutDown() {
    state().shuttingDown = true;
}

bool SyncService::isShuttingDown() {
    return cutShort();
}

void SyncService::resetForTesting() {
    state().shuttingDown = false;
    state().hashes.clear();
    syncingNotifier().setValue(false);
}
