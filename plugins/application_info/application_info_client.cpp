/*
 * Asks the host side for the application's name, version and build number over a method channel
 * and turns the reply map into an ApplicationInfo value.
 */
#include "application_info_client.h"

#include "application_info_channel.h"
#include "engine/method_channel.h"

#include <QCborMap>

namespace plumaris::plugins {

namespace {
QCoro::Task<ApplicationInfo> fetch(engine::BinaryMessenger* messenger) {
    const engine::MethodResult result =
        co_await engine::MethodChannel(messenger, application_info::kChannel).call(QStringLiteral("get"));
    // Any failed reply, including an unanswered call, becomes an ApplicationInfoError carrying the
    // channel's error code.
    if (!result.ok())
        throw ApplicationInfoError(result.code,
                                   QStringLiteral("Application information failed: ") + result.describe());
    // A missing or non-text key turns into an empty QString rather than an error.
    const QCborMap map = result.value.toMap();
    co_return ApplicationInfo{map.value(QStringLiteral("appName")).toString(),
                              map.value(QStringLiteral("version")).toString(),
                              map.value(QStringLiteral("buildNumber")).toString()};
}
} // namespace

// Passes only the messenger pointer into the coroutine, so the messenger must still be alive when
// the call completes.
QCoro::Task<ApplicationInfo> ApplicationInfoClient::get() const {
    return fetch(m_messenger);
}

} // namespace plumaris::plugins
