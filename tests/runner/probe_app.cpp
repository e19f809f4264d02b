// Stands in for App when the tests start the real PlumarisRunner: the same
// exported entry point, with behaviour chosen by PLUMARIS_PROBE_MODE.
//   channels (default)  every plug-in channel answers; then closes the window
//   status / throw      the entry fails (status 7 / an exception); later the
//                       probe reports the window as the runner left it and
//                       closes it
//   links               prints each deep link; closes the window after
//                       PLUMARIS_PROBE_LINKS of them
//   hold                writes one preference, says "holding" and runs on
//                       until it is ended (or a minute has passed)
//   finish              holds the window's close; asked to close, it says so,
//                       finishes its work 300 ms later and answers
// Lines on stdout start with "probe: ". A failed check ends the program with
// status 3.

#include "engine/engine_context.h"
#include "engine/host_view.h"
#include "engine/method_channel.h"
#include "plugins/application_info/application_info_channel.h"
#include "plugins/application_info/application_info_client.h"
#include "plugins/audio_player/audio_player_channel.h"
#include "plugins/audio_player/audio_player_client.h"
#include "plugins/deep_links/deep_links_channel.h"
#include "plugins/deep_links/deep_links_client.h"
#include "plugins/folder_picker/folder_picker_channel.h"
#include "plugins/preference_store/preference_store_channel.h"
#include "plugins/preference_store/preference_store_client.h"
#include "plugins/screen_geometry/screen_geometry_channel.h"
#include "plugins/screen_geometry/screen_geometry_client.h"
#include "plugins/url_opener/url_opener_channel.h"
#include "plugins/url_opener/url_opener_client.h"
#include "plugins/window_manager/window_manager_channel.h"
#include "plugins/window_manager/window_manager_client.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <stdexcept>

using namespace plumaris;

namespace {

void say(const QString& line) {
    std::printf("probe: %s\n", qPrintable(line));
    std::fflush(stdout);
}

[[noreturn]] void failCheck(const QString& what) {
    say(QStringLiteral("FAILED ") + what);
    std::fflush(stdout);
    throw std::runtime_error(what.toStdString());
}

void closeWindowSoon(engine::HostView* view, int delayMs) {
    QTimer::singleShot(delayMs, view, [view] { view->window()->close(); });
}

QCoro::Task<void> checkChannels(engine::EngineContext* context) {
    engine::BinaryMessenger* messenger = context->messenger;
    // A method nobody implements: a registered channel says "not
    // implemented", a missing one "not registered".
    const QStringList channels = {plugins::deep_links::kChannel,      plugins::audio_player::kChannel,
                                  plugins::folder_picker::kChannel,   plugins::application_info::kChannel,
                                  plugins::screen_geometry::kChannel, plugins::preference_store::kChannel,
                                  plugins::url_opener::kChannel,      plugins::window_manager::kChannel};
    for (const QString& channel : channels) {
        const engine::MethodResult r =
            co_await engine::MethodChannel(messenger, channel).call(QStringLiteral("probe"));
        if (r.kind != engine::MethodResult::Kind::notImplemented)
            failCheck(channel + QStringLiteral(" answered ") + r.describe());
    }

    const plugins::ApplicationInfo info = co_await plugins::ApplicationInfoClient(messenger).get();
    say(QStringLiteral("version ") + info.version + QStringLiteral("+") + info.buildNumber);

    const QSizeF display = co_await plugins::ScreenGeometryClient(messenger).primaryDisplaySize();
    say(QStringLiteral("display %1x%2").arg(display.width()).arg(display.height()));

    plugins::PreferenceStoreClient preferences(messenger);
    preferences.setString(QStringLiteral("probe_key"), QStringLiteral("sí"));
    if (preferences.getString(QStringLiteral("probe_key")) != QStringLiteral("sí"))
        failCheck(QStringLiteral("preference store lost a write"));

    if (!(co_await plugins::UrlOpenerClient(messenger).canOpen(QUrl(QStringLiteral("https://example.com/")))))
        failCheck(QStringLiteral("URL opener refused a web link"));

    try {
        co_await plugins::AudioPlayerClient(messenger).play(QByteArray("RIFF"));
    } catch (const plugins::AudioPlayerError& e) {
        // Any answer of the player itself will do; only silence would not.
        if (e.code() == QLatin1String("channel-not-registered") || e.code() == QLatin1String("no-reply"))
            failCheck(QStringLiteral("audio player: ") + QString::fromUtf8(e.what()));
    }

    const plugins::WindowManagerClient windows(messenger);
    co_await windows.ensureInitialized();
    const QRectF before = co_await windows.getBounds();
    say(QStringLiteral("runner frame %1x%2").arg(before.width()).arg(before.height()));
    co_await windows.setMinimumSize(QSizeF(800, 600));
    co_await windows.setSize(QSizeF(900, 650));
    const QRectF after = co_await windows.getBounds();
    if (after.size() != QSizeF(900, 650))
        failCheck(QStringLiteral("window manager did not resize"));

    say(QStringLiteral("all eight channels answered"));
}

QCoro::Task<void> runChecks(engine::EngineContext* context) {
    try {
        co_await checkChannels(context);
        closeWindowSoon(context->view, 0);
    } catch (const std::exception& e) {
        say(QStringLiteral("error ") + QString::fromUtf8(e.what()));
        QCoreApplication::exit(3);
    }
}

void reportWindowLater(engine::HostView* view) {
    QTimer::singleShot(300, view, [view] {
        QWidget* window = view->window();
        say(QStringLiteral("still running, window %1x%2 min %3x%4 %5")
                .arg(window->width())
                .arg(window->height())
                .arg(window->minimumWidth())
                .arg(window->minimumHeight())
                .arg(view->content() ? QStringLiteral("with content") : QStringLiteral("empty")));
        window->close();
    });
}

QCoro::Task<void> holdTheClose(plugins::WindowManagerClient windows) {
    co_await windows.setPreventClose(true);
    say(QStringLiteral("holding the close"));
}

} // namespace

