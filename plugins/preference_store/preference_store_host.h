#pragma once

#include <QCborValue>
#include <QMap>
#include <QObject>
#include <QString>

namespace plumaris::engine {
class BinaryMessenger;
class PluginRegistrar;
} // namespace plumaris::engine

namespace plumaris::plugins {

// Host half: every key is one file under `folder`, replaced atomically
// (write a temporary file, flush it to disk, rename over the old one), so a
// crash mid-write leaves either the old or the new value and the other keys
// untouched. One file per key keeps a save of one list from rewriting all
// the others.
class PreferenceStoreHost : public QObject {
    Q_OBJECT
public:
    PreferenceStoreHost(engine::BinaryMessenger* messenger, QString folder, QObject* parent = nullptr);
    ~PreferenceStoreHost() override;

    // Registers with the application-support folder of the running program.
    static void registerWith(engine::PluginRegistrar* registrar);
    static QString defaultFolder();

    const QString& folder() const { return m_folder; }

    // Whether this host holds the folder's lock: one process at a time does,
    // for as long as it lives (the system drops the lock of a killed
    // process). The holder removes the temporary files a killed writer left
    // behind; a start that finds the lock taken is a second instance on the
    // same record, whose copy of the lists would overwrite the first's.
    bool holdsFolderLock() const { return m_lockFd >= 0; }

    // The store as on disk; exposed for tests and tools.
    QMap<QString, QCborValue> readAll(QString* error) const;
    bool write(const QString& key, const QCborValue& value, QString* error);
    bool remove(const QString& key, bool* existed, QString* error);
    bool clear(QString* error);

    static QString fileNameForKey(const QString& key);
    static QString keyForFileName(const QString& fileName);

private:
    void takeFolderLock();
    void removeStaleTemporaries() const;

    engine::BinaryMessenger* m_messenger;
    QString m_folder;
    int m_lockFd = -1;
};

} // namespace plumaris::plugins
