#pragma once

#include <QCborValue>
#include <QMap>
#include <QObject>
#include <QString>

#include <memory>

namespace plumaris::engine {
class BinaryMessenger;
class PluginRegistrar;
} // namespace plumaris::engine

namespace plumaris::plugins {

// The lock of one preference folder (a hidden ".lock" file in it). One
// process at a time holds it, for as long as this object lives; the system
// drops the lock of a killed or crashed process, so a stale one never
// stands in the way. Within one process a second lock of the same folder
// is refused as well.
class PreferenceFolderLock {
public:
    // Takes the lock, making the folder when it is missing.
    explicit PreferenceFolderLock(QString folder);
    ~PreferenceFolderLock();
    PreferenceFolderLock(const PreferenceFolderLock&) = delete;
    PreferenceFolderLock& operator=(const PreferenceFolderLock&) = delete;

    bool held() const { return m_fd >= 0; }
    // Not held because another holder has it (rather than for want of a
    // folder or a lock file).
    bool heldElsewhere() const { return m_heldElsewhere; }
    const QString& folder() const { return m_folder; }
    // Why the lock is not held ("another process holds ...", "cannot
    // create ..."); empty when it is.
    const QString& problem() const { return m_problem; }

private:
    QString m_folder;
    QString m_problem;
    int m_fd = -1;
    bool m_heldElsewhere = false;
};

// Host half: every key is one file under `folder`, replaced atomically
// (write a temporary file, flush it to disk, rename over the old one), so a
// crash mid-write leaves either the old or the new value and the other keys
// untouched. One file per key keeps a save of one list from rewriting all
// the others.
class PreferenceStoreHost : public QObject {
    Q_OBJECT
public:
    // Takes the folder's lock itself.
    PreferenceStoreHost(engine::BinaryMessenger* messenger, QString folder, QObject* parent = nullptr);
    // Over the folder of `lock` (not null), which the host keeps, held or not.
    PreferenceStoreHost(engine::BinaryMessenger* messenger, std::unique_ptr<PreferenceFolderLock> lock,
                        QObject* parent = nullptr);
    ~PreferenceStoreHost() override;

    // Registers with the application-support folder of the running program,
    // with the lock claimDefaultFolder() took when it did.
    static void registerWith(engine::PluginRegistrar* registrar);
    static QString defaultFolder();
    // Takes the lock of defaultFolder() for the host registerWith() makes
    // later, so a program can find out before it opens a window that
    // another instance holds the record.
    static const PreferenceFolderLock& claimDefaultFolder();

    const QString& folder() const { return m_folder; }

    // Whether this host holds the folder's lock. Only the holder writes: a
    // host without it reads, and every write, removal and clear fails and
    // leaves the folder as it is, since a second instance on the same record
    // would overwrite the first's lists with its older copy. The holder
    // removes the temporary files a killed writer left behind.
    bool holdsFolderLock() const { return m_lock && m_lock->held(); }

    // The store as on disk; exposed for tests and tools.
    QMap<QString, QCborValue> readAll(QString* error) const;
    bool write(const QString& key, const QCborValue& value, QString* error);
    bool remove(const QString& key, bool* existed, QString* error);
    bool clear(QString* error);

    static QString fileNameForKey(const QString& key);
    static QString keyForFileName(const QString& fileName);

private:
    void setUp();
    // False, with the reason in `error`, when this host may not write.
    bool mayWrite(QString* error) const;
    void removeStaleTemporaries() const;

    engine::BinaryMessenger* m_messenger;
    QString m_folder;
    std::unique_ptr<PreferenceFolderLock> m_lock;
};

} // namespace plumaris::plugins
