// The client against the project's local cloud, over a real socket.
#include "fixtures/sync/await_task.h"
#include "local_cloud.h"

#include "plugins/deep_links/deep_links_host.h"
#include "supabase/supabase_client.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>

#include <algorithm>
#include <random>

using namespace plumaris::supabase;
using namespace std::chrono_literals;

// Registers DeepLinkResult with Qt's type system, which QTest needs for the DeepLinkResult column
// in returnLinksThatCannotBeUsed_data and for QFETCH.
Q_DECLARE_METATYPE(DeepLinkResult)

namespace {

// Preference key the client keeps its session under; tests read it to check that a session was
// stored, rotated or cleared.
const QString kSessionKey = QStringLiteral("sb-plumaris-auth-session");
// Preference key for the sign-in verifier; tests check that it is present when the browser would
// open and gone once a link has used it.
const QString kVerifierKey = QStringLiteral("sb-plumaris-auth-code-verifier");
// Every account gets this password, and init() seeds m_secrets with it so cleanup() fails the test
// if it ever appears in the log.
const QString kPassword = QStringLiteral("clave-segura-1");

// Every event a subscriber saw, in order.
class Recorder : public QObject {
public:
    // Appended in delivery order, so the last entry is always the latest event the subscriber saw.
    QList<AuthState> states;
    // Rebuilt on every call, so inside a QTRY_ macro each poll sees the events delivered up to
    // that moment.
    QList<AuthChangeEvent> events() const {
        QList<AuthChangeEvent> out;
        for (const auto& s : states)
            out.append(s.event);
        return out;
    }
    // Number of times one event kind was seen; signUpSignInAndSignOut expects signedIn twice after
    // two sign-ins.
    int count(AuthChangeEvent event) const { return int(events().count(event)); }
    // The recorder itself is the context object, so destroying it ends the subscription, as
    // eventsComeFromTheEventLoopLatestFirst checks with a recorder that is reset.
    AuthSubscription follow(SupabaseAuth& auth) {
        return auth.onAuthStateChange(this, [this](const AuthState& s) { states.append(s); });
    }
};

// Builds a JSON object from key/value pairs; a repeated key keeps the last value because each pair
// is assigned in turn.
Json row(std::initializer_list<std::pair<const char*, Json>> items) {
    Json out = Json::object();
    for (const auto& [k, v] : items)
        out[k] = v;
    return out;
}

// Qt's toStdString gives UTF-8, so names such as "María" reach the JSON rows intact.
std::string text(const QString& s) {
    return s.toStdString();
}

// Strings are unwrapped to their plain text; numbers, nulls and other values go through jsonToText
// instead.
QString str(const Json& value) {
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : jsonToText(value);
}

// For the two answers the local cloud never gives (it confirms sign-ups at
// once and always answers): a socket that replies with a fixed answer, or
// never.
class CannedServer : public QTcpServer {
public:
    // Listening on port 0 lets the system pick a free port; url() reads back whichever one was
    // chosen.
    explicit CannedServer(QByteArray response)
        : m_response(std::move(response)) {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // Drains every pending connection, since several may be queued by the time the signal
            // is handled.
            while (QTcpSocket* socket = nextPendingConnection()) {
                // The socket is the context of the handler, so the handler goes away with the
                // socket.
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // One buffer is shared by all sockets and grows with every read; it is only
                    // scanned for the end of a request header.
                    m_received += socket->readAll();
                    // Answers once a blank line ends the header, without reading any body; with an
                    // empty response it never answers and leaves the socket open.
                    if (!m_response.isEmpty() && m_received.contains("\r\n\r\n")) {
                        socket->write(m_response);
                        // Closing after the reply matches the "Connection: close" header the
                        // canned answers carry.
                        socket->disconnectFromHost();
                    }
                });
            }
        });
    }
    // Built from the chosen port on the IPv4 loopback, the address the server listens on.
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(serverPort())); }

private:
    // The fixed reply; empty means the server never replies.
    QByteArray m_response;
    // Everything received so far across connections.
    QByteArray m_received;
};

} // namespace

// QtTest runs each private slot as a test, calling init() before and cleanup() after each one, and
// for data-driven slots once per data row.
class TestSupabaseCloud : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before all tests.
    void initTestCase();
    // Runs before every test and every data row.
    void init();
    // Runs after every test, also after a failed check.
    void cleanup();

    void signUpSignInAndSignOut();
    // Supplies the rows for authFailures; each row runs with its own init() and cleanup(), so with
    // its own cloud and preference folder.
    void authFailures_data();
    void authFailures();
    void signUpWithoutSessionWhileConfirmationIsPending();
    void requestWithoutAnswerTimesOut();
    void eventsComeFromTheEventLoopLatestFirst();
    void resetLinkAfterRestartRaisesPasswordRecovery();
    void googleLinkSignsInAndLinksTheIdentity();
    void returnLinksThatCannotBeUsed_data();
    void returnLinksThatCannotBeUsed();

    void expiredTokenIsRenewedOnceBeforeRequests();
    void sessionIsRenewedBeforeItExpires();
    void refusedRenewalSignsOut();
    void offlineStartKeepsTheSession();
    void signOutOfflineStillClears();
    void credentialStoreThatDoesNotAnswerFallsBackOnce();

    void profileRowInsertSelectUpdate();
    void accessRulesRefuseWithTheDatabaseCode();
    void upsertMatchesRowsOnId();
    void filterValuesReachTheServiceVerbatim();
    void pagingPastTheRowCapInAStableOrder();
    void tablesWithoutConnection();

    void storageReplacesAndDownloads();

private:
    // Starts a local cloud process with extra command-line arguments; returns false after logging
    // the server's error when it does not start.
    bool startCloud(QStringList arguments = {});
    // Builds a client from the fixture's current settings without initialising it, so a test can
    // subscribe before the first event.
    std::unique_ptr<SupabaseClient> makeClient(const QUrl& url,
                                               SessionStorage storage = SessionStorage::preferences,
                                               plumaris::engine::BinaryMessenger* deepLinks = nullptr);
    // Builds a client and waits for initialize() to finish before handing it over.
    std::unique_ptr<SupabaseClient> startClient(const QUrl& url,
                                                SessionStorage storage = SessionStorage::preferences);
    // Each call gives a new address from the running counter.
    QString newEmail();
    // Adds the client's current tokens to the secrets cleanup() looks for in the log.
    void remember(const SupabaseClient& client);
    // Appends a path to the cloud's base address.
    QUrl cloudUrl(const QString& path) const;

    // The running local cloud; reset in cleanup() so each test starts a fresh one.
    std::unique_ptr<LocalCloudServer> m_cloud;
    // Recreated in init(), so no session or verifier carries over between tests.
    std::unique_ptr<SessionPreferences> m_prefs;
    // Every line the clients logged, with its level, through the log callback set in makeClient().
    QList<QPair<ClientLogLevel, QString>> m_log;
    // Each URL a client asked to open in the browser, in order.
    QList<QUrl> m_opened;
    // Runs in step with m_opened: whether a verifier was stored at the moment each URL was opened.
    QList<bool> m_verifierStoredWhenOpened;
    // Passwords and tokens that must never appear in m_log.
    QStringList m_secrets;
    // Seconds added to the clients' clock; 2 * 3600 makes a client see the time two hours ahead.
    qint64 m_clockOffset = 0;
    // Read when makeClient() builds a client, so a test must change it before building.
    bool m_autoRefresh = true;
    // Read when a client is built; credentialStoreThatDoesNotAnswerFallsBackOnce lowers it to 1500
    // ms.
    std::chrono::milliseconds m_keychainTimeout{3000};
    // Not reset by init(), so addresses stay unique over the whole run;
    // accessRulesRefuseWithTheDatabaseCode rebuilds the latest address from it.
    int m_emails = 0;
};

// Clears PLUMARIS_SESSION_STORE before any client is built, so a value in the runner's environment
// cannot carry into the tests.
void TestSupabaseCloud::initTestCase() {
    qunsetenv("PLUMARIS_SESSION_STORE");
    // Stops the whole run at once when the local cloud program is missing, with its path as the
    // message.
    QVERIFY2(QFile::exists(QStringLiteral(PLUMARIS_LOCALCLOUD)), PLUMARIS_LOCALCLOUD);
}

