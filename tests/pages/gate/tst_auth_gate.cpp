/*
 * Drives AuthGate against a local cloud server. Each test builds an AccountFixture, checks that
 * its cloud is ready, signs up a teacher, may insert a profile row and seed preferences, then
 * shows the gate and waits for a screen. The checks cover the screen reached, how many profile
 * lookups started, the cached profile status and record owner in preferences, and the school
 * uploads counted from the requests the server recorded. SyncService is reset before each test,
 * and takeRequests empties the server's log just before the steps whose requests are counted.
 */
#include "fixtures/gate_test_support.h"

#include "pages/dashboard/dashboard_page.h"
#include "pages/gate/gate_waiting_page.h"
#include "pages/account/perfil_setup_page.h"
#include "pages/account/update_password_page.h"
#include "services/preferences_service.h"
#include "widgets/busy_button.h"

#include <QTest>

using namespace gatetest;
using Screen = AuthGate::Screen;

// The Screen enum is used as a data column and with QFETCH, so it needs a metatype.
Q_DECLARE_METATYPE(AuthGate::Screen)

class TestAuthGate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { installAccountLook(); }
    // Clears sync state so that uploads from one test do not leak into the next.
    void init() { SyncService::resetForTesting(); }

    void routesBySessionAndProfile_data();
    void routesBySessionAndProfile();
    void withoutSessionShowsSignIn();
    void eventsDuringACheckStartNoSecondLookup();
    void recoveryWhileTheDashboardIsShown();
    void eventsAfterTheGateIsGoneAreIgnored();
    void sessionOfAnotherTeacherWipesTheRecord_data();
    void sessionOfAnotherTeacherWipesTheRecord();
    void waitingScreenShot();
};

// Two rows for one teacher, or a column that is not text, cannot come from
// the cloud: user_id is unique and the columns are typed.
enum class Cloud { rowOfProfile, noRow, offline };
Q_DECLARE_METATYPE(Cloud)

void TestAuthGate::routesBySessionAndProfile_data() {
    QTest::addColumn<Cloud>("cloud");
    QTest::addColumn<QString>("stored"); // profile_status_cache before; empty: none
    QTest::addColumn<Screen>("expected");
    QTest::addColumn<QString>("storedAfter");
    // -1 means the upload count is not checked, as in every offline row.
    QTest::addColumn<int>("uploads"); // of the schools table

    // A profile row wins over any cached status: the cache becomes profileReady and the schools
    // are uploaded once.
    QTest::newRow("a row: dashboard and one upload") << Cloud::rowOfProfile << "" << Screen::dashboard << "profileReady" << 1;
    QTest::newRow("a row overrides a stale needsProfile")
        << Cloud::rowOfProfile << "needsProfile" << Screen::dashboard << "profileReady" << 1;
    // No row rewrites the cache to needsProfile even if it said profileReady, and nothing is
    // uploaded.
    QTest::newRow("no row: profile setup") << Cloud::noRow << "profileReady" << Screen::profileSetup << "needsProfile" << 0;
    // Offline, the cached status decides: needsProfile leads to setup, and anything else,
    // including nothing or unknown text, leads to the dashboard with the cache left as it was.
    QTest::newRow("offline after needsProfile") << Cloud::offline << "needsProfile" << Screen::profileSetup << "needsProfile" << -1;
    QTest::newRow("offline after profileReady") << Cloud::offline << "profileReady" << Screen::dashboard << "profileReady" << -1;
    QTest::newRow("offline, nothing stored") << Cloud::offline << "" << Screen::dashboard << "" << -1;
    QTest::newRow("offline, unknown text stored") << Cloud::offline << "quizá" << Screen::dashboard << "quizá" << -1;
}

void TestAuthGate::routesBySessionAndProfile() {
    QFETCH(Cloud, cloud);
    QFETCH(QString, stored);
    QFETCH(Screen, expected);
    QFETCH(QString, storedAfter);
    QFETCH(int, uploads);

    AccountFixture f;
    QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
    const QString userId = f.cloud.signUpTeacher();
    QVERIFY(!userId.isEmpty());
    if (cloud == Cloud::rowOfProfile)
        insertProfile(f.cloud, userId);
    if (!stored.isEmpty())
        f.ui.store(ProfileCheck::profileStatusKey, stored);
    f.ui.store(kSchools, schoolsText());
    // The server is killed after setup, so only the gate's lookup finds it down.
    if (cloud == Cloud::offline)
        f.cloud.server().kill();
    // Empties the request log so the counts cover only what happens after the gate appears.
    f.cloud.server().takeRequests();

    QPointer<AuthGate> gate = showGate(f);
    // A session is there: the lookup starts at once, behind the waiting screen.
    QCOMPARE(gate->screen(), Screen::waiting);
    QVERIFY(gate->isChecking());
    QVERIFY(waitForScreen(gate, expected));
    QVERIFY(!gate->isChecking());
    QCOMPARE(gate->checksStarted(), 1);
    // value_or maps a missing key to "", which matches the empty expected rows.
    QCOMPARE(f.ui.prefs().getString(ProfileCheck::profileStatusKey).value_or(QString()), storedAfter);
    if (expected == Screen::dashboard)
        QVERIFY(qobject_cast<DashboardPage*>(gate->currentScreen()));
    else
        QVERIFY(qobject_cast<PerfilSetupPage*>(gate->currentScreen()));

    if (cloud == Cloud::rowOfProfile) {
        QCOMPARE(PreferencesService::getMaestroShortName(), QStringLiteral("Ana López"));
        QCOMPARE(PreferencesService::getMaestroGender(), QStringLiteral("femenino"));
    } else {
        // Without a profile row, the default short name is expected.
        QCOMPARE(PreferencesService::getMaestroShortName(), QStringLiteral("Maestro(a)"));
    }
    if (uploads >= 0) {
        // Uploads are counted only after sync finishes and a short settle.
        QVERIFY(waitFor([] { return !SyncService::isSyncing(); }));
        settle(100);
        QCOMPARE(f.requests(QStringLiteral("POST /rest/v1/centros_trabajo")).size(), uploads);
    }
}

