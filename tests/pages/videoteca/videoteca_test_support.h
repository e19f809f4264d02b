/*
 * Provides shared test pieces: RecordingUrlOpener answers the URL opener channel on a messenger
 * host, and two local servers listen on a free localhost port that url() reports. ClientAt sets up
 * the backend client for its lifetime, and shown, labelText and barText read only what is visible.
 * sampleGrade is a grade entry mixing usable content with entries of missing or wrong types, for
 * the screens to skip or replace.
 */
#pragma once

// What the video library's screen tests share: the app's look, a URL
// opener that records what it was asked to open, a server that never
// answers (so the library screen stays waiting), and ways to read what
// a screen shows.

#include "fixtures/screen_support.h"
#include "fixtures/sync/await_task.h"
#include "fixtures/ui_fixture.h"
#include "fixtures/waits.h"

#include "engine/method_channel.h"
#include "plugins/url_opener/url_opener_channel.h"
#include "providers/app_theme_data.h"
#include "supabase/supabase_client.h"
#include "widgets/app_look.h"
#include "widgets/app_theme.h"
#include "widgets/message_bar_host.h"

#include <QBuffer>
#include <QCborMap>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QStandardPaths>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <nlohmann/json.hpp>

namespace videotest {

using screentest::installLook;
using screentest::settle;

using Json = nlohmann::ordered_json;

// The host side of the URL opener: records each link and answers `takes`.
class RecordingUrlOpener {
public:
    // Each call appends the map argument "url" to opened and replies with takes. The handler
    // captures this, so the opener must outlive every call.
    RecordingUrlOpener(plumaris::engine::BinaryMessenger* host, bool takes) {
        plumaris::engine::MethodChannel(host, plumaris::plugins::url_opener::kChannel)
            .setMethodCallHandler([this, takes](const plumaris::engine::MethodCall& call,
                                                const plumaris::engine::MethodReply& reply) {
                opened.append(call.arguments.toMap().value(QStringLiteral("url")).toString());
                reply.success(takes);
            });
    }
    // The links received, in the order they arrived.
    QStringList opened;
};

// Takes requests and never answers them, until told to hang up on every
// connection it holds and every one that comes after.
class SilentServer {
public:
    SilentServer() {
        // Port 0 lets the system pick a free port, which url() reads back.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // Drains every pending connection per signal. Once hangUp has been called, each new
            // connection is aborted at once.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                if (m_hangingUp)
                    socket->abort();
                else
                    m_sockets.append(socket);
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }
    // Counts the connections kept before hangUp; connections aborted on arrival are never counted.
    int connections() const { return int(m_sockets.size()); }
    void hangUp() {
        m_hangingUp = true;
        // Aborted sockets stay in the list, so connections() still reports them.
        for (QTcpSocket* socket : std::as_const(m_sockets))
            socket->abort();
    }

private:
    // Sockets from nextPendingConnection are children of this server and are deleted with it.
    QTcpServer m_server;
    QList<QTcpSocket*> m_sockets;
    bool m_hangingUp = false;
};

// Answers every request with the same small picture, as a thumbnail host
// would.
class PictureServer {
public:
    PictureServer() {
        // A 32×18 picture in one solid colour, encoded as PNG once and sent in reply to every
        // request.
        QImage picture(32, 18, QImage::Format_RGB32);
        picture.fill(QColor(0xFF2E6B47));
        QBuffer buffer(&m_png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // Answers only once a read chunk contains the blank line that ends the request
                    // headers.
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    // Sends a 200 response with the PNG's exact Content-Length and Connection:
                    // close, then disconnects once the data is written.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n"
                                  "Content-Length: " +
                                  QByteArray::number(m_png.size()) + "\r\n\r\n" + m_png);
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }

private:
    QTcpServer m_server;
    QByteArray m_png;
};

// The app's backend client at `url`, for as long as it lives.
struct ClientAt {
    // Keeps sessions in memory, with no token refresh and the given request timeout, and blocks
    // until Supabase::initialize completes.
    explicit ClientAt(const QUrl& url, std::chrono::milliseconds timeout = waits::kRequestTimeout) {
        using namespace plumaris::supabase;
        SupabaseOptions options;
        options.url = url;
        options.anonKey = QStringLiteral("test-anon-key");
        options.sessionStorage = SessionStorage::memory;
        options.autoRefreshToken = false;
        options.requestTimeout = timeout;
        synctest::await(Supabase::initialize(std::move(options)));
    }
    // Disposes the client, so the next test starts without one.
    ~ClientAt() { plumaris::supabase::Supabase::dispose(); }
};

// Visible descendants of type T, filtered by objectName; an empty name matches every object. A
// null root gives an empty list.
template <typename T = QWidget> QList<T*> shown(QWidget* root, const QString& objectName = {}) {
    QList<T*> out;
    if (!root)
        return out;
    for (T* w : root->findChildren<T*>(objectName))
        if (w->isVisibleTo(root))
            out.append(w);
    return out;
}

inline QString labelText(QWidget* root, const QString& objectName) {
    const auto labels = shown<QLabel>(root, objectName);
    // The text of the first visible matching label, or an empty string if there is none.
    return labels.isEmpty() ? QString() : labels.first()->text();
}

inline QString barText(UiFixture& ui) {
    MessageBarHost* host = MessageBarHost::of(&ui.window);
    // Empty unless a bar is current and visible.
    return host && host->currentBar() && host->currentBar()->isVisible() ? host->currentText() : QString();
}

// A grade entry with a week of start, two trimesters and a week of close.
inline Json sampleGrade() {
    // Video 3 has no link, video 4's link is a number, and video 5 is on another site. The third
    // field's colour is a number and its categories are the text "no", while the fourth field has
    // colour "verde" and no categories at all. The second trimester is empty, and the third is a
    // plain string.
    return Json::parse(R"({
      "grade": "1er Grado", "gradeId": 1,
      "semana_inicio": [
        {"title": "1. Bienvenida al ciclo escolar", "url": "https://video.example.org/watch?v=muestra-1&t=3"},
        {"title": "2. Conocer nuestro territorio", "url": "https://v.example.org/muestra-2?si=abc"},
        {"title": "3. Sin enlace"},
        {"title": "4. Enlace que no es texto", "url": 42},
        {"title": "5. Otro sitio", "url": "https://otro.example.com/video/5"}
      ],
      "semana_cierre": [{"title": "1. Lo que aprendimos", "url": "https://v.example.org/muestra-3"}],
      "trimesters": [
        {"trimester": "1er Trimestre", "trimesterId": 1, "campos_formativos": [
          {"name": "Lenguajes", "icon": "book", "colorHex": "0xFFE91E63", "categories": [
            {"categoryId": "proyectos_aula", "name": "Videos de proyectos parciales de aula", "videos": [
              {"title": "1. Cartel de mi comunidad", "url": "https://video.example.org/watch?v=muestra-4"},
              {"title": "2. Una entrevista con un título largo que no cabe en dos líneas de la tarjeta del video", "url": "https://v.example.org/muestra-5"},
              {"title": "3.Collage de imágenes", "url": "https://v.example.org/muestra-6?si=x"}
            ]},
            {"categoryId": "estrategias_detonadoras", "name": "Videos Estrategias Detonadoras", "videos": []}
          ]},
          {"name": "Saberes y pensamiento científico", "icon": "science", "colorHex": "0xFF2196F3", "categories": []},
          {"name": "De lo humano y lo comunitario", "icon": "people", "colorHex": 4285053367, "categories": "no"},
          {"name": "Ética, naturaleza y sociedades", "icon": "estrella", "colorHex": "verde"}
        ]},
        {"trimester": "2do Trimestre", "trimesterId": 2, "campos_formativos": []},
        "no es un trimestre"
      ]
    })");
}

} // namespace videotest
