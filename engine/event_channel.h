#pragma once

#include "engine_export.h"
#include "method_channel.h"

#include <functional>
#include <memory>

namespace plumaris::engine {

// Host side's handle for pushing events to the one listener of a stream.
class PLUMARIS_ENGINE_EXPORT EventSink {
public:
    EventSink() = default;
    EventSink(BinaryMessenger* messenger, QString channel, std::shared_ptr<bool> active);

    bool isActive() const { return m_active && *m_active; }
    void success(const QCborValue& event) const;
    void error(const QString& code, const QString& message,
               const QCborValue& details = QCborValue(QCborValue::Null)) const;
    void endOfStream() const;

private:
    BinaryMessenger* m_messenger = nullptr;
    QString m_channel;
    std::shared_ptr<bool> m_active;
};

struct StreamHandler {
    // Returns an error result to refuse the subscription.
    std::function<MethodResult(const QCborValue& arguments, const EventSink& sink)> onListen;
    std::function<void(const QCborValue& arguments)> onCancel;
};

// The app side's live subscription; dropping it cancels.
class PLUMARIS_ENGINE_EXPORT EventSubscription {
public:
    EventSubscription() = default;
    ~EventSubscription();
    EventSubscription(EventSubscription&& other) noexcept;
    EventSubscription& operator=(EventSubscription&& other) noexcept;
    EventSubscription(const EventSubscription&) = delete;
    EventSubscription& operator=(const EventSubscription&) = delete;

    bool isActive() const { return m_messenger != nullptr; }
    void cancel();

private:
    friend class EventChannel;
    BinaryMessenger* m_messenger = nullptr;
    QString m_channel;
};

class PLUMARIS_ENGINE_EXPORT EventChannel {
public:
    using EventCallback = std::function<void(const QCborValue& event)>;
    using ErrorCallback = std::function<void(const MethodResult& error)>;
    using DoneCallback = std::function<void()>;

    EventChannel(BinaryMessenger* messenger, QString name);

    // Host side.
    void setStreamHandler(StreamHandler handler) const;

    // App side: one listener per channel; a second listen replaces the first.
    // The listen call's own failure (unregistered channel, refusal) arrives
    // through onError.
    EventSubscription listen(EventCallback onEvent, ErrorCallback onError = {}, DoneCallback onDone = {},
                             const QCborValue& arguments = QCborValue(QCborValue::Null)) const;

private:
    BinaryMessenger* m_messenger;
    QString m_name;
};

} // namespace plumaris::engine
