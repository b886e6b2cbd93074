#pragma once

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <exception>
#include <optional>
#include <stdexcept>

// Waits for a task in a nested event loop, bounded in time. Unlike
// QCoro::waitFor it hands a failure of the task back to the caller (QCoro 0.8
// never leaves its loop when the awaited task throws).
namespace test {

struct TaskTimedOut : std::runtime_error {
    TaskTimedOut() : std::runtime_error("awaitTask: timed out") {}
};

template <typename T>
T awaitTask(QCoro::Task<T> &&task, int timeoutMs = 15000)
{
    QEventLoop loop;
    bool finished = false;
    std::exception_ptr failure;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                result = true;
            } else {
                result = co_await std::move(task);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        finished = true;
        loop.quit();
    };
    auto running = runner();
    if (!finished) {
        QTimer::singleShot(timeoutMs, &loop, [&] { loop.quit(); });
        loop.exec();
    }
    if (!finished)
        throw TaskTimedOut();
    if (failure)
        std::rethrow_exception(failure);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

template <typename T>
T awaitTask(QCoro::Task<T> &task, int timeoutMs = 15000)
{
    return awaitTask(std::move(task), timeoutMs);
}

} // namespace test
