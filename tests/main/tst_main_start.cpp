/*
 * Starts the app inside the runner's window and drives its screens by clicking buttons and filling
 * fields. initMain points HOME and the XDG folders at one temporary folder before Qt starts, so
 * preferences and the log land there. Each test writes the settings file the app reads, then calls
 * the app's entry point with the window engine's messenger and view. One test leaves out the anon
 * key and checks that nothing starts. The other signs up against a local cloud server, fills in a
 * profile, reaches the dashboard, and then checks the stored preferences and the log.
 */
#include "fixtures/sync/local_cloud_fixture.h"
#include "fixtures/sync/stderr_capture.h"

#include "main/zaravu_riz.h"
#include "main_window.h"
#include "pages/gate/auth_gate.h"
#include "pages/account/login_page.h"
#include "pages/account/perfil_setup_page.h"
#include "plugins/preference_store/preference_store_client.h"
#include "services/logging_service.h"
#include "services/platform.h"
#include "widgets/busy_button.h"
#include "widgets/outlined_text_field.h"
#include "widgets/restart_widget.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// The app's entry point, taking the engine context the runner would pass. The tests expect 0 when
// start-up goes ahead and 1 when it is refused.
extern "C" int plumaris_app_main(plumaris::engine::EngineContext* context);

namespace {

// Home of everything the app writes (preferences, log), set before Qt starts.
QTemporaryDir& home() {
    // Created on the first call, from initMain, and shared by both tests. QTemporaryDir removes it
    // when the program ends.
    static QTemporaryDir dir;
    return dir;
}

QString writeEnv(const QByteArray& contents) {
    const QString path = QDir(home().path()).filePath(QStringLiteral("assets.env"));
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(contents);
    file.close();
    // The app reads its settings from the file this variable names. Each call rewrites the same
    // file.
    qputenv("PLUMARIS_ENV_FILE", path.toUtf8());
    return path;
}

int startApp(plumaris::runner::MainWindow& window) {
    plumaris::engine::EngineContext context;
    // The app talks through the app-side messenger of the runner's engine and shows its content in
    // the engine's view.
    context.messenger = window.engine()->messenger().app();
    context.view = window.engine()->view();
    return plumaris_app_main(&context);
}

// Polls every 20 ms while qWait keeps the event loop running, so the app can make progress.
// Returns false if timeoutMs passes first.
template <typename Pred> bool waitFor(Pred done, int timeoutMs = waits::kMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}

AuthGate* gateOf(QWidget* window) {
    const auto gates = window->findChildren<AuthGate*>();
    // Only a visible gate counts, so a hidden gate still among the window's children is skipped.
    // Returns nullptr when no gate is visible.
    for (AuthGate* gate : gates)
        if (gate->isVisible())
            return gate;
    return nullptr;
}

QPushButton* buttonWithText(QWidget* root, const QString& text) {
    // Matches the exact text, and only visible buttons.
    for (QPushButton* b : root->findChildren<QPushButton*>())
        if (b->text() == text && b->isVisible())
            return b;
    return nullptr;
}

void typeInto(OutlinedTextField* field, const QString& text) {
    // As typed (keyClicks knows only ASCII keys).
    field->lineEdit()->clear();
    field->lineEdit()->insert(text);
}

QString shotPath(const QString& name) {
    // Screenshots go under the system temporary folder, not the temporary home, so they remain
    // after the run.
    const QString folder = QDir::temp().filePath(QStringLiteral("plumaris-shots"));
    QDir().mkpath(folder);
    return QDir(folder).filePath(name + QStringLiteral(".png"));
}

} // namespace

