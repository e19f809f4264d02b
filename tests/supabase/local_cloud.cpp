#include "local_cloud.h"

#include "await_helpers.h"
#include "supabase/json_util.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTcpServer>

LocalCloud::LocalCloud(QStringList extraArguments) {
    QStringList arguments{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--anon-key"),
                          anonKey()};
    arguments += extraArguments;
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(QStringLiteral(PLUMARIS_LOCALCLOUD), arguments);
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("could not start ") + QStringLiteral(PLUMARIS_LOCALCLOUD);
        return;
    }
    static const QRegularExpression listening(QStringLiteral("^listening on http://127\\.0\\.0\\.1:(\\d+)"));
    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        if (!m_process.canReadLine() &&
            !m_process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
            break;
        while (m_process.canReadLine()) {
            const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
            m_lines.append(line);
            const auto m = listening.match(line);
            if (m.hasMatch()) {
                m_port = m.captured(1).toInt();
                return;
            }
        }
    }
    m_error = QStringLiteral("the local cloud did not say where it listens: ") +
              QString::fromUtf8(m_process.readAllStandardError());
}

LocalCloud::~LocalCloud() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
}

QUrl LocalCloud::url() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

QStringList LocalCloud::consoleLines() {
    // The server writes a line per request; give it a moment to flush.
    m_process.waitForReadyRead(100);
    while (m_process.canReadLine())
        m_lines.append(QString::fromUtf8(m_process.readLine()).trimmed());
    return m_lines;
}

int LocalCloud::countRequests(const QString& methodAndPath) {
    int n = 0;
    for (const QString& line : consoleLines()) {
        if (line.startsWith(methodAndPath + QLatin1Char(' ')))
            ++n;
    }
    return n;
}

QUrl LocalCloud::latestMailLink(const QString& email) {
    const HttpResult result = httpRequest("GET", QUrl(url().toString() + QStringLiteral("/mailbox.json")));
    const auto mails = plumaris::supabase::parseJson(result.body);
    if (!mails || !mails->is_array())
        return {};
    for (const auto& mail : *mails) {
        if (plumaris::supabase::textOf(mail, "to") == email)
            return QUrl(plumaris::supabase::textOf(mail, "link"));
    }
    return {};
}

QUrl closedPortUrl() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
}

PreferenceFixture::PreferenceFixture() {
    reopen();
}

void PreferenceFixture::reopen() {
    m_client.reset();
    m_host.reset();
    m_messenger = std::make_unique<plumaris::engine::Messenger>();
    m_host = std::make_unique<plumaris::plugins::PreferenceStoreHost>(m_messenger->host(), m_dir.path());
    m_client = std::make_unique<plumaris::plugins::PreferenceStoreClient>(m_messenger->app());
}

std::optional<QString> PreferenceFixture::read(const QString& key) {
    m_client->reload();
    return m_client->getString(key);
}

HttpResult httpRequest(const QByteArray& method, const QUrl& url,
                       const QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& body) {
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(10000);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply* reply = network.sendCustomRequest(request, method, body);
    bool done = false;
    QObject::connect(reply, &QNetworkReply::finished, [&done] { done = true; });
    awaiting::spinUntil(done, 15000);
    HttpResult result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    result.location = reply->rawHeader("Location");
    reply->deleteLater();
    return result;
}