// A new temporary preference folder for each test.
void TestSupabaseCloud::init() {
    m_prefs = std::make_unique<SessionPreferences>();
    m_log.clear();
    m_opened.clear();
    m_verifierStoredWhenOpened.clear();
    // Tokens are added per test by remember(); the shared password is always checked.
    m_secrets = {kPassword};
    m_clockOffset = 0;
    m_autoRefresh = true;
    // Matches the value the field starts with.
    m_keychainTimeout = 3000ms;
}

// Checks every log line against every collected secret, so a token or password leaking from any
// step fails the test.
void TestSupabaseCloud::cleanup() {
    // No token or password ever reaches the log.
    for (const auto& [level, message] : std::as_const(m_log)) {
        for (const QString& secret : std::as_const(m_secrets))
            QVERIFY2(!message.contains(secret), qPrintable(message));
    }
    // Lets queued deliveries and background work finish while the cloud and the store still exist.
    synctest::settle(20);
    // The cloud goes first, then the preference store the clients used.
    m_cloud.reset();
    m_prefs.reset();
}

// Arguments are passed as they stand, e.g. {"--jwt-expiry", "20"} or {"--max-rows", "5"}.
bool TestSupabaseCloud::startCloud(QStringList arguments) {
    m_cloud = std::make_unique<LocalCloudServer>(arguments);
    if (!m_cloud->isRunning())
        qWarning().noquote() << m_cloud->error();
    return m_cloud->isRunning();
}

// Plain text concatenation, so the path must start with a slash: the base address plus
// "/rest/v1/grupos" gives the table's endpoint.
QUrl TestSupabaseCloud::cloudUrl(const QString& path) const {
    return QUrl(m_cloud->url().toString() + path);
}

// All settings are taken from the fixture fields at the moment of the call.
std::unique_ptr<SupabaseClient> TestSupabaseCloud::makeClient(const QUrl& url, SessionStorage storage,
                                                              plumaris::engine::BinaryMessenger* deepLinks) {
    SupabaseOptions options;
    // Null unless a test passes a messenger whose deep-link host already holds a link.
    options.deepLinks = deepLinks;
    options.url = url;
    options.anonKey = LocalCloudServer::anonKey();
    // reopen() replaces the store client this pointer refers to, so the tests only reopen once the
    // client built with it is gone.
    options.preferences = m_prefs->client();
    options.sessionStorage = storage;
    options.keychainTimeout = m_keychainTimeout;
    // The shared request timeout; requestWithoutAnswerTimesOut sets its own instead.
    options.requestTimeout = waits::kRequestTimeout;
    options.autoRefreshToken = m_autoRefresh;
    // Collects every line for cleanup()'s secret check and for tests that look for given messages.
    options.log = [this](ClientLogLevel level, const QString& message) { m_log.append({level, message}); };
    // The client's idea of now, shifted by m_clockOffset seconds so expiry can be simulated
    // without waiting.
    options.clock = [this] { return QDateTime::currentDateTimeUtc().addSecs(m_clockOffset); };
    // Records the URL in place of opening a browser.
    options.urlOpener = [this](const QUrl& opened) {
        m_opened.append(opened);
        // Checks the stored verifier at the very moment of opening, so the test can tell it was
        // written before the browser would start.
        m_verifierStoredWhenOpened.append(m_prefs->read(kVerifierKey).has_value());
    };
    return std::make_unique<SupabaseClient>(options);
}

// Uses the default preference storage unless told otherwise; clients built here have already
// emitted their first event.
std::unique_ptr<SupabaseClient> TestSupabaseCloud::startClient(const QUrl& url, SessionStorage storage) {
    auto client = makeClient(url, storage);
    synctest::await(client->initialize());
    return client;
}

QString TestSupabaseCloud::newEmail() {
    return QStringLiteral("docente%1@escuela.mx").arg(++m_emails);
}

// Does nothing when signed out; called after each sign-in or renewal so the newest tokens are
// checked too.
void TestSupabaseCloud::remember(const SupabaseClient& client) {
    if (const auto s = client.auth().currentSession()) {
        m_secrets.append(s->accessToken);
        m_secrets.append(s->refreshToken);
    }
}

// ---- accounts

void TestSupabaseCloud::signUpSignInAndSignOut() {
    // Each test that needs the service starts its own cloud, which cleanup() stops.
    QVERIFY(startCloud());
    auto client = startClient(m_cloud->url());
    Recorder recorder;
    recorder.follow(client->auth());
    // Delivery goes through the event loop, so the event is waited for instead of expected at
    // once.
    QTRY_COMPARE_WITH_TIMEOUT(recorder.events(), QList{AuthChangeEvent::initialSession}, waits::kMs);
    // The preference folder is new, so there is no stored session to restore.
    QVERIFY(!recorder.states.first().session);

    const QString email = newEmail();
    // The local cloud confirms sign-ups at once, so a session comes back with the user.
    const AuthResponse up = synctest::await(client->auth().signUp(email, kPassword));
    remember(*client);
    QVERIFY(up.session);
    QCOMPARE(up.user->email, email);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.events().last(), AuthChangeEvent::signedIn, waits::kMs);
    // The session was written to the preference store.
    QVERIFY(m_prefs->read(kSessionKey));
    // The password is kept nowhere.
    for (const QString& key : m_prefs->client()->getKeys())
        QVERIFY(!m_prefs->client()->getString(key).value_or(QString()).contains(kPassword));

    // Signing out clears the session in memory and in the store, and raises signedOut.
    synctest::await(client->auth().signOut());
    QVERIFY(!client->auth().currentSession());
    QTRY_COMPARE_WITH_TIMEOUT(recorder.events().last(), AuthChangeEvent::signedOut, waits::kMs);
    QVERIFY(!m_prefs->read(kSessionKey));

    // Signing in again with the same address finds the account created above.
    const AuthResponse in = synctest::await(client->auth().signInWithPassword(email, kPassword));
    remember(*client);
    QCOMPARE(in.user->id, up.user->id);
    QCOMPARE(client->auth().currentUser()->id, up.user->id);
    // One signedIn from the sign-up and one from this sign-in.
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(AuthChangeEvent::signedIn), 2, waits::kMs);
}

// Each operation is "kind:email:password", with fields left empty where the kind does not use
// them.
void TestSupabaseCloud::authFailures_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("offline");
    QTest::addColumn<QString>("message"); // empty: no answer at all (NetworkException)

    QTest::newRow("wrong password") << "signIn:existente@escuela.mx:otra-clave" << false
                                    << "Invalid login credentials";
    QTest::newRow("unknown account") << QString(QStringLiteral("signIn:nadie@escuela.mx:") + kPassword)
                                     << false << "Invalid login credentials";
    QTest::newRow("account exists") << QString(QStringLiteral("signUp:existente@escuela.mx:") + kPassword)
                                    << false << "User already registered";
    QTest::newRow("short password") << "signUp:nueva@escuela.mx:12345" << false << "at least 6 characters";
    QTest::newRow("reset bad address") << "reset:no-es-correo:" << false << "invalid format";
    // Changing to the password already set is refused, which needs the signed-in session kept for
    // this kind.
    QTest::newRow("same password") << QString(QStringLiteral("updateUser::") + kPassword) << false
                                   << "different from the old password";
    // Offline rows point the client at closedPortUrl() and expect no service message.
    QTest::newRow("sign-in offline") << QString(QStringLiteral("signIn:existente@escuela.mx:") + kPassword)
                                     << true << "";
    QTest::newRow("sign-up offline") << QString(QStringLiteral("signUp:nueva@escuela.mx:") + kPassword)
                                     << true << "";
    QTest::newRow("reset offline") << "reset:existente@escuela.mx:" << true << "";
    QTest::newRow("password change offline") << "updateUser::otra-clave-2" << true << "";
    QTest::newRow("identities offline") << "getUser::" << true << "";
}