class TestMainStart : public QObject {
    Q_OBJECT
public:
    // QTest calls initMain before it creates the application object, so these variables are in
    // place before Qt or the app reads them.
    static void initMain() {
        qputenv("HOME", home().path().toUtf8());
        qputenv("XDG_DATA_HOME", QDir(home().path()).filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", QDir(home().path()).filePath(QStringLiteral("config")).toUtf8());
        qputenv("PLUMARIS_SESSION_STORE", "preferences");
    }

private Q_SLOTS:
    void withoutTheKeyNothingStarts();
    void aNewTeacherGetsToTheDashboard();
};

void TestMainStart::withoutTheKeyNothingStarts() {
    // There is no SUPABASE_ANON_KEY line, so start-up must refuse.
    const QString path = writeEnv("SUPABASE_URL=http://127.0.0.1:9\n");
    plumaris::runner::MainWindow window;
    window.setUp();
    window.show();
    const QSize runnerSize = window.size();
    StderrCapture console;
    QCOMPARE(startApp(window), 1);
    // Lets queued work run before the captured stderr is read.
    QTest::qWait(300);
    const QString printed = console.text();
    console.restore();
    QVERIFY2(printed.contains(QStringLiteral("SUPABASE_ANON_KEY")) && printed.contains(path), qPrintable(printed));
    // The runner's frame, and no content: never the sign-in screen.
    QVERIFY(!window.engine()->view()->content());
    QVERIFY(!gateOf(&window));
    // The window keeps the size the runner gave it.
    QCOMPARE(window.size(), runnerSize);
    // The refusal comes before the log is set up.
    QVERIFY(!LoggingService::isInitialized());
}

void TestMainStart::aNewTeacherGetsToTheDashboard() {
    LocalCloudServer cloud;
    QVERIFY2(cloud.isRunning(), qPrintable(cloud.error()));
    // A comment line first, then the server's URL and the anon key, each ending with a newline.
    writeEnv(QByteArray("# local cloud\nSUPABASE_URL=") + cloud.url().toString().toUtf8() +
             QByteArray("\nSUPABASE_ANON_KEY=") + LocalCloudServer::anonKey().toUtf8() + '\n');

    plumaris::runner::MainWindow window;
    window.setUp();
    window.show();
    QCOMPARE(startApp(window), 0);
    QVERIFY(waitFor([&] { return window.engine()->view()->content() != nullptr; }));
    auto* holder = qobject_cast<RestartWidget*>(window.engine()->view()->content());
    QVERIFY(holder && qobject_cast<ZaravuRiz*>(holder->child()));
    QCOMPARE(window.windowTitle(), QStringLiteral("Quenda NEM"));
    QCOMPARE(QLocale().name(), QStringLiteral("es_MX"));
    // The window takes the size start-up computed (offscreen: an 800 x 600 display).
    QVERIFY(waitFor([&] { return window.minimumSize() == QSize(800, 600); }));

    // Nobody signed in: the sign-in screen. Create an account there.
    QVERIFY(waitFor([&] { return gateOf(&window) && gateOf(&window)->screen() == AuthGate::Screen::login; }));
    auto* login = qobject_cast<LoginPage*>(gateOf(&window)->currentScreen());
    QVERIFY(login);
    // Waits out the card animation so the screenshot shows the settled screen.
    QTest::qWait(LoginPage::cardAnimationMs + 100);
    window.grab().save(shotPath(QStringLiteral("app-start-login")));
    QPushButton* toSignUp = buttonWithText(login, QStringLiteral("Regístrate aquí"));
    QVERIFY(toSignUp);
    toSignUp->click();
    QCOMPARE(login->mode(), LoginPage::Mode::signUp);
    typeInto(login->emailField(), QStringLiteral("nueva.maestra@escuela.mx"));
    typeInto(login->passwordField(), QStringLiteral("clave-segura-123"));
    login->mainButton()->click();

    // The gate takes over: no profile yet.
    QVERIFY(waitFor([&] { return gateOf(&window) && gateOf(&window)->screen() == AuthGate::Screen::profileSetup; }));
    auto* setup = qobject_cast<PerfilSetupPage*>(gateOf(&window)->currentScreen());
    QVERIFY(setup);
    typeInto(setup->nombresField(), QStringLiteral("Ana María"));
    typeInto(setup->paternoField(), QStringLiteral("López"));
    typeInto(setup->telefonoField(), QStringLiteral("5512345678"));
    // The birth date is set directly, not typed.
    setup->setFechaNacimiento(QDate(1985, 3, 7));
    setup->saveButton()->click();

    // Saved, demo school seeded, restarted: a new gate finds the row.
    QVERIFY(
        waitFor([&] { return gateOf(&window) && gateOf(&window)->screen() == AuthGate::Screen::dashboard; }));
    // Seeding left centros_trabajo in the preferences, and the cached profile status reads
    // profileReady.
    QVERIFY(Platform::preferences().containsKey(QStringLiteral("centros_trabajo")));
    QCOMPARE(Platform::preferences().getString(QStringLiteral("profile_status_cache")),
             std::optional(QStringLiteral("profileReady")));
    QTest::qWait(500);
    window.grab().save(shotPath(QStringLiteral("app-start-dashboard")));

    // The log: the banner, and what Qt reports as critical, with the prefix.
    qCritical("un widget se quejó");
    QFile log(LoggingService::currentLogFile());
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    QVERIFY2(text.contains(QStringLiteral("INICIO DE SESIÓN")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("[ERROR] Qt error: un widget se quejó")), qPrintable(text));
    // That Qt warning text must not appear in the log.
    QVERIFY(!text.contains(QStringLiteral("This plugin does not support")));
}

QTEST_MAIN(TestMainStart)
#include "tst_main_start.moc"
