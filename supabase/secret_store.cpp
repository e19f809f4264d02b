/*
 * Holds three secret stores: an in-memory map, one over the app's preferences, and one over the
 * system credential store (QtKeychain) that falls back to the preference store once the credential
 * store fails or times out. The credential store wraps each value as JSON with a millisecond
 * stamp, and a removal made during fallback is kept as a stamped null. On read the newer copy
 * wins, and a newer fallback copy is moved into the credential store. makeSecretStore picks the
 * store from an environment variable or the options.
 */
#include "supabase/secret_store.h"

#include "plugins/preference_store/preference_store_client.h"
#include "supabase/http_transport.h"
#include "supabase/json_util.h"
#include "supabase/latch.h"

#include <QDateTime>
#include <qt6keychain/keychain.h>

#include <algorithm>

namespace plumaris::supabase {

namespace {

enum class KeychainStatus { ok, notFound, unavailable };

struct KeychainResult {
    KeychainStatus status = KeychainStatus::unavailable;
    QString text;
    QString reason;
};

enum class KeychainOp { read, write, remove };

// One QtKeychain job, bounded by `timeout`. A job that does not finish in
// time is left to finish (and delete itself) on its own.
QCoro::Task<KeychainResult> runKeychainJob(KeychainOp op, QString service, QString key, QString value,
                                           std::chrono::milliseconds timeout) {
    QKeychain::Job* job = nullptr;
    switch (op) {
    case KeychainOp::read:
        job = new QKeychain::ReadPasswordJob(service);
        break;
    case KeychainOp::write: {
        auto* write = new QKeychain::WritePasswordJob(service);
        write->setTextData(value);
        job = write;
        break;
    }
    case KeychainOp::remove:
        job = new QKeychain::DeletePasswordJob(service);
        break;
    }
    // With autoDelete off, the job outlives its finished signal, so its error and text can be read
    // after the wait. With insecure fallback off, a failing credential store reports an error
    // instead of storing the secret some other way.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);

    auto latch = std::make_shared<Latch>();
    // The connection is made before start, so a job that finishes at once is still seen. Its
    // context is the latch, so the connection ends when the latch does.
    QObject::connect(job, &QKeychain::Job::finished, latch.get(), [l = latch.get()] { l->open(); });
    job->start();
    const bool finished = co_await latch->wait(timeout);
    // On timeout the job is still running: it is set to delete itself whenever it finishes, and
    // the store is reported as unavailable.
    if (!finished) {
        QObject::connect(job, &QKeychain::Job::finished, job, &QObject::deleteLater);
        co_return KeychainResult{KeychainStatus::unavailable, {}, QStringLiteral("sin respuesta")};
    }

    KeychainResult result;
    // EntryNotFound is a real answer (nothing stored) and is kept apart from other errors, which
    // all mark the store unavailable.
    switch (job->error()) {
    case QKeychain::NoError:
        result.status = KeychainStatus::ok;
        if (op == KeychainOp::read)
            result.text = static_cast<QKeychain::ReadPasswordJob*>(job)->textData();
        break;
    case QKeychain::EntryNotFound:
        result.status = KeychainStatus::notFound;
        break;
    default:
        result.status = KeychainStatus::unavailable;
        result.reason = job->errorString();
        break;
    }
    job->deleteLater();
    co_return result;
}

struct Entry {
    qint64 stamp = 0;
    std::optional<QString> value; // none: a removal marker
};

// Stamp 42 with value "x" gives {"t":42,"v":"x"}; a removal gives "v":null, so it still carries a
// stamp that can outrank an older copy.
QString wrap(qint64 stamp, const std::optional<QString>& value) {
    Json json = Json::object();
    json["t"] = stamp;
    json["v"] = value ? Json(value->toStdString()) : Json(nullptr);
    return jsonToText(json);
}

std::optional<Entry> unwrap(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    const auto json = parseJson(*text);
    // Only an object with exactly the keys t and v, where v is a string or null, counts as
    // wrapped. A missing or non-integer t reads as 0. Any other text is a raw value with stamp 0,
    // which never beats a stamped copy.
    if (json && json->is_object() && json->size() == 2 && json->contains("t") && json->contains("v")) {
        const Json& v = (*json)["v"];
        if (v.is_null())
            return Entry{integerOf(*json, "t").value_or(0), std::nullopt};
        if (v.is_string())
            return Entry{integerOf(*json, "t").value_or(0), QString::fromStdString(v.get<std::string>())};
    }
    // Written by the preference-only path: as old as can be.
    return Entry{0, *text};
}

} // namespace

// ---- memory

QCoro::Task<std::optional<QString>> MemorySecretStore::read(QString key) {
    auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<void> MemorySecretStore::write(QString key, QString value) {
    m_values.insert(key, value);
    co_return;
}

QCoro::Task<void> MemorySecretStore::remove(QString key) {
    m_values.remove(key);
    co_return;
}

// ---- preferences

PreferenceSecretStore::PreferenceSecretStore(std::shared_ptr<ClientCore> core,
                                             plugins::PreferenceStoreClient* preferences)
    : m_core(std::move(core))
    , m_preferences(preferences) {}

QCoro::Task<std::optional<QString>> PreferenceSecretStore::read(QString key) {
    // After shutdown nothing is read. Exceptions from the preference client are logged and read as
    // no value.
    if (m_core->isShutDown())
        co_return std::nullopt;
    try {
        co_return m_preferences->getString(key);
    } catch (const std::exception& e) {
        m_core->log(ClientLogLevel::error,
                    QStringLiteral("No se pudo leer la sesión guardada: ") + QString::fromUtf8(e.what()));
    }
    co_return std::nullopt;
}

QCoro::Task<void> PreferenceSecretStore::write(QString key, QString value) {
    if (m_core->isShutDown())
        co_return;
    try {
        m_preferences->setString(key, value);
    } catch (const std::exception& e) {
        m_core->log(ClientLogLevel::error,
                    QStringLiteral("No se pudo guardar la sesión: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<void> PreferenceSecretStore::remove(QString key) {
    if (m_core->isShutDown())
        co_return;
    try {
        m_preferences->remove(key);
    } catch (const std::exception& e) {
        m_core->log(ClientLogLevel::error,
                    QStringLiteral("No se pudo borrar la sesión guardada: ") + QString::fromUtf8(e.what()));
    }
}

// ---- credential store

KeychainSecretStore::KeychainSecretStore(std::shared_ptr<ClientCore> core,
                                         std::unique_ptr<SecretStore> fallback)
    : m_core(std::move(core))
    , m_fallback(std::move(fallback)) {}

// Puts the store in fallback mode for the rest of its life and logs only the first time. From then
// on every read, write and remove goes straight to the fallback.
void KeychainSecretStore::giveUp(const QString& reason) {
    if (m_unavailable)
        return;
    m_unavailable = true;
    m_core->log(ClientLogLevel::warning,
                QStringLiteral("El almacén de credenciales del sistema no respondió (") + reason +
                    QStringLiteral("); la sesión se guarda en las preferencias de la aplicación."));
}

qint64 KeychainSecretStore::nextStamp() {
    // The current time in milliseconds, but always at least one past the last stamp issued or read
    // back; with last 500 and a clock at 480 it gives 501, so later writes still outrank earlier
    // ones.
    m_lastStamp = std::max(m_lastStamp + 1, QDateTime::currentMSecsSinceEpoch());
    return m_lastStamp;
}

QCoro::Task<std::optional<QString>> KeychainSecretStore::read(QString key) {
    const auto& options = m_core->options();
    const auto fallbackEntry = unwrap(co_await m_fallback->read(key));
    if (m_unavailable || m_core->isShutDown())
        co_return fallbackEntry ? fallbackEntry->value : std::nullopt;

    const auto result =
        co_await runKeychainJob(KeychainOp::read, options.keychainService, key, {}, options.keychainTimeout);
    // A failure or timeout switches to fallback for good; notFound counts as an answer.
    if (result.status == KeychainStatus::unavailable) {
        giveUp(result.reason);
        co_return fallbackEntry ? fallbackEntry->value : std::nullopt;
    }
    m_answered = true;
    const auto keychainEntry =
        result.status == KeychainStatus::ok ? unwrap(result.text) : std::optional<Entry>();
    // Stamps read back raise m_lastStamp, so the next write outranks both copies.
    if (keychainEntry)
        m_lastStamp = std::max(m_lastStamp, keychainEntry->stamp);
    if (!fallbackEntry)
        co_return keychainEntry ? keychainEntry->value : std::nullopt;

    m_lastStamp = std::max(m_lastStamp, fallbackEntry->stamp);
    // Ties go to the credential store: stamps 100 and 100 keep the credential copy and delete the
    // fallback one.
    if (keychainEntry && keychainEntry->stamp >= fallbackEntry->stamp) {
        // The fall-back copy is older: drop it.
        co_await m_fallback->remove(key);
        co_return keychainEntry->value;
    }
    // The fall-back copy is newer (or the only one): move it over.
    KeychainResult moved;
    // A stamped null in the fallback is a removal made while the store was down, so it is replayed
    // as a delete. A moved value keeps its stamp.
    if (fallbackEntry->value)
        moved = co_await runKeychainJob(KeychainOp::write, options.keychainService, key,
                                        wrap(fallbackEntry->stamp, fallbackEntry->value),
                                        options.keychainTimeout);
    else
        moved = co_await runKeychainJob(KeychainOp::remove, options.keychainService, key, {},
                                        options.keychainTimeout);
    // The fallback copy is removed only after the credential store took the change; otherwise it
    // stays as the source for later reads.
    if (moved.status == KeychainStatus::unavailable)
        giveUp(moved.reason);
    else
        co_await m_fallback->remove(key);
    co_return fallbackEntry->value;
}

QCoro::Task<void> KeychainSecretStore::write(QString key, QString value) {
    if (m_core->isShutDown())
        co_return;
    const auto& options = m_core->options();
    // The stamp is taken before the credential store is tried, so a copy that fails over to the
    // fallback keeps the same ordering.
    const QString wrapped = wrap(nextStamp(), value);
    if (!m_unavailable) {
        const auto result = co_await runKeychainJob(KeychainOp::write, options.keychainService, key, wrapped,
                                                    options.keychainTimeout);
        if (result.status != KeychainStatus::unavailable) {
            m_answered = true;
            // No copy in the clear stays behind.
            co_await m_fallback->remove(key);
            co_return;
        }
        giveUp(result.reason);
    }
    co_await m_fallback->write(key, wrapped);
}

QCoro::Task<void> KeychainSecretStore::remove(QString key) {
    if (m_core->isShutDown())
        co_return;
    const auto& options = m_core->options();
    if (!m_unavailable) {
        const auto result = co_await runKeychainJob(KeychainOp::remove, options.keychainService, key, {},
                                                    options.keychainTimeout);
        if (result.status != KeychainStatus::unavailable) {
            m_answered = true;
            co_await m_fallback->remove(key);
            co_return;
        }
        giveUp(result.reason);
    }
    // Deleting the fallback entry would not be enough here, since an older credential copy would
    // then win on the next read. A stamped null marker is written instead.
    co_await m_fallback->write(key, wrap(nextStamp(), std::nullopt));
}

// ---- choice

SessionStorage effectiveSessionStorage(const SupabaseOptions& options) {
    // PLUMARIS_SESSION_STORE, trimmed and read case-insensitively, overrides the options only when
    // it is preferences, keychain or memory; any other value is ignored.
    const QString env = qEnvironmentVariable("PLUMARIS_SESSION_STORE").trimmed().toLower();
    if (env == QLatin1String("preferences"))
        return SessionStorage::preferences;
    if (env == QLatin1String("keychain"))
        return SessionStorage::keychain;
    if (env == QLatin1String("memory"))
        return SessionStorage::memory;
    return options.sessionStorage;
}

std::unique_ptr<SecretStore> makeSecretStore(const std::shared_ptr<ClientCore>& core) {
    const auto& options = core->options();
    const SessionStorage storage = effectiveSessionStorage(options);
    // Without a preference client, both the preferences choice and the credential store's fallback
    // become an in-memory map.
    auto preferences = [&]() -> std::unique_ptr<SecretStore> {
        if (options.preferences)
            return std::make_unique<PreferenceSecretStore>(core, options.preferences);
        return std::make_unique<MemorySecretStore>();
    };
    switch (storage) {
    case SessionStorage::memory:
        return std::make_unique<MemorySecretStore>();
    case SessionStorage::preferences:
        return preferences();
    case SessionStorage::keychain:
        return std::make_unique<KeychainSecretStore>(core, preferences());
    }
    return std::make_unique<MemorySecretStore>();
}

} // namespace plumaris::supabase
