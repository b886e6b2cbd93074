#pragma once

#include <QCoro/QCoroTask>
#include <QLoggingCategory>
#include <QString>

#include <exception>
#include <utility>

namespace velanto {

// A task that has already failed with `failure`; awaiting it rethrows it.
QCoro::Task<void> failedTask(std::exception_ptr failure);

// Runs the synchronous start of an operation that returns a task. Whatever the
// start throws becomes the failure of the returned task, so that a caller in a
// signal handler or a QML call never sees an exception of its own.
template<typename Start>
QCoro::Task<void> startTask(Start &&start)
{
    try {
        return std::forward<Start>(start)();
    } catch (...) {
        return failedTask(std::current_exception());
    }
}

// For a task that nobody awaits: lets it run to its end and logs its failure
// at warning level in `category`, as `what` + ": " + the failure's text.
// A QCoro task starts at once and lives on by itself when dropped, but a
// failure stored in a dropped task vanishes without a trace.
void settle(QCoro::Task<void> &&task, const QLoggingCategory &category, const QString &what);

} // namespace velanto
