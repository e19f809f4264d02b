#pragma once

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <stdexcept>

namespace plumaris::engine {
class BinaryMessenger;
}

namespace plumaris::plugins {

class PreferenceStoreError : public std::runtime_error {
public:
    explicit PreferenceStoreError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Client half used by the library. The whole store is loaded at the first
// use and reads are answered from that copy; every write returns only after
// the host has put it on disk, and the copy changes only then. Failures
// throw PreferenceStoreError.
class PreferenceStoreClient {
public:
    explicit PreferenceStoreClient(engine::BinaryMessenger* messenger);

    // Keys in the store's stable (sorted) order.
    QStringList getKeys();
    bool containsKey(const QString& key);
    std::optional<QString> getString(const QString& key);
    std::optional<bool> getBool(const QString& key);

    void setString(const QString& key, const QString& value);
    // The same, for a value the caller already holds as UTF-8 (a stored
    // list of megabytes): it is sent as it is, without a second conversion.
    void setStringUtf8(const QString& key, const QByteArray& utf8);
    void setBool(const QString& key, bool value);
    // Returns whether the key existed.
    bool remove(const QString& key);
    void clear();

    // Forget the copy; the next use reads the store again.
    void reload();

    // A number that changes whenever the value under `key` may have changed:
    // every set and removal of the key, every clear and reload bumps it.
    // Numbers are never reused within the process, not even by another
    // client, so whatever is kept against one never matches a later value.
    // Callers keep derived copies of a value (a parsed list) against it.
    quint64 revision(const QString& key) const;

private:
    void ensureLoaded();
    void bump(const QString& key);
    void bumpAll();

    engine::BinaryMessenger* m_messenger;
    bool m_loaded = false;
    QMap<QString, QVariant> m_cache;
    quint64 m_allRevision;
    QHash<QString, quint64> m_revisions;
};

} // namespace plumaris::plugins
