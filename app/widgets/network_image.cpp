/*
 * Shows an image from a link, file or resource, with state in m_state driving both the shimmer and
 * paintEvent. setUrl reads local and resource images at once; http and https go through the shared
 * manager, capped in size and time, and finish() decodes the reply. m_reply tracks the one
 * transfer in flight: a new setUrl or the destructor disconnects and aborts it, and finish()
 * ignores any reply that is not the current one.
 */
#include "network_image.h"

#include "app_look.h"
#include "material_colors.h"
#include "shimmer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>

NetworkImage::NetworkImage(QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    m_shimmer = new Shimmer(this);
    m_shimmer->setRadius(0);
    m_shimmer->hide();
}

NetworkImage::~NetworkImage() {
    // Disconnected before abort, so the finished signal that abort sends cannot reach finish() on
    // a dying widget.
    if (m_reply) {
        disconnect(m_reply, nullptr, this, nullptr);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

QNetworkAccessManager* NetworkImage::network() {
    // The manager is parented to the application, so it outlives every image; if something deletes
    // it, the QPointer goes null and a new one is made.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return manager;
}

void NetworkImage::setFit(Fit fit) {
    m_fit = fit;
    update();
}

void NetworkImage::setRadius(int radius) {
    m_radius = radius;
    m_shimmer->setRadius(radius);
    update();
}

void NetworkImage::setUrl(const QUrl& url) {
    if (m_reply) {
        disconnect(m_reply, nullptr, this, nullptr);
        m_reply->abort();
        m_reply->deleteLater();
    }
    m_url = url;
    m_image = QImage();
    if (url.isEmpty() || !url.isValid()) {
        fail(QStringLiteral("invalid link"));
        return;
    }
    if (url.isLocalFile() || url.scheme() == QLatin1String("qrc")) {
        // A resource link such as qrc:/img/a.png has the path /img/a.png, which becomes
        // :/img/a.png for the reader.
        const QString path = url.isLocalFile() ? url.toLocalFile() : QLatin1Char(':') + url.path();
        QImageReader reader(path);
        m_image = reader.read();
        if (m_image.isNull()) {
            fail(reader.errorString());
        } else {
            setState(State::Loaded);
            emit loaded();
        }
        return;
    }
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) {
        fail(QStringLiteral("unsupported link"));
        return;
    }
    QNetworkRequest request(url);
    // The transfer fails once no data has moved for m_timeoutMs (15000 by default).
    request.setTransferTimeout(m_timeoutMs);
    // Redirects are followed, except from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = network()->get(request);
    m_reply = reply;
    setState(State::Loading);
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64 total) {
        // maxBytes is 20 MiB, 20971520 bytes; total is -1 while unknown, so the received count
        // still trips the cap. The abort ends in finished with an error, and so in fail().
        if (received > maxBytes || total > maxBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
}

void NetworkImage::finish(QNetworkReply* reply) {
    // Deleted first, so every path below frees the reply, stale ones included.
    reply->deleteLater();
    if (reply != m_reply)
        return;
    m_reply = nullptr;
    if (reply->error() != QNetworkReply::NoError) {
        fail(reply->errorString());
        return;
    }
    const QByteArray data = reply->readAll();
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    // The reader works out the format from the bytes, not from the link.
    QImageReader reader(&buffer);
    const QImage image = reader.read();
    if (image.isNull()) {
        fail(reader.errorString());
        return;
    }
    m_image = image;
    setState(State::Loaded);
    emit loaded();
}

void NetworkImage::fail(const QString& reason) {
    setState(State::Failed);
    emit failed(reason);
}

void NetworkImage::setState(State state) {
    m_state = state;
    // The shimmer shows only while loading.
    m_shimmer->setVisible(state == State::Loading);
    update();
}

void NetworkImage::resizeEvent(QResizeEvent*) {
    m_shimmer->setGeometry(rect());
}

void NetworkImage::paintEvent(QPaintEvent*) {
    // While loading, the shimmer child covers the widget, so nothing is painted under it.
    if (m_state == State::Loading)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    p.setClipPath(clip);
    if (m_state == State::Loaded && !m_image.isNull()) {
        const QSizeF box = size();
        // With a 400×200 image in a 100×100 box, Cover scales it to 200×100 at x −50 and the clip
        // cuts the sides; Contain scales it to 100×50 at y 25.
        QSizeF drawn = m_image.size().scaled(
            box.toSize(), m_fit == Fit::Cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
        const QRectF target((box.width() - drawn.width()) / 2, (box.height() - drawn.height()) / 2,
                            drawn.width(), drawn.height());
        p.drawImage(target, m_image);
        return;
    }
    p.fillRect(rect(), QColor(MaterialColors::grey200));
    if (m_state == State::Failed && !m_errorIcon.isEmpty()) {
        // The icon takes a third of the smaller side within 16–48: 60×60 gives 20, and 300×200
        // gives 66, which is bounded to 48.
        const int size = qBound(16, qMin(width(), height()) / 3, 48);
        p.setFont(AppFonts::iconFont(size));
        p.setPen(QColor(MaterialColors::grey500));
        p.drawText(rect(), Qt::AlignCenter, m_errorIcon);
    }
}
