#pragma once

// Test-side waiting for QCoro tasks. QCoro::waitFor() never returns when
// the task throws, so tests wait through this instead: the event loop runs
// until the task settles, then its value comes back or its exception is
// rethrown here.

#include <QTest>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace testing {

template <typename T> struct Settlement {
    bool done = false;
    std::exception_ptr error;
    std::optional<T> value;
};

template <> struct Settlement<void> {
    bool done = false;
    std::exception_ptr error;
};

template <typename T> QCoro::Task<void> collect(QCoro::Task<T>& task, std::shared_ptr<Settlement<T>> state) {
    try {
        if constexpr (std::is_void_v<T>)
            co_await task;
        else
            state->value = co_await task;
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
}

template <typename T> T settle(QCoro::Task<T>& task, int timeoutMs = 10000) {
    auto state = std::make_shared<Settlement<T>>();
    collect(task, state);
    if (!state->done && !QTest::qWaitFor([&state] { return state->done; }, timeoutMs))
        throw std::runtime_error("the task did not settle in time");
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*state->value);
}

template <typename T> T settle(QCoro::Task<T>&& task, int timeoutMs = 10000) {
    return settle(task, timeoutMs);
}

} // namespace testing