extern "C" Q_DECL_EXPORT int plumaris_app_main(engine::EngineContext* context) {
    const QString mode = qEnvironmentVariable("PLUMARIS_PROBE_MODE", QStringLiteral("channels"));
    say(QStringLiteral("started in mode ") + mode);
    if (mode == QLatin1String("status")) {
        reportWindowLater(context->view);
        return 7;
    }
    if (mode == QLatin1String("throw")) {
        reportWindowLater(context->view);
        throw std::runtime_error("probe start-up exploded");
    }
    if (mode == QLatin1String("hold")) {
        plugins::PreferenceStoreClient(context->messenger)
            .setString(QStringLiteral("probe_key"), QStringLiteral("del primero"));
        QTimer::singleShot(60000, context->view, [] { QCoreApplication::exit(4); });
        say(QStringLiteral("holding"));
        return 0;
    }
    if (mode == QLatin1String("finish")) {
        const plugins::WindowManagerClient windows(context->messenger);
        windows.setCloseHandler([view = context->view](const engine::MethodReply& reply) {
            say(QStringLiteral("asked to close, window %1")
                    .arg(view->window()->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden")));
            QTimer::singleShot(300, view, [reply] {
                say(QStringLiteral("work finished"));
                reply.success();
            });
        });
        holdTheClose(windows);
        QTimer::singleShot(60000, context->view, [] { QCoreApplication::exit(4); });
        return 0;
    }
    if (mode == QLatin1String("links")) {
        const int wanted = qEnvironmentVariableIntValue("PLUMARIS_PROBE_LINKS");
        auto* links = new plugins::DeepLinksClient(context->messenger, context->view);
        auto* seen = new int(0);
        QObject::connect(links, &plugins::DeepLinksClient::linkReceived, context->view,
                         [context, wanted, seen](const QUrl& link) {
                             say(QStringLiteral("link ") + link.toString());
                             if (++*seen == wanted)
                                 closeWindowSoon(context->view, 0);
                         });
        QObject::connect(links, &QObject::destroyed, [seen] { delete seen; });
        links->listen();
        // Never wait forever for a link that does not come (longer than the
        // test waits for this program to end).
        QTimer::singleShot(120000, context->view, [] { QCoreApplication::exit(4); });
        say(QStringLiteral("listening"));
        return 0;
    }
    runChecks(context);
    return 0;
}