// For every row, first creates the shared account, then runs one operation with a second client
// and checks how it fails.
void TestSupabaseCloud::authFailures() {
    QFETCH(QString, operation);
    QFETCH(bool, offline);
    QFETCH(QString, message);
    QVERIFY(startCloud());
    // Split on colons into exactly three parts, so no address or password in the rows may contain
    // a colon.
    const QStringList parts = operation.split(QLatin1Char(':'));
    const QString op = parts.at(0), email = parts.at(1), password = parts.at(2);

    // One account exists, signed in and stored.
    {
        // The setup client lives only in this block and is gone before the client under test is
        // built.
        auto setup = startClient(m_cloud->url());
        synctest::await(setup->auth().signUp(QStringLiteral("existente@escuela.mx"), kPassword));
        remember(*setup);
        // updateUser and getUser need a signed-in session, so for them the session stays stored
        // and the next client loads it at startup.
        if (op != QLatin1String("updateUser") && op != QLatin1String("getUser"))
            synctest::await(setup->auth().signOut());
    }
    // A separate client over the same preference folder, online or offline by row.
    auto client = startClient(offline ? closedPortUrl() : m_cloud->url());

    // Returns a new task on each call, because the offline branch runs the operation twice and a
    // task can be awaited only once.
    auto attempt = [&]() -> QCoro::Task<void> {
        // The coroutine lambdas capture nothing and take their arguments as parameters, which are
        // kept in the coroutine frame after the temporary lambda is gone.
        if (op == QLatin1String("signIn"))
            return [](SupabaseAuth& a, QString e, QString p) -> QCoro::Task<void> {
                co_await a.signInWithPassword(e, p);
            }(client->auth(), email, password);
        if (op == QLatin1String("signUp"))
            return [](SupabaseAuth& a, QString e, QString p) -> QCoro::Task<void> {
                co_await a.signUp(e, p);
            }(client->auth(), email, password);
        // Already a task without a value, so it is returned directly.
        if (op == QLatin1String("reset"))
            return client->auth().resetPasswordForEmail(email);
        if (op == QLatin1String("getUser"))
            return [](SupabaseAuth& a) -> QCoro::Task<void> { co_await a.getUser(); }(client->auth());
        // Any other kind is treated as a password change to the given password.
        UserAttributes attributes;
        attributes.password = password;
        return [](SupabaseAuth& a, UserAttributes u) -> QCoro::Task<void> {
            co_await a.updateUser(u);
        }(client->auth(), attributes);
    };

    if (message.isEmpty()) {
        // No answer is told apart from a refusal: no service message to show.
        const auto e = synctest::failure<NetworkException>(attempt());
        QVERIFY(e);
        // A second attempt shows the same missing answer is not reported as an AuthException.
        QVERIFY(!synctest::failure<AuthException>(attempt()));
        // Zero status: no HTTP answer was received.
        QCOMPARE(e->statusCode(), 0);
    } else {
        // With a service answer, the failure is an AuthException whose message contains the row's
        // text.
        const auto e = synctest::failure<AuthException>(attempt());
        QVERIFY(e);
        QVERIFY2(e->message().contains(message), qPrintable(e->message()));
        // Refusals come back with a 4xx status.
        QVERIFY(e->statusCode() >= 400 && e->statusCode() < 500);
    }
}

// The canned server answers every request with a user and no session, the answer a sign-up gets
// while confirmation is pending.
void TestSupabaseCloud::signUpWithoutSessionWhileConfirmationIsPending() {
    const QByteArray user =
        R"({"id":"u-7","aud":"authenticated","email":"nueva@escuela.mx","identities":[{"provider":"email"}]})";
    // Content-Length is computed from the body so the client reads exactly the user object.
    CannedServer server("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                        QByteArray::number(user.size()) + "\r\nConnection: close\r\n\r\n" + user);
    auto client = startClient(server.url());
    Recorder recorder;
    recorder.follow(client->auth());
    const AuthResponse up = synctest::await(client->auth().signUp(QStringLiteral("nueva@escuela.mx"), kPassword));
    // No session is made up from a user-only answer.
    QVERIFY(!up.session);
    QVERIFY(up.user);
    QCOMPARE(up.user->id, QStringLiteral("u-7"));
    // Gives any stray event a chance to arrive before checking there was none.
    synctest::settle();
    QVERIFY(!client->auth().currentSession());
    // Only the first event: a sign-up without a session raises no signedIn.
    QCOMPARE(recorder.events(), QList{AuthChangeEvent::initialSession});
}

// An empty response makes the canned server read the request and never reply.
void TestSupabaseCloud::requestWithoutAnswerTimesOut() {
    CannedServer silent{QByteArray()};
    SupabaseOptions o;
    o.url = silent.url();
    o.anonKey = LocalCloudServer::anonKey();
    // Memory storage needs no preference store, so options.preferences is left unset.
    o.sessionStorage = SessionStorage::memory;
    // Far below the default timeout, so the elapsed time shows which one ended the request.
    o.requestTimeout = 300ms;
    SupabaseClient client(o);
    synctest::await(client.initialize());
    QElapsedTimer timer;
    timer.start();
    // Any table request will do; it reaches the silent server and waits.
    const auto e = synctest::failure<NetworkException>(client.from(QStringLiteral("grupos")).rows());
    QVERIFY(e);
    // The exception marks a timeout, unlike one for a refused connection.
    QVERIFY(e->timedOut());
    // The client's own timeout ended it, not the default one.
    QVERIFY(timer.elapsed() < SupabaseOptions().requestTimeout.count());
}

void TestSupabaseCloud::eventsComeFromTheEventLoopLatestFirst() {
    QVERIFY(startCloud());
    auto client = startClient(m_cloud->url(), SessionStorage::memory);

    Recorder first;
    // True only while onAuthStateChange is running, so a handler called from inside the subscribe
    // call sets calledInside.
    bool insideSubscribe = true;
    bool calledInside = false;
    client->auth().onAuthStateChange(&first, [&](const AuthState& s) {
        calledInside = calledInside || insideSubscribe;
        first.states.append(s);
    });
    insideSubscribe = false;
    // Nothing is delivered during the subscribe call itself.
    QVERIFY(first.states.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(first.events(), QList{AuthChangeEvent::initialSession}, waits::kMs);
    // The first delivery came later from the event loop, not from inside the subscription.
    QVERIFY(!calledInside);

    // A handler that throws harms no one else.
    QObject thrower;
    // Every delivery to this handler throws; the checks below show other subscribers still hear
    // every event and the error reaches the log.
    client->auth().onAuthStateChange(&thrower,
                                     [](const AuthState&) { throw std::runtime_error("handler failed"); });

    synctest::await(client->auth().signUp(newEmail(), kPassword));
    remember(*client);
    // initialSession and the signedIn from the sign-up.
    QTRY_COMPARE_WITH_TIMEOUT(first.events().size(), 2, waits::kMs);

    // A later subscriber starts from the latest event, not the first.
    Recorder late;
    // The subscription is kept so it can be cancelled below.
    AuthSubscription lateSubscription = late.follow(client->auth());
    QTRY_COMPARE_WITH_TIMEOUT(late.events(), QList{AuthChangeEvent::signedIn}, waits::kMs);
    // The replayed latest event carries the current session.
    QVERIFY(late.states.first().session);

    // A subscriber whose context is gone, or who cancelled, hears nothing more.
    auto gone = std::make_unique<Recorder>();
    // This recorder is destroyed right away to show that a subscription ends with its context.
    AuthSubscription goneSubscription = gone->follow(client->auth());
    gone.reset();
    QVERIFY(!goneSubscription.isActive());
    // An explicit cancel also stops delivery, checked after the sign-out below.
    lateSubscription.cancel();

    synctest::await(client->auth().signOut());
    QTRY_COMPARE_WITH_TIMEOUT(
        first.events(),
        (QList{AuthChangeEvent::initialSession, AuthChangeEvent::signedIn, AuthChangeEvent::signedOut}),
        waits::kMs);
    // The signedOut event carries no session.
    QVERIFY(!first.states.last().session);
    // Lets any delivery to the cancelled subscriber happen before checking that none did.
    synctest::settle();
    QCOMPARE(late.events(), QList{AuthChangeEvent::signedIn});
    // The throwing handler's message was logged instead of being passed on.
    QVERIFY(std::any_of(m_log.begin(), m_log.end(),
                        [](const auto& l) { return l.second.contains(QStringLiteral("handler failed")); }));
}

void TestSupabaseCloud::resetLinkAfterRestartRaisesPasswordRecovery() {
    QVERIFY(startCloud());
    const QString email = newEmail();
    {
        auto client = startClient(m_cloud->url());
        synctest::await(client->auth().signUp(email, kPassword));
        remember(*client);
        synctest::await(client->auth().signOut());
        // The reset mail is requested while signed out, from the first run of the app.
        synctest::await(client->auth().resetPasswordForEmail(email));
    }
    // The app is restarted before the mail is opened.
    m_prefs->reopen();
    auto client = startClient(m_cloud->url());
    Recorder recorder;
    recorder.follow(client->auth());

    // The link from the latest mail the cloud sent to this address.
    const QUrl link = m_cloud->latestMailLink(email);
    // The link returns to the app through its own scheme, with the reset callback as host and a
    // code.
    QCOMPARE(link.scheme(), QStringLiteral("vaderorovuz"));
    QCOMPARE(link.host(), QStringLiteral("reset-callback"));
    QVERIFY(QUrlQuery(link).hasQueryItem(QStringLiteral("code")));

    // Exchanging the link's code signs in and reports password recovery rather than a plain
    // sign-in.
    QCOMPARE(synctest::await(client->auth().handleDeepLink(link)), DeepLinkResult::passwordRecovery);
    remember(*client);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.events().last(), AuthChangeEvent::passwordRecovery, waits::kMs);
    QVERIFY(recorder.states.last().session);
    QCOMPARE(client->auth().currentUser()->email, email);
    // The stored verifier was removed once the code was exchanged.
    QVERIFY(!m_prefs->read(kVerifierKey)); // used up

    // The same link a second time changes nothing.
    QCOMPARE(synctest::await(client->auth().handleDeepLink(link)), DeepLinkResult::failed);
    // The failed second use leaves the recovered session in place.
    QVERIFY(client->auth().currentSession());

    UserAttributes attributes;
    attributes.password = QStringLiteral("nueva-clave-9");
    // Added before it is used so cleanup() checks the log for the new password as well.
    m_secrets.append(*attributes.password);
    synctest::await(client->auth().updateUser(attributes));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.events().last(), AuthChangeEvent::userUpdated, waits::kMs);

    synctest::await(client->auth().signOut());
    // After the change the old password is refused and the new one works.
    QVERIFY(synctest::failure<AuthException>(client->auth().signInWithPassword(email, kPassword)));
    synctest::await(client->auth().signInWithPassword(email, *attributes.password));
    remember(*client);
}

