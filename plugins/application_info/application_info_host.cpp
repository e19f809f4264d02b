/*
 * Answers "get" on the application-information channel with the display name, version and build
 * number. The constructor installs the handler and the destructor removes it, so the channel has a
 * handler only while the object lives.
 */
#include "application_info_host.h"

#include "application_info_channel.h"
#include "engine/host_view.h"
#include "engine/method_channel.h"
#include "engine/plugin_registry.h"

#include <QCborMap>
#include <QGuiApplication>

namespace plumaris::plugins {

ApplicationInfoHost::ApplicationInfoHost(engine::BinaryMessenger* messenger, QObject* parent)
    : QObject(parent)
    , m_messenger(messenger) {
    engine::MethodChannel(m_messenger, application_info::kChannel)
        .setMethodCallHandler([](const engine::MethodCall& call, const engine::MethodReply& reply) {
            // Any other method name gets a not-implemented reply.
            if (call.method != QLatin1String("get")) {
                reply.notImplemented();
                return;
            }
            QCborMap info;
            // Read on each call, so a display name set after registration is still reported.
            info.insert(QStringLiteral("appName"), QGuiApplication::applicationDisplayName());
            info.insert(QStringLiteral("version"), version());
            info.insert(QStringLiteral("buildNumber"), buildNumber());
            reply.success(info);
        });
}

ApplicationInfoHost::~ApplicationInfoHost() {
    // Clears the handler so that later calls on the channel do not reach a destroyed object.
    engine::MethodChannel(m_messenger, application_info::kChannel).setMethodCallHandler({});
}

void ApplicationInfoHost::registerWith(engine::PluginRegistrar* registrar) {
    registrar->addPlugin(std::make_unique<ApplicationInfoHost>(registrar->messenger()));
}

QString ApplicationInfoHost::version() {
    // PLUMARIS_VERSION must be defined as a string literal at compile time, or this does not
    // compile; the same holds for PLUMARIS_BUILD_NUMBER below.
    return QStringLiteral(PLUMARIS_VERSION);
}

QString ApplicationInfoHost::buildNumber() {
    return QStringLiteral(PLUMARIS_BUILD_NUMBER);
}

} // namespace plumaris::plugins
