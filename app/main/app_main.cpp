#include "app_main.h"

#include "window_size.h"

#include "engine/engine_context.h"
#include "engine/host_view.h"
#include "plugins/screen_geometry/screen_geometry_client.h"
#include "plugins/window_manager/window_manager_client.h"
#include "services/platform.h"

#include <QPalette>
#include <QWidget>

#include <cstdio>
#include <exception>
#include <memory>

namespace {

using plumaris::plugins::ScreenGeometryClient;
using plumaris::plugins::TitleBarStyle;
using plumaris::plugins::WindowManagerClient;
using plumaris::plugins::WindowOptions;

void printError(const char* what, const QString& detail) {
    std::fprintf(stderr, "[App] %s%s\n", what, qPrintable(detail));
    std::fflush(stderr);
}

QCoro::Task<QSizeF> windowSizeFor(ScreenGeometryClient screens) {
    std::optional<QSizeF> display;
    try {
        display = co_await screens.primaryDisplaySize();
    } catch (const std::exception& e) {
        // The log is not open yet at this step; the console gets it.
        printError("Error obteniendo dimensiones de pantalla para ajuste dinámico: ",
                   QString::fromUtf8(e.what()));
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

QWidget* makeContent() {
    auto* content = new QWidget;
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, Qt::white);
    content->setPalette(palette);
    content->setAutoFillBackground(true);
    return content;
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

    const WindowManagerClient windows(context->messenger);
    co_await windows.ensureInitialized();

    WindowOptions options;
    options.size = co_await windowSizeFor(ScreenGeometryClient(context->messenger));
    options.center = true;
    options.minimumSize = QSizeF(800, 600);
    options.backgroundColor = 0xFFFFFFFFu;
    options.titleBarStyle = TitleBarStyle::normal;
    options.skipTaskbar = false;
    showWhenReady(windows, options);

    context->view->setContent(makeContent());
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