void TestSupabaseCloud::googleLinkSignsInAndLinksTheIdentity() {
    QVERIFY(startCloud());
    const QString email = newEmail();
    QUrl authorize;
    {
        auto client = startClient(m_cloud->url());
        synctest::await(client->auth().signUp(email, kPassword));
        remember(*client);
        QVERIFY(!client->auth().currentUser()->hasIdentity(QStringLiteral("google")));

        // Returns the authorisation URL and passes it to the URL opener set in makeClient().
        authorize = synctest::await(client->auth().signInWithOAuth(QStringLiteral("google")));
        QCOMPARE(m_opened, QList{authorize});
        QCOMPARE(m_verifierStoredWhenOpened, QList{true}); // stored before the browser opened
        const QUrlQuery query(authorize);
        QCOMPARE(authorize.path(), QStringLiteral("/auth/v1/authorize"));
        QCOMPARE(query.queryItemValue(QStringLiteral("provider")), QStringLiteral("google"));
        QCOMPARE(query.queryItemValue(QStringLiteral("redirect_to"), QUrl::FullyDecoded),
                 QStringLiteral("vaderorovuz://login-callback/"));
        QCOMPARE(query.queryItemValue(QStringLiteral("flow_type")), QStringLiteral("pkce"));
        QCOMPARE(query.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("s256"));
        // A SHA-256 digest in unpadded base64url is 43 characters.
        QCOMPARE(query.queryItemValue(QStringLiteral("code_challenge")).size(), 43);
    }
    // The browser's part: the stand-in page, its form, the redirect.
    const HttpResult page = httpRequest("GET", authorize);
    QCOMPARE(page.status, 200);
    const auto state = QRegularExpression(QStringLiteral("name=\"state\" value=\"([^\"]+)\""))
                           .match(QString::fromUtf8(page.body));
    QVERIFY(state.hasMatch());
    const HttpResult back =
        httpRequest("POST", cloudUrl(QStringLiteral("/auth/v1/google-standin")),
                    {{"Content-Type", "application/x-www-form-urlencoded"}},
                    "state=" + state.captured(1).toUtf8() + "&email=" + QUrl::toPercentEncoding(email));
    // 303 is a redirect; its Location header is the app link the browser would follow.
    QCOMPARE(back.status, 303);
    const QUrl link(QString::fromUtf8(back.location));
    QCOMPARE(link.host(), QStringLiteral("login-callback"));

    // The app was closed meanwhile; the link starts it again, and reaches
    // the deep-link plug-in before the client listens.
    m_prefs->reopen();
    // A messenger and deep-link host separate from the client, fed the link before any client
    // exists.
    plumaris::engine::Messenger messenger;
    plumaris::plugins::DeepLinksHost deepLinks(messenger.host(), {}, {});
    deepLinks.handleLink(link);
    // The client receives the app side of that messenger through options.deepLinks.
    auto client = makeClient(m_cloud->url(), SessionStorage::preferences, messenger.app());
    Recorder recorder;
    recorder.follow(client->auth());
    // Initialised after subscribing so the recorder sees the first event followed by the sign-in
    // from the waiting link.
    synctest::await(client->initialize());
    QTRY_COMPARE_WITH_TIMEOUT(
        recorder.events(), (QList{AuthChangeEvent::initialSession, AuthChangeEvent::signedIn}), waits::kMs);
    remember(*client);
    QCOMPARE(client->auth().currentUser()->email, email);
    // The account signed in by email now also has a Google identity, linked to the same user.
    QVERIFY(client->auth().currentUser()->hasIdentity(QStringLiteral("google")));
    // getUser asks the service, which still lists the email identity.
    QVERIFY(synctest::await(client->auth().getUser()).hasIdentity(QStringLiteral("email")));
}

// pendingSignIn starts a Google sign-in first, so a verifier is waiting when the link arrives.
void TestSupabaseCloud::returnLinksThatCannotBeUsed_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("pendingSignIn");
    QTest::addColumn<DeepLinkResult>("expected");

    // Links that are not for this app's callbacks are ignored; links for them that cannot complete
    // fail.
    QTest::newRow("another site") << "https://example.com/login-callback/?code=abc" << true
                                  << DeepLinkResult::ignored;
    QTest::newRow("another page of ours")
        << "vaderorovuz://settings/?code=abc" << true << DeepLinkResult::ignored;
    // The callback with no code and no error is ignored.
    QTest::newRow("no code") << "vaderorovuz://login-callback/" << true << DeepLinkResult::ignored;
    QTest::newRow("error in fragment")
        << "vaderorovuz://login-callback/"
           "#error=access_denied&error_description=Email+link+is+invalid+or+has+expired"
        << true << DeepLinkResult::failed;
    QTest::newRow("error in query")
        << "vaderorovuz://reset-callback/?error=server_error&error_description=%3Cb%3Ex%3C%2Fb%3E" << false
        << DeepLinkResult::failed;
    // A code arrives but no sign-in was started, so there is no verifier to exchange it with.
    QTest::newRow("nothing pending") << "vaderorovuz://login-callback/?code=abc" << false
                                     << DeepLinkResult::failed;
    QTest::newRow("unknown code") << "vaderorovuz://login-callback/?code=no-such-code" << true
                                  << DeepLinkResult::failed;
    // A 5000-character code.
    QTest::newRow("huge code") << QString(QStringLiteral("vaderorovuz://login-callback/?code=") +
                                          QString(5000, QLatin1Char('x')))
                               << true << DeepLinkResult::failed;
}

