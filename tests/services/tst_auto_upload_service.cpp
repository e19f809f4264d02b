// The automatic upload against the project's local cloud: on its timer,
// when the application is paused or hidden, and when the main window is
// reported away; only while the setting is on, read at each request.

#include "fixtures/preference_fixture.h"
#include "fixtures/sync/local_cloud_fixture.h"

#include "models/centro_trabajo.h"
#include "repositories/local_centro_trabajo_repository.h"
#include "services/auto_upload_service.h"
#include "services/preferences_service.h"
#include "services/sync_service.h"
#include "utils/detached.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Lifecycle = AutoUploadService::Lifecycle;

class TestAutoUploadService : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        m_cloud = std::make_unique<LocalCloudFixture>();
        QVERIFY2(m_cloud->isReady(), qPrintable(m_cloud->error()));
        QVERIFY(!m_cloud->signUpTeacher().isEmpty());
    }
    void cleanupTestCase() { m_cloud.reset(); }

    void automaticUpload_data() {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<bool>("switchOn");
        QTest::addColumn<bool>("uploads");

        QTest::newRow("paused, switch on") << QStringLiteral("paused") << true << true;
        QTest::newRow("hidden, switch on") << QStringLiteral("hidden") << true << true;
        QTest::newRow("paused, switch off") << QStringLiteral("paused") << false << false;
        QTest::newRow("hidden, switch off") << QStringLiteral("hidden") << false << false;
        QTest::newRow("inactive") << QStringLiteral("inactive") << true << false;
        QTest::newRow("resumed") << QStringLiteral("resumed") << true << false;
        QTest::newRow("application suspended") << QStringLiteral("suspended") << true << true;
        QTest::newRow("application inactive") << QStringLiteral("application inactive") << true << false;
        QTest::newRow("window away") << QStringLiteral("window away") << true << true;
        QTest::newRow("window away, switch off") << QStringLiteral("window away") << false << false;
        QTest::newRow("timer") << QStringLiteral("timer") << true << true;
        QTest::newRow("timer, switch off") << QStringLiteral("timer") << false << false;
    }

    void automaticUpload() {
        QFETCH(QString, trigger);
        QFETCH(bool, switchOn);
        QFETCH(bool, uploads);

        PreferenceFixture prefs;
        LocalCentroTrabajoRepository().addCentro(CentroTrabajo(QUuid::createUuid().toString(QUuid::WithoutBraces),
                                                               QStringLiteral("Escuela Uno"), std::nullopt));
        // The switch is flipped once the service runs: it counts as it
        // stands when the upload is asked for.
        PreferencesService::setAutoSyncEnabled(!switchOn);
        AutoUploadService service;
        PreferencesService::setAutoSyncEnabled(switchOn);
        QCOMPARE(service.timer()->interval(), 600 * 1000);
        QVERIFY(service.timer()->isActive());
        QVERIFY(!service.timer()->isSingleShot());
        // Nothing uploaded yet in this run: any record key counts as changed.
        SyncService::resetForTesting();
        m_cloud->server().takeRequests();

        if (trigger == QStringLiteral("paused"))
            service.onLifecycleChanged(Lifecycle::paused);
        else if (trigger == QStringLiteral("hidden"))
            service.onLifecycleChanged(Lifecycle::hidden);
        else if (trigger == QStringLiteral("inactive"))
            service.onLifecycleChanged(Lifecycle::inactive);
        else if (trigger == QStringLiteral("resumed"))
            service.onLifecycleChanged(Lifecycle::resumed);
        else if (trigger == QStringLiteral("suspended"))
            service.onApplicationStateChanged(Qt::ApplicationSuspended);
        else if (trigger == QStringLiteral("application inactive"))
            service.onApplicationStateChanged(Qt::ApplicationInactive);
        else if (trigger == QStringLiteral("window away"))
            service.setWindowAway(true);
        else if (trigger == QStringLiteral("timer")) {
            // Its own timer, made to tick soon, once.
            QSignalSpy asked(&service, &AutoUploadService::uploadAsked);
            connect(&service, &AutoUploadService::uploadAsked, service.timer(), &QTimer::stop);
            service.timer()->setInterval(50);
            QTRY_COMPARE_WITH_TIMEOUT(asked.count(), 1, waits::kMs);
        }
        if (trigger != QStringLiteral("timer"))
            QCOMPARE(SyncService::isSyncing(), uploads);
        synctest::await(SyncService::waitUntilIdle());

        QStringList posts;
        for (const QString& line : m_cloud->server().takeRequests()) {
            if (line.startsWith(QStringLiteral("POST /rest/v1/")))
                posts << line;
        }
        QCOMPARE(!posts.isEmpty(), uploads);
        const QString log = prefs.prefs().getString(PreferencesService::keySyncLogs).value_or(QString());
        QCOMPARE(log.contains(QStringLiteral("AutoSync Exitosa")), uploads);
    }

    // Minimising brings a state change and a hide: one request, until the
    // window has been back. A window already away when it is first followed
    // asks for nothing.
    void windowAwayAsksOnce() {
        PreferenceFixture prefs;
        PreferencesService::setAutoSyncEnabled(false);
        AutoUploadService service;
        QSignalSpy asked(&service, &AutoUploadService::uploadAsked);
        service.resetWindowAway(true);
        QCOMPARE(asked.count(), 0);
        service.setWindowAway(false);
        service.setWindowAway(true);
        service.setWindowAway(true);
        QCOMPARE(asked.count(), 1);
        service.setWindowAway(false);
        service.setWindowAway(true);
        QCOMPARE(asked.count(), 2);
    }

    // Closing counts as going away even for a window that was away already
    // (minimised): what is still owed goes up; nothing owed, or its own
    // upload begun with the window away, asks for nothing. A transfer it did
    // not begin leaves the close's request for when that one ends.
    void closingAsksForWhatIsStillOwed() {
        PreferenceFixture prefs;
        LocalCentroTrabajoRepository repository;
        repository.addCentro(CentroTrabajo(QUuid::createUuid().toString(QUuid::WithoutBraces),
                                           QStringLiteral("Escuela Uno"), std::nullopt));
        PreferencesService::setAutoSyncEnabled(true);
        AutoUploadService service;
        QSignalSpy asked(&service, &AutoUploadService::uploadAsked);
        SyncService::resetForTesting();
        service.setWindowAway(true);
        QCOMPARE(asked.count(), 1);
        QVERIFY(SyncService::isSyncing());
        QVERIFY(!service.onWindowClosing());
        QCOMPARE(asked.count(), 1);
        synctest::await(SyncService::waitUntilIdle());
        QVERIFY(!service.onWindowClosing());
        QCOMPARE(asked.count(), 1);

        repository.addCentro(CentroTrabajo(QUuid::createUuid().toString(QUuid::WithoutBraces),
                                           QStringLiteral("Escuela Dos"), std::nullopt));
        m_cloud->server().takeRequests();
        service.onWindowClosing();
        QCOMPARE(asked.count(), 2);
        QVERIFY(SyncService::isSyncing());
        synctest::await(SyncService::waitUntilIdle());
        QVERIFY(
            m_cloud->server().takeRequests().contains(QStringLiteral("POST /rest/v1/centros_trabajo 201")));
        QVERIFY(!SyncService::hasUnsentChanges());

        startDetached([]() -> QCoro::Task<void> { co_await SyncService::uploadLocalData(); }(),
                      "Manual upload");
        QVERIFY(SyncService::isSyncing());
        QVERIFY(service.onWindowClosing());
        QCOMPARE(asked.count(), 2);
        synctest::await(SyncService::waitUntilIdle());
    }

private:
    std::unique_ptr<LocalCloudFixture> m_cloud;
};

QTEST_GUILESS_MAIN(TestAutoUploadService)
#include "tst_auto_upload_service.moc"
