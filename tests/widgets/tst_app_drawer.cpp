/*
 * Tests the side drawer that Routes::openDrawer opens over a page already on the navigator's
 * stack. The tests check the greeting built from the saved teacher profile, the version footer,
 * the order of the entries, and that a chosen entry closes the DrawerOverlay at once but navigates
 * only after AppDrawer::navigationDelayMs. One data-driven test covers each entry that navigates,
 * and another pops the page during the wait. The last test signs out through a full account
 * fixture and checks that a new root gate comes up on the login screen with the session and stored
 * profile cleared.
 */
#include "fixtures/gate_test_support.h"

#include "pages/ajustes/ajustes_page.h"
#include "pages/asistencia_mensual/asistencia_completa_page.h"
#include "pages/centros/centros_trabajo_page.h"
#include "pages/herramientas/cara_cruz_page.h"
#include "pages/herramientas/equipos_page.h"
#include "pages/herramientas/ruleta_page.h"
#include "pages/routes.h"
#include "pages/trimestre/trimestre_page.h"
#include "pages/videoteca/videoteca_nem_page.h"
#include "plugins/application_info/application_info_host.h"
#include "services/preferences_service.h"
#include "widgets/app_drawer.h"
#include "widgets/drawer_overlay.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace gatetest;
using Entry = AppDrawer::Entry;
// Registers Entry with the meta-type system so that QTest::addColumn<Entry> and QFETCH can carry
// it through the data rows.
Q_DECLARE_METATYPE(AppDrawer::Entry)

class TestAppDrawer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { installAccountLook(); }
    // Qt Test calls init before every test function, so sync state left by one test cannot carry
    // into the next.
    void init() { SyncService::resetForTesting(); }

    void greetingEntriesAndVersion();
    void entriesNavigateAfterTheWait_data();
    void entriesNavigateAfterTheWait();
    void nothingHappensWhenThePageIsGone();
    void signingOutFromAPushedPage();
};

void TestAppDrawer::greetingEntriesAndVersion() {
    UiFixture ui;
    plumaris::plugins::ApplicationInfoHost info(ui.messenger.host());
    // The profile is saved before the drawer opens. The expected greeting uses only the first word
    // of the names plus the paternal surname.
    PreferencesService::saveMaestroProfile({QStringLiteral("Ana María"), QStringLiteral("López"), QStringLiteral("femenino")});
    auto* page = new QWidget;
    ui.navigator->push(page);

    AppDrawer* drawer = static_cast<AppDrawer*>(Routes::openDrawer(page));
    QVERIFY(drawer);
    // Polls for up to waits::kMs instead of reading once, because the greeting may be filled in
    // after the drawer is built.
    QTRY_COMPARE_WITH_TIMEOUT(drawer->greeting()->text(), QStringLiteral("¡Hola, Ana López!"), waits::kMs);
    const QString version = QStringLiteral("Versión ") + plumaris::plugins::ApplicationInfoHost::version() +
                            QStringLiteral(" (") + plumaris::plugins::ApplicationInfoHost::buildNumber() +
                            QStringLiteral(")");
    // The drawer reports its version line, and the footer label must show the same text.
    QCOMPARE(drawer->versionLine(), version);
    QCOMPARE(drawer->footer()->text(), version);
    QVERIFY(!drawer->footer()->isHidden());

    QStringList texts;
    for (Entry e : {Entry::inicio, Entry::videoteca, Entry::escuelas, Entry::ajustes, Entry::cerrarSesion})
        texts << drawer->entryButton(e)->text();
    QCOMPARE(texts, (QStringList{QStringLiteral("Inicio"), QStringLiteral("Dududivur UDE"), QStringLiteral("Mis Escuelas"),
                                 QStringLiteral("Ajustes y Sincronización"), QStringLiteral("Cerrar Sesión")}));
    // The entries stand top to bottom in that order.
    int lastY = -1;
    // Each button's top-left is mapped into drawer coordinates and must lie strictly below the one
    // before. lastY starts at -1, so a first button at y = 0 still passes.
    for (Entry e : {Entry::inicio, Entry::videoteca, Entry::escuelas, Entry::ajustes, Entry::cerrarSesion}) {
        const int y = drawer->entryButton(e)->mapTo(drawer, QPoint(0, 0)).y();
        QVERIFY(y > lastY);
        lastY = y;
    }
    // The overlay is the drawer's parent; a progress of 1.0 means the opening has finished before
    // the screenshot is taken.
    QTRY_COMPARE_WITH_TIMEOUT(qobject_cast<DrawerOverlay*>(drawer->parentWidget())->progress(), 1.0,
                              waits::kMs);
    ui.shot(QStringLiteral("app-drawer"));
}

void TestAppDrawer::entriesNavigateAfterTheWait_data() {
    QTest::addColumn<Entry>("entry");
    QTest::addColumn<int>("depth");     // after
    QTest::addColumn<QString>("top");   // class of the top page after
    // The drawer is opened on a schools screen pushed over the first page.
    QTest::newRow("Inicio: back to the first page") << Entry::inicio << 1 << "QWidget";
    // Choosing this entry while already on a schools screen still pushes a new CentrosTrabajoPage
    // on top of it.
    QTest::newRow("Mis Escuelas from the schools screen: a second one") << Entry::escuelas << 3 << "CentrosTrabajoPage";
    QTest::newRow("Dududivur UDE") << Entry::videoteca << 3 << "VideotecaNemPage";
    QTest::newRow("Ajustes y Sincronización") << Entry::ajustes << 3 << "AjustesPage";
}

