/*
 * Builds event streams on top of method channels. On the host side, setStreamHandler answers
 * "listen" and "cancel" calls. Each "listen" makes a fresh shared flag and hands the handler a
 * sink that sends enveloped results, or an empty message to end the stream, only while that flag
 * is true. On the app side, listen installs a raw handler that decodes those messages and then
 * invokes "listen". The subscription it returns removes that handler and sends "cancel" when it is
 * cancelled or destroyed.
 */
#include "event_channel.h"

namespace plumaris::engine {

EventSink::EventSink(BinaryMessenger* messenger, QString channel, std::shared_ptr<bool> active)
    : m_messenger(messenger), m_channel(std::move(channel)), m_active(std::move(active)) {}

// A default-constructed sink, or one whose flag was cleared by a newer listener, a cancel or a
// refused listen, sends nothing.
void EventSink::success(const QCborValue& event) const {
    if (isActive())
        m_messenger->send(m_channel, MethodResult::success(event).encodeEnvelope());
}

void EventSink::error(const QString& code, const QString& message, const QCborValue& details) const {
    if (isActive())
        m_messenger->send(m_channel, MethodResult::failure(code, message, details).encodeEnvelope());
}

void EventSink::endOfStream() const {
    if (isActive())
        m_messenger->send(m_channel, QByteArray());
}

EventSubscription::~EventSubscription() { cancel(); }

// The moved-from object loses its messenger, so only one of the two will ever send "cancel".
EventSubscription::EventSubscription(EventSubscription&& other) noexcept
    : m_messenger(std::exchange(other.m_messenger, nullptr)), m_channel(std::move(other.m_channel)) {}

EventSubscription& EventSubscription::operator=(EventSubscription&& other) noexcept {
    if (this != &other) {
        // Assigning over a live subscription cancels that subscription first.
        cancel();
        m_messenger = std::exchange(other.m_messenger, nullptr);
        m_channel = std::move(other.m_channel);
    }
    return *this;
}

void EventSubscription::cancel() {
    // Clearing the messenger first makes a second cancel return at once.
    BinaryMessenger* messenger = std::exchange(m_messenger, nullptr);
    if (!messenger)
        return;
    // With the handler removed first, messages that arrive after the cancel never reach the
    // callbacks.
    messenger->setMessageHandler(m_channel, {});
    messenger->send(m_channel, MethodCall{QStringLiteral("cancel"), QCborValue(QCborValue::Null)}.encode());
}

EventChannel::EventChannel(BinaryMessenger* messenger, QString name)
    : m_messenger(messenger), m_name(std::move(name)) {}

void EventChannel::setStreamHandler(StreamHandler handler) const {
    if (!handler.onListen) {
        m_messenger->setMessageHandler(m_name, {});
        return;
    }
    // One holder shared by every copy of the lambda; replacing the pointer inside it leaves each
    // old sink alone with its own, now false, flag.
    auto active = std::make_shared<std::shared_ptr<bool>>();
    BinaryMessenger* messenger = m_messenger;
    const QString name = m_name;
    MethodChannel(m_messenger, m_name)
        .setMethodCallHandler([handler = std::move(handler), active, messenger, name](const MethodCall& call,
                                                                                         const MethodReply& reply) {
            if (call.method == QLatin1String("listen")) {
                // A new listener replaces the old one: its sink goes dead.
                if (*active)
                    **active = false;
                *active = std::make_shared<bool>(true);
                const MethodResult outcome = handler.onListen(call.arguments, EventSink(messenger, name, *active));
                // A refusal clears the flag, so a sink the handler kept anyway sends nothing
                // later.
                if (!outcome.ok())
                    **active = false;
                reply.send(outcome);
            } else if (call.method == QLatin1String("cancel")) {
                if (*active)
                    **active = false;
                if (handler.onCancel)
                    handler.onCancel(call.arguments);
                reply.success();
            } else {
                reply.notImplemented();
            }
        });
}

EventSubscription EventChannel::listen(EventCallback onEvent, ErrorCallback onError, DoneCallback onDone,
                                       const QCborValue& arguments) const {
    // The handler is installed before "listen" is invoked, so events the host sends while handling
    // that call are already caught.
    m_messenger->setMessageHandler(
        m_name, [onEvent, onError, onDone, name = m_name](const QByteArray& message, const MessageReply& reply) {
            // Each message is acknowledged with an empty reply before it is handled.
            reply.send(QByteArray());
            if (message.isEmpty()) {
                if (onDone)
                    onDone();
                return;
            }
            const MethodResult event = MethodResult::decodeEnvelope(message, name);
            if (event.ok()) {
                if (onEvent)
                    onEvent(event.value);
            } else if (onError) {
                onError(event);
            }
        });
    EventSubscription subscription;
    subscription.m_messenger = m_messenger;
    subscription.m_channel = m_name;
    MethodChannel(m_messenger, m_name).invokeMethod(QStringLiteral("listen"), arguments,
                                                    [onError](const MethodResult& result) {
                                                        if (!result.ok() && onError)
                                                            onError(result);
                                                    });
    return subscription;
}

} // namespace plumaris::engine
