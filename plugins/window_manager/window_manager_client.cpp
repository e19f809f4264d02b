/*
 * Wraps each window-management call as a coroutine over the window-manager method channel. Each
 * public method builds its CBOR arguments and goes through invoke, which awaits the answer and
 * throws WindowManagerError with the result's code on any failure. The getBounds and isVisible
 * answers are unpacked by small typed readers. The close hand-shake runs the other way:
 * setCloseHandler installs a handler on the close channel that the host calls.
 */
#include "window_manager_client.h"

#include "engine/method_channel.h"
#include "window_manager_channel.h"

#include <QCborMap>

namespace plumaris::plugins {

namespace {
// Method and arguments are taken by value, so the coroutine frame holds its own copies and the
// caller's temporaries may end before the call resumes.
QCoro::Task<QCborValue> invoke(engine::BinaryMessenger* messenger, QString method, QCborValue args) {
    const engine::MethodResult result =
        co_await engine::MethodChannel(messenger, window_manager::kChannel).call(method, args);
    // The message names the method, e.g. "Window manager show failed: " followed by the result's
    // own description.
    if (!result.ok())
        throw WindowManagerError(result.code, QStringLiteral("Window manager ") + method +
                                                  QStringLiteral(" failed: ") + result.describe());
    co_return result.value;
}

QCoro::Task<void> invokeVoid(engine::BinaryMessenger* messenger, QString method, QCborValue args) {
    co_await invoke(messenger, method, args);
}

QCoro::Task<QRectF> fetchBounds(engine::BinaryMessenger* messenger) {
    // A missing key, or an answer that is not a map, reads as 0 for that field rather than
    // failing.
    const QCborMap map = (co_await invoke(messenger, QStringLiteral("getBounds"), {})).toMap();
    co_return QRectF(map.value(QStringLiteral("x")).toDouble(), map.value(QStringLiteral("y")).toDouble(),
                     map.value(QStringLiteral("width")).toDouble(),
                     map.value(QStringLiteral("height")).toDouble());
}

QCoro::Task<bool> fetchVisible(engine::BinaryMessenger* messenger) {
    // An answer that is not a bool reads as false.
    co_return (co_await invoke(messenger, QStringLiteral("isVisible"), {})).toBool();
}

// Sizes go as doubles; the host rounds them to whole pixels on arrival.
QCborMap sizeMap(const QSizeF& size) {
    QCborMap map;
    map.insert(QStringLiteral("width"), size.width());
    map.insert(QStringLiteral("height"), size.height());
    return map;
}
} // namespace

QCoro::Task<void> WindowManagerClient::ensureInitialized() const {
    return invokeVoid(m_messenger, QStringLiteral("ensureInitialized"), {});
}

QCoro::Task<void> WindowManagerClient::waitUntilReadyToShow(WindowOptions options) const {
    QCborMap map;
    if (options.size)
        map.insert(QStringLiteral("size"), sizeMap(*options.size));
    // Always sent, false included; the host reads a missing value as false too.
    map.insert(QStringLiteral("center"), options.center);
    if (options.minimumSize)
        map.insert(QStringLiteral("minimumSize"), sizeMap(*options.minimumSize));
    if (options.backgroundColor)
        map.insert(QStringLiteral("backgroundColor"), qint64(*options.backgroundColor));
    if (options.titleBarStyle)
        map.insert(QStringLiteral("titleBarStyle"), *options.titleBarStyle == TitleBarStyle::hidden
                                                        ? window_manager::kTitleBarHidden
                                                        : window_manager::kTitleBarNormal);
    // Tests whether the optional is set, not its value, so an explicit false is sent.
    if (options.skipTaskbar)
        map.insert(QStringLiteral("skipTaskbar"), *options.skipTaskbar);
    if (options.title)
        map.insert(QStringLiteral("title"), *options.title);
    // Insertion order does not matter: the host applies the options in its own fixed order.
    return invokeVoid(m_messenger, QStringLiteral("waitUntilReadyToShow"), map);
}

QCoro::Task<void> WindowManagerClient::show() const {
    return invokeVoid(m_messenger, QStringLiteral("show"), {});
}

QCoro::Task<void> WindowManagerClient::focus() const {
    return invokeVoid(m_messenger, QStringLiteral("focus"), {});
}

QCoro::Task<void> WindowManagerClient::center() const {
    return invokeVoid(m_messenger, QStringLiteral("center"), {});
}

QCoro::Task<void> WindowManagerClient::setSize(QSizeF size) const {
    return invokeVoid(m_messenger, QStringLiteral("setSize"), sizeMap(size));
}

QCoro::Task<void> WindowManagerClient::setMinimumSize(QSizeF size) const {
    return invokeVoid(m_messenger, QStringLiteral("setMinimumSize"), sizeMap(size));
}

QCoro::Task<QRectF> WindowManagerClient::getBounds() const {
    return fetchBounds(m_messenger);
}

QCoro::Task<bool> WindowManagerClient::isVisible() const {
    return fetchVisible(m_messenger);
}

QCoro::Task<void> WindowManagerClient::setPreventClose(bool prevent) const {
    QCborMap map;
    map.insert(QStringLiteral("value"), prevent);
    return invokeVoid(m_messenger, QStringLiteral("setPreventClose"), map);
}

void WindowManagerClient::setCloseHandler(CloseHandler handler) const {
    const engine::MethodChannel channel(m_messenger, window_manager::kCloseChannel);
    // With no handler the channel answers nothing, and a held close then ends the program at once.
    if (!handler) {
        channel.setMethodCallHandler({});
        return;
    }
    channel.setMethodCallHandler(
        [handler = std::move(handler)](const engine::MethodCall& call, const engine::MethodReply& reply) {
            // Only windowClose reaches the handler; any other method is refused without running
            // it.
            if (call.method != window_manager::kWindowCloseMethod) {
                reply.notImplemented();
                return;
            }
            // The handler owns the reply; the program keeps running, its window hidden, until it
            // answers.
            handler(reply);
        });
}

} // namespace plumaris::plugins
