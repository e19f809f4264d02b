#include "app_delegate.h"
#include "main_window.h"

#include "plugins/deep_links/deep_links_host.h"
#include "plugins/preference_store/preference_store_host.h"
#include "plugins/window_manager/window_manager_host.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include <cstdio>

#if defined(Q_OS_UNIX)
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int quitPipe[2] = {-1, -1};
QPointer<QWidget> closedOnTermination;

void askToQuit(int) {
    const char byte = 1;
    // Only a write is safe in a signal handler; the event loop does the rest.
    [[maybe_unused]] const ssize_t written = ::write(quitPipe[0], &byte, 1);
}

// SIGTERM and SIGINT end the program as closing its window does, so what it
// holds (the single-instance socket, the preference folder's lock) is let go,
// and an upload the library still owes gets its bounded wait. (A plain quit
// would not: Qt takes a window hidden by its close for one that closed.) A
// second request while the program waits, or one without a window on the
// screen, ends it at once.
void quitOnTermination(QCoreApplication& app) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, quitPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(quitPipe[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(quitPipe[1], &byte, 1);
        if (closedOnTermination && closedOnTermination->isVisible())
            closedOnTermination->close();
        else
            QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = askToQuit;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

} // namespace
#endif

namespace {

// The record is another instance's, which did not answer the hand-over in
// time (busy, or stopped): this start ends without touching it. The line
// goes to the console as well, for a start without a desktop.
void tellAlreadyOpen() {
    const QString message = QStringLiteral("Quenda NEM ya está abierta en este equipo.");
    std::fprintf(stderr, "%s\n", message.toUtf8().constData());
    std::fflush(stderr);
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return;
    QMessageBox box(QMessageBox::Information, QGuiApplication::applicationDisplayName(), message,
                    QMessageBox::Ok);
    box.exec();
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
#if defined(Q_OS_UNIX)
    quitOnTermination(app);
#endif
    // The application name is the bundle identifier, so the standard
    // application-support folder is the same one on macOS and Linux
    // (".../Application Support/<id>", "~/.local/share/<id>").
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationName(QStringLiteral(PLUMARIS_BUNDLE_IDENTIFIER));
    QCoreApplication::setApplicationVersion(QStringLiteral(PLUMARIS_VERSION));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Quenda NEM"));
    QGuiApplication::setDesktopFileName(QStringLiteral(PLUMARIS_BUNDLE_IDENTIFIER));
    plumaris::runner::AppDelegate::install(app);

    // One instance per record: the first start takes the preference
    // folder's lock and keeps it for its whole run. A second start hands its
    // return links (if any) to the running instance, which comes forward,
    // and ends here; when that instance does not answer either, this start
    // ends without opening anything, since two instances over one record
    // would overwrite each other's saves. (macOS delivers links to the
    // running application itself.)
    // A folder that cannot be made or locked at all is no second instance:
    // the app starts, and each save it tries fails and says so.
    // (The lock passes to the preference host when the window registers
    // the plug-ins.)
    {
        using plumaris::plugins::PreferenceStoreHost;
        const plumaris::plugins::PreferenceFolderLock& record = PreferenceStoreHost::claimDefaultFolder();
        if (record.heldElsewhere()) {
#if !defined(Q_OS_MACOS)
            using plumaris::plugins::DeepLinksHost;
            if (DeepLinksHost::forwardToRunningInstance(QCoreApplication::arguments(),
                                                        DeepLinksHost::instanceServerName()))
                return 0;
#endif
            tellAlreadyOpen();
            return 1;
        }
        if (!record.held())
            std::fprintf(stderr, "Preferences: %s\n", record.problem().toLocal8Bit().constData());
    }

    plumaris::runner::MainWindow window;
#if defined(Q_OS_UNIX)
    closedOnTermination = &window;
#endif
    window.setUp();
    plumaris::plugins::WindowManagerHost::showWindow(&window);
    window.runApplication();
    return app.exec();
}
