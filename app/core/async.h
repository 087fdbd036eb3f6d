#pragma once

#include <QCoro/QCoroTask>
#include <exception>
#include <functional>

// Progress callbacks receive a fraction from 0.0 to 1.0; a negative value means the total is unknown.
using ProgressCallback = std::function<void(double)>;

namespace Async {

using ErrorHook = std::function<void(std::exception_ptr)>;

// Where errors escaping a spawned task go. Start-up points it at the diagnostics log ("async").
void setErrorHook(ErrorHook hook);
void reportUncaught(std::exception_ptr error);

namespace detail {
template<typename T>
QCoro::Task<> guarded(QCoro::Task<T> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        reportUncaught(std::current_exception());
    }
}
} // namespace detail

// Lets a task run on without anyone awaiting it; whatever it throws reaches the error hook
// instead of vanishing with the task.
template<typename T>
void spawn(QCoro::Task<T> task)
{
    detail::guarded(std::move(task));
}

} // namespace Async
