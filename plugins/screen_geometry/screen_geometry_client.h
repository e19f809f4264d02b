#pragma once

#include <QSizeF>
#include <QString>

#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace plumaris::engine {
class BinaryMessenger;
}

namespace plumaris::plugins {

class ScreenGeometryError : public std::runtime_error {
public:
    ScreenGeometryError(QString code, const QString& message)
        : std::runtime_error(message.toStdString())
        , m_code(std::move(code)) {}
    // "no-screen" when the system reports no display.
    const QString& code() const { return m_code; }

private:
    QString m_code;
};

// Client half of the screen geometry. A small value; the messenger must
// outlive the calls in flight.
class ScreenGeometryClient {
public:
    explicit ScreenGeometryClient(engine::BinaryMessenger* messenger)
        : m_messenger(messenger) {}

    // The primary display's full size in logical pixels. Throws
    // ScreenGeometryError when there is no display or no usable answer.
    QCoro::Task<QSizeF> primaryDisplaySize() const;

private:
    engine::BinaryMessenger* m_messenger;
};

} // namespace plumaris::plugins
