/*
 * Tests the window manager plug-in against a real main window. The host is anchored on the
 * window's central widget, the client sends calls over a shared messenger, and each check reads
 * the resulting widget state directly. The fixture gives the window the program's own start-up
 * frame, so the options must visibly replace it. The checks cover start-up options, single
 * operations, title-bar and task-bar flags, argument errors and a missing window. They end with
 * the held close, where closing only hides the window and the host emits ending once the close
 * handler replies.
 */
#include "engine/messenger.h"
#include "engine/method_channel.h"
#include "fixtures/sync/await_task.h"
#include "plugins/window_manager/window_manager_channel.h"
#include "plugins/window_manager/window_manager_client.h"
#include "plugins/window_manager/window_manager_host.h"

#include <QApplication>
#include <QCborMap>
#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <memory>
#include <optional>

using namespace plumaris;
using plugins::TitleBarStyle;
using plugins::WindowManagerClient;
using plugins::WindowManagerError;
using plugins::WindowManagerHost;
using plugins::WindowOptions;

namespace {
// The window as the program hands it over: the initial frame and minimum
// size of the program, the plug-in anchored on the window's content.
struct Fixture {
    engine::Messenger messenger;
    std::unique_ptr<QMainWindow> window = std::make_unique<QMainWindow>();
    // Owned by the window once it becomes its central widget, so resetting the window deletes it
    // too.
    QWidget* content = new QWidget;
    // Created in the constructor once the window is set up; declared after the window, so it is
    // destroyed before the window.
    std::unique_ptr<WindowManagerHost> host;
    WindowManagerClient client{messenger.app()};

    Fixture() {
        window->setCentralWidget(content);
        window->setMinimumSize(1100, 750);
        window->move(320, 78);
        window->resize(1280, 900);
        host = std::make_unique<WindowManagerHost>(messenger.host(), content);
    }
};

WindowOptions startUpOptions(QSizeF size) {
    WindowOptions options;
    options.size = size;
    options.center = true;
    options.minimumSize = QSizeF(800, 600);
    options.backgroundColor = 0xFFFFFFFFu;
    options.titleBarStyle = TitleBarStyle::normal;
    options.skipTaskbar = false;
    return options;
}
} // namespace

class TestWindowManager : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startUpOptionsLand_data();
    void startUpOptionsLand();
    void readyIsAnsweredOnTheEventLoop();
    void showAndFocus();
    void singleOperations();
    void titleBarAndTaskBarFlags();
    void badOptionsChangeNothing();
    void withoutAWindowEveryCallFails();
    void aHeldCloseWaitsForTheLibrary_data();
    void aHeldCloseWaitsForTheLibrary();
    void aHeldCloseTakesAllTheAppsWindowsOffTheScreen();
};

void TestWindowManager::startUpOptionsLand_data() {
    QTest::addColumn<QSizeF>("requested");
    QTest::addColumn<QSize>("expected");
    // Below the program's own minimum of 1100 x 750: kept, not clamped.
    QTest::newRow("800x600") << QSizeF(800, 600) << QSize(800, 600);
    QTest::newRow("1088x680") << QSizeF(1088, 680) << QSize(1088, 680);
    // Fractional sizes round to the nearest pixel: 870.4 becomes 870 and 652.8 becomes 653.
    QTest::newRow("870.4x652.8") << QSizeF(870.4, 652.8) << QSize(870, 653);
    QTest::newRow("1100x900") << QSizeF(1100, 900) << QSize(1100, 900);
}

void TestWindowManager::startUpOptionsLand() {
    QFETCH(QSizeF, requested);
    QFETCH(QSize, expected);
    Fixture f;
    // Maximized first, so the start-up options must also take the window out of that state.
    f.window->showMaximized();
    synctest::await(f.client.ensureInitialized());
    synctest::await(f.client.waitUntilReadyToShow(startUpOptions(requested)));

    QWidget* w = f.window.get();
    // The options' minimum replaces the fixture's 1100 x 750.
    QCOMPARE(w->minimumSize(), QSize(800, 600));
    QCOMPARE(w->size(), expected);
    QVERIFY(!(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)));
    const QRect available = w->screen()->availableGeometry();
    // The centre is accepted within one pixel, which allows for the odd pixel lost when halving.
    QVERIFY2(qAbs(w->frameGeometry().center().x() - available.center().x()) <= 1 &&
                 qAbs(w->frameGeometry().center().y() - available.center().y()) <= 1,
             "not centred");
    QCOMPARE(w->palette().color(QPalette::Window), QColor(Qt::white));
    QVERIFY(w->autoFillBackground());
    QVERIFY(!w->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(w->windowType(), Qt::Window);
}

