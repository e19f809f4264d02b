#pragma once

#include "services/logging_service.h"
#include "services/platform.h"

#include "engine/messenger.h"
#include "plugins/preference_store/preference_store_client.h"
#include "plugins/preference_store/preference_store_host.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QObject>
#include <QTemporaryDir>
#include <QtTest>

#include <nlohmann/json.hpp>

#include <memory>

// The real preference host over a temporary folder, the library's end
// installed, and the log kept in the same folder.
class StoreFixture {
public:
    StoreFixture() {
        QVERIFY(dir.isValid());
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
        LoggingService::resetForTesting();
        messenger = std::make_unique<plumaris::engine::Messenger>();
        host = std::make_unique<plumaris::plugins::PreferenceStoreHost>(
            messenger->host(), dir.filePath(QStringLiteral("prefs")));
        Platform::install(messenger->app());
    }

    ~StoreFixture() {
        Platform::reset();
        Platform::setClock(nullptr);
        LoggingService::resetForTesting();
    }

    // Every write fails from now on (the store's folder cannot be created);
    // reads still answer from what was loaded.
    void breakWrites() {
        QFile blocker(dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Platform::preferences().getKeys(); // load the copy before the host moves
        host.reset();
        host = std::make_unique<plumaris::plugins::PreferenceStoreHost>(
            messenger->host(), dir.filePath(QStringLiteral("blocker/prefs")));
    }

    // No preference host at all: the first use of the store fails.
    void removeHost() {
        Platform::reset();
        host.reset();
    }

    void pinNow(const QDateTime& now) { Platform::setClock(std::make_shared<FixedClock>(now)); }

    plumaris::plugins::PreferenceStoreClient& prefs() { return Platform::preferences(); }

    template <class T> void store(const QString& key, const QList<T>& records) {
        nlohmann::ordered_json array = nlohmann::ordered_json::array();
        for (const T& record : records)
            array.push_back(record.toJson());
        prefs().setString(key, QString::fromStdString(array.dump()));
    }

    nlohmann::ordered_json stored(const QString& key) {
        return nlohmann::ordered_json::parse(
            prefs().getString(key).value_or(QStringLiteral("null")).toStdString());
    }

    QString logText() const {
        QFile file(LoggingService::currentLogFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir dir;
    std::unique_ptr<plumaris::engine::Messenger> messenger;
    std::unique_ptr<plumaris::plugins::PreferenceStoreHost> host;
};

// The loading flag as each changed() found it.
template <class Store> class NotificationLog {
public:
    explicit NotificationLog(Store& store) {
        QObject::connect(&store, &Store::changed, &store,
                         [this, &store] { loading.append(store.isLoading()); });
    }
    QList<bool> loading;
};
