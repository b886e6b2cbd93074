#pragma once

// QCoro 0.8's waitFor() never returns when the awaited task fails, so tests
// wait through this helper: it rethrows the task's failure and gives up after
// a bounded time instead of hanging.

#include "core/utils/app_exception.h"

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <exception>
#include <optional>

namespace boxtest {

template<typename T>
T await(QCoro::Task<T> &task, int timeoutMs = 20000)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    auto runner = [&]() -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await task;
                result = true;
            } else {
                result = co_await task;
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = runner();
    if (!done) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (error)
        std::rethrow_exception(error);
    if (!done)
        throw velanto::AppException(QStringLiteral("test: task did not finish in time"));
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

template<typename T>
T await(QCoro::Task<T> &&task, int timeoutMs = 20000)
{
    return await(task, timeoutMs);
}

} // namespace boxtest
