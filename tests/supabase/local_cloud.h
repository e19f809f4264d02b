#pragma once

#include "supabase/supabase_client.h"

#include "engine/messenger.h"
#include "plugins/preference_store/preference_store_client.h"
#include "plugins/preference_store/preference_store_host.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

// One plumaris-localcloud process on a free port of 127.0.0.1, in memory
// only, stopped with the object.
class LocalCloud {
public:
    explicit LocalCloud(QStringList extraArguments = {});
    ~LocalCloud();
    LocalCloud(const LocalCloud&) = delete;
    LocalCloud& operator=(const LocalCloud&) = delete;

    bool isRunning() const { return m_port > 0; }
    const QString& startError() const { return m_error; }
    QUrl url() const;
    static QString anonKey() { return QStringLiteral("test-anon-key"); }

    // Lines the server printed so far (one per request: "POST /auth/v1/token 200").
    QStringList consoleLines();
    int countRequests(const QString& methodAndPath);

    // The newest mail's link for an address (empty when none).
    QUrl latestMailLink(const QString& email);

private:
    QProcess m_process;
    int m_port = 0;
    QString m_error;
    QStringList m_lines;
};

// An address where nothing listens: every request there finds no connection.
QUrl closedPortUrl();

// The preference store on disk as the app has it, in a temporary folder.
// reopen() starts a new host and client over the same folder, as a new run
// of the app would.
class PreferenceFixture {
public:
    PreferenceFixture();
    plumaris::plugins::PreferenceStoreClient* client() { return m_client.get(); }
    void reopen();
    std::optional<QString> read(const QString& key);

private:
    QTemporaryDir m_dir;
    std::unique_ptr<plumaris::engine::Messenger> m_messenger;
    std::unique_ptr<plumaris::plugins::PreferenceStoreHost> m_host;
    std::unique_ptr<plumaris::plugins::PreferenceStoreClient> m_client;
};

struct HttpResult {
    int status = 0;
    QByteArray body;
    QByteArray location;
};

// Plain requests of the test itself (no client), waited for in place.
HttpResult httpRequest(const QByteArray& method, const QUrl& url,
                       const QList<QPair<QByteArray, QByteArray>>& headers = {}, const QByteArray& body = {});
