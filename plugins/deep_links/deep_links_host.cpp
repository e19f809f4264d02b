#include "deep_links_host.h"

#include "app_links_host.h"
#include "deep_links_channel.h"
#include "engine/host_view.h"
#include "engine/plugin_registry.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFileOpenEvent>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace plumaris::plugins {

namespace {
const QByteArray kAcknowledgement = QByteArrayLiteral("ok\n");
// A peer that connects and then says nothing is dropped after this long.
constexpr int kConnectionTimeoutMs = 5000;

bool canConnect(const QString& serverName, int timeoutMs) {
    QLocalSocket probe;
    probe.connectToServer(serverName);
    const bool alive = probe.waitForConnected(timeoutMs);
    probe.abort();
    return alive;
}
} // namespace

DeepLinksHost::DeepLinksHost(engine::BinaryMessenger* messenger, const QStringList& arguments,
                             const QString& serverName, QWidget* anchor, QObject* parent)
    : QObject(parent)
    , m_messenger(messenger)
    , m_anchor(anchor) {
    engine::StreamHandler handler;
    handler.onListen = [this](const QCborValue&, const engine::EventSink& sink) {
        m_sink = sink;
        // The links waiting go out once the listener has its answer, so a
        // listener still wiring itself up does not miss them.
        QMetaObject::invokeMethod(this, &DeepLinksHost::flushPending, Qt::QueuedConnection);
        return engine::MethodResult::success();
    };
    handler.onCancel = [this](const QCborValue&) { m_sink = engine::EventSink(); };
    engine::EventChannel(m_messenger, deep_links::kChannel).setStreamHandler(std::move(handler));

    for (const QUrl& link : linksIn(arguments))
        handleLink(link);
    if (!serverName.isEmpty())
        startServer(serverName);
    connect(this, &DeepLinksHost::raiseRequested, this, &DeepLinksHost::comeForward);
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

DeepLinksHost::~DeepLinksHost() {
    engine::EventChannel(m_messenger, deep_links::kChannel).setStreamHandler({});
}

void DeepLinksHost::registerWith(engine::PluginRegistrar* registrar) {
#if defined(Q_OS_MACOS)
    const QString serverName; // the system hands links to the running app itself
#else
    const QString serverName = instanceServerName();
#endif
    registrar->addPlugin(std::make_unique<DeepLinksHost>(
        registrar->messenger(), QCoreApplication::arguments(), serverName, registrar->view()));
}

bool DeepLinksHost::isAppLink(const QUrl& url) {
    return app_links::isAppLink(url);
}

QList<QUrl> DeepLinksHost::linksIn(const QStringList& arguments) {
    return app_links::linksIn(arguments);
}

QString DeepLinksHost::instanceServerName() {
    const QByteArray folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toUtf8();
    const QByteArray digest = QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("plumaris-links-") + QString::fromLatin1(digest);
}

bool DeepLinksHost::forwardToRunningInstance(const QStringList& arguments, const QString& serverName,
                                             int timeoutMs) {
    const QList<QUrl> links = linksIn(arguments);
    if (serverName.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray message;
    for (const QUrl& link : links)
        message += app_links::lineFor(link);
    message += '\n';
    socket.write(message);
    const QDeadlineTimer deadline(timeoutMs);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
            return false;
    }
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
        answer += socket.readAll();
    }
    socket.disconnectFromServer();
    return answer.startsWith(kAcknowledgement);
}

void DeepLinksHost::comeForward() {
    // The main window may be hidden: closed, it waits for the library to
    // finish before the program ends. The teacher who starts the program
    // again gets it back, and the program stays. (Without a screen nothing
    // can show; the window shows once one appears.)
    if (QWidget* main = m_anchor ? m_anchor->window() : nullptr) {
        if (main->isHidden() && !QGuiApplication::screens().isEmpty())
            main->show();
    }
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible() && window->visibility() != QWindow::Minimized)
            continue;
        if (window->visibility() == QWindow::Minimized)
            window->showNormal();
        window->raise();
        window->requestActivate();
    }
}

void DeepLinksHost::handleLink(const QUrl& url) {
    if (!isAppLink(url))
        return;
    if (m_sink.isActive() && m_pending.isEmpty()) {
        m_sink.success(QString::fromUtf8(url.toEncoded()));
        return;
    }
    m_pending.append(url);
    while (m_pending.size() > deep_links::kMaxPending)
        m_pending.removeFirst();
    if (m_sink.isActive())
        flushPending();
}

void DeepLinksHost::flushPending() {
    while (m_sink.isActive() && !m_pending.isEmpty())
        m_sink.success(QString::fromUtf8(m_pending.takeFirst().toEncoded()));
}

bool DeepLinksHost::isServing() const {
    return m_server && m_server->isListening();
}

bool DeepLinksHost::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FileOpen) {
        const QUrl url = static_cast<QFileOpenEvent*>(event)->url();
        if (isAppLink(url)) {
            handleLink(url);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void DeepLinksHost::startServer(const QString& serverName) {
    m_server = new QLocalServer(this);
    // Only this user's processes may hand us links.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &DeepLinksHost::acceptConnections);
    // Another instance over the same data folder that answers keeps the
    // name (this start had no link to hand over). Asked first, because with
    // access options set listen() replaces the socket file of a live server.
    if (canConnect(serverName, 500))
        return;
    if (m_server->listen(serverName))
        return;
    if (m_server->serverError() == QAbstractSocket::AddressInUseError) {
        // A name nobody answers on is left over from a crash: ours to take.
        QLocalServer::removeServer(serverName);
        if (m_server->listen(serverName))
            return;
    }
    qWarning("Deep links: cannot listen on %s: %s", qPrintable(serverName),
             qPrintable(m_server->errorString()));
}

void DeepLinksHost::acceptConnections() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        QTimer::singleShot(kConnectionTimeoutMs, socket, [socket] { socket->abort(); });
        readFrom(socket);
    }
}

void DeepLinksHost::readFrom(QLocalSocket* socket) {
    // Lines are consumed as they complete; what is buffered of a line stays
    // in the socket until its newline arrives.
    while (socket->canReadLine()) {
        const QByteArray raw = socket->readLine(deep_links::kMaxLinkBytes + 2);
        if (!raw.endsWith('\n')) { // longer than any link of ours
            socket->abort();
            return;
        }
        const QByteArray line = raw.trimmed();
        if (line.isEmpty()) {
            if (!socket->property("carriedLink").toBool())
                emit raiseRequested();
            socket->write(kAcknowledgement);
            socket->flush();
            socket->disconnectFromServer();
            return;
        }
        socket->setProperty("carriedLink", true);
        if (const auto link = app_links::linkFromLine(line))
            handleLink(*link);
    }
    // A partial line already longer than any link will never be one.
    if (socket->bytesAvailable() > deep_links::kMaxLinkBytes + 2)
        socket->abort();
}

} // namespace plumaris::plugins
