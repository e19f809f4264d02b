/*
 * Forwards canOpen and open to the URL-opener host and turns each answer into a bool. It throws
 * UrlOpenerError only when the channel call itself fails.
 */
#include "url_opener_client.h"

#include "engine/method_channel.h"
#include "url_opener_channel.h"

#include <QCborMap>

namespace plumaris::plugins {

namespace {
// method and args are taken by value, so they live in the coroutine frame while it waits. method
// also names the call in the error text, as in "URL opener open failed: ...".
QCoro::Task<bool> invoke(engine::BinaryMessenger* messenger, QString method, QCborMap args) {
    const engine::MethodResult result =
        co_await engine::MethodChannel(messenger, url_opener::kChannel).call(method, args);
    if (!result.ok())
        throw UrlOpenerError(result.code, QStringLiteral("URL opener ") + method +
                                              QStringLiteral(" failed: ") + result.describe());
    co_return result.value.toBool();
}

QCborMap urlArgs(const QUrl& url) {
    QCborMap args;
    // The URL goes as its encoded text, which the host parses again with openableUrl.
    args.insert(QStringLiteral("url"), QString::fromUtf8(url.toEncoded()));
    return args;
}
} // namespace

QCoro::Task<bool> UrlOpenerClient::canOpen(QUrl url) const {
    return invoke(m_messenger, QStringLiteral("canOpen"), urlArgs(url));
}

QCoro::Task<bool> UrlOpenerClient::open(QUrl url, LaunchMode mode) const {
    QCborMap args = urlArgs(url);
    // The mode is always sent; platformDefault goes as "default".
    args.insert(QStringLiteral("mode"), mode == LaunchMode::externalApplication
                                            ? url_opener::kModeExternalApplication
                                            : url_opener::kModeDefault);
    return invoke(m_messenger, QStringLiteral("open"), args);
}

} // namespace plumaris::plugins
