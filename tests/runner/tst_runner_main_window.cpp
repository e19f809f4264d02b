/*
 * Tests the runner's main window and its app delegate inside the test process. initialFrame is
 * checked as a pure calculation on sample screen areas. A window given a screen by setUp is
 * checked for its size, minimum size, position, central engine view, the order of its registered
 * plugins and a handler on each plugin's channel. A window set up without a screen must be centred
 * on its first show only. The delegate's static answers must reach the Qt application.
 */
#include "app_delegate.h"
#include "main_window.h"

#include "engine/host_view.h"
#include "plugins/application_info/application_info_channel.h"
#include "plugins/audio_player/audio_player_channel.h"
#include "plugins/deep_links/deep_links_channel.h"
#include "plugins/folder_picker/folder_picker_channel.h"
#include "plugins/preference_store/preference_store_channel.h"
#include "plugins/screen_geometry/screen_geometry_channel.h"
#include "plugins/url_opener/url_opener_channel.h"
#include "plugins/window_manager/window_manager_channel.h"

#include <QApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

using namespace plumaris;
using runner::MainWindow;

class TestRunnerMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void initialFrame_data();
    void initialFrame();
    void setUpGivesTheWindowItsFrameAndPlugins();
    void withoutAMainScreenTheWindowIsCentredWhereItShows();
    void delegateAnswers();
};

void TestRunnerMainWindow::initTestCase() {
    // Test mode points QStandardPaths at test locations, so anything the plugins store stays out
    // of the user's own folders.
    QStandardPaths::setTestModeEnabled(true);
}

// The 1280x900 frame is centred in the visible area. Row one: (1920−1280)/2 = 320 and (1055−900)/2
// = 77.5. Row two: 1920 + 80 = 2000 and 25 + (875−900)/2 = 12.5.
void TestRunnerMainWindow::initialFrame_data() {
    QTest::addColumn<QRectF>("visible");
    QTest::addColumn<QRectF>("expected");
    QTest::newRow("1920x1055 at the origin") << QRectF(0, 0, 1920, 1055) << QRectF(320, 77.5, 1280, 900);
    QTest::newRow("second screen with a bar") << QRectF(1920, 25, 1440, 875) << QRectF(2000, 12.5, 1280, 900);
    // There is no clamping: a screen smaller than the frame gives negative offsets, (1024−1280)/2
    // = −128 and (768−900)/2 = −66.
    QTest::newRow("smaller than the frame") << QRectF(0, 0, 1024, 768) << QRectF(-128, -66, 1280, 900);
}

void TestRunnerMainWindow::initialFrame() {
    QFETCH(QRectF, visible);
    QFETCH(QRectF, expected);
    QCOMPARE(MainWindow::initialFrame(visible), expected);
}

void TestRunnerMainWindow::setUpGivesTheWindowItsFrameAndPlugins() {
    MainWindow window;
    window.setUp();
    // The engine's view fills the whole window as its central widget.
    QCOMPARE(window.centralWidget(), window.engine()->view());
    QCOMPARE(window.minimumSize(), QSize(1100, 750));
    // Called with no argument, setUp must place the window at the frame computed for the primary
    // screen's available area.
    const QRectF frame = MainWindow::initialFrame(QGuiApplication::primaryScreen()->availableGeometry());
    QCOMPARE(window.pos(), frame.topLeft().toPoint());
    QCOMPARE(window.size(), QSize(1280, 900));

    // QStringList comparison is ordered, so the order of registration is checked as well as the
    // set of names.
    QCOMPARE(window.engine()->registeredPlugins(),
             (QStringList{plugins::deep_links::kRegistrarName, plugins::audio_player::kRegistrarName,
                          plugins::folder_picker::kRegistrarName, plugins::application_info::kRegistrarName,
                          plugins::screen_geometry::kRegistrarName, plugins::preference_store::kRegistrarName,
                          plugins::url_opener::kRegistrarName, plugins::window_manager::kRegistrarName}));
    const QStringList channels = {plugins::deep_links::kChannel,      plugins::audio_player::kChannel,
                                  plugins::folder_picker::kChannel,   plugins::application_info::kChannel,
                                  plugins::screen_geometry::kChannel, plugins::preference_store::kChannel,
                                  plugins::url_opener::kChannel,      plugins::window_manager::kChannel};
    // Each of the eight channels must have a handler on the messenger's host side.
    for (const QString& channel : channels)
        QVERIFY2(window.engine()->messenger().host()->hasHandler(channel), qPrintable(channel));
}

void TestRunnerMainWindow::withoutAMainScreenTheWindowIsCentredWhereItShows() {
    MainWindow window;
    // Without a screen, setUp sets the size and minimum size but leaves the position to the first
    // show.
    window.setUp(nullptr);
    QCOMPARE(window.size(), QSize(1280, 900));
    QCOMPARE(window.minimumSize(), QSize(1100, 750));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.frameGeometry().center(), window.screen()->availableGeometry().center());
    // The offscreen screen's available area is expected to be 1920x1080 at the origin.
    QCOMPARE(window.frameGeometry().center(), QRect(0, 0, 1920, 1080).center());
    // Only the first show: a window the teacher moved stays where it is.
    window.hide();
    // The window is moved while hidden, then shown a second time.
    window.move(10, 20);
    window.show();
    QCOMPARE(window.pos(), QPoint(10, 20));
}

void TestRunnerMainWindow::delegateAnswers() {
    // Closing the last window ending the process is seen end to end in the
    // runner process test; here, that the answers reach Qt.
    QVERIFY(runner::AppDelegate::shouldTerminateAfterLastWindowClosed());
    QVERIFY(runner::AppDelegate::supportsSecureRestorableState());
    // Set to false first, so the check below passes only if install turns it back on.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    runner::AppDelegate::install(*qApp);
    QVERIFY(QGuiApplication::quitOnLastWindowClosed());
}

QTEST_MAIN(TestRunnerMainWindow)
#include "tst_runner_main_window.moc"
