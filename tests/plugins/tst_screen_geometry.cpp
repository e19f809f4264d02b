/*
 * Asks the screen geometry plug-in for the primary display's size through a client and host on one
 * messenger. Depending on the environment, it expects either 1920 x 1080 or the "no-screen" error.
 */
#include "engine/messenger.h"
#include "plugins/screen_geometry/screen_geometry_client.h"
#include "plugins/screen_geometry/screen_geometry_host.h"
#include "fixtures/sync/await_task.h"

#include <QTest>

using namespace plumaris;
using plugins::ScreenGeometryClient;
using plugins::ScreenGeometryError;
using plugins::ScreenGeometryHost;

// Run twice by ctest: on an offscreen display of 1920 x 1080 and with no
// display at all (PLUMARIS_SCREEN_CASE says which).
class TestScreenGeometry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void primaryDisplaySize();
};

void TestScreenGeometry::primaryDisplaySize() {
    engine::Messenger m;
    ScreenGeometryHost host(m.host());
    const ScreenGeometryClient client(m.app());
    if (qEnvironmentVariable("PLUMARIS_SCREEN_CASE") == QLatin1String("none")) {
        try {
            // await rethrows the host's failure as ScreenGeometryError; reaching QFAIL means a
            // size came back instead.
            synctest::await(client.primaryDisplaySize());
            QFAIL("a size without a display");
        } catch (const ScreenGeometryError& e) {
            QCOMPARE(e.code(), QStringLiteral("no-screen"));
        }
    } else {
        QCOMPARE(synctest::await(client.primaryDisplaySize()), QSizeF(1920, 1080));
    }
}

QTEST_MAIN(TestScreenGeometry)
#include "tst_screen_geometry.moc"
