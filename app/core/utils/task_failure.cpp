/*
 * Gives task failures an outlet: one coroutine wraps an exception as a failed task, another awaits
 * a task nobody holds and logs what it throws.
 */
#include "core/utils/task_failure.h"

#include <QPointer>

#include "core/utils/app_exception.h"
#include "core/utils/log.h"

namespace velanto {

namespace {
QCoro::Task<void> logFailure(QPointer<const QObject> owner, bool bound, QCoro::Task<void> task,
                             const QLoggingCategory &category, QString what)
{
    try {
        co_await std::move(task);
    } catch (...) {
        const QString line = what + QStringLiteral(": ") + loggedFailure(std::current_exception());
        // `bound` tells an owner that is gone from one never given; the QPointer is null in both
        // cases.
        if (!bound || owner)
            qCWarning(category).noquote() << line;
        else
            qCDebug(category).noquote() << line;
    }
}
} // namespace

QCoro::Task<void> failedTask(std::exception_ptr failure)
{
    std::rethrow_exception(failure);
    // Never reached, but it makes this a coroutine, so the rethrow lands in the task and not in
    // the caller.
    co_return;
}

void startDetached(const QObject *owner, QCoro::Task<void> &&task, const QLoggingCategory &category,
                   const QString &what)
{
    // Dropped on purpose: the coroutine finishes and frees itself.
    logFailure(QPointer<const QObject>(owner), owner != nullptr, std::move(task), category, what);
}

} // namespace velanto