void TestWindowManager::readyIsAnsweredOnTheEventLoop() {
    // The caller's start-up goes on (and returns) before the window is
    // declared ready, so showing never runs inside the start-up itself.
    Fixture f;
    auto ready = f.client.waitUntilReadyToShow(startUpOptions(QSizeF(1100, 850)));
    // The task is returned before the event loop has had a chance to answer it.
    QVERIFY(!ready.isReady());
    QCOMPARE(f.window->size(), QSize(1100, 850)); // the options are already in place
    // Awaiting lets the event loop deliver the reply.
    synctest::await(ready);
}

void TestWindowManager::showAndFocus() {
    Fixture f;
    QVERIFY(!synctest::await(f.client.isVisible()));
    synctest::await(f.client.show());
    QVERIFY(f.window->isVisible());
    QVERIFY(synctest::await(f.client.isVisible()));
    synctest::await(f.client.focus());
    // Activation comes from the window system asynchronously, so the check retries for up to
    // waits::kMs.
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), f.window.get(), waits::kMs);
}

void TestWindowManager::singleOperations() {
    Fixture f;
    synctest::await(f.client.setMinimumSize(QSizeF(640, 480)));
    synctest::await(f.client.setSize(QSizeF(700, 500)));
    QCOMPARE(f.window->size(), QSize(700, 500));
    synctest::await(f.client.center());
    const QRectF bounds = synctest::await(f.client.getBounds());
    QCOMPARE(bounds.size(), QSizeF(700, 500));
    // The bounds report the window's pos() as their corner and the set size.
    QCOMPARE(bounds.topLeft(), QPointF(f.window->pos()));
    const QRect available = f.window->screen()->availableGeometry();
    // Only the horizontal centre is checked, within one pixel.
    QVERIFY(qAbs(int(bounds.center().x()) - available.center().x()) <= 1);
    // A minimum above the size grows the window, as a minimum does.
    synctest::await(f.client.setMinimumSize(QSizeF(900, 700)));
    QCOMPARE(f.window->size(), QSize(900, 700));
}

void TestWindowManager::titleBarAndTaskBarFlags() {
    Fixture f;
    f.window->show();
    WindowOptions hidden;
    hidden.titleBarStyle = TitleBarStyle::hidden;
    hidden.skipTaskbar = true;
    synctest::await(f.client.waitUntilReadyToShow(hidden));
    QVERIFY(f.window->windowFlags().testFlag(Qt::FramelessWindowHint));
    // skipTaskbar turns the window into a Qt::Tool, and the hidden title bar sets
    // FramelessWindowHint.
    QCOMPARE(f.window->windowType(), Qt::Tool);
    QVERIFY(f.window->isVisible()); // re-created native window shown again

    WindowOptions normal;
    normal.titleBarStyle = TitleBarStyle::normal;
    normal.skipTaskbar = false;
    synctest::await(f.client.waitUntilReadyToShow(normal));
    QVERIFY(!f.window->windowFlags().testFlag(Qt::FramelessWindowHint));
    // Both flags revert when the options ask for the normal style with the task bar.
    QCOMPARE(f.window->windowType(), Qt::Window);
    QVERIFY(f.window->isVisible());
}

void TestWindowManager::badOptionsChangeNothing() {
    Fixture f;
    const QSize before = f.window->size();
    QCborMap options;
    QCborMap size;
    size.insert(QStringLiteral("width"), 900);
    size.insert(QStringLiteral("height"), 700);
    options.insert(QStringLiteral("size"), size);
    // The unknown title bar style rejects the whole map, so the valid size in it is not applied
    // either.
    options.insert(QStringLiteral("titleBarStyle"), QStringLiteral("transparent"));
    const engine::MethodResult result =
        engine::MethodChannel(f.messenger.app(), plugins::window_manager::kChannel)
            .invokeSync(QStringLiteral("waitUntilReadyToShow"), options);
    QCOMPARE(result.code, QStringLiteral("bad-args"));
    QCOMPARE(f.window->size(), before);

    try {
        // A negative width fails through the client with the same code.
        synctest::await(f.client.setSize(QSizeF(-5, 300)));
        QFAIL("a negative size was accepted");
    } catch (const WindowManagerError& e) {
        QCOMPARE(e.code(), QStringLiteral("bad-args"));
    }
}

void TestWindowManager::withoutAWindowEveryCallFails() {
    Fixture f;
    f.window.reset(); // takes the anchor with it
    try {
        synctest::await(f.client.show());
        QFAIL("show succeeded without a window");
    } catch (const WindowManagerError& e) {
        // Once its anchor is gone, the host answers calls with no-window.
        QCOMPARE(e.code(), QStringLiteral("no-window"));
    }
}

