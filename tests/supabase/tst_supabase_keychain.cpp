// The session in the system credential store. Runs under its own session
// bus with an unlocked gnome-keyring (see CMakeLists.txt).
#include "fixtures/sync/await_task.h"
#include "local_cloud.h"

#include "supabase/supabase_client.h"

#include <QTest>

using namespace plumaris::supabase;
using namespace std::chrono_literals;

namespace {
// Preference key where the session sits when preference storage is used; the test expects it
// present after the first client and gone once a keychain client has started.
const QString kSessionKey = QStringLiteral("sb-plumaris-auth-session");
const QString kPassword = QStringLiteral("clave-segura-1");
} // namespace

class TestSupabaseKeychain : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void sessionLivesInTheCredentialStore();

private:
    std::unique_ptr<SupabaseClient> startClient(SessionStorage storage);

    std::unique_ptr<LocalCloudServer> m_cloud;
    SessionPreferences m_prefs;
    QStringList m_warnings;
};

void TestSupabaseKeychain::initTestCase() {
    // Cleared before any client starts, so no value inherited from the shell takes part in how the
    // clients below run.
    qunsetenv("PLUMARIS_SESSION_STORE");
    QVERIFY2(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"),
             "needs a session bus (dbus-run-session)");
    m_cloud = std::make_unique<LocalCloudServer>(QStringList{QStringLiteral("--quiet")});
    QVERIFY2(m_cloud->isRunning(), qPrintable(m_cloud->error()));
}

// Builds a client against the local server, sharing m_prefs with every other client in the test,
// and awaits initialize() before returning so any stored session is already restored when the
// caller looks. Every non-info log line is kept in m_warnings, which must still be empty when the
// test ends.
std::unique_ptr<SupabaseClient> TestSupabaseKeychain::startClient(SessionStorage storage) {
    SupabaseOptions options;
    options.url = m_cloud->url();
    options.anonKey = LocalCloudServer::anonKey();
    options.preferences = m_prefs.client();
    options.sessionStorage = storage;
    options.keychainService = QStringLiteral("mx.plumaris.quendanem.test");
    options.keychainTimeout = std::chrono::milliseconds(waits::kMs);
    options.log = [this](ClientLogLevel level, const QString& message) {
        if (level != ClientLogLevel::info)
            m_warnings.append(message);
    };
    auto client = std::make_unique<SupabaseClient>(options);
    synctest::await(client->initialize());
    return client;
}

void TestSupabaseKeychain::sessionLivesInTheCredentialStore() {
    // A session written by the preference path on an earlier run moves into
    // the credential store, and no copy in the clear stays behind.
    QString userId;
    {
        // Each client lives only inside its braces, so the next client can only see what the
        // previous one left in storage.
        auto client = startClient(SessionStorage::preferences);
        userId = synctest::await(client->auth().signUp(QStringLiteral("llavero@escuela.mx"), kPassword)).user->id;
    }
    QVERIFY(m_prefs.read(kSessionKey));
    // Reopened between clients, as each new client stands for a fresh run of the app reading the
    // same preferences.
    m_prefs.reopen();
    {
        auto client = startClient(SessionStorage::keychain);
        QVERIFY(client->auth().currentSession());
        QCOMPARE(client->auth().currentUser()->id, userId);
        // The keychain client's initialize() has already moved the session over, so the plain-text
        // preference copy is gone.
        QVERIFY(!m_prefs.read(kSessionKey));

        // New sessions go straight to the credential store.
        synctest::await(client->auth().signOut());
        synctest::await(client->auth().signInWithPassword(QStringLiteral("llavero@escuela.mx"), kPassword));
        QVERIFY(!m_prefs.read(kSessionKey));
    }
    m_prefs.reopen();
    {
        auto client = startClient(SessionStorage::keychain);
        QVERIFY(client->auth().currentSession());
        QCOMPARE(client->auth().currentUser()->id, userId);
        synctest::await(client->auth().signOut());
    }
    m_prefs.reopen();
    {
        auto client = startClient(SessionStorage::keychain);
        // The previous client signed out, so nothing is left in the credential store for this
        // fresh client to restore.
        QVERIFY(!client->auth().currentSession());
    }
    // Collects the warnings from all four clients; any warning fails the test and prints them all.
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestSupabaseKeychain)
#include "tst_supabase_keychain.moc"
