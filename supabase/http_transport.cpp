/*
 * Sends the client's HTTP requests through the one QNetworkAccessManager held by ClientCore, as
 * QCoro tasks that callers await. send fills in the apikey, bearer and client headers, picks the
 * verb, and may attach a size guard and an overall deadline that abort the reply. After the reply
 * finishes, send maps each way of ending to an exception or to an HttpResponse. shutDown sets a
 * flag and aborts the running replies; any later send throws at once. Replies and the core itself
 * are released through deleteLater, never deleted directly.
 */
#include "supabase/http_transport.h"

#include "supabase/supabase_errors.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QtDebug>

#include <qcoro/qcoronetworkreply.h>

#include <memory>

namespace plumaris::supabase {

namespace {

// Whenever the coroutine ends, including by a throw, the reply is queued for deletion instead of
// being deleted while its own signals or handlers may still be running.
struct LaterDeleter {
    void operator()(QNetworkReply* reply) const {
        if (reply)
            reply->deleteLater();
    }
};

// Our own words for the failure: Qt's errorString() may quote the address,
// and with it a query that should not reach a log.
QString describe(QNetworkReply::NetworkError error) {
    // Codes that are not listed show their numeric value.
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("conexión rechazada");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("servidor no encontrado");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("el servidor cerró la conexión");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("tiempo de conexión agotado");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("falló la conexión segura");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return QStringLiteral("red no disponible");
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("solicitud cancelada");
    default:
        return QStringLiteral("error de red %1").arg(int(error));
    }
}

} // namespace

// This is a linear scan, and the first match wins when a header repeats.
QByteArray HttpResponse::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

ClientCore::ClientCore(SupabaseOptions options)
    : m_options(std::move(options)) {}

// The deleter is LaterDelete, so an owner that drops the last reference from inside a reply's
// signal does not destroy the core and its network manager right there.
std::shared_ptr<ClientCore> makeClientCore(SupabaseOptions options) {
    return std::shared_ptr<ClientCore>(new ClientCore(std::move(options)), LaterDelete<ClientCore>{});
}

QDateTime ClientCore::now() const {
    if (m_options.clock)
        return m_options.clock().toUTC();
    return QDateTime::currentDateTimeUtc();
}

// With a log callback set, every level goes to it and nothing goes to qWarning. Without one, info
// is dropped and the other levels go to qWarning.
void ClientCore::log(ClientLogLevel level, const QString& message) const {
    if (m_options.log) {
        try {
            m_options.log(level, message);
        } catch (...) {
            // A failing log must not turn into a failing request.
        }
        return;
    }
    if (level != ClientLogLevel::info)
        qWarning().noquote() << message;
}

