// The runner's window with the real App library loaded into it, in this
// process: App's start-up sizes, limits and shows the window through the
// plug-ins and puts its content into the engine's view. Run on a display
// of 1920 x 1080 and again with no display (PLUMARIS_SCREEN_CASE).

#include "fixtures/waits.h"
#include "main_window.h"

#include "engine/host_view.h"
#include "plugins/window_manager/window_manager_host.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTest>

using plumaris::runner::MainWindow;

class TestRunnerWithApp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void appTakesTheWindowOver();
    void appWithoutItsPluginsFailsCleanly();
};

void TestRunnerWithApp::appTakesTheWindowOver() {
    const bool noScreen = qEnvironmentVariable("PLUMARIS_SCREEN_CASE") == QLatin1String("none");
    MainWindow window;
    window.setUp();
    plumaris::plugins::WindowManagerHost::showWindow(&window);
    QVERIFY(window.engine()->runApplicationAt(QStringLiteral(APP_LIBRARY), {}));

    QWidget* content = window.engine()->view()->content();
    QVERIFY(content);
    QCOMPARE(content->palette().color(QPalette::Window), QColor(Qt::white));
    // Sized, shown and focused on the event loop, after the start-up returned.
    QTRY_COMPARE_WITH_TIMEOUT(window.size(), noScreen ? QSize(1100, 850) : QSize(1100, 900), waits::kMs);
    QCOMPARE(window.minimumSize(), QSize(800, 600));
    if (noScreen) {
        // Nothing can show without a screen; the program lives on, waiting.
        QTest::qWait(50);
        QVERIFY(!window.isVisible());
    } else {
        QVERIFY(window.isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &window, waits::kMs);
        QCOMPARE(window.frameGeometry().center(), QRect(0, 0, 1920, 1080).center());
    }
    window.close();
}

void TestRunnerWithApp::appWithoutItsPluginsFailsCleanly() {
    // An engine with no plug-ins: the start-up's first channel call fails,
    // the entry point says so, and the view stays empty.
    plumaris::engine::EngineViewController engine;
    QVERIFY(!engine.runApplicationAt(QStringLiteral(APP_LIBRARY), {}));
    QVERIFY(!engine.view()->content());
}

QTEST_MAIN(TestRunnerWithApp)
#include "tst_runner_with_app.moc"
