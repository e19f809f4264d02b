#pragma once

#include <QImage>
#include <QPointer>
#include <QUrl>
#include <QWidget>

class QNetworkAccessManager;
class QNetworkReply;
class Shimmer;

// An image loaded from a link (or a local file / resource), with a
// shimmer while it loads and an icon when it cannot be had. A transfer that
// stalls longer than the timeout fails.
class NetworkImage : public QWidget {
    Q_OBJECT
public:
    enum class State { Empty, Loading, Loaded, Failed };
    enum class Fit { Cover, Contain };
    static constexpr int defaultTimeoutMs = 15000;
    static constexpr qint64 maxBytes = 20 * 1024 * 1024;

    explicit NetworkImage(QWidget* parent = nullptr);
    ~NetworkImage() override;

    void setUrl(const QUrl& url);
    QUrl url() const { return m_url; }
    void setTransferTimeout(int ms) { m_timeoutMs = ms; }
    void setFit(Fit fit);
    void setRadius(int radius);
    void setErrorIcon(const QString& materialIconName) {
        m_errorIcon = materialIconName;
        update();
    }

    State state() const { return m_state; }
    QImage image() const { return m_image; }

    // One manager for every image of the app.
    static QNetworkAccessManager* network();

signals:
    void loaded();
    void failed(const QString& reason);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void finish(QNetworkReply* reply);
    void fail(const QString& reason);
    void setState(State state);

    QUrl m_url;
    int m_timeoutMs = defaultTimeoutMs;
    Fit m_fit = Fit::Cover;
    int m_radius = 0;
    QString m_errorIcon = QStringLiteral("broken_image");
    State m_state = State::Empty;
    QImage m_image;
    QPointer<QNetworkReply> m_reply;
    Shimmer* m_shimmer;
};