// Trailing slashes on the base path are dropped before joining: base "/api//" with
// "/auth/v1/token" gives "/api/auth/v1/token". The path must bring its own leading slash, and any
// query or fragment in the options URL is cleared.
QUrl ClientCore::endpoint(const QString& path) const {
    QUrl url = m_options.url;
    QString base = url.path();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    url.setPath(base + path);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

// The flag is set before aborting, so each aborted send sees m_shutDown and reports a plain
// cancellation rather than a timeout.
void ClientCore::shutDown() {
    m_shutDown = true;
    const auto replies = m_network.findChildren<QNetworkReply*>();
    for (QNetworkReply* reply : replies) {
        if (reply->isRunning())
            reply->abort();
    }
}

QCoro::Task<HttpResponse> ClientCore::send(QByteArray method, QUrl url, QByteArray bearer, HeaderList headers,
                                           QByteArray body, std::chrono::milliseconds timeout,
                                           TransferLimits limits) {
    // Both checks throw before anything is sent, and neither error is flagged as a timeout.
    if (m_shutDown)
        throw NetworkException(QStringLiteral("Sin conexión con el servicio: cliente cerrado"),
                               QNetworkReply::OperationCanceledError, false);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        throw NetworkException(QStringLiteral("Sin conexión con el servicio: dirección no válida"),
                               QNetworkReply::ProtocolInvalidOperationError, false);

    QNetworkRequest request(url);
    // A timeout of zero or less uses the option default. When this transfer timeout fires, Qt
    // cancels the reply, and the status check further down reports that cancellation as a timeout.
    const auto effectiveTimeout = timeout.count() > 0 ? timeout : m_options.requestTimeout;
    request.setTransferTimeout(int(effectiveTimeout.count()));
    request.setRawHeader("apikey", m_options.anonKey.toUtf8());
    request.setRawHeader("Authorization", "Bearer " + bearer);
    request.setRawHeader("X-Client-Info", "plumaris-supabase/1");
    // Caller headers are set last, so one with the same name replaces apikey, Authorization or
    // X-Client-Info.
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);

    QNetworkReply* raw = nullptr;
    // A DELETE with a body goes through sendCustomRequest, because deleteResource sends no body.
    if (method == "GET")
        raw = m_network.get(request);
    else if (method == "DELETE" && body.isEmpty())
        raw = m_network.deleteResource(request);
    else
        raw = m_network.sendCustomRequest(request, method, body);
    std::unique_ptr<QNetworkReply, LaterDeleter> reply(raw);

    // What ended the reply early. Shared with the handlers below, which the
    // reply owns and may outlive this frame by one turn of the event loop.
    struct Ended {
        bool overCap = false;
        bool pastDeadline = false;
    };
    // The flags are held by shared pointer because the handlers keep their own copy and may run
    // after this frame has gone.
    const auto ended = std::make_shared<Ended>();
    if (limits.maxBodyBytes > 0) {
        const qint64 cap = limits.maxBodyBytes;
        // Ended from the event loop, not inside the reply's own signal; a
        // turn of the loop adds at most one network read to what is held.
        const auto overCap = [raw, ended, cap](qint64 bytes) {
            if (bytes <= cap || ended->overCap)
                return;
            ended->overCap = true;
            QMetaObject::invokeMethod(raw, &QNetworkReply::abort, Qt::QueuedConnection);
        };
        QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, overCap] {
            bool known = false;
            const qint64 announced = raw->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
            if (known)
                overCap(announced);
        });
        QObject::connect(raw, &QNetworkReply::downloadProgress, raw,
                         [overCap](qint64 received, qint64 total) { overCap(qMax(received, total)); });
    }
    if (limits.deadline.count() > 0) {
        // The timer is a child of the reply, so it dies with the reply and cannot fire on a freed
        // one.
        auto* deadline = new QTimer(raw);
        deadline->setSingleShot(true);
        QObject::connect(deadline, &QTimer::timeout, raw, [raw, ended] {
            ended->pastDeadline = true;
            raw->abort();
        });
        deadline->start(limits.deadline);
    }

    co_await reply.get();

    // The cap is checked before the status, so a capped abort is reported as too large rather than
    // as a network error. The bytesAvailable check covers a final read that arrived with no
    // further progress signal.
    if (ended->overCap || (limits.maxBodyBytes > 0 && reply->bytesAvailable() > limits.maxBodyBytes))
        throw SupabaseException(
            QStringLiteral("La respuesta del servicio pasa de %1 bytes").arg(limits.maxBodyBytes));
    if (ended->pastDeadline)
        throw NetworkException(
            QStringLiteral("Sin conexión con el servicio: la respuesta no llegó completa en %1 s")
                .arg(double(limits.deadline.count()) / 1000.0),
            QNetworkReply::TimeoutError, true);

    HttpResponse response;
    // A status of 0 means no HTTP answer came at all. Any real status, 4xx and 5xx included, is
    // returned to the caller rather than thrown.
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (response.status == 0) {
        const auto error = reply->error();
        // A cancellation that shutDown did not cause is taken to be the transfer timeout, since
        // the cap and deadline cases were already handled above.
        const bool timedOut = error == QNetworkReply::OperationCanceledError && !m_shutDown;
        if (timedOut)
            throw NetworkException(QStringLiteral("Sin conexión con el servicio: no respondió a tiempo"),
                                   QNetworkReply::TimeoutError, true);
        throw NetworkException(QStringLiteral("Sin conexión con el servicio: ") + describe(error), error,
                               false);
    }
    response.body = reply->readAll();
    response.headers = reply->rawHeaderPairs();
    co_return response;
}

} // namespace plumaris::supabase
