/*
 * Layers named method calls on a BinaryMessenger: the caller encodes a MethodCall, and the reply
 * bytes are decoded into a MethodResult, with a nullopt reply turned into a channel-not-registered
 * failure. call() and invokeSync() both go through invokeMethod() with a shared State; call()
 * resumes a suspended coroutine when the answer arrives, while invokeSync() only reads whatever
 * arrived before send() returned. On the host side a handler is wrapped so that malformed input
 * and exceptions still answer with an error.
 */
#include "method_channel.h"

#include <exception>

namespace plumaris::engine {

void MethodReply::success(const QCborValue& value) const { send(MethodResult::success(value)); }

void MethodReply::error(const QString& code, const QString& message, const QCborValue& details) const {
    send(MethodResult::failure(code, message, details));
}

// An empty envelope is what decodeEnvelope reads as not-implemented, so this skips MethodResult's
// encoding.
void MethodReply::notImplemented() const { m_reply.send(QByteArray()); }

void MethodReply::send(const MethodResult& result) const { m_reply.send(result.encodeEnvelope()); }

MethodChannel::MethodChannel(BinaryMessenger* messenger, QString name)
    : m_messenger(messenger), m_name(std::move(name)) {}

void MethodChannel::invokeMethod(const QString& method, const QCborValue& arguments,
                                 ResultCallback onResult) const {
    const MethodCall call{method, arguments};
    // Copied into the lambda, which can run after this channel object is gone if the answer is
    // deferred.
    const QString channel = m_name;
    m_messenger->send(m_name, call.encode(),
                      [onResult = std::move(onResult), method, channel](std::optional<QByteArray> reply) {
                          if (!onResult)
                              return;
                          if (!reply) {
                              onResult(MethodResult::failure(
                                  QStringLiteral("channel-not-registered"),
                                  QStringLiteral("No handler is registered on channel ") + channel));
                              return;
                          }
                          onResult(MethodResult::decodeEnvelope(*reply, method));
                      });
}

PendingMethodResult MethodChannel::call(const QString& method, const QCborValue& arguments) const {
    auto state = std::make_shared<PendingMethodResult::State>();
    invokeMethod(method, arguments, [state](const MethodResult& result) {
        // Guards against a second delivery; if the answer came synchronously, waiter is still
        // empty and await_ready() sees done instead.
        if (state->done)
            return;
        state->done = true;
        state->result = result;
        if (auto waiter = std::exchange(state->waiter, {}))
            waiter.resume();
    });
    return PendingMethodResult(state);
}

MethodResult MethodChannel::invokeSync(const QString& method, const QCborValue& arguments) const {
    auto state = std::make_shared<PendingMethodResult::State>();
    invokeMethod(method, arguments, [state](const MethodResult& result) {
        state->done = true;
        state->result = result;
    });
    // Delivery is synchronous, so done is already set if the handler answered inside its call; a
    // later answer only writes into the state the lambda keeps alive.
    if (!state->done) {
        return MethodResult::failure(QStringLiteral("no-immediate-reply"),
                                     QStringLiteral("The host did not answer ") + method +
                                         QStringLiteral(" synchronously"));
    }
    return state->result;
}

void MethodChannel::setMethodCallHandler(Handler handler) const {
    if (!handler) {
        m_messenger->setMessageHandler(m_name, {});
        return;
    }
    m_messenger->setMessageHandler(
        m_name, [handler = std::move(handler)](const QByteArray& message, const MessageReply& reply) {
            MethodCall call;
            const MethodReply methodReply(reply);
            if (!MethodCall::decode(message, &call)) {
                methodReply.error(QStringLiteral("malformed-call"), QStringLiteral("Unreadable method call"));
                return;
            }
            // An error sent after the handler already answered is dropped, because only the first
            // send goes through.
            try {
                handler(call, methodReply);
            } catch (const std::exception& e) {
                methodReply.error(QStringLiteral("handler-exception"), QString::fromUtf8(e.what()));
            } catch (...) {
                methodReply.error(QStringLiteral("handler-exception"), QStringLiteral("unknown error"));
            }
        });
}

} // namespace plumaris::engine
