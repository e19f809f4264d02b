// What the dashboard tells its automatic upload, against the project's
// local cloud: the application's state, and its window minimised or
// hidden; with the title bar's spinner while the upload runs. The rule
// itself (which states, the timer, the setting) is the service's.

#include "pages/dashboard/dashboard_test_support.h"

#include "fixtures/sync/local_cloud_fixture.h"
#include "services/auto_upload_service.h"
#include "services/preferences_service.h"

#include <QGuiApplication>
#include <QSignalSpy>

using namespace dashtest;

class TestDashboardLifecycle : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        installLook();
        m_cloud = std::make_unique<LocalCloudFixture>();
        QVERIFY2(m_cloud->isReady(), qPrintable(m_cloud->error()));
        QVERIFY(!m_cloud->signUpTeacher().isEmpty());
    }
    void cleanupTestCase() { m_cloud.reset(); }

    void automaticUpload_data() {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<bool>("switchOn");
        QTest::addColumn<bool>("uploads");

        QTest::newRow("application suspended") << QStringLiteral("suspended") << true << true;
        QTest::newRow("application hidden, switch off") << QStringLiteral("app hidden") << false << false;
        QTest::newRow("application inactive") << QStringLiteral("inactive") << true << false;
        QTest::newRow("window minimised") << QStringLiteral("minimised") << true << true;
        QTest::newRow("window minimised, switch off") << QStringLiteral("minimised") << false << false;
        QTest::newRow("window hidden") << QStringLiteral("window hidden") << true << true;
    }

    void automaticUpload() {
        QFETCH(QString, trigger);
        QFETCH(bool, switchOn);
        QFETCH(bool, uploads);

        UiFixture ui;
        pinToday(QDate(2025, 3, 12));
        addGrupo(addCentro(QStringLiteral("Escuela Uno")), QStringLiteral("1º"), QStringLiteral("A"));
        PreferencesService::setAutoSyncEnabled(switchOn);
        DashboardPage* page = openDashboard(ui);
        // Nothing uploaded yet in this run: any record key counts as changed.
        SyncService::resetForTesting();
        m_cloud->server().takeRequests();

        QSignalSpy asked(page->autoUpload(), &AutoUploadService::uploadAsked);
        // The platform's reports, as the application gives them.
        if (trigger == QStringLiteral("suspended"))
            emit qGuiApp->applicationStateChanged(Qt::ApplicationSuspended);
        else if (trigger == QStringLiteral("app hidden"))
            emit qGuiApp->applicationStateChanged(Qt::ApplicationHidden);
        else if (trigger == QStringLiteral("inactive"))
            emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
        else if (trigger == QStringLiteral("minimised"))
            ui.window.showMinimized();
        else if (trigger == QStringLiteral("window hidden"))
            ui.window.hide();
        // The title bar shows the transfer while it runs.
        auto* indicator = page->findChild<QWidget*>(QStringLiteral("syncIndicator"));
        QVERIFY(indicator);
        QCOMPARE(indicator->toolTip(), QStringLiteral("Sincronizando con la nube..."));
        QCOMPARE(!indicator->isHidden(), uploads);
        synctest::await(SyncService::waitUntilIdle());
        settle();
        QVERIFY(indicator->isHidden());

        QStringList posts;
        for (const QString& line : m_cloud->server().takeRequests()) {
            if (line.startsWith(QStringLiteral("POST /rest/v1/")))
                posts << line;
        }
        QCOMPARE(!posts.isEmpty(), uploads);
        const QString log = ui.prefs().getString(PreferencesService::keySyncLogs).value_or(QString());
        QCOMPARE(log.contains(QStringLiteral("AutoSync Exitosa")), uploads);
        // Minimising brings a state change and a hide: one request.
        QCOMPARE(asked.count(), trigger == QStringLiteral("inactive") ? 0 : 1);
    }

private:
    std::unique_ptr<LocalCloudFixture> m_cloud;
};

QTEST_MAIN(TestDashboardLifecycle)
#include "tst_dashboard_lifecycle.moc"
