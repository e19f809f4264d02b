#include "app_main.h"

#include "main/error_hook.h"
#include "main/window_close_guard.h"
#include "main/window_size.h"
#include "main/zaravu_riz.h"
#include "utils/detached.h"
#include "utils/env_file.h"
#include "widgets/restart_widget.h"

#include "engine/engine_context.h"
#include "engine/host_view.h"
#include "plugins/screen_geometry/screen_geometry_client.h"
#include "plugins/url_opener/url_opener_client.h"
#include "plugins/window_manager/window_manager_client.h"
#include "services/logging_service.h"
#include "services/platform.h"
#include "services/sync_service.h"
#include "supabase/supabase_client.h"

#include <cstdio>
#include <exception>
#include <memory>

namespace {

using plumaris::plugins::ScreenGeometryClient;
using plumaris::plugins::TitleBarStyle;
using plumaris::plugins::UrlOpenerClient;
using plumaris::plugins::WindowManagerClient;
using plumaris::plugins::WindowOptions;
using plumaris::supabase::ClientLogLevel;
using plumaris::supabase::Supabase;
using plumaris::supabase::SupabaseOptions;

void printError(const char* what, const QString& detail) {
    std::fprintf(stderr, "[App] %s%s\n", what, qPrintable(detail));
    std::fflush(stderr);
}

QCoro::Task<QSizeF> windowSizeFor(ScreenGeometryClient screens) {
    std::optional<QSizeF> display;
    try {
        display = co_await screens.primaryDisplaySize();
    } catch (const std::exception& e) {
        const QString error = QString::fromUtf8(e.what());
        LoggingService::log(QStringLiteral("Error obteniendo dimensiones de pantalla para ajuste dinámico: ") + error,
                            LogLevel::warning, error);
    }
    co_return computeWindowSize(display);
}

// Runs on its own: start-up does not wait for the window to appear.
QCoro::Task<void> showWhenReady(WindowManagerClient windows, WindowOptions options) {
    try {
        co_await windows.waitUntilReadyToShow(options);
        co_await windows.show();
        co_await windows.focus();
    } catch (const std::exception& e) {
        printError("The window could not be shown: ", QString::fromUtf8(e.what()));
    }
}

QCoro::Task<void> openInBrowser(UrlOpenerClient opener, QUrl url) {
    const bool opened = co_await opener.open(url, plumaris::plugins::LaunchMode::externalApplication);
    if (!opened)
        printError("The system did not open the sign-in page", QString());
}

SupabaseOptions backendOptions(const BackendSettings& settings, plumaris::engine::BinaryMessenger* messenger) {
    SupabaseOptions options;
    options.url = QUrl(settings.url);
    options.anonKey = settings.anonKey;
    options.preferences = &Platform::preferences();
    options.deepLinks = messenger;
    const UrlOpenerClient opener(messenger);
    options.urlOpener = [opener](const QUrl& url) { startDetached(openInBrowser(opener, url), "Opening the browser"); };
    // The client's notes are diagnostics: the console gets them all, the
    // log only what went wrong.
    options.log = [](ClientLogLevel level, const QString& message) {
        if (level == ClientLogLevel::info) {
            printError("[backend] ", message);
            return;
        }
        LoggingService::log(message, level == ClientLogLevel::error ? LogLevel::error : LogLevel::warning);
    };
    return options;
}

struct StartOutcome {
    bool finished = false;
    bool failed = false;
};

QCoro::Task<void> runStartUp(plumaris::engine::EngineContext* context,
                             std::shared_ptr<StartOutcome> outcome) {
    try {
        co_await appMain(context);
    } catch (const std::exception& e) {
        printError("Start-up failed: ", QString::fromUtf8(e.what()));
        outcome->failed = true;
    } catch (...) {
        printError("Start-up failed with an unknown error", QString());
        outcome->failed = true;
    }
    outcome->finished = true;
}

} // namespace

QCoro::Task<void> appMain(plumaris::engine::EngineContext* context) {
    if (!context || !context->messenger || !context->view)
        throw std::invalid_argument("the engine gave no messenger or view");
    Platform::install(context->messenger);

    const BackendSettings settings = EnvFile::readBackendSettings(EnvFile::defaultPath());
    auto initialize = Supabase::initialize(backendOptions(settings, context->messenger));
    co_await std::move(initialize);
    // The client listens on the runner's messenger, which goes with the view:
    // it must not outlive them (it would at exit, as a static). A transfer
    // the end cuts short stops quietly first: its cancelled requests are no
    // failures of the sync.
    QObject::connect(context->view, &QObject::destroyed, [] {
        SyncService::shutDown();
        Supabase::dispose();
    });

    LoggingService::init();
    ErrorHook::install();

    const WindowManagerClient windows(context->messenger);
    co_await windows.ensureInitialized();
    // Closing the window hides it and lets the upload it starts finish.
    WindowCloseGuard::install(context->messenger, context->view);
    co_await windows.setPreventClose(true);

    WindowOptions options;
    auto size = windowSizeFor(ScreenGeometryClient(context->messenger));
    options.size = co_await std::move(size);
    options.center = true;
    options.minimumSize = QSizeF(800, 600);
    options.backgroundColor = 0xFFFFFFFFu;
    options.titleBarStyle = TitleBarStyle::normal;
    options.skipTaskbar = false;
    showWhenReady(windows, options);

    context->view->setContent(new RestartWidget(new ZaravuRiz));
    if (QWidget* window = context->view->window())
        window->setWindowTitle(ZaravuRiz::title);
}

// The entry point the engine looks up. Start-up that completes at once
// reports its outcome in the status; start-up still waiting on something
// carries on with the event loop and reports its failure on the console.
extern "C" Q_DECL_EXPORT int plumaris_app_main(plumaris::engine::EngineContext* context) {
    try {
        auto outcome = std::make_shared<StartOutcome>();
        runStartUp(context, outcome);
        return outcome->finished && outcome->failed ? 1 : 0;
    } catch (...) {
        printError("Start-up failed before it began", QString());
        return 1;
    }
}
