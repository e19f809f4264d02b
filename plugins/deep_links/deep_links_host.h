#pragma once

#include "engine/event_channel.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

class QLocalServer;
class QLocalSocket;
class QWidget;

namespace plumaris::engine {
class BinaryMessenger;
class PluginRegistrar;
} // namespace plumaris::engine

namespace plumaris::plugins {

// Host half of the deep links. Links reach it from three places: the
// program's own arguments (the system starts us with the link), a later
// start of the program that hands its link over a local socket (Linux), and
// the file-open event that macOS sends a running application. Whatever the
// source, only links of the app's scheme pass, and they queue until the
// library listens.
class DeepLinksHost : public QObject {
    Q_OBJECT
public:
    // `serverName` empty: no hand-over server (macOS routes links to the
    // running application itself; tests often need none). `anchor`: a
    // widget of the program's main window, which a second start shows
    // again when it is hidden (closed while the library finishes its work).
    DeepLinksHost(engine::BinaryMessenger* messenger, const QStringList& arguments, const QString& serverName,
                  QWidget* anchor = nullptr, QObject* parent = nullptr);
    ~DeepLinksHost() override;

    static void registerWith(engine::PluginRegistrar* registrar);

    // Whether `url` is a link of the app's scheme that we accept.
    static bool isAppLink(const QUrl& url);
    // The app links among a program's arguments (the first, the program
    // itself, is skipped).
    static QList<QUrl> linksIn(const QStringList& arguments);

    // One name per data folder, so two installs or two users never hand
    // links to each other, and a test with its own data folder gets its own.
    static QString instanceServerName();

    // For a second start: when an instance answers on `serverName`, hands
    // it every app link among `arguments` (none: it only brings its window
    // forward) and returns true; the caller then exits, so two instances
    // never share one record. False when nobody answered, and this start
    // carries on as the running instance. Blocks for at most about
    // `timeoutMs`.
    static bool forwardToRunningInstance(const QStringList& arguments, const QString& serverName,
                                         int timeoutMs = 3000);

    // Feeds one link in, as if the system had delivered it.
    void handleLink(const QUrl& url);

    bool isServing() const;

signals:
    // A second start without a link asked this instance to come forward.
    void raiseRequested();

public:
    int pendingCount() const { return int(m_pending.size()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startServer(const QString& serverName);
    void acceptConnections();
    void readFrom(QLocalSocket* socket);
    void flushPending();
    void comeForward();

    engine::BinaryMessenger* m_messenger;
    QPointer<QWidget> m_anchor;
    engine::EventSink m_sink;
    QList<QUrl> m_pending;
    QLocalServer* m_server = nullptr;
};

} // namespace plumaris::plugins
