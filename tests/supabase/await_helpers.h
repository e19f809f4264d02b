#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

// Runs a task to its end from a test (QCoro::waitFor would hang on a task
// that throws). Rethrows the task's exception; throws std::runtime_error
// when it does not finish in time.
namespace awaiting {

template <typename T> struct Outcome {
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr error;
    bool done = false;
};

template <typename T> QCoro::Task<void> capture(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome) {
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            outcome->value = co_await std::move(task);
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}

inline void spinUntil(const bool& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
}

template <typename T> T run(QCoro::Task<T> task, int timeoutMs = 30000) {
    auto outcome = std::make_shared<Outcome<T>>();
    capture(std::move(task), outcome);
    spinUntil(outcome->done, timeoutMs);
    if (!outcome->done)
        throw std::runtime_error("the task did not finish in time");
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome->value);
}

// The exception of type E the task ended with; none when it succeeded or
// ended with another type.
template <typename E, typename T> std::optional<E> failure(QCoro::Task<T> task, int timeoutMs = 30000) {
    try {
        run(std::move(task), timeoutMs);
    } catch (const E& e) {
        return e;
    } catch (...) {
    }
    return std::nullopt;
}

// Lets queued work (event deliveries, background renewals) run.
inline void settle(int ms = 50) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
}

} // namespace awaiting