void TestAuthGate::withoutSessionShowsSignIn() {
    AccountFixture f;
    QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
    QPointer<AuthGate> gate = showGate(f);
    // Without a session the gate shows sign-in, stays there, and starts no check.
    QCOMPARE(gate->screen(), Screen::login);
    settle(100);
    QCOMPARE(gate->screen(), Screen::login);
    QCOMPARE(gate->checksStarted(), 0);

    // Signing in from there: the check, then the profile setup; signing out
    // clears the outcome and goes back to the sign-in screen.
    QVERIFY(!f.cloud.signUpTeacher().isEmpty());
    QVERIFY(waitForScreen(gate, Screen::profileSetup));
    QCOMPARE(gate->profileStatus(), std::optional(ProfileStatus::needsProfile));
    f.cloud.signOut();
    QVERIFY(waitForScreen(gate, Screen::login));
    // Signing out clears the cached outcome and leaves no check running.
    QVERIFY(!gate->profileStatus());
    QVERIFY(!gate->isChecking());
}

void TestAuthGate::eventsDuringACheckStartNoSecondLookup() {
    AccountFixture f;
    QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
    const QString userId = f.cloud.signUpTeacher();
    insertProfile(f.cloud, userId);
    f.cloud.server().takeRequests();

    QPointer<AuthGate> gate = showGate(f);
    QVERIFY(gate->isChecking());
    // A renewal and a profile change while the lookup runs.
    synctest::Pending<plumaris::supabase::Session> refreshed(f.cloud.client().auth().refreshSession());
    plumaris::supabase::UserAttributes attributes;
    attributes.data = Json{{"tema", "azul"}};
    synctest::Pending<plumaris::supabase::User> updated(f.cloud.client().auth().updateUser(attributes));
    refreshed.wait();
    updated.wait();
    QVERIFY(waitForScreen(gate, Screen::dashboard));
    // And once the outcome is known.
    synctest::await(f.cloud.client().auth().refreshSession());
    settle(200);
    QCOMPARE(gate->screen(), Screen::dashboard);
    QCOMPARE(gate->checksStarted(), 1);
    QCOMPARE(f.requests(QStringLiteral("GET /rest/v1/perfiles_maestros")).size(), 1);
}

void TestAuthGate::recoveryWhileTheDashboardIsShown() {
    AccountFixture f;
    QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
    // A random suffix keeps the address unique for each run.
    const QString email = QStringLiteral("recupera-%1@escuela.mx").arg(QUuid::createUuid().toString(QUuid::Id128).left(10));
    const QString userId = f.cloud.signUpTeacher(email);
    insertProfile(f.cloud, userId);
    QPointer<AuthGate> gate = showGate(f);
    QVERIFY(waitForScreen(gate, Screen::dashboard));

    synctest::await(f.cloud.client().auth().resetPasswordForEmail(email));
    const QUrl link = mailLink(f.cloud.server(), email);
    QVERIFY(link.isValid());
    // Empties the log so the GET count below covers only recovery and the password update.
    f.cloud.server().takeRequests();
    // Opening the mailed link is reported as password recovery, and the gate switches to the
    // password screen.
    QCOMPARE(synctest::await(f.cloud.client().auth().handleDeepLink(link)),
             plumaris::supabase::DeepLinkResult::passwordRecovery);
    QVERIFY(waitForScreen(gate, Screen::updatePassword));
    QVERIFY(gate->isPasswordRecovery());

    auto* page = qobject_cast<UpdatePasswordPage*>(gate->currentScreen());
    QVERIFY(page);
    typeInto(page->passwordField(), QStringLiteral("otra-clave-456"));
    click(page->updateButton());
    // After the update the gate returns to the dashboard without a new lookup: still one check and
    // no profile GET.
    QVERIFY(waitForScreen(gate, Screen::dashboard));
    QVERIFY(!gate->isPasswordRecovery());
    settle(200);
    QCOMPARE(gate->checksStarted(), 1);
    QCOMPARE(f.requests(QStringLiteral("GET /rest/v1/perfiles_maestros")).size(), 0);
}