// Whatever the link, the client must end with no session and no event beyond the first.
void TestSupabaseCloud::returnLinksThatCannotBeUsed() {
    QFETCH(QString, link);
    QFETCH(bool, pendingSignIn);
    QFETCH(DeepLinkResult, expected);
    QVERIFY(startCloud());
    auto client = startClient(m_cloud->url());
    // Only starts the sign-in; the URL goes to the recorder in m_opened.
    if (pendingSignIn)
        synctest::await(client->auth().signInWithOAuth(QStringLiteral("google")));
    Recorder recorder;
    recorder.follow(client->auth());

    QCOMPARE(synctest::await(client->auth().handleDeepLink(QUrl(link))), expected);
    // Lets any event from the failed link arrive before the checks.
    synctest::settle();
    QVERIFY(!client->auth().currentSession());
    QCOMPARE(recorder.events(), QList{AuthChangeEvent::initialSession});
}

// ---- renewal

void TestSupabaseCloud::expiredTokenIsRenewedOnceBeforeRequests() {
    // Long enough that the renewed token outlives the requests that follow
    // it on a loaded machine; the old one is waited out.
    QVERIFY(startCloud({QStringLiteral("--jwt-expiry"), QStringLiteral("20")}));
    // Automatic renewal is off, so the token is renewed only when a call finds it expired.
    m_autoRefresh = false;
    auto client = startClient(m_cloud->url());
    synctest::await(client->auth().signUp(newEmail(), kPassword));
    remember(*client);
    // One row each that only this teacher's token can see.
    const std::string uid = text(client->auth().currentUser()->id);
    // The upsert takes an array of rows; each table gets one row owned by this user.
    synctest::await(client->from(QStringLiteral("grupos")).upsert(Json::array({row({{"id", "g1"}, {"user_id", uid}})})));
    synctest::await(client->from(QStringLiteral("alumnos")).upsert(Json::array({row({{"id", "a1"}, {"user_id", uid}})})));
    // Kept to prove later that the service refuses it and that renewal replaced it.
    const QString oldToken = client->auth().currentSession()->accessToken;
    Recorder recorder;
    recorder.follow(client->auth());
    // Until the token has run out for the client (which counts from when the
    // answer came) and the service refuses it.
    const QDateTime expiresAt = client->auth().currentSession()->expiresAt;
    // Polls until the client's clock, including the offset, has reached the stored expiry.
    QTRY_VERIFY_WITH_TIMEOUT(QDateTime::currentDateTimeUtc().addSecs(m_clockOffset) >= expiresAt, waits::kMs);
    // Sends the old token straight to the service, bypassing the client; 401 means it is refused.
    const auto refused = [&] {
        return httpRequest("GET", cloudUrl(QStringLiteral("/rest/v1/grupos")),
                           {{"apikey", LocalCloudServer::anonKey().toUtf8()},
                            {"Authorization", "Bearer " + oldToken.toUtf8()}})
                   .status == 401;
    };
    QTRY_VERIFY_WITH_TIMEOUT(refused(), waits::kMs);
    // Renewal requests so far, including any made during sign-up.
    const int tokenRequests = m_cloud->countRequests(QStringLiteral("POST /auth/v1/token"));

    // Three callers at once, all with the expired token.
    auto a = client->from(QStringLiteral("grupos")).rows();
    auto b = client->from(QStringLiteral("alumnos")).rows();
    auto c = client->auth().refreshSession();
    // Each read returns its single row, so each ran with a valid token.
    QCOMPARE(synctest::await(std::move(a)).size(), size_t(1));
    QCOMPARE(synctest::await(std::move(b)).size(), size_t(1));
    // The explicit renewal returns the session in effect afterwards.
    const Session renewed = synctest::await(std::move(c));
    remember(*client);

    QVERIFY(renewed.accessToken != oldToken);
    QCOMPARE(client->auth().currentSession()->accessToken, renewed.accessToken);
    // Exactly one more renewal request: the three callers shared one renewal.
    QCOMPARE(m_cloud->countRequests(QStringLiteral("POST /auth/v1/token")), tokenRequests + 1);
    // Skipping the first replayed event leaves a single tokenRefreshed.
    QTRY_COMPARE_WITH_TIMEOUT(recorder.events().mid(1), QList{AuthChangeEvent::tokenRefreshed}, waits::kMs);
}

void TestSupabaseCloud::sessionIsRenewedBeforeItExpires() {
    // A four-second token with automatic renewal on, so the background renewal comes quickly.
    QVERIFY(startCloud({QStringLiteral("--jwt-expiry"), QStringLiteral("4")}));
    auto client = startClient(m_cloud->url());
    Recorder recorder;
    recorder.follow(client->auth());
    synctest::await(client->auth().signUp(newEmail(), kPassword));
    remember(*client);
    // Kept to show that renewal replaced the refresh token too.
    const QString firstRefresh = client->auth().currentSession()->refreshToken;

    // Waits for at least one background renewal.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(AuthChangeEvent::tokenRefreshed) >= 1, waits::kMs);
    // Called again so the renewed tokens are checked in the log as well.
    remember(*client);
    // The rotated refresh token is what a restart will find.
    const auto stored = parseJson(*m_prefs->read(kSessionKey));
    QVERIFY(stored);
    // The store holds the same refresh token as the session in memory.
    QCOMPARE(textOf(*stored, "refresh_token"), client->auth().currentSession()->refreshToken);
    QVERIFY(client->auth().currentSession()->refreshToken != firstRefresh);
}

// The session is made unusable from outside, then the client's renewal is refused.
void TestSupabaseCloud::refusedRenewalSignsOut() {
    QVERIFY(startCloud());
    auto client = startClient(m_cloud->url());
    synctest::await(client->auth().signUp(newEmail(), kPassword));
    remember(*client);
    Recorder recorder;
    recorder.follow(client->auth());

    // Someone else used the refresh token: the service refuses it now.
    const HttpResult used =
        httpRequest("POST", cloudUrl(QStringLiteral("/auth/v1/token?grant_type=refresh_token")),
                    {{"apikey", LocalCloudServer::anonKey().toUtf8()}, {"Content-Type", "application/json"}},
                    "{\"refresh_token\":\"" + client->auth().currentSession()->refreshToken.toUtf8() + "\"}");
    // The direct request spends the refresh token, so the client's copy is no longer accepted.
    QCOMPARE(used.status, 200);

    // The refusal comes back as an AuthException with status 400.
    const auto e = synctest::failure<AuthException>(client->auth().refreshSession());
    QVERIFY(e);
    QCOMPARE(e->statusCode(), 400);
    // A refused renewal clears the session, raises signedOut and removes the stored copy.
    QVERIFY(!client->auth().currentSession());
    QTRY_COMPARE_WITH_TIMEOUT(recorder.events().last(), AuthChangeEvent::signedOut, waits::kMs);
    QVERIFY(!m_prefs->read(kSessionKey));
}

