/*
 * Answers canOpen and open on the URL-opener channel. Both parse the url text with openableUrl:
 * canOpen reports whether that gave a valid URL, and open also checks the mode and hands the URL
 * to QDesktopServices. The handler is removed when the host is destroyed.
 */
#include "url_opener_host.h"

#include "engine/host_view.h"
#include "engine/method_channel.h"
#include "engine/plugin_registry.h"
#include "url_opener_channel.h"

#include <QCborMap>
#include <QDesktopServices>

namespace plumaris::plugins {

UrlOpenerHost::UrlOpenerHost(engine::BinaryMessenger* messenger, QObject* parent)
    : QObject(parent)
    , m_messenger(messenger) {
    engine::MethodChannel(m_messenger, url_opener::kChannel)
        .setMethodCallHandler([](const engine::MethodCall& call, const engine::MethodReply& reply) {
            const bool isCanOpen = call.method == QLatin1String("canOpen");
            if (!isCanOpen && call.method != QLatin1String("open")) {
                reply.notImplemented();
                return;
            }
            const QCborMap args = call.arguments.toMap();
            const QCborValue text = args.value(QStringLiteral("url"));
            if (!text.isString()) {
                reply.error(QStringLiteral("bad-args"),
                            call.method + QStringLiteral(" needs the url as text"));
                return;
            }
            // Unusable text gives an invalid QUrl, so canOpen answers false and open answers false
            // without asking the system.
            const QUrl url = openableUrl(text.toString());
            if (isCanOpen) {
                reply.success(url.isValid());
                return;
            }
            const QCborValue mode = args.value(QStringLiteral("mode"));
            // The mode is checked only for open, and a missing or null mode counts as default.
            // Both accepted modes reach the same openUrl call below.
            if (!mode.isUndefined() && !mode.isNull() && mode.toString() != url_opener::kModeDefault &&
                mode.toString() != url_opener::kModeExternalApplication) {
                reply.error(QStringLiteral("bad-args"),
                            QStringLiteral("Unknown launch mode ") + mode.toString());
                return;
            }
            // openUrl runs only for a valid URL, and its result is the answer.
            reply.success(url.isValid() && QDesktopServices::openUrl(url));
        });
}

UrlOpenerHost::~UrlOpenerHost() {
    engine::MethodChannel(m_messenger, url_opener::kChannel).setMethodCallHandler({});
}

void UrlOpenerHost::registerWith(engine::PluginRegistrar* registrar) {
    registrar->addPlugin(std::make_unique<UrlOpenerHost>(registrar->messenger()));
}

QUrl UrlOpenerHost::openableUrl(const QString& text) {
    // Leading and trailing spaces are dropped first. A text such as "docs/readme" parses as
    // relative with no scheme, so it is refused and an empty QUrl comes back.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.scheme().isEmpty())
        return {};
    return url;
}

} // namespace plumaris::plugins
