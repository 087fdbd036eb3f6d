#pragma once

#include "core/api_exception.h"
#include "core/async.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <exception>
#include <memory>
#include <optional>
#include <variant>

// The end of a task run to completion in a test: its value or the error it threw.
template<typename T>
struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;

    bool ok() const { return !error; }
    QString errorText() const { return ::errorText(error); }
    // Whether the error is of that type.
    template<typename E>
    bool threw() const
    {
        if (!error)
            return false;
        try {
            std::rethrow_exception(error);
        } catch (const E &) {
            return true;
        } catch (...) {
            return false;
        }
    }
};

namespace detail {
template<typename T>
QCoro::Task<Outcome<T>> capture(QCoro::Task<T> task)
{
    Outcome<T> outcome;
    try {
        outcome.value = co_await std::move(task);
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

inline QCoro::Task<Outcome<std::monostate>> capture(QCoro::Task<> task)
{
    Outcome<std::monostate> outcome;
    try {
        co_await std::move(task);
        outcome.value = std::monostate{};
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}
} // namespace detail

// Runs a task on a nested event loop until it ends. QCoro::waitFor alone hangs when the task
// throws, so the error is caught inside and handed back.
template<typename T>
auto runSync(QCoro::Task<T> task)
{
    return QCoro::waitFor(detail::capture(std::move(task)));
}

// A task left running while the test goes on; `done` turns true when it has ended.
struct Running {
    bool done = false;
    std::exception_ptr error;
};

namespace detail {
template<typename T>
QCoro::Task<> watch(QCoro::Task<T> task, std::shared_ptr<Running> state)
{
    try {
        co_await std::move(task);
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
}
} // namespace detail

template<typename T>
std::shared_ptr<Running> runAsync(QCoro::Task<T> task)
{
    auto state = std::make_shared<Running>();
    detail::watch(std::move(task), state);
    return state;
}
