// Closing the program's window with the real runner pieces and the app
// against the local cloud: a change the teacher just saved still reaches
// the cloud before the program ends, also when an upload that began before
// it was already running, a close with nothing owed ends at once, the wait
// leaves nothing of the app on the screen, a start during the wait brings
// the window back for good, and an upload the end cuts short is no failed
// sync in the log.
//
// Each case starts the program anew and lets it end, as the program's main()
// does: its event loop, then the window with the engine and the channels.

#include "fixtures/local_cloud_server.h"
#include "fixtures/sync/stderr_capture.h"
#include "fixtures/waits.h"

#include "main/window_close_guard.h"
#include "main_window.h"
#include "pages/account/login_page.h"
#include "pages/account/perfil_setup_page.h"
#include "pages/dashboard/quick_roll_call_dialog.h"
#include "pages/gate/auth_gate.h"
#include "plugins/preference_store/preference_store_client.h"
#include "plugins/preference_store/preference_store_host.h"
#include "plugins/window_manager/window_manager_channel.h"
#include "plugins/window_manager/window_manager_host.h"
#include "repositories/local_centro_trabajo_repository.h"
#include "services/logging_service.h"
#include "services/platform.h"
#include "services/preferences_service.h"
#include "services/sync_service.h"
#include "supabase/supabase_client.h"
#include "utils/detached.h"
#include "widgets/busy_button.h"
#include "widgets/outlined_text_field.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <functional>
#include <memory>

extern "C" int plumaris_app_main(plumaris::engine::EngineContext* context);

using plumaris::plugins::WindowManagerHost;
using plumaris::runner::MainWindow;