void TestAppDrawer::entriesNavigateAfterTheWait() {
    QFETCH(Entry, entry);
    QFETCH(int, depth);
    QFETCH(QString, top);
    UiFixture ui;
    ui.navigator->push(new QWidget);
    auto* schools = new CentrosTrabajoPage;
    ui.navigator->push(schools);
    AppDrawer* drawer = static_cast<AppDrawer*>(Routes::openDrawer(schools));
    // A QPointer is used because the overlay goes away once it has closed, and the last check
    // waits for that pointer to become null.
    QPointer<DrawerOverlay> overlay = qobject_cast<DrawerOverlay*>(drawer->parentWidget());
    QVERIFY(overlay);
    QTRY_COMPARE_WITH_TIMEOUT(overlay->progress(), 1.0, waits::kMs);

    // The navigation comes after the wait, timed from the click by the
    // navigator's own signal (a timer never fires early).
    waits::Stopwatch navigated;
    QObject watch;
    // The connection's context is watch, which is declared after navigated and so destroyed before
    // it. The lambda therefore never outlives the stopwatch it captures by reference.
    connect(ui.navigator, &Navigator::currentPageChanged, &watch, [&navigated] { navigated.mark(); });
    drawer->entryButton(entry)->click();
    QVERIFY(overlay->isClosing());
    // Right after the click the overlay is already closing, but the stack is unchanged, so the
    // navigation is still waiting.
    QCOMPARE(ui.navigator->depth(), 2); // not yet
    QTRY_COMPARE_WITH_TIMEOUT(ui.navigator->depth(), depth, waits::kMs);
    // The failure message prints the measured time.
    QVERIFY2(navigated.markedAt() >= AppDrawer::navigationDelayMs,
             qPrintable(QString::number(navigated.markedAt())));
    // Compares the meta-object class name of the new top page with the data row; the first page is
    // a plain QWidget.
    QCOMPARE(QString::fromLatin1(ui.navigator->currentPage()->metaObject()->className()), top);
    QTRY_VERIFY_WITH_TIMEOUT(!overlay, waits::kMs);
}

void TestAppDrawer::nothingHappensWhenThePageIsGone() {
    UiFixture ui;
    ui.navigator->push(new QWidget);
    auto* schools = new CentrosTrabajoPage;
    ui.navigator->push(schools);
    AppDrawer* drawer = static_cast<AppDrawer*>(Routes::openDrawer(schools));
    drawer->entryButton(Entry::ajustes)->click();
    // Popping here removes the very page the drawer was opened on while its navigation is still
    // pending.
    ui.navigator->pop(); // the schools screen goes within the wait
    QVERIFY(waits::pastTimersDueWithin(AppDrawer::navigationDelayMs));
    // Depth stays at 1 after the delay's timers have had their turn, so the delayed navigation
    // made no push for the page that is gone.
    QCOMPARE(ui.navigator->depth(), 1);
}

void TestAppDrawer::signingOutFromAPushedPage() {
    AccountFixture f;
    // Prints the fixture's error when the cloud backend did not start.
    QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
    const QString userId = f.cloud.signUpTeacher();
    insertProfile(f.cloud, userId);
    QPointer<AuthGate> gate = showGate(f);
    QVERIFY(waitForScreen(gate, AuthGate::Screen::dashboard));
    // Waits until no sync is running, so the sign-out starts from a settled dashboard.
    QVERIFY(waitFor([] { return !SyncService::isSyncing(); }));
    auto* videos = new VideotecaNemPage;
    f.ui.navigator->push(videos);

    AppDrawer* drawer = static_cast<AppDrawer*>(Routes::openDrawer(videos));
    drawer->entryButton(Entry::cerrarSesion)->click();
    // Signing out destroys the old gate, so the QPointer becomes null.
    QTRY_VERIFY_WITH_TIMEOUT(!gate, waits::kMs);
    // The pushed video page is gone and only the root remains.
    QCOMPARE(f.ui.navigator->depth(), 1);
    QPointer<AuthGate> fresh = rootGate(f);
    QVERIFY(waitForScreen(fresh, AuthGate::Screen::login));
    // After sign-out there is no profile status on the fresh gate, no current session, and neither
    // the profile-status key nor the names key is left in preferences.
    QVERIFY(!fresh->profileStatus());
    QVERIFY(!f.cloud.client().auth().currentSession());
    QVERIFY(!f.ui.prefs().containsKey(ProfileCheck::profileStatusKey));
    QVERIFY(!f.ui.prefs().containsKey(PreferencesService::keyNombres));
}

// QTEST_MAIN creates the application object and runs every private slot as a test function.
QTEST_MAIN(TestAppDrawer)
#include "tst_app_drawer.moc"
