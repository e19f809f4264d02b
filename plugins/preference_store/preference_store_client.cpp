/*
 * Keeps a cache of the whole preference store, loaded by one blocking getAll on first use and
 * updated only after each write the host confirms. Each key also carries a revision from one
 * process-wide counter, bumped before and after every write; clear and reload put all keys on a
 * single fresh number. Any failed call throws PreferenceStoreError.
 */
#include "preference_store_client.h"

#include "engine/method_channel.h"
#include "preference_store_channel.h"

#include <QCborMap>

#include <atomic>

namespace plumaris::plugins {

namespace {
// Every call blocks until the host answers.
engine::MethodResult invoke(engine::BinaryMessenger* messenger, const QString& method, const QCborMap& args) {
    return engine::MethodChannel(messenger, preference_store::kChannel).invokeSync(method, args);
}

// Shared by all clients in the process and atomic, so no two calls get the same number; the first
// is 1.
quint64 nextRevision() {
    static std::atomic<quint64> counter{0};
    return ++counter;
}

void check(const engine::MethodResult& result, const QString& what) {
    if (!result.ok())
        throw PreferenceStoreError(QStringLiteral("Preference store ") + what + QStringLiteral(" failed: ") +
                                   result.describe());
}
} // namespace

PreferenceStoreClient::PreferenceStoreClient(engine::BinaryMessenger* messenger)
    : m_messenger(messenger), m_allRevision(nextRevision()) {}

// A key not written since the last load, clear or reload reports the shared number; after bumpAll
// sets it to 7, every such key reports 7.
quint64 PreferenceStoreClient::revision(const QString& key) const {
    const auto it = m_revisions.constFind(key);
    return it == m_revisions.cend() ? m_allRevision : *it;
}

// Bumped before the call too: a write that fails half-way leaves nothing
// remembered against the old number.
void PreferenceStoreClient::bump(const QString& key) { m_revisions.insert(key, nextRevision()); }

void PreferenceStoreClient::bumpAll() {
    // Dropping the per-key entries is what puts every key back on the shared number.
    m_revisions.clear();
    m_allRevision = nextRevision();
}

void PreferenceStoreClient::ensureLoaded() {
    if (m_loaded)
        return;
    const engine::MethodResult result = invoke(m_messenger, QStringLiteral("getAll"), {});
    // A failure throws before m_loaded is set, so the next call tries the load again.
    check(result, QStringLiteral("load"));
    m_cache.clear();
    const QCborMap map = result.value.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QString key = it.key().toString();
        // Only bool and text values are kept; any other type in the host's map is skipped.
        if (it.value().isBool())
            m_cache.insert(key, it.value().toBool());
        else if (it.value().isString())
            m_cache.insert(key, it.value().toString());
    }
    m_loaded = true;
}

QStringList PreferenceStoreClient::getKeys() {
    ensureLoaded();
    return m_cache.keys();
}

bool PreferenceStoreClient::containsKey(const QString& key) {
    ensureLoaded();
    return m_cache.contains(key);
}

std::optional<QString> PreferenceStoreClient::getString(const QString& key) {
    ensureLoaded();
    const auto it = m_cache.constFind(key);
    // Types do not convert: a key holding a bool reads as no string.
    if (it == m_cache.cend() || it->typeId() != QMetaType::QString)
        return std::nullopt;
    return it->toString();
}

std::optional<bool> PreferenceStoreClient::getBool(const QString& key) {
    ensureLoaded();
    const auto it = m_cache.constFind(key);
    if (it == m_cache.cend() || it->typeId() != QMetaType::Bool)
        return std::nullopt;
    return it->toBool();
}

void PreferenceStoreClient::setString(const QString& key, const QString& value) {
    ensureLoaded();
    QCborMap args;
    args.insert(QStringLiteral("key"), key);
    // Sent as UTF-8 bytes, a form the contract accepts; the cache keeps the QString.
    args.insert(QStringLiteral("value"), value.toUtf8());
    bump(key);
    check(invoke(m_messenger, QStringLiteral("setString"), args), QStringLiteral("write of ") + key);
    // The cache changes only after check() passed, so a throwing write leaves it as it was.
    m_cache.insert(key, value);
    // The second bump gives the stored value a number different from the one current during the
    // call.
    bump(key);
}

void PreferenceStoreClient::setStringUtf8(const QString& key, const QByteArray& utf8) {
    ensureLoaded();
    QCborMap args;
    args.insert(QStringLiteral("key"), key);
    args.insert(QStringLiteral("value"), utf8);
    bump(key);
    check(invoke(m_messenger, QStringLiteral("setString"), args), QStringLiteral("write of ") + key);
    m_cache.insert(key, QString::fromUtf8(utf8));
    bump(key);
}

void PreferenceStoreClient::setBool(const QString& key, bool value) {
    ensureLoaded();
    QCborMap args;
    args.insert(QStringLiteral("key"), key);
    args.insert(QStringLiteral("value"), value);
    bump(key);
    check(invoke(m_messenger, QStringLiteral("setBool"), args), QStringLiteral("write of ") + key);
    m_cache.insert(key, value);
    bump(key);
}

bool PreferenceStoreClient::remove(const QString& key) {
    ensureLoaded();
    QCborMap args;
    args.insert(QStringLiteral("key"), key);
    bump(key);
    const engine::MethodResult result = invoke(m_messenger, QStringLiteral("remove"), args);
    check(result, QStringLiteral("removal of ") + key);
    m_cache.remove(key);
    bump(key);
    // The host's answer says whether the key existed; the cache entry is dropped either way.
    return result.value.toBool();
}

void PreferenceStoreClient::clear() {
    ensureLoaded();
    bumpAll();
    check(invoke(m_messenger, QStringLiteral("clear"), {}), QStringLiteral("clear"));
    m_cache.clear();
    bumpAll();
}

void PreferenceStoreClient::reload() {
    // Nothing is sent here: the cache is only marked stale, and the next read pays for the getAll.
    m_loaded = false;
    m_cache.clear();
    bumpAll();
}

} // namespace plumaris::plugins
