/*
 * Checks the application-info plugin end to end: a client on the messenger's app side asks a host
 * on its host side, and the answer carries the version, build number and display name. With no
 * host on the messenger, the same call fails with a coded error instead of hanging.
 */
#include "engine/messenger.h"
#include "plugins/application_info/application_info_client.h"
#include "plugins/application_info/application_info_host.h"
#include "fixtures/sync/await_task.h"

#include <QGuiApplication>
#include <QTest>

using namespace plumaris;
using plugins::ApplicationInfoClient;
using plugins::ApplicationInfoError;
using plugins::ApplicationInfoHost;

class TestApplicationInfo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void versionAndBuildComeFromTheBuild();
    void missingHostIsAnError();
};

void TestApplicationInfo::versionAndBuildComeFromTheBuild() {
    // Set before the call, because the host's answer carries the display name that is current when
    // it replies, and the test compares appName against it.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Quenda NEM"));
    engine::Messenger m;
    ApplicationInfoHost host(m.host());
    // EXPECTED_VERSION and EXPECTED_BUILD_NUMBER are macros handed in at compile time. The host
    // must report exactly these strings.
    const plugins::ApplicationInfo info = synctest::await(ApplicationInfoClient(m.app()).get());
    QCOMPARE(info.version, QStringLiteral(EXPECTED_VERSION));
    QCOMPARE(info.buildNumber, QStringLiteral(EXPECTED_BUILD_NUMBER));
    QCOMPARE(info.appName, QStringLiteral("Quenda NEM"));
}

void TestApplicationInfo::missingHostIsAnError() {
    engine::Messenger m;
    try {
        synctest::await(ApplicationInfoClient(m.app()).get());
        QFAIL("no error without a host");
    } catch (const ApplicationInfoError& e) {
        // With no host, the client's call fails with this code, naming the channel that nobody
        // registered.
        QCOMPARE(e.code(), QStringLiteral("channel-not-registered"));
    }
}

QTEST_MAIN(TestApplicationInfo)
#include "tst_application_info.moc"
