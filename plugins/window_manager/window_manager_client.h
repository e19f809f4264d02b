#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <stdexcept>

namespace plumaris::engine {
class BinaryMessenger;
}

namespace plumaris::plugins {

class WindowManagerError : public std::runtime_error {
public:
    WindowManagerError(QString code, const QString& message)
        : std::runtime_error(message.toStdString())
        , m_code(std::move(code)) {}
    const QString& code() const { return m_code; }

private:
    QString m_code;
};

enum class TitleBarStyle { normal, hidden };

// What waitUntilReadyToShow applies; unset members leave the window as it is.
struct WindowOptions {
    std::optional<QSizeF> size;
    bool center = false;
    std::optional<QSizeF> minimumSize;
    // 0xAARRGGBB.
    std::optional<quint32> backgroundColor;
    std::optional<TitleBarStyle> titleBarStyle;
    std::optional<bool> skipTaskbar;
    std::optional<QString> title;
};

// Client half of the window management. A small value; the messenger must
// outlive the calls in flight. Every failure throws WindowManagerError.
class WindowManagerClient {
public:
    explicit WindowManagerClient(engine::BinaryMessenger* messenger)
        : m_messenger(messenger) {}

    QCoro::Task<void> ensureInitialized() const;
    // Applies the options and completes once the window is ready to show.
    QCoro::Task<void> waitUntilReadyToShow(WindowOptions options) const;
    QCoro::Task<void> show() const;
    QCoro::Task<void> focus() const;
    QCoro::Task<void> center() const;
    QCoro::Task<void> setSize(QSizeF size) const;
    QCoro::Task<void> setMinimumSize(QSizeF size) const;
    // Frame position and content size.
    QCoro::Task<QRectF> getBounds() const;
    QCoro::Task<bool> isVisible() const;

private:
    engine::BinaryMessenger* m_messenger;
};

} // namespace plumaris::plugins
