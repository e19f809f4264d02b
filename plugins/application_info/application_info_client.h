#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace plumaris::engine {
class BinaryMessenger;
}

namespace plumaris::plugins {

class ApplicationInfoError : public std::runtime_error {
public:
    ApplicationInfoError(QString code, const QString& message)
        : std::runtime_error(message.toStdString())
        , m_code(std::move(code)) {}
    const QString& code() const { return m_code; }

private:
    QString m_code;
};

struct ApplicationInfo {
    QString appName;
    QString version;
    QString buildNumber;
};

// Client half of the application information. A small value; the
// messenger must outlive the calls in flight.
class ApplicationInfoClient {
public:
    explicit ApplicationInfoClient(engine::BinaryMessenger* messenger)
        : m_messenger(messenger) {}

    // Throws ApplicationInfoError when the host does not answer.
    QCoro::Task<ApplicationInfo> get() const;

private:
    engine::BinaryMessenger* m_messenger;
};

} // namespace plumaris::plugins
