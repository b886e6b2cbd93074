#include "core/utils/task_failure.h"

#include "core/utils/app_exception.h"

namespace velanto {

namespace {
QCoro::Task<void> logFailure(QCoro::Task<void> task, const QLoggingCategory &category, QString what)
{
    try {
        co_await task;
    } catch (...) {
        qCWarning(category).noquote() << what + QStringLiteral(": ") + failureText(std::current_exception());
    }
}
} // namespace

QCoro::Task<void> failedTask(std::exception_ptr failure)
{
    std::rethrow_exception(failure);
    co_return;
}

void settle(QCoro::Task<void> &&task, const QLoggingCategory &category, const QString &what)
{
    // Dropped on purpose: the coroutine finishes and frees itself.
    logFailure(std::move(task), category, what);
}

} // namespace velanto
