#pragma once

#include "supabase/supabase_options.h"

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QPointer>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

namespace plumaris::supabase {

class SupabaseAuth;

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

struct HttpResponse {
    int status = 0;
    QByteArray body;
    HeaderList headers;

    bool ok() const { return status >= 200 && status < 300; }
    // Case-insensitive; empty when absent.
    QByteArray header(const QByteArray& name) const;
};

// Bounds on one answer besides the transfer timeout, which only ends a
// silence: a body that keeps coming, or comes a byte at a time, is ended by
// these. Zero means no bound.
struct TransferLimits {
    // The most body bytes taken; an answer that announces or brings more is
    // ended as it arrives, so no more than this (and one network read) is
    // ever held. Throws SupabaseException.
    qint64 maxBodyBytes = 0;
    // The whole exchange, from sending to the last byte, ends by then.
    // Throws NetworkException with timedOut().
    std::chrono::milliseconds deadline{0};
};

// What the auth, table and storage parts share: the options, the one
// network manager, the auth part (for the bearer token) and the log.
// Shared by every operation in flight, so an operation that outlives its
// client still finds what it uses; made with makeClientCore().
class ClientCore : public QObject {
    Q_OBJECT
public:
    explicit ClientCore(SupabaseOptions options);

    const SupabaseOptions& options() const { return m_options; }
    QDateTime now() const;
    void log(ClientLogLevel level, const QString& message) const;
    // "<url>/<service path>", for example endpoint("/rest/v1/grupos").
    QUrl endpoint(const QString& path) const;

    std::shared_ptr<SupabaseAuth> auth() const { return m_auth.lock(); }
    void setAuth(std::weak_ptr<SupabaseAuth> auth) { m_auth = std::move(auth); }

    // Sends one request with the apikey header, the given bearer token and
    // the transfer timeout. An HTTP answer of any status is returned; only a
    // request that got no answer throws (NetworkException), and so does one
    // past `limits`. Headers and bodies are never logged.
    QCoro::Task<HttpResponse> send(QByteArray method, QUrl url, QByteArray bearer, HeaderList headers,
                                   QByteArray body, std::chrono::milliseconds timeout = {},
                                   TransferLimits limits = {});

    // Ends every request in flight (their callers get a NetworkException);
    // no request is sent and nothing is stored afterwards.
    void shutDown();
    bool isShutDown() const { return m_shutDown; }

private:
    SupabaseOptions m_options;
    QNetworkAccessManager m_network;
    std::weak_ptr<SupabaseAuth> m_auth;
    bool m_shutDown = false;
};

// Owned objects of the client go away from the event loop, never inside the
// signal of a reply they own.
template <typename T> struct LaterDelete {
    void operator()(T* object) const {
        if (object)
            object->deleteLater();
    }
};

std::shared_ptr<ClientCore> makeClientCore(SupabaseOptions options);

} // namespace plumaris::supabase
