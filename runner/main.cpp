#include "app_delegate.h"
#include "main_window.h"

#include "plugins/deep_links/deep_links_host.h"
#include "plugins/window_manager/window_manager_host.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // The application name is the bundle identifier, so the standard
    // application-support folder is the same one on macOS and Linux
    // (".../Application Support/<id>", "~/.local/share/<id>").
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationName(QStringLiteral(PLUMARIS_BUNDLE_IDENTIFIER));
    QCoreApplication::setApplicationVersion(QStringLiteral(PLUMARIS_VERSION));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Quenda NEM"));
    QGuiApplication::setDesktopFileName(QStringLiteral(PLUMARIS_BUNDLE_IDENTIFIER));
    plumaris::runner::AppDelegate::install(app);

    // A start that only carries a return link for the running instance
    // hands it over and ends here.
    // (macOS delivers links to the running application itself.)
#if !defined(Q_OS_MACOS)
    using plumaris::plugins::DeepLinksHost;
    if (DeepLinksHost::forwardToRunningInstance(QCoreApplication::arguments(),
                                                DeepLinksHost::instanceServerName()))
        return 0;
#endif

    plumaris::runner::MainWindow window;
    window.setUp();
    plumaris::plugins::WindowManagerHost::showWindow(&window);
    window.runApplication();
    return app.exec();
}
