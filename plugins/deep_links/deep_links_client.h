#pragma once

#include "engine/event_channel.h"

#include <QObject>
#include <QUrl>

namespace plumaris::engine {
class BinaryMessenger;
}

namespace plumaris::plugins {

// Client half of the deep links: the links of the app's scheme that the
// system hands the program, as a signal. Links that came before listen()
// arrive right after it, on the event loop. There is one listener per
// program: a second client's listen() takes the stream over. Connect to
// failed() before listen(): a stream nobody serves fails inside the call.
class DeepLinksClient : public QObject {
    Q_OBJECT
public:
    explicit DeepLinksClient(engine::BinaryMessenger* messenger, QObject* parent = nullptr);
    ~DeepLinksClient() override;

    void listen();
    void cancel();
    bool isListening() const { return m_subscription.isActive(); }

Q_SIGNALS:
    void linkReceived(const QUrl& link);
    // The stream failed (for instance nobody registered the deep links).
    void failed(const QString& message);

private:
    engine::BinaryMessenger* m_messenger;
    engine::EventSubscription m_subscription;
};

} // namespace plumaris::plugins