void TestWindowManager::aHeldCloseWaitsForTheLibrary_data() {
    QTest::addColumn<bool>("held");
    QTest::addColumn<QString>("library");
    QTest::addColumn<bool>("ends");
    // Each row gives whether the close is held, how the close handler behaves, and whether ending
    // fires. Without the hold it never fires, and a window shown again before the reply cancels
    // the close.
    QTest::newRow("not held: Qt's own close") << false << QStringLiteral("answers later") << false;
    QTest::newRow("answered at once") << true << QStringLiteral("answers at once") << true;
    QTest::newRow("answered later") << true << QStringLiteral("answers later") << true;
    QTest::newRow("no handler") << true << QStringLiteral("has no handler") << true;
    QTest::newRow("shown again first") << true << QStringLiteral("is shown again") << false;
}

// Held, a close hides the window and asks the library; the program ends
// once it answers, unless the window came back meanwhile.
void TestWindowManager::aHeldCloseWaitsForTheLibrary() {
    QFETCH(bool, held);
    QFETCH(QString, library);
    QFETCH(bool, ends);
    Fixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // Keeps a copy of the reply so it can be answered after close() returns.
    std::optional<engine::MethodReply> pending;
    int asked = 0;
    if (library != QLatin1String("has no handler")) {
        // The "has no handler" row sets no handler, so a held close has nobody to ask and ends at
        // once.
        f.client.setCloseHandler([&](const engine::MethodReply& reply) {
            ++asked;
            if (library == QLatin1String("answers at once"))
                reply.success();
            else
                pending = reply;
        });
    }
    if (held)
        synctest::await(f.client.setPreventClose(true));
    // Counts ending emissions from this point on.
    QSignalSpy ending(f.host.get(), &WindowManagerHost::ending);

    f.window->close();
    // Hidden at once, never destroyed: the content is still in it.
    QVERIFY(!f.window->isVisible());
    QCOMPARE(f.content->window(), f.window.get());
    // The library is asked once, and only when the close is held and a handler exists.
    QCOMPARE(asked, held && library != QLatin1String("has no handler") ? 1 : 0);
    if (library == QLatin1String("is shown again"))
        f.window->show();
    if (pending) {
        QCOMPARE(ending.count(), 0);
        // While a reply is pending the host is closing, unless the window was shown again, which
        // cancels the close.
        QVERIFY(f.host->isClosing() != (library == QLatin1String("is shown again")));
        if (library == QLatin1String("answers later")) {
            f.window->close(); // the application's quit, say: nothing more is asked
            QCOMPARE(asked, 1);
        }
        // The late reply ends the program only if the close is still in progress.
        pending->success();
    }
    QCOMPARE(ending.count(), ends ? 1 : 0);
    // Whatever the outcome, the host is no longer closing afterwards.
    QVERIFY(!f.host->isClosing());
    QCOMPARE(f.window->isVisible(), library == QLatin1String("is shown again"));
}

// While the library finishes, nothing of the app stays usable behind the
// hidden window: its dialogs (owned by it or not), a message box that
// refuses a close, an open menu and a tooltip all go with it. A dialog goes
// as at any quit, rejected, so what was typed into it is not taken.
void TestWindowManager::aHeldCloseTakesAllTheAppsWindowsOffTheScreen() {
    Fixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    std::optional<engine::MethodReply> pending;
    f.client.setCloseHandler([&](const engine::MethodReply& reply) { pending = reply; });
    synctest::await(f.client.setPreventClose(true));

    // Owned by the content and opened window-modal through open().
    auto* owned = new QDialog(f.content);
    QSignalSpy rejected(owned, &QDialog::rejected);
    owned->open();
    QDialog loose;
    loose.show();
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Aviso"), QStringLiteral("¿Salir?"),
                    QMessageBox::NoButton, f.window.get());
    box.addButton(QStringLiteral("Salir"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Borrar"), QMessageBox::DestructiveRole);
    box.show();
    QMenu menu(f.window.get());
    menu.addAction(QStringLiteral("Uno"));
    menu.popup(f.window->geometry().center());
    QToolTip::showText(f.window->geometry().center(), QStringLiteral("Consejo"), f.content);
    const auto shown = [] {
        QStringList list;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible())
                list.append(QString::fromLatin1(widget->metaObject()->className()));
        return list;
    };
    // Six visible top-level widgets: the main window, both dialogs, the message box, the menu and
    // the tooltip.
    QCOMPARE(shown().size(), 6);

    f.window->close();
    // The single close hides them all at once, without waiting for the library's reply.
    QCOMPARE(shown(), QStringList());
    // The owned dialog was rejected exactly once, never accepted.
    QCOMPARE(rejected.count(), 1);
    QVERIFY(f.host->isClosing());
    QVERIFY(pending);
    // Answering the pending reply finishes the held close.
    pending->success();
    QVERIFY(!f.host->isClosing());
}

QTEST_MAIN(TestWindowManager)
#include "tst_window_manager.moc"