namespace {

// Home of everything the app writes, shared with the second start.
QTemporaryDir& home() {
    static QTemporaryDir dir;
    return dir;
}

QString homePath(const char* sub) {
    return QDir(home().path()).filePath(QString::fromLatin1(sub));
}

template <typename Pred> bool waitFor(Pred done, int timeoutMs = waits::kMs) {
    return QTest::qWaitFor(done, timeoutMs);
}

AuthGate* gateOf(QWidget* window) {
    for (AuthGate* gate : window->findChildren<AuthGate*>())
        if (gate->isVisible())
            return gate;
    return nullptr;
}

bool gateShows(QWidget* window, AuthGate::Screen screen) {
    return gateOf(window) && gateOf(window)->screen() == screen;
}

void typeInto(OutlinedTextField* field, const QString& text) {
    field->lineEdit()->clear();
    field->lineEdit()->insert(text);
}

template <typename T> T* visibleChild(QWidget* root, const QString& name) {
    for (T* child : root->findChildren<T*>(name))
        if (child->isVisible())
            return child;
    return nullptr;
}

WindowManagerHost* windowManagerOf(MainWindow& window) {
    for (const auto& plugin :
         window.engine()->registrarForPlugin(plumaris::plugins::window_manager::kRegistrarName)->plugins())
        if (auto* host = qobject_cast<WindowManagerHost*>(plugin.get()))
            return host;
    return nullptr;
}

QString syncLog() {
    return Platform::preferences().getString(PreferencesService::keySyncLogs).value_or(QString());
}

// What the app's log and console must never say of an upload the end only
// cut short (the lines the lost upload used to leave).
const QStringList kFailureLines{QStringLiteral("Error sincronizando tabla"),
                                QStringLiteral("AutoSync Fallida"),
                                QStringLiteral("AutoSync falló"),
                                QStringLiteral("no se ha inicializado"),
                                QStringLiteral("solicitud cancelada"),
                                QStringLiteral("channel-not-registered"),
                                QStringLiteral("registro de sincronización")};

QString failureLineIn(const QString& text) {
    for (const QString& line : kFailureLines)
        if (text.contains(line))
            return line;
    return {};
}

QString attendanceText() {
    return Platform::preferences().getString(QStringLiteral("asistencias")).value_or(QString());
}

// The app's windows on the screen: none may stay while a close waits.
QStringList visibleTopLevels() {
    QStringList shown;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            shown.append(QString::fromLatin1(widget->metaObject()->className()) + u' ' +
                         widget->objectName());
    return shown;
}

QString readLog() {
    QFile log(LoggingService::currentLogFile());
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

// The program as the runner starts it, with a new teacher on the dashboard
// of the demo school and its first upload done.
class SignedInApp {
    // Declared first: the cloud outlives the program's end.
    LocalCloudServer m_cloud;
    std::unique_ptr<MainWindow> m_window = std::make_unique<MainWindow>();

public:
    MainWindow& window = *m_window;

    SignedInApp() {
        if (!m_cloud.isRunning())
            return;
        QFile env(homePath("assets.env"));
        env.open(QIODevice::WriteOnly | QIODevice::Truncate);
        env.write(QByteArray("SUPABASE_URL=") + m_cloud.url().toString().toUtf8() +
                  QByteArray("\nSUPABASE_ANON_KEY=") + LocalCloudServer::anonKey().toUtf8() + '\n');
        env.close();
        qputenv("PLUMARIS_ENV_FILE", env.fileName().toUtf8());
        // The record's lock and the hand-over socket, as the program's main()
        // takes them.
        plumaris::plugins::PreferenceStoreHost::claimDefaultFolder();
        window.setUp();
        WindowManagerHost::showWindow(&window);
        plumaris::engine::EngineContext context;
        context.messenger = window.engine()->messenger().app();
        context.view = window.engine()->view();
        m_started = plumaris_app_main(&context) == 0;
    }

    // Signs up, sets the profile up, and waits for the dashboard and the
    // upload the start gate starts.
    bool reachDashboard() {
        if (!m_started || !waitFor([&] { return gateShows(&window, AuthGate::Screen::login); }))
            return false;
        // A school day, so the roll call can be taken.
        Platform::setClock(std::make_shared<FixedClock>(QDateTime(QDate(2026, 10, 14), QTime(10, 30))));
        auto* login = qobject_cast<LoginPage*>(gateOf(&window)->currentScreen());
        for (QPushButton* button : login->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Regístrate aquí"))
                button->click();
        if (login->mode() != LoginPage::Mode::signUp)
            return false;
        typeInto(login->emailField(), QStringLiteral("cierre@escuela.mx"));
        typeInto(login->passwordField(), QStringLiteral("clave-segura-123"));
        login->mainButton()->click();
        if (!waitFor([&] { return gateShows(&window, AuthGate::Screen::profileSetup); }))
            return false;
        auto* setup = qobject_cast<PerfilSetupPage*>(gateOf(&window)->currentScreen());
        typeInto(setup->nombresField(), QStringLiteral("Ana María"));
        typeInto(setup->paternoField(), QStringLiteral("López"));
        typeInto(setup->telefonoField(), QStringLiteral("5512345678"));
        setup->setFechaNacimiento(QDate(1985, 3, 7));
        setup->saveButton()->click();
        return waitFor([&] { return gateShows(&window, AuthGate::Screen::dashboard); }) &&
               waitFor([&] { return !SyncService::isSyncing() && !SyncService::hasUnsentChanges(); });
    }

    // Opens the quick roll call of the day and marks one absence, unsaved.
    QuickRollCallDialog* markRollCall() {
        QPushButton* tomar = nullptr;
        if (!waitFor([&] {
                return (tomar = visibleChild<QPushButton>(&window, QStringLiteral("tomarAsistenciaButton")));
            }) ||
            !tomar->isEnabled())
            return nullptr;
        tomar->click();
        QuickRollCallDialog* dialog = nullptr;
        if (!waitFor([&] {
                return (dialog = visibleChild<QuickRollCallDialog>(&window,
                                                                   QStringLiteral("quickRollCallDialog")));
            }))
            return nullptr;
        if (auto* chip = visibleChild<EstadoChip>(dialog, QStringLiteral("estadoChip")))
            QTest::mouseClick(chip, Qt::LeftButton);
        return dialog;
    }

    // Takes the quick roll call of the day with one absence and saves it;
    // returns the ids of the day's marks.
    QStringList saveRollCall() {
        QuickRollCallDialog* dialog = markRollCall();
        if (!dialog)
            return {};
        visibleChild<QAbstractButton>(dialog, QStringLiteral("guardarPaseButton"))->click();
        QStringList ids;
        const auto list = QJsonDocument::fromJson(attendanceText().toUtf8()).array();
        for (const auto& mark : list)
            if (mark.toObject()
                    .value(QStringLiteral("fecha"))
                    .toString()
                    .startsWith(QStringLiteral("2026-10-14")))
                ids.append(mark.toObject().value(QStringLiteral("id")).toString());
        return ids;
    }

    // A table's rows the cloud holds, read as the teacher.
    QJsonArray cloudRows(const QString& query) {
        const HttpResult result =
            httpRequest("GET", QUrl(m_cloud.url().toString() + QStringLiteral("/rest/v1/") + query),
                        {{"apikey", LocalCloudServer::anonKey().toUtf8()},
                         {"Authorization", QByteArray("Bearer ") + m_token.toUtf8()}});
        return QJsonDocument::fromJson(result.body).array();
    }

    // The marks of the day the cloud holds.
    QStringList cloudMarks() {
        QStringList ids;
        for (const auto& row : cloudRows(QStringLiteral("asistencias?select=id,fecha")))
            if (row.toObject()
                    .value(QStringLiteral("fecha"))
                    .toString()
                    .startsWith(QStringLiteral("2026-10-14")))
                ids.append(row.toObject().value(QStringLiteral("id")).toString());
        return ids;
    }

    void keepToken() {
        if (const auto session = plumaris::supabase::Supabase::client().auth().currentSession())
            m_token = session->accessToken;
    }

    // Holds or lets go the cloud's answers (the process stops or goes on).
    void holdCloud(bool hold) { ::kill(pid_t(m_cloud.processId()), hold ? SIGSTOP : SIGCONT); }

    int uploadRequests() { return int(m_cloud.takeRequests().filter(QStringLiteral(" /rest/v1/")).size()); }

    // Runs the event loop as the program's main() does; returns its status,
    // or -1 when nothing ended it.
    static int runLoop(const std::function<void()>& first) {
        QTimer::singleShot(0, first);
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
        guard.start(waits::kTaskMs);
        return QCoreApplication::exec();
    }

    // What the program's main() does after its event loop: the window goes,
    // and with it the engine, the channels and the backend client.
    void endProgram() { m_window.reset(); }

private:
    bool m_started = false;
    QString m_token;
};

} // namespace

class TestRunnerClose : public QObject {
    Q_OBJECT
public:
    static void initMain() {
        qputenv("HOME", home().path().toUtf8());
        qputenv("XDG_DATA_HOME", homePath("data").toUtf8());
        qputenv("XDG_CONFIG_HOME", homePath("config").toUtf8());
        qputenv("XDG_RUNTIME_DIR", homePath("run").toUtf8());
        qputenv("TMPDIR", homePath("tmp").toUtf8());
        QDir().mkpath(homePath("run"));
        QDir().mkpath(homePath("tmp"));
        QFile::setPermissions(homePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PLUMARIS_SESSION_STORE", "memory");
    }

private Q_SLOTS:
    void initTestCase() {
        // The program's own name, so that a second start finds this one.
        QCoreApplication::setOrganizationName(QString());
        QCoreApplication::setApplicationName(QStringLiteral(BUNDLE_IDENTIFIER));
    }
    // Each case starts the program anew, as a new process would be.
    void init() {
        SyncService::resetForTesting();
        WindowCloseGuard::setWaitBoundForTesting(WindowCloseGuard::kWaitBound);
    }
    void aSavedChangeReachesTheCloudBeforeTheEnd();
    void aChangeSavedWhileAnUploadRunsGoesUpBeforeTheEnd_data();
    void aChangeSavedWhileAnUploadRunsGoesUpBeforeTheEnd();
    void aCloseWithNothingOwedEndsAtOnce();
    void aWaitingCloseLeavesNothingOfTheAppOnScreen();
    void aStartDuringTheWaitBringsTheWindowBack();
    void anUploadCutShortByTheBoundIsNoFailure();
};

void TestRunnerClose::aSavedChangeReachesTheCloudBeforeTheEnd() {
    StderrCapture console;
    SignedInApp app;
    QVERIFY(app.reachDashboard());
    const QStringList marks = app.saveRollCall();
    QVERIFY(!marks.isEmpty());
    app.keepToken();
    QVERIFY(app.cloudMarks().isEmpty());

    bool hiddenAtOnce = false;
    bool waited = false;
    const int status = SignedInApp::runLoop([&] {
        app.window.close();
        // Gone from the screen, the engine still there, the upload on its way.
        hiddenAtOnce = !app.window.isVisible() && app.window.engine()->view()->content();
        waited = SyncService::isSyncing() && windowManagerOf(app.window)->isClosing();
    });
    QCOMPARE(status, 0);
    QVERIFY(hiddenAtOnce);
    QVERIFY(waited);
    QVERIFY(!SyncService::isSyncing());
    QVERIFY2(syncLog().contains(QStringLiteral("AutoSync Exitosa")), qPrintable(syncLog()));

    QStringList inCloud = app.cloudMarks();
    inCloud.sort();
    QStringList expected = marks;
    expected.sort();
    QCOMPARE(inCloud, expected);

    app.endProgram();
    const QString failure = failureLineIn(readLog() + console.text());
    QVERIFY2(failure.isEmpty(), qPrintable(failure + QStringLiteral("\n") + readLog() + console.text()));
}

void TestRunnerClose::aChangeSavedWhileAnUploadRunsGoesUpBeforeTheEnd_data() {
    QTest::addColumn<bool>("autoUpload");
    QTest::newRow("automatic upload on") << true;
    QTest::newRow("automatic upload off: nothing goes at the close") << false;
}

// The settings screen's manual upload runs, held by the cloud at its first
// list (the schools), which it has read already; the teacher renames the
// school meanwhile and closes the window; then the cloud answers again.
void TestRunnerClose::aChangeSavedWhileAnUploadRunsGoesUpBeforeTheEnd() {
    QFETCH(bool, autoUpload);
    StderrCapture console;
    SignedInApp app;
    QVERIFY(app.reachDashboard());
    app.keepToken();
    PreferencesService::setAutoSyncEnabled(autoUpload);
    // The setting lives in the home the later cases start in.
    auto switchBack = qScopeGuard([] { PreferencesService::setAutoSyncEnabled(true); });
    LocalCentroTrabajoRepository schools;
    CentroTrabajo school = schools.getCentros().value(0);
    QVERIFY(!school.id.isEmpty());
    const QString before = school.nombre;
    const QString renamed = QStringLiteral("Telesecundaria Benito Juárez");

    app.holdCloud(true);
    auto letGo = qScopeGuard([&] { app.holdCloud(false); });
    startDetached([]() -> QCoro::Task<void> { co_await SyncService::uploadLocalData(); }(), "Manual upload");
    QVERIFY(SyncService::isSyncing());
    school.nombre = renamed;
    schools.updateCentro(school);

    bool waited = false;
    const int status = SignedInApp::runLoop([&] {
        app.window.close();
        waited = windowManagerOf(app.window)->isClosing();
        QTimer::singleShot(300, [&] { app.holdCloud(false); });
    });
    QCOMPARE(status, 0);
    QVERIFY(waited);
    QVERIFY(!SyncService::isSyncing());
    QCOMPARE(SyncService::hasUnsentChanges(), !autoUpload);

    QString inCloud;
    for (const auto& row : app.cloudRows(QStringLiteral("centros_trabajo?select=id,nombre")))
        if (row.toObject().value(QStringLiteral("id")).toString() == school.id)
            inCloud = row.toObject().value(QStringLiteral("nombre")).toString();
    QCOMPARE(inCloud, autoUpload ? renamed : before);

    switchBack.dismiss();
    PreferencesService::setAutoSyncEnabled(true);
    app.endProgram();
    const QString failure = failureLineIn(readLog() + console.text());
    QVERIFY2(failure.isEmpty(), qPrintable(failure + QStringLiteral("\n") + readLog() + console.text()));
}

void TestRunnerClose::aCloseWithNothingOwedEndsAtOnce() {
    SignedInApp app;
    QVERIFY(app.reachDashboard());
    app.uploadRequests();
    bool aTurnPassed = false;
    const int status = SignedInApp::runLoop([&] {
        app.window.close();
        QTimer::singleShot(0, [&] { aTurnPassed = true; });
    });
    QCOMPARE(status, 0);
    // Ended inside the close: not one more turn of the event loop.
    QVERIFY(!aTurnPassed);
    QCOMPARE(app.uploadRequests(), 0);
}

// SIGTERM and SIGINT close the window even while the quick roll call is
// open on it: the wait for the owed upload shows nothing, and what was
// marked in the dialog goes unsaved, as at any quit.
void TestRunnerClose::aWaitingCloseLeavesNothingOfTheAppOnScreen() {
    SignedInApp app;
    QVERIFY(app.reachDashboard());
    const QStringList marks = app.saveRollCall();
    QVERIFY(!marks.isEmpty());
    app.keepToken();
    const QString saved = attendanceText();
    QVERIFY(app.markRollCall());
    WindowManagerHost* host = windowManagerOf(app.window);

    app.holdCloud(true);
    auto letGo = qScopeGuard([&] { app.holdCloud(false); });
    QStringList shown;
    bool waited = false;
    const int status = SignedInApp::runLoop([&] {
        // What the runner does on either signal.
        app.window.close();
        shown = visibleTopLevels();
        QTimer::singleShot(300, [&] {
            shown += visibleTopLevels();
            waited = host->isClosing() && SyncService::isSyncing();
            app.holdCloud(false);
        });
    });
    QCOMPARE(status, 0);
    QVERIFY(waited);
    QCOMPARE(shown, QStringList());
    QCOMPARE(attendanceText(), saved);
    QStringList inCloud = app.cloudMarks();
    inCloud.sort();
    QStringList expected = marks;
    expected.sort();
    QCOMPARE(inCloud, expected);
}

void TestRunnerClose::aStartDuringTheWaitBringsTheWindowBack() {
    SignedInApp app;
    QVERIFY(app.reachDashboard());
    QVERIFY(!app.saveRollCall().isEmpty());
    app.keepToken();
    WindowManagerHost* host = windowManagerOf(app.window);
    QSignalSpy ending(host, &WindowManagerHost::ending);

    app.holdCloud(true);
    auto letGo = qScopeGuard([&] { app.holdCloud(false); });
    app.window.close();
    QVERIFY(!app.window.isVisible());
    QVERIFY(host->isClosing());

    // The teacher starts the program again: the real program, which finds
    // the record held and hands over to this one.
    QProcess second;
    second.setProgram(QStringLiteral(RUNNER_EXECUTABLE));
    second.start();
    QVERIFY(waitFor([&] { return second.state() == QProcess::NotRunning; }));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QVERIFY(app.window.isVisible());
    QVERIFY(!host->isClosing());

    // The upload goes on and ends; the program stays.
    app.holdCloud(false);
    QVERIFY(waitFor([] { return !SyncService::isSyncing(); }));
    QVERIFY(waits::pastTimersDueWithin(100));
    QCOMPARE(ending.count(), 0);
    QVERIFY(app.window.isVisible());
    QVERIFY2(syncLog().contains(QStringLiteral("AutoSync Exitosa")), qPrintable(syncLog()));
    QVERIFY(!app.cloudMarks().isEmpty());
}

void TestRunnerClose::anUploadCutShortByTheBoundIsNoFailure() {
    StderrCapture console;
    SignedInApp app;
    QVERIFY(app.reachDashboard());
    QVERIFY(!app.saveRollCall().isEmpty());
    WindowCloseGuard::setWaitBoundForTesting(std::chrono::milliseconds(200));

    // The cloud does not answer: the bound ends the wait.
    app.holdCloud(true);
    auto letGo = qScopeGuard([&] { app.holdCloud(false); });
    const int status = SignedInApp::runLoop([&] { app.window.close(); });
    QCOMPARE(status, 0);
    QVERIFY(SyncService::isSyncing());

    // The end takes the client and the channels away under the upload.
    app.endProgram();
    QVERIFY(!SyncService::isSyncing());
    const QString printed = console.text();
    const QString failure = failureLineIn(readLog() + printed);
    QVERIFY2(failure.isEmpty(), qPrintable(failure + QStringLiteral("\n") + readLog() + printed));
    QVERIFY2(printed.contains(QStringLiteral("interrumpida al cerrar")), qPrintable(printed));
}

QTEST_MAIN(TestRunnerClose)
#include "tst_runner_close.moc"