void TestAuthGate::eventsAfterTheGateIsGoneAreIgnored() {
    AccountFixture f;
    QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
    const QString userId = f.cloud.signUpTeacher();
    insertProfile(f.cloud, userId);
    QPointer<AuthGate> old = showGate(f);
    // Restarted while the old gate's lookup is still on its way.
    Routes::restartAtGate(old);
    QTRY_VERIFY_WITH_TIMEOUT(!old, waits::kMs);
    QPointer<AuthGate> fresh = rootGate(f);
    QVERIFY(fresh);
    QVERIFY(waitForScreen(fresh, Screen::dashboard));
    f.cloud.signOut();
    QVERIFY(waitForScreen(fresh, Screen::login));
    // A depth of 1 after signing out shows that nothing from the old gate pushed a screen.
    QCOMPARE(f.ui.navigator->depth(), 1);
}

void TestAuthGate::sessionOfAnotherTeacherWipesTheRecord_data() {
    // An empty owner means no owner key is stored; "self" is replaced by the signing-in teacher's
    // id.
    QTest::addColumn<QString>("owner"); // stored before; "self" for the teacher signing in
    QTest::addColumn<bool>("whileShown"); // the other teacher signs in while the dashboard is shown
    QTest::addColumn<bool>("wiped");
    QTest::newRow("another owner at start") << "another-teacher" << false << true;
    QTest::newRow("another teacher signs in on the dashboard") << "" << true << true;
    QTest::newRow("the same teacher keeps the record") << "self" << false << false;
    QTest::newRow("no owner yet: taken over") << "" << false << false;
}

void TestAuthGate::sessionOfAnotherTeacherWipesTheRecord() {
    QFETCH(QString, owner);
    QFETCH(bool, whileShown);
    QFETCH(bool, wiped);

    AccountFixture f;
    QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
    QString userId = f.cloud.signUpTeacher();
    insertProfile(f.cloud, userId);
    if (!owner.isEmpty())
        f.ui.store(ProfileCheck::recordOwnerKey, owner == QLatin1String("self") ? userId : owner);
    f.ui.store(kSchools, schoolsText());
    // The stored first name shows whether a wipe cleared the teacher's preferences.
    f.ui.store(PreferencesService::keyNombres, QStringLiteral("Beatriz"));

    QPointer<AuthGate> gate = showGate(f);
    if (whileShown) {
        QVERIFY(waitForScreen(gate, Screen::dashboard));
        QVERIFY(waitFor([] { return !SyncService::isSyncing(); }));
        // A settings screen on top shows the old record too.
        f.ui.navigator->push(new QWidget);
        f.cloud.server().takeRequests();
        // The new sign-up has no profile row, so it ends on profile setup.
        userId = f.cloud.signUpTeacher(); // replaces the session: another teacher
        QVERIFY(!userId.isEmpty());
        QVERIFY(waitForScreen(gate, Screen::profileSetup));
        QCOMPARE(f.ui.navigator->depth(), 1);
    } else {
        // Checked before the first screen: nothing of the record is shown
        // or sent when it is not this teacher's.
        QCOMPARE(f.ui.prefs().containsKey(kSchools), !wiped);
        QVERIFY(waitForScreen(gate, Screen::dashboard));
    }
    // In every row the owner key ends up holding the current teacher's id.
    QCOMPARE(f.ui.prefs().getString(ProfileCheck::recordOwnerKey), std::optional(userId));
    // The dashboard may already have seeded the demo school into the wiped
    // record; what must be gone is the other teacher's school.
    QCOMPARE(f.ui.prefs().getString(kSchools).value_or(QString()).contains(QStringLiteral("Escuela Telesecundaria 12")),
             !wiped);
    if (wiped)
        QVERIFY(PreferencesService::getMaestroFirstName() != QLatin1String("Beatriz"));
    QVERIFY(waitFor([] { return !SyncService::isSyncing(); }));
    settle(100);
    const auto posts = f.requests(QStringLiteral("POST /rest/v1/centros_trabajo"));
    // A wiped record uploads nothing, and the cloud schools table stays empty; a kept record
    // uploads once.
    QCOMPARE(posts.size(), wiped ? 0 : 1);
    if (wiped)
        QCOMPARE(f.cloud.rows(kSchools).size(), std::size_t(0));
}

void TestAuthGate::waitingScreenShot() {
    UiFixture ui;
    // The waiting page is pushed alone, without a gate, and left to settle for 300 ms before the
    // shot.
    ui.navigator->push(new GateWaitingPage);
    settle(300);
    ui.shot(QStringLiteral("auth-gate-waiting"));
}

QTEST_MAIN(TestAuthGate)
#include "tst_auth_gate.moc"