void TestSupabaseCloud::offlineStartKeepsTheSession() {
    QVERIFY(startCloud());
    QString userId;
    {
        auto client = startClient(m_cloud->url());
        userId = synctest::await(client->auth().signUp(newEmail(), kPassword)).user->id;
        remember(*client);
    }
    // Later, with the token expired and no connection.
    m_clockOffset = 2 * 3600;
    m_prefs->reopen();
    // Built without initialising so the recorder is in place before the first event.
    auto offline = makeClient(closedPortUrl());
    Recorder recorder;
    recorder.follow(offline->auth());
    synctest::await(offline->initialize());
    // Current as soon as initialisation returns.
    QVERIFY(offline->auth().currentSession());
    QCOMPARE(offline->auth().currentUser()->id, userId);

    QTRY_VERIFY_WITH_TIMEOUT(!recorder.states.isEmpty(), waits::kMs);
    QCOMPARE(recorder.states.first().event, AuthChangeEvent::initialSession);
    QVERIFY(recorder.states.first().session);
    // Waits until some log line contains "renovar"; afterwards the session must still be there and
    // no signedOut raised.
    QTRY_VERIFY_WITH_TIMEOUT(
        std::any_of(m_log.begin(), m_log.end(),
                    [](const auto& l) { return l.second.contains(QStringLiteral("renovar")); }),
        waits::kMs);
    QVERIFY(offline->auth().currentSession());
    QCOMPARE(recorder.count(AuthChangeEvent::signedOut), 0);

    // A request finds no connection; the session stays.
    QVERIFY(synctest::failure<NetworkException>(offline->from(QStringLiteral("grupos")).rows()));
    QVERIFY(offline->auth().currentSession());
    QVERIFY(m_prefs->read(kSessionKey));
    // Destroyed before reopen() replaces the store client it was built with.
    offline.reset();

    // Back online, the stored session is renewed in the background.
    m_prefs->reopen();
    auto online = makeClient(m_cloud->url());
    Recorder again;
    again.follow(online->auth());
    synctest::await(online->initialize());
    // Initialisation returns with the stored session, and a background renewal follows.
    QTRY_COMPARE_WITH_TIMEOUT(again.events(),
                              (QList{AuthChangeEvent::initialSession, AuthChangeEvent::tokenRefreshed}),
                              waits::kMs);
    remember(*online);
    QCOMPARE(online->auth().currentUser()->id, userId);
}

void TestSupabaseCloud::signOutOfflineStillClears() {
    QVERIFY(startCloud());
    {
        auto client = startClient(m_cloud->url());
        synctest::await(client->auth().signUp(newEmail(), kPassword));
        remember(*client);
    }
    // A new run over the same folder finds the stored session.
    m_prefs->reopen();
    // Offline from the start: the session comes from the store alone.
    auto offline = startClient(closedPortUrl());
    QVERIFY(offline->auth().currentSession());
    Recorder recorder;
    recorder.follow(offline->auth());

    // The session is cleared locally even though the service cannot be reached.
    synctest::await(offline->auth().signOut()); // does not throw
    QVERIFY(!offline->auth().currentSession());
    QTRY_COMPARE_WITH_TIMEOUT(recorder.events().last(), AuthChangeEvent::signedOut, waits::kMs);
    QVERIFY(!m_prefs->read(kSessionKey));
    offline.reset();

    // A further run finds nothing to restore, showing the stored copy was removed.
    m_prefs->reopen();
    auto restarted = startClient(closedPortUrl());
    QVERIFY(!restarted->auth().currentSession());
}

void TestSupabaseCloud::credentialStoreThatDoesNotAnswerFallsBackOnce() {
    QVERIFY(startCloud());
    // No session bus: the credential store cannot answer.
    const QByteArray savedBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // Points the session bus at a path that does not exist.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/plumaris-test-bus");
    // Shorter than the default three seconds, so each attempt gives up sooner.
    m_keychainTimeout = 1500ms;
    // Counts warning-level lines that mention "almacén de credenciales".
    auto warnings = [this] {
        return std::count_if(m_log.begin(), m_log.end(), [](const auto& l) {
            return l.first == ClientLogLevel::warning &&
                   l.second.contains(QStringLiteral("almacén de credenciales"));
        });
    };
    {
        auto client = startClient(m_cloud->url(), SessionStorage::keychain);
        const QString email = newEmail();
        synctest::await(client->auth().signUp(email, kPassword));
        remember(*client);
        synctest::await(client->auth().signOut());
        synctest::await(client->auth().signInWithPassword(email, kPassword));
        remember(*client);
        // One warning over sign-up, sign-out and sign-in: the store was tried once in this run,
        // not on every write.
        QCOMPARE(warnings(), 1);
        // The session was written to the preference store instead.
        QVERIFY(m_prefs->read(kSessionKey));
    }
    m_prefs->reopen();
    // The new run restores the session from the preference store and warns once more.
    auto restarted = startClient(m_cloud->url(), SessionStorage::keychain);
    QVERIFY(restarted->auth().currentSession());
    QCOMPARE(warnings(), 2); // one for each run
    // isNull tells an unset variable from one set to an empty value.
    if (savedBus.isNull())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", savedBus);
}

// ---- tables

void TestSupabaseCloud::profileRowInsertSelectUpdate() {
    QVERIFY(startCloud());
    auto client = startClient(m_cloud->url());
    synctest::await(client->auth().signUp(newEmail(), kPassword));
    remember(*client);
    const QString userId = client->auth().currentUser()->id;
    // The columns are listed in this order to check that the answer keeps it.
    const QString columns = QStringLiteral("nombres, apellido_paterno, genero");
    // A new query on every call, since each call is used once.
    auto profile = [&] {
        return client->from(QStringLiteral("perfiles_maestros"))
            .select(columns)
            .eq(QStringLiteral("user_id"), userId);
    };

    // Nothing yet: maybeSingle gives an empty result for zero rows.
    QVERIFY(!synctest::await(profile().maybeSingle()));

    // select() before insert asks for the inserted row back.
    const Json inserted = synctest::await(client->from(QStringLiteral("perfiles_maestros"))
                                  .select()
                                  .insert(row({{"user_id", text(userId)},
                                               {"nombres", "María"},
                                               {"apellido_paterno", "López"},
                                               {"apellido_materno", ""},
                                               {"fecha_nacimiento", "1985-03-07"},
                                               {"telefono", "9981234567"},
                                               {"genero", "femenino"},
                                               {"created_at", "2026-03-05T10:00:00.000"},
                                               {"updated_at", "2026-03-05T10:00:00.001"}})));
    QCOMPARE(inserted.size(), size_t(1));
    // The date column comes back as text in the same form.
    QCOMPARE(str(inserted[0]["fecha_nacimiento"]), QStringLiteral("1985-03-07"));

    const auto found = synctest::await(profile().maybeSingle());
    QVERIFY(found);
    // Exactly the columns asked for, in their order.
    QCOMPARE(jsonToText(*found),
             QStringLiteral(R"({"nombres":"María","apellido_paterno":"López","genero":"femenino"})"));

    // The filter is set before update, limiting the change to this user's row.
    synctest::await(client->from(QStringLiteral("perfiles_maestros"))
            .eq(QStringLiteral("user_id"), userId)
            .update(row({{"nombres", "María José"}, {"updated_at", "2026-03-06T09:00:00.000"}})));
    QCOMPARE(str((*synctest::await(profile().maybeSingle()))["nombres"]), QStringLiteral("María José"));

    // One profile per teacher.
    const auto duplicate =
        synctest::failure<PostgrestException>(client->from(QStringLiteral("perfiles_maestros"))
                                        .insert(row({{"user_id", text(userId)}, {"nombres", "Otra"}})));
    QVERIFY(duplicate);
    // The duplicate insert fails with the database error code.
    QCOMPARE(duplicate->code(), QStringLiteral("23505"));

    // An update without a filter never leaves the machine.
    const int patches = m_cloud->countRequests(QStringLiteral("PATCH /rest/v1/perfiles_maestros"));
    // An unfiltered update fails as a SupabaseException, but not as a PostgrestException.
    const auto unfiltered = synctest::failure<SupabaseException>(
        client->from(QStringLiteral("perfiles_maestros")).update(row({{"nombres", "X"}})));
    QVERIFY(unfiltered);
    QVERIFY(!dynamic_cast<const PostgrestException*>(&*unfiltered));
    // The count is unchanged, so the refusal happened in the client.
    QCOMPARE(m_cloud->countRequests(QStringLiteral("PATCH /rest/v1/perfiles_maestros")), patches);
}

