#include "supabase/http_transport.h"

#include "supabase/supabase_errors.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QtDebug>

#include <qcoro/qcoronetworkreply.h>

#include <memory>

namespace plumaris::supabase {

namespace {

struct LaterDeleter {
    void operator()(QNetworkReply* reply) const {
        if (reply)
            reply->deleteLater();
    }
};

// Our own words for the failure: Qt's errorString() may quote the address,
// and with it a query that should not reach a log.
QString describe(QNetworkReply::NetworkError error) {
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

QByteArray HttpResponse::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

ClientCore::ClientCore(SupabaseOptions options)
    : m_options(std::move(options)) {}

std::shared_ptr<ClientCore> makeClientCore(SupabaseOptions options) {
    return std::shared_ptr<ClientCore>(new ClientCore(std::move(options)), LaterDelete<ClientCore>{});
}

QDateTime ClientCore::now() const {
    if (m_options.clock)
        return m_options.clock().toUTC();
    return QDateTime::currentDateTimeUtc();
}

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

void ClientCore::shutDown() {
    m_shutDown = true;
    const auto replies = m_network.findChildren<QNetworkReply*>();
    for (QNetworkReply* reply : replies) {
        if (reply->isRunning())
            reply->abort();
    }
}

QCoro::Task<HttpResponse> ClientCore::send(QByteArray method, QUrl url, QByteArray bearer, HeaderList headers,
                                           QByteArray body, std::chrono::milliseconds timeout) {
    if (m_shutDown)
        throw NetworkException(QStringLiteral("Sin conexión con el servicio: cliente cerrado"),
                               QNetworkReply::OperationCanceledError, false);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        throw NetworkException(QStringLiteral("Sin conexión con el servicio: dirección no válida"),
                               QNetworkReply::ProtocolInvalidOperationError, false);

    QNetworkRequest request(url);
    const auto effectiveTimeout = timeout.count() > 0 ? timeout : m_options.requestTimeout;
    request.setTransferTimeout(int(effectiveTimeout.count()));
    request.setRawHeader("apikey", m_options.anonKey.toUtf8());
    request.setRawHeader("Authorization", "Bearer " + bearer);
    request.setRawHeader("X-Client-Info", "plumaris-supabase/1");
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);

    QNetworkReply* raw = nullptr;
    if (method == "GET")
        raw = m_network.get(request);
    else if (method == "DELETE" && body.isEmpty())
        raw = m_network.deleteResource(request);
    else
        raw = m_network.sendCustomRequest(request, method, body);
    std::unique_ptr<QNetworkReply, LaterDeleter> reply(raw);

    co_await reply.get();

    HttpResponse response;
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (response.status == 0) {
        const auto error = reply->error();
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
