#pragma once

#include <QEventLoop>
#include <QString>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>

// Runs a coroutine to completion from a test, bounded in time, and keeps its
// failure text instead of losing it inside the event loop.
namespace testsupport {

template <typename T>
struct CoroOutcome {
    bool finished = false;
    std::optional<T> value;
    QString error; // what() of the failure, empty on success
};

namespace detail {
template <typename T>
QCoro::Task<> drive(QCoro::Task<T> task, CoroOutcome<T> *out, QEventLoop *loop)
{
    try {
        out->value = co_await std::move(task);
    } catch (const std::exception &e) {
        out->error = QString::fromUtf8(e.what());
    } catch (...) {
        out->error = QStringLiteral("unknown failure");
    }
    out->finished = true;
    loop->quit();
}
} // namespace detail

template <typename T>
CoroOutcome<T> awaitTask(QCoro::Task<T> task, int timeoutMs = 15000)
{
    CoroOutcome<T> out;
    QEventLoop loop;
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    detail::drive<T>(std::move(task), &out, &loop);
    if (!out.finished)
        loop.exec();
    return out;
}

} // namespace testsupport