void TestSupabaseCloud::accessRulesRefuseWithTheDatabaseCode() {
    QVERIFY(startCloud());
    // Two clients with memory storage keep two separate sessions without sharing the preference
    // store.
    auto a = startClient(m_cloud->url(), SessionStorage::memory);
    auto b = startClient(m_cloud->url(), SessionStorage::memory);
    synctest::await(a->auth().signUp(newEmail(), kPassword));
    synctest::await(b->auth().signUp(newEmail(), kPassword));
    remember(*a);
    remember(*b);
    const std::string idA = text(a->auth().currentUser()->id);
    const std::string idB = text(b->auth().currentUser()->id);
    const Json groupOfA = row({{"id", "g-a"},
                               {"centro_trabajo_id", "c1"},
                               {"grado", "1"},
                               {"grupo_letra", "A"},
                               {"ciclo_escolar", "2026-2027"},
                               {"is_deleted", false},
                               {"user_id", idA},
                               {"updated_at", "2026-03-05T10:00:00Z"}});
    // Stored by its owner, so the write succeeds.
    synctest::await(a->from(QStringLiteral("grupos")).upsert(Json::array({groupOfA})));

    struct Case {
        const char* name;
        SupabaseClient* client;
        Json rowToWrite;
        int status;
    };
    // Same id as a's row but claiming b as owner, written by b.
    Json overOthers = groupOfA;
    overOthers["user_id"] = idB;
    // A new id owned by a, written by b.
    Json forOthers = groupOfA;
    forOthers["id"] = "g-b";
    const std::vector<Case> cases{
        {"upsert over another teacher's row", b.get(), overOthers, 403},
        {"row for another teacher", b.get(), forOthers, 403},
    };
    // Each case writes with b's token and must be refused with code 42501 and the status given in
    // the case.
    for (const Case& c : cases) {
        const auto e = synctest::failure<PostgrestException>(
            c.client->from(QStringLiteral("grupos")).upsert(Json::array({c.rowToWrite})));
        QVERIFY2(e, c.name);
        QCOMPARE(e->code(), QStringLiteral("42501"));
        QCOMPARE(e->statusCode(), c.status);
        QVERIFY(e->message().contains(QStringLiteral("row-level security")));
        // The code is also part of what().
        QVERIFY(QString::fromUtf8(e->what()).contains(QStringLiteral("42501")));
    }
    // Signed out, the public key alone may not write.
    synctest::await(b->auth().signOut());
    // Without a session the client sends only the public key, and the insert is refused.
    const auto anonymous = synctest::failure<PostgrestException>(b->from(QStringLiteral("grupos")).insert(forOthers));
    QVERIFY(anonymous);
    QCOMPARE(anonymous->code(), QStringLiteral("42501"));

    // Each sees only their own rows.
    synctest::await(b->auth().signInWithPassword(QStringLiteral("docente%1@escuela.mx").arg(m_emails), kPassword));
    remember(*b);
    // b's writes were all refused and a's row is hidden from b, so b sees nothing while a sees its
    // one row.
    QCOMPARE(synctest::await(b->from(QStringLiteral("grupos")).rows()).size(), size_t(0));
    QCOMPARE(synctest::await(a->from(QStringLiteral("grupos")).rows()).size(), size_t(1));
}

void TestSupabaseCloud::upsertMatchesRowsOnId() {
    QVERIFY(startCloud());
    auto client = startClient(m_cloud->url());
    synctest::await(client->auth().signUp(newEmail(), kPassword));
    remember(*client);
    const std::string uid = text(client->auth().currentUser()->id);
    // Builds a full student row, then overwrites or adds the keys in extra.
    auto student = [&](const char* id, Json extra) {
        Json r = row({{"id", id},
                      {"grupo_id", "g1"},
                      {"apellido_paterno", "Pérez"},
                      {"nombres", "Ana"},
                      {"genero", "femenino"},
                      {"is_deleted", false},
                      {"user_id", uid},
                      {"updated_at", "2026-03-05T10:00:00Z"}});
        for (auto it = extra.begin(); it != extra.end(); ++it)
            r[it.key()] = it.value();
        return r;
    };
    // The second row lacks "edad": the union of keys is sent, so both land.
    synctest::await(client->from(QStringLiteral("alumnos"))
            .upsert(Json::array({student("a1", row({{"edad", 12}})), student("a2", Json::object())})));
    // a1 already exists, so it is updated; a3 is new.
    synctest::await(client->from(QStringLiteral("alumnos"))
            .upsert(Json::array({student("a1", row({{"edad", 13}, {"nombres", "Ana Sofía"}})),
                                 student("a3", row({{"edad", 14}}))})));
    // Three rows: a1, a2 and a3.
    const Json rows = synctest::await(client->from(QStringLiteral("alumnos")).fetchAll());
    QCOMPARE(rows.size(), size_t(3));
    QCOMPARE(str(rows[0]["id"]), QStringLiteral("a1"));
    QCOMPARE(str(rows[0]["nombres"]), QStringLiteral("Ana Sofía"));
    QCOMPARE(jsonToText(rows[0]["edad"]), QStringLiteral("13")); // an integer stays an integer
    // a2 never had "edad", so it is null.
    QVERIFY(rows[1]["edad"].is_null());
    QCOMPARE(str(rows[2]["id"]), QStringLiteral("a3"));

    // A row that leaves out a column with a default (is_deleted, not null)
    // takes the default instead of a null the table refuses.
    Json withoutFlag = student("a4", Json::object());
    // a4 is sent without is_deleted.
    withoutFlag.erase("is_deleted");
    synctest::await(client->from(QStringLiteral("alumnos"))
            .upsert(Json::array({student("a5", row({{"is_deleted", true}})), withoutFlag})));
    // Asks for only id and is_deleted of a4 and a5, ordered by id.
    const Json flagged = synctest::await(client->from(QStringLiteral("alumnos")).select(QStringLiteral("id, is_deleted"))
            .in(QStringLiteral("id"), QStringList{QStringLiteral("a4"), QStringLiteral("a5")}).order(QStringLiteral("id")).fetchAll());
    QCOMPARE(jsonToText(flagged), QStringLiteral(R"([{"id":"a4","is_deleted":false},{"id":"a5","is_deleted":true}])"));

    // Grades come back as reals.
    synctest::await(client->from(QStringLiteral("calificaciones"))
            .upsert(Json::array({row({{"id", "c1"},
                                      {"evidencia_id", "e1"},
                                      {"alumno_id", "a1"},
                                      {"valor", 8.5},
                                      {"observacion", nullptr},
                                      {"user_id", uid},
                                      {"updated_at", "2026-03-05T10:00:00Z"}})})));
    QCOMPARE(jsonToText(synctest::await(
                 client->from(QStringLiteral("calificaciones")).select(QStringLiteral("valor")).single())),
             QStringLiteral(R"({"valor":8.5})"));

    // Nothing to send, nothing sent.
    const int posts = m_cloud->countRequests(QStringLiteral("POST /rest/v1/alumnos"));
    // An empty array sends no request.
    synctest::await(client->from(QStringLiteral("alumnos")).upsert(Json::array()));
    QCOMPARE(m_cloud->countRequests(QStringLiteral("POST /rest/v1/alumnos")), posts);

    // Two rows where at most one is expected is an error, not the first row.
    const auto many = synctest::failure<PostgrestException>(client->from(QStringLiteral("alumnos"))
                                                      .eq(QStringLiteral("grupo_id"), QStringLiteral("g1"))
                                                      .maybeSingle());
    QVERIFY(many);
    // Five matches give this error code instead of the first row.
    QCOMPARE(many->code(), QStringLiteral("PGRST116"));
}

void TestSupabaseCloud::filterValuesReachTheServiceVerbatim() {
    QVERIFY(startCloud());
    auto client = startClient(m_cloud->url());
    synctest::await(client->auth().signUp(newEmail(), kPassword));
    remember(*client);
    const std::string uid = text(client->auth().currentUser()->id);
    // Plus signs, spaces, ampersands, equals signs, parentheses, commas, quotes and a percent
    // sign: characters with meaning in a URL query or a comma-separated value list.
    const QStringList names{QStringLiteral("a+b&c=d"), QStringLiteral("a b&c=d"),
                            QStringLiteral("Ñandú (x), \"y\""), QStringLiteral("100%")};
    Json rows = Json::array();
    // Ids r0 to r3 follow the order of names.
    for (int i = 0; i < names.size(); ++i) {
        rows.push_back(row({{"id", text(QStringLiteral("r%1").arg(i))},
                            {"grupo_id", "g"},
                            {"nombre", text(names[i])},
                            {"campo_formativo", "Lenguajes"},
                            {"porcentaje", 25},
                            {"deleted_at", nullptr},
                            {"user_id", uid},
                            {"updated_at", "2026-03-05T10:00:00Z"}}));
    }
    synctest::await(client->from(QStringLiteral("rasgos_evaluacion")).upsert(rows));
    // Each name must find exactly its own row through an equality filter.
    for (const QString& name : names) {
        const auto found = synctest::await(client->from(QStringLiteral("rasgos_evaluacion"))
                                   .eq(QStringLiteral("nombre"), name)
                                   .maybeSingle());
        QVERIFY2(found, qPrintable(name));
        QCOMPARE(QString::fromStdString((*found)["nombre"].get<std::string>()), name);
    }
    // The list filter with names[0] and names[2] matches r0 and r2; ordered by id, r2 is second.
    const Json some = synctest::await(client->from(QStringLiteral("rasgos_evaluacion"))
                              .in(QStringLiteral("nombre"), {names[0], names[2]})
                              .order(QStringLiteral("id"))
                              .rows());
    QCOMPARE(some.size(), size_t(2));
    QCOMPARE(str(some[1]["id"]), QStringLiteral("r2"));
}

