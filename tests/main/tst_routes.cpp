/*
 * Tests Routes::signOut for a signed-in teacher on the dashboard who has one school written
 * locally but not yet uploaded. When the cloud is reachable, the school is uploaded first; the
 * session then ends, the local keys are cleared, the navigator drops back to a single page and a
 * new root gate shows the sign-in. When the server is killed, a dialog asks the teacher, and the
 * answer decides whether the session and data stay. init resets the sync service before each test,
 * so no upload state carries over between them.
 */
#include "fixtures/gate_test_support.h"

#include "pages/routes.h"
#include "widgets/unsent_changes_dialog.h"
#include "services/preferences_service.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace gatetest;

class TestRoutes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { installAccountLook(); }
    void init() { SyncService::resetForTesting(); }

    void uploadsWhatIsUnsentFirst();
    void asksWhenTheUploadFails_data();
    void asksWhenTheUploadFails();
};

namespace {

// Scans every widget in the application, so the dialog is found wherever it is parented. It
// returns null until the dialog is visible, which lets waitFor poll it.
QMessageBox* unsentDialog() {
    for (QWidget* w : QApplication::allWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() &&
                                                      box->objectName() == QLatin1String("unsentChangesDialog"))
            return box;
    return nullptr;
}

// Matches the exact button text. qobject_cast gives null for a button that is not a QPushButton.
QPushButton* buttonWithText(QMessageBox* box, const QString& text) {
    for (QAbstractButton* b : box->buttons())
        if (b->text() == text)
            return qobject_cast<QPushButton*>(b);
    return nullptr;
}

// A signed-in teacher on the dashboard, with a school not uploaded yet.
QPointer<AuthGate> signedInWithASchool(AccountFixture& f) {
    const QString userId = f.cloud.signUpTeacher();
    insertProfile(f.cloud, userId);
    QPointer<AuthGate> gate = showGate(f);
    waitForScreen(gate, AuthGate::Screen::dashboard);
    // The first sync is left to finish before the school is written, so that school stays unsent.
    // This wait's result is not checked; callers assert hasUnsentChanges where it matters.
    waitFor([] { return !SyncService::isSyncing(); });
    f.ui.store(kSchools, schoolsText(QStringLiteral("Escuela sin subir")));
    return gate;
}

} // namespace

void TestRoutes::uploadsWhatIsUnsentFirst() {
    AccountFixture f;
    QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
    QPointer<AuthGate> gate = signedInWithASchool(f);
    QVERIFY(SyncService::hasUnsentChanges());
    const QString email = f.cloud.client().auth().currentUser()->email;
    // From a page pushed over the dashboard.
    auto* pushed = new QWidget;
    f.ui.navigator->push(pushed);

    synctest::Pending<bool> signedOut(Routes::signOut(pushed));
    QVERIFY(signedOut.wait());
    QVERIFY(!unsentDialog());
    // Signing out from a pushed page still brings the navigator back to its root page.
    QCOMPARE(f.ui.navigator->depth(), 1);
    // The old gate must be destroyed, and rootGate then finds the new one showing the sign-in.
    QTRY_VERIFY_WITH_TIMEOUT(!gate, waits::kMs);
    QVERIFY(waitForScreen(rootGate(f), AuthGate::Screen::login));
    QVERIFY(!f.cloud.client().auth().currentSession());
    QVERIFY(!f.ui.prefs().containsKey(kSchools));
    QVERIFY(!f.ui.prefs().containsKey(ProfileCheck::profileStatusKey));
    QVERIFY(!f.ui.prefs().containsKey(ProfileCheck::recordOwnerKey));
    // The school reached the cloud before the wipe.
    f.cloud.signIn(email);
    const auto rows = f.cloud.rows(kSchools);
    QCOMPARE(rows.size(), std::size_t(1));
    QCOMPARE(plumaris::supabase::textOf(rows.at(0), "nombre"), QStringLiteral("Escuela sin subir"));
}

void TestRoutes::asksWhenTheUploadFails_data() {
    QTest::addColumn<bool>("leave");
    QTest::newRow("Quedarme") << false;
    QTest::newRow("Cerrar sesión de todos modos") << true;
}

void TestRoutes::asksWhenTheUploadFails() {
    QFETCH(bool, leave);
    AccountFixture f;
    QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
    QPointer<AuthGate> gate = signedInWithASchool(f);
    QPointer<QWidget> dashboard = gate->currentScreen();
    // With the server gone, the upload fails, which is what makes the dialog appear.
    f.cloud.server().kill();

    synctest::Pending<bool> signedOut(Routes::signOut(dashboard));
    QVERIFY(waitFor([] { return unsentDialog() != nullptr; }));
    QMessageBox* box = unsentDialog();
    QCOMPARE(box->windowTitle(), UnsentChangesTexts::title);
    QCOMPARE(box->text(), QStringLiteral("Hay cambios que aún no se han subido a la nube. Si cierras sesión ahora, se perderán."));
    QPushButton* stay = buttonWithText(box, QStringLiteral("Quedarme"));
    QPushButton* anyway = buttonWithText(box, QStringLiteral("Cerrar sesión de todos modos"));
    QVERIFY(stay && anyway);
    QDir().mkpath(QDir::temp().filePath(QStringLiteral("plumaris-shots")));
    box->grab().save(QDir::temp().filePath(QStringLiteral("plumaris-shots/sign-out-unsent-dialog.png")));
    (leave ? anyway : stay)->click();

    // The pending result is true only when the teacher chooses to sign out anyway.
    QCOMPARE(signedOut.wait(), leave);
    if (leave) {
        // Offline, the session still ends here, and the gate shows the sign-in.
        QVERIFY(!f.cloud.client().auth().currentSession());
        QVERIFY(!f.ui.prefs().containsKey(kSchools));
        QCOMPARE(f.ui.navigator->depth(), 1);
        QVERIFY(waitForScreen(rootGate(f), AuthGate::Screen::login));
    } else {
        QVERIFY(f.cloud.client().auth().currentSession());
        QCOMPARE(f.ui.prefs().getString(kSchools), std::optional(schoolsText(QStringLiteral("Escuela sin subir"))));
        QVERIFY(gate && dashboard);
        QCOMPARE(gate->screen(), AuthGate::Screen::dashboard);
    }
}

QTEST_MAIN(TestRoutes)
#include "tst_routes.moc"
