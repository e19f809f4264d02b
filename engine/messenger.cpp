/*
 * Wires two BinaryMessenger ends to each other, so a send on one synchronously runs the handler
 * registered on the other and hands it a MessageReply. The reply's shared State lets only the
 * first send through; when the last copy is destroyed unanswered, the sender gets a no-reply error
 * envelope instead. A missing peer or handler answers nullopt, and a handler's exception becomes a
 * handler-exception envelope.
 */
#include "messenger.h"

#include "standard_codec.h"

#include <exception>

namespace plumaris::engine {

struct MessageReply::State {
    Callback callback;
    bool answered = false;

    ~State() {
        if (!answered && callback) {
            callback(MethodResult::failure(QStringLiteral("no-reply"),
                                           QStringLiteral("The handler dropped the message without answering"))
                         .encodeEnvelope());
        }
    }
};

MessageReply::MessageReply(Callback callback) : m_state(std::make_shared<State>()) {
    m_state->callback = std::move(callback);
}

void MessageReply::send(const QByteArray& reply) const {
    if (!m_state || m_state->answered)
        return;
    m_state->answered = true;
    // Moving the callback out leaves State empty, so the destructor has nothing left to call.
    if (auto callback = std::move(m_state->callback))
        callback(reply);
}

// A default-constructed reply has no state and counts as answered, since nothing can be sent
// through it.
bool MessageReply::isAnswered() const { return !m_state || m_state->answered; }

void BinaryMessenger::setMessageHandler(const QString& channel, Handler handler) {
    if (handler)
        m_handlers.insert(channel, std::make_shared<Handler>(std::move(handler)));
    else
        m_handlers.remove(channel);
}

bool BinaryMessenger::hasHandler(const QString& channel) const { return m_handlers.contains(channel); }

void BinaryMessenger::send(const QString& channel, const QByteArray& message, ReplyCallback onReply) {
    if (!m_peer) {
        if (onReply)
            onReply(std::nullopt);
        return;
    }
    m_peer->deliver(channel, message, std::move(onReply));
}

void BinaryMessenger::deliver(const QString& channel, const QByteArray& message, ReplyCallback onReply) {
    // Hold a reference: the handler may replace itself while it runs.
    const std::shared_ptr<Handler> handler = m_handlers.value(channel);
    if (!handler) {
        if (onReply)
            onReply(std::nullopt);
        return;
    }
    MessageReply reply(onReply ? MessageReply::Callback(std::move(onReply)) : MessageReply::Callback());
    try {
        (*handler)(message, reply);
    } catch (const std::exception& e) {
        reply.send(MethodResult::failure(QStringLiteral("handler-exception"), QString::fromUtf8(e.what()))
                       .encodeEnvelope());
    } catch (...) {
        reply.send(MethodResult::failure(QStringLiteral("handler-exception"), QStringLiteral("unknown error"))
                       .encodeEnvelope());
    }
}

Messenger::Messenger() {
    // Each end sends into the other; with copying deleted, these pointers always refer to members
    // of this same object.
    m_host.m_peer = &m_app;
    m_app.m_peer = &m_host;
}

} // namespace plumaris::engine
