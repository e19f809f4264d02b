#pragma once

#include "engine_export.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace plumaris::engine {

// Answer to one message. Copyable; the first call wins. If every copy is
// dropped without an answer, the sender still hears back (an error
// envelope), so a forgetful handler never leaves a caller waiting forever.
class PLUMARIS_ENGINE_EXPORT MessageReply {
public:
    using Callback = std::function<void(std::optional<QByteArray>)>;

    MessageReply() = default;
    explicit MessageReply(Callback callback);

    void send(const QByteArray& reply) const;
    bool isAnswered() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// One end of the two-way pipe between the runner's plug-ins (host) and the
// library (app). Messages are delivered synchronously on the calling
// (UI) thread, so a handler may answer before send() returns.
class PLUMARIS_ENGINE_EXPORT BinaryMessenger {
public:
    using Handler = std::function<void(const QByteArray& message, const MessageReply& reply)>;
    // nullopt: nobody handles that channel on the other end.
    using ReplyCallback = std::function<void(std::optional<QByteArray>)>;

    void setMessageHandler(const QString& channel, Handler handler);
    bool hasHandler(const QString& channel) const;
    void send(const QString& channel, const QByteArray& message, ReplyCallback onReply = {});

private:
    friend class Messenger;
    BinaryMessenger() = default;
    void deliver(const QString& channel, const QByteArray& message, ReplyCallback onReply);

    BinaryMessenger* m_peer = nullptr;
    QHash<QString, std::shared_ptr<Handler>> m_handlers;
};

class PLUMARIS_ENGINE_EXPORT Messenger {
public:
    Messenger();
    Messenger(const Messenger&) = delete;
    Messenger& operator=(const Messenger&) = delete;

    BinaryMessenger* host() { return &m_host; }
    BinaryMessenger* app() { return &m_app; }

private:
    BinaryMessenger m_host;
    BinaryMessenger m_app;
};

} // namespace plumaris::engine
