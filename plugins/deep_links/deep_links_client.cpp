/*
 * Turns the deep-link event stream into Qt signals: listen() subscribes and keeps the
 * subscription, each text event is read back as a strict encoded URL and emitted as linkReceived,
 * and a stream error is emitted as failed.
 */
#include "deep_links_client.h"

#include "deep_links_channel.h"

#include <QPointer>

namespace plumaris::plugins {

DeepLinksClient::DeepLinksClient(engine::BinaryMessenger* messenger, QObject* parent)
    : QObject(parent)
    , m_messenger(messenger) {}

DeepLinksClient::~DeepLinksClient() {
    cancel();
}

void DeepLinksClient::listen() {
    // The callbacks hold a guarded pointer, so an event or error that arrives after the client is
    // destroyed is dropped instead of being emitted on a dead object.
    QPointer<DeepLinksClient> self(this);
    m_subscription = engine::EventChannel(m_messenger, deep_links::kChannel)
                         .listen(
                             [self](const QCborValue& event) {
                                 const QUrl link =
                                     QUrl::fromEncoded(event.toString().toUtf8(), QUrl::StrictMode);
                                 // Text that does not parse as a valid URL is dropped without any
                                 // signal.
                                 if (self && link.isValid())
                                     Q_EMIT self->linkReceived(link);
                             },
                             [self](const engine::MethodResult& error) {
                                 if (self)
                                     Q_EMIT self->failed(error.describe());
                             });
}

void DeepLinksClient::cancel() {
    m_subscription.cancel();
}

} // namespace plumaris::plugins
