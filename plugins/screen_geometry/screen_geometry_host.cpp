/*
 * Answers primaryDisplaySize on the screen-geometry channel from QGuiApplication's primary screen,
 * which is looked up on every call, so a change of display shows at once. The handler is removed
 * when the host is destroyed.
 */
#include "screen_geometry_host.h"

#include "engine/host_view.h"
#include "engine/method_channel.h"
#include "engine/plugin_registry.h"
#include "screen_geometry_channel.h"

#include <QCborMap>
#include <QGuiApplication>
#include <QScreen>

namespace plumaris::plugins {

ScreenGeometryHost::ScreenGeometryHost(engine::BinaryMessenger* messenger, QObject* parent)
    : QObject(parent)
    , m_messenger(messenger) {
    engine::MethodChannel(m_messenger, screen_geometry::kChannel)
        .setMethodCallHandler([](const engine::MethodCall& call, const engine::MethodReply& reply) {
            if (call.method != QLatin1String("primaryDisplaySize")) {
                reply.notImplemented();
                return;
            }
            // This is null when the system has no display, which becomes the no-screen error that
            // the client rethrows.
            const QScreen* screen = QGuiApplication::primaryScreen();
            if (!screen) {
                reply.error(QStringLiteral("no-screen"), QStringLiteral("The system reports no display"));
                return;
            }
            // QScreen measures in device-independent (logical) pixels.
            const QSize size = screen->size();
            QCborMap answer;
            answer.insert(QStringLiteral("width"), double(size.width()));
            answer.insert(QStringLiteral("height"), double(size.height()));
            reply.success(answer);
        });
}

ScreenGeometryHost::~ScreenGeometryHost() {
    // Clearing the handler keeps calls from reaching a destroyed host.
    engine::MethodChannel(m_messenger, screen_geometry::kChannel).setMethodCallHandler({});
}

void ScreenGeometryHost::registerWith(engine::PluginRegistrar* registrar) {
    registrar->addPlugin(std::make_unique<ScreenGeometryHost>(registrar->messenger()));
}

} // namespace plumaris::plugins
