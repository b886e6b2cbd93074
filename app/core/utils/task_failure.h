#pragma once

#include <QCoro/QCoroTask>
#include <QLoggingCategory>
#include <QObject>
#include <QString>

#include <exception>
#include <type_traits>
#include <utility>

namespace velanto {

// A task that has already failed with `failure`; awaiting it rethrows it.
[[nodiscard]] QCoro::Task<void> failedTask(std::exception_ptr failure);

// Runs the synchronous start of an operation that returns a task. Whatever the
// start throws becomes the failure of the returned task, so that a caller in a
// signal handler or a QML call never sees an exception of its own.
template<typename Start>
[[nodiscard]] QCoro::Task<void> startTask(Start &&start)
{
    try {
        return std::forward<Start>(start)();
    } catch (...) {
        return failedTask(std::current_exception());
    }
}

// The one way to start work that nobody awaits. The task runs to its end by
// itself; its failure is logged at warning level in `category` as `what` +
// ": " + the failure's text. The work is bound to `owner`: once the owner is
// gone, a failure is only its work ending with it and is logged at debug
// level. Work of nobody's (a null owner, such as a store write that must be
// heard of whoever asked for it) always logs at warning level. A QCoro task
// starts at once and lives on when dropped, but a failure stored in a dropped
// task would vanish without a trace.
void startDetached(const QObject *owner, QCoro::Task<void> &&task, const QLoggingCategory &category,
                   const QString &what);

// The same for an operation that returns its task (or throws before it has
// one): `start` is called at once.
template<typename Start>
    requires std::is_invocable_v<Start>
void startDetached(const QObject *owner, Start &&start, const QLoggingCategory &category, const QString &what)
{
    startDetached(owner, startTask(std::forward<Start>(start)), category, what);
}

} // namespace velanto
