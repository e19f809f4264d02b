// The dashboard's automatic upload against the project's local cloud: on
// its timer, when the application is paused or hidden, and when its window
// is minimised or hidden; only while the setting is on.

#include "pages/dashboard/dashboard_test_support.h"

#include "fixtures/sync/local_cloud_fixture.h"
#include "services/preferences_service.h"

#include <QTimer>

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

        QTest::newRow("paused, switch on") << QStringLiteral("paused") << true << true;
        QTest::newRow("hidden, switch on") << QStringLiteral("hidden") << true << true;
        QTest::newRow("paused, switch off") << QStringLiteral("paused") << false << false;
        QTest::newRow("hidden, switch off") << QStringLiteral("hidden") << false << false;
        QTest::newRow("inactive") << QStringLiteral("inactive") << true << false;
        QTest::newRow("resumed") << QStringLiteral("resumed") << true << false;
        QTest::newRow("window minimised") << QStringLiteral("minimised") << true << true;
        QTest::newRow("window minimised, switch off") << QStringLiteral("minimised") << false << false;
        QTest::newRow("window hidden") << QStringLiteral("window hidden") << true << true;
        QTest::newRow("timer") << QStringLiteral("timer") << true << true;
        QTest::newRow("timer, switch off") << QStringLiteral("timer") << false << false;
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

        if (trigger == QStringLiteral("paused"))
            page->onLifecycleChanged(DashboardPage::Lifecycle::paused);
        else if (trigger == QStringLiteral("hidden"))
            page->onLifecycleChanged(DashboardPage::Lifecycle::hidden);
        else if (trigger == QStringLiteral("inactive"))
            page->onLifecycleChanged(DashboardPage::Lifecycle::inactive);
        else if (trigger == QStringLiteral("resumed"))
            page->onLifecycleChanged(DashboardPage::Lifecycle::resumed);
        else if (trigger == QStringLiteral("minimised"))
            ui.window.showMinimized();
        else if (trigger == QStringLiteral("window hidden"))
            ui.window.hide();
        else if (trigger == QStringLiteral("timer")) {
            // The page's own timer, made to tick soon.
            page->autoSyncTimer()->setInterval(50);
            QTest::qWait(200);
            page->autoSyncTimer()->stop();
        }
        // The title bar shows the transfer while it runs.
        auto* indicator = page->findChild<QWidget*>(QStringLiteral("syncIndicator"));
        QVERIFY(indicator);
        QCOMPARE(indicator->toolTip(), QStringLiteral("Sincronizando con la nube..."));
        if (trigger != QStringLiteral("timer"))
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
    }

private:
    std::unique_ptr<LocalCloudFixture> m_cloud;
};

QTEST_MAIN(TestDashboardLifecycle)
#include "tst_dashboard_lifecycle.moc"
