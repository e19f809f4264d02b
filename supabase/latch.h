#pragma once

#include <QObject>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include <chrono>

namespace plumaris::supabase {

// A one-shot gate coroutines wait on: opens once, and every waiter (also
// one that comes after the opening) goes on. Waiters resume from the event
// loop, never inside open(). Hold it by shared_ptr across the wait.
class Latch : public QObject {
    Q_OBJECT
public:
    bool isOpen() const { return m_open; }
    void open() {
        if (m_open)
            return;
        m_open = true;
        Q_EMIT opened();
    }
    // True when open; false when the timeout (if any) ran out first.
    QCoro::Task<bool> wait(std::chrono::milliseconds timeout = std::chrono::milliseconds{-1}) {
        if (m_open)
            co_return true;
        const auto result = co_await qCoro(this, &Latch::opened, timeout);
        co_return result.has_value() || m_open;
    }

Q_SIGNALS:
    void opened();

private:
    bool m_open = false;
};

} // namespace plumaris::supabase
