#pragma once

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace plumaris::engine {
class BinaryMessenger;
}

namespace plumaris::plugins {

class UrlOpenerError : public std::runtime_error {
public:
    UrlOpenerError(QString code, const QString& message)
        : std::runtime_error(message.toStdString())
        , m_code(std::move(code)) {}
    const QString& code() const { return m_code; }

private:
    QString m_code;
};

enum class LaunchMode { platformDefault, externalApplication };

// Client half of the URL opener. A small value; the messenger must outlive
// the calls in flight. "Cannot" comes back as false; only a failing
// channel throws UrlOpenerError.
class UrlOpenerClient {
public:
    explicit UrlOpenerClient(engine::BinaryMessenger* messenger)
        : m_messenger(messenger) {}

    QCoro::Task<bool> canOpen(QUrl url) const;
    // Whether the system took the link.
    QCoro::Task<bool> open(QUrl url, LaunchMode mode = LaunchMode::platformDefault) const;

private:
    engine::BinaryMessenger* m_messenger;
};

} // namespace plumaris::plugins
