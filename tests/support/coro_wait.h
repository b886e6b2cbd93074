#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

#include "core/utils/app_exception.h"
#include "support/await_task.h"

// Runs a coroutine to completion from a test, bounded in time, and keeps its
// failure text instead of throwing it.
namespace testsupport {

template <typename T>
struct CoroOutcome {
    bool finished = false;
    std::optional<T> value;
    QString error; // what() of the failure, empty on success
};

template <typename T>
CoroOutcome<T> awaitTask(QCoro::Task<T> task, int timeoutMs = 15000)
{
    CoroOutcome<T> out;
    try {
        out.value = test::awaitTask(std::move(task), timeoutMs);
        out.finished = true;
    } catch (const test::TaskTimedOut &) {
    } catch (const std::exception &e) {
        out.finished = true;
        out.error = velanto::failureText(std::current_exception());
    }
    return out;
}

} // namespace testsupport
