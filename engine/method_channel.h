#pragma once

#include "engine_export.h"
#include "messenger.h"
#include "standard_codec.h"

#include <coroutine>
#include <functional>
#include <memory>

namespace plumaris::engine {

// The host side's way to answer one method call, exactly once.
class PLUMARIS_ENGINE_EXPORT MethodReply {
public:
    explicit MethodReply(MessageReply reply) : m_reply(std::move(reply)) {}

    void success(const QCborValue& value = QCborValue(QCborValue::Null)) const;
    void error(const QString& code, const QString& message,
               const QCborValue& details = QCborValue(QCborValue::Null)) const;
    void notImplemented() const;
    void send(const MethodResult& result) const;

private:
    MessageReply m_reply;
};

// Awaitable result of MethodChannel::call(). Works with any C++20
// coroutine type (QCoro::Task included); resumes at once when the host
// answered synchronously.
class PLUMARIS_ENGINE_EXPORT PendingMethodResult {
public:
    struct State {
        bool done = false;
        MethodResult result;
        std::coroutine_handle<> waiter;
    };

    explicit PendingMethodResult(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    bool await_ready() const noexcept { return m_state->done; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { m_state->waiter = handle; }
    MethodResult await_resume() const { return m_state->result; }

private:
    std::shared_ptr<State> m_state;
};

class PLUMARIS_ENGINE_EXPORT MethodChannel {
public:
    using Handler = std::function<void(const MethodCall& call, const MethodReply& reply)>;
    using ResultCallback = std::function<void(const MethodResult&)>;

    MethodChannel(BinaryMessenger* messenger, QString name);

    const QString& name() const { return m_name; }

    // Caller side.
    void invokeMethod(const QString& method, const QCborValue& arguments, ResultCallback onResult) const;
    PendingMethodResult call(const QString& method,
                             const QCborValue& arguments = QCborValue(QCborValue::Null)) const;
    // For hosts that answer inside the call (the preference store does):
    // a host that defers its answer yields an error instead of a wait.
    MethodResult invokeSync(const QString& method,
                            const QCborValue& arguments = QCborValue(QCborValue::Null)) const;

    // Host side. A handler that throws answers with an error.
    void setMethodCallHandler(Handler handler) const;

private:
    BinaryMessenger* m_messenger;
    QString m_name;
};

} // namespace plumaris::engine
