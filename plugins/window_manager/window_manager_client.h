#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <stdexcept>

namespace plumaris::engine {
class BinaryMessenger;
class MethodReply;
} // namespace plumaris::engine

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
    // While on, closing the window hides it and runs the close handler; the
    // program ends once the handler answers its reply.
    QCoro::Task<void> setPreventClose(bool prevent) const;
    // What runs when the window is closed while prevent-close is on; it
    // answers `reply` (any answer) when the program may end. An empty
    // handler removes it, and closes then end the program at once.
    using CloseHandler = std::function<void(const engine::MethodReply& reply)>;
    void setCloseHandler(CloseHandler handler) const;

private:
    engine::BinaryMessenger* m_messenger;
};

} // namespace plumaris::plugins