void TestSupabaseCloud::pagingPastTheRowCapInAStableOrder() {
    // The cloud returns at most five rows per request.
    QVERIFY(startCloud({QStringLiteral("--max-rows"), QStringLiteral("5")}));
    auto client = startClient(m_cloud->url());
    synctest::await(client->auth().signUp(newEmail(), kPassword));
    remember(*client);
    const std::string uid = text(client->auth().currentUser()->id);

    QStringList ids;
    // Zero-padded ids "as-00" to "as-11", so text order matches number order.
    for (int i = 0; i < 12; ++i)
        ids.append(QStringLiteral("as-%1").arg(i, 2, 10, QLatin1Char('0')));
    QStringList shuffled = ids;
    // A fixed seed gives the same shuffled insert order on every run.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    Json rows = Json::array();
    for (const QString& id : shuffled) {
        // The date cycles over three days by id number mod 3: as-00 gets 2026-03-10, as-01 gets
        // 2026-03-11 and as-05 gets 2026-03-12.
        rows.push_back(row({{"id", text(id)},
                            {"grupo_id", "g"},
                            {"alumno_id", "a"},
                            {"fecha", text(QStringLiteral("2026-03-%1").arg(10 + id.right(2).toInt() % 3))},
                            {"estado", "presente"},
                            {"user_id", uid},
                            {"updated_at", "2026-03-05T10:00:00Z"}}));
    }
    // All twelve rows in one write; the cap limits rows read, not rows written.
    synctest::await(client->from(QStringLiteral("asistencias")).upsert(rows));

    // One plain request stops at the cap.
    QCOMPARE(synctest::await(client->from(QStringLiteral("asistencias")).rows()).size(), size_t(5));

    // Rows 5 to 9 of the id order, with the total count asked for.
    const PostgrestResponse page = synctest::await(client->from(QStringLiteral("asistencias"))
                                           .order(QStringLiteral("id"))
                                           .range(5, 9)
                                           .count(CountOption::exact)
                                           .get());
    QCOMPARE(page.data.size(), size_t(5));
    QVERIFY(page.range);
    QCOMPARE(page.range->first, qint64(5));
    QCOMPARE(page.range->last, qint64(9));
    // Twelve rows in all, though the page holds five.
    QCOMPARE(page.range->total.value_or(-1), qint64(12));
    // as-05 is the sixth id in order, so it opens a page starting at 5.
    QCOMPARE(str(page.data[0]["id"]), QStringLiteral("as-05"));

    auto idsOf = [](const Json& list) {
        QStringList out;
        for (const Json& r : list)
            out.append(QString::fromStdString(r["id"].get<std::string>()));
        return out;
    };
    // Pages larger than the cap, and smaller: every row once, in order.
    QCOMPARE(idsOf(synctest::await(client->from(QStringLiteral("asistencias")).fetchAll(100))), ids);
    QCOMPARE(idsOf(synctest::await(client->from(QStringLiteral("asistencias")).fetchAll(4))), ids);

    // A non-unique sort key is made stable by the key after it.
    const Json byDate = synctest::await(client->from(QStringLiteral("asistencias"))
                                .order(QStringLiteral("fecha"), false)
                                .order(QStringLiteral("id"))
                                .fetchAll(3));
    // ids is already in id order and stable_sort keeps that within equal dates: as-02, as-05,
    // as-08 and as-11 come first, then as-01, as-04, as-07, as-10, then the rest.
    QStringList expected = ids;
    std::stable_sort(expected.begin(), expected.end(), [](const QString& x, const QString& y) {
        return x.right(2).toInt() % 3 > y.right(2).toInt() % 3;
    });
    QCOMPARE(idsOf(byDate), expected);
}

void TestSupabaseCloud::tablesWithoutConnection() {
    // No cloud is started; the client points at closedPortUrl().
    auto client = startClient(closedPortUrl());
    QVERIFY(synctest::failure<NetworkException>(client->from(QStringLiteral("grupos")).rows()));
    QVERIFY(synctest::failure<NetworkException>(
        client->from(QStringLiteral("grupos")).upsert(Json::array({row({{"id", "x"}})}))));
    // The missing connection is not reported as a database error.
    QVERIFY(!synctest::failure<PostgrestException>(client->from(QStringLiteral("grupos")).rows()));
}

// ---- storage

void TestSupabaseCloud::storageReplacesAndDownloads() {
    const QString sample = QStringLiteral(PLUMARIS_SAMPLES_DIR "/videoteca_completa.json");
    // The sample file is loaded into the cloud's storage when the cloud starts.
    QVERIFY(startCloud({QStringLiteral("--load-videoteca"), sample}));
    auto client = startClient(m_cloud->url());
    synctest::await(client->auth().signUp(newEmail(), kPassword));
    remember(*client);
    const QString uid = client->auth().currentUser()->id;
    const StorageBucket appData = client->storage().from(QStringLiteral("app_data"));
    // Under a folder named after the user's id, one the user may write.
    const QString path = QStringLiteral("error_reports/") + uid + QStringLiteral("/plumaris_2026-03-05.log");

    // The key returned ends with the path given.
    const QString key =
        synctest::await(appData.upload(path, "primera versión\n", QStringLiteral("text/plain;charset=UTF-8")));
    QVERIFY(key.endsWith(path));
    QCOMPARE(synctest::await(appData.download(path)), QByteArray("primera versión\n"));
    // Uploading to the same path again replaces the contents.
    synctest::await(appData.upload(path, "segunda versión\n", QStringLiteral("text/plain;charset=UTF-8")));
    QCOMPARE(synctest::await(appData.download(path)), QByteArray("segunda versión\n"));

    const auto duplicate =
        synctest::failure<StorageException>(appData.upload(path, "x", QStringLiteral("text/plain"), false));
    QVERIFY(duplicate);
    QVERIFY2(duplicate->message().contains(QStringLiteral("already exists")),
             qPrintable(duplicate->message()));
    const auto foreign =
        synctest::failure<StorageException>(appData.upload(QStringLiteral("error_reports/otro-docente/x.log"), "x"));
    QVERIFY(foreign);
    // Downloading a path with no file fails.
    QVERIFY(synctest::failure<StorageException>(
        appData.download(QStringLiteral("error_reports/") + uid + QStringLiteral("/no-existe.log"))));

    QFile file(sample);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file downloaded matches the sample loaded at start, byte for byte.
    QCOMPARE(synctest::await(client->storage()
                     .from(QStringLiteral("videoteca"))
                     .download(QStringLiteral("videoteca_completa.json"))),
             file.readAll());

    // A client with no connection gets a network failure for the same download.
    auto offline = startClient(closedPortUrl(), SessionStorage::memory);
    QVERIFY(synctest::failure<NetworkException>(offline->storage()
                                          .from(QStringLiteral("videoteca"))
                                          .download(QStringLiteral("videoteca_completa.json"))));
}

// Runs the tests with a QCoreApplication and no GUI, which gives the event loop that delivery,
// renewal and the sockets rely on.
QTEST_GUILESS_MAIN(TestSupabaseCloud)
#include "tst_supabase_cloud.moc"
