#include "core/device/exchange_queue.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace velanto {

struct ExchangeQueues::Waiter {
    std::coroutine_handle<> handle;
    // Its coroutine is gone (the task was destroyed while it waited).
    bool abandoned = false;
    // The turn was handed to it and its resumption is on its way.
    bool granted = false;
    bool resumed = false;
};

ExchangeQueues::Turn &ExchangeQueues::Turn::operator=(Turn &&other) noexcept
{
    if (this != &other) {
        release();
        m_lines = std::move(other.m_lines);
        m_address = std::move(other.m_address);
    }
    return *this;
}

void ExchangeQueues::Turn::release()
{
    if (!m_lines)
        return;
    const std::shared_ptr<Lines> lines = std::move(m_lines);
    m_lines.reset();
    handOn(lines, m_address);
}

void ExchangeQueues::handOn(const std::shared_ptr<Lines> &lines, const QString &address)
{
    auto it = lines->find(address);
    if (it == lines->end())
        return;
    while (!it->waiting.empty()) {
        std::shared_ptr<Waiter> next = it->waiting.front();
        it->waiting.pop_front();
        if (next->abandoned)
            continue;
        next->granted = true;
        // Resumed from the event loop, never inside the exchange that just
        // ended: its caller is still on the stack.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [lines, address, next] {
                if (next->abandoned) {
                    handOn(lines, address);
                    return;
                }
                next->resumed = true;
                next->handle.resume();
            },
            Qt::QueuedConnection);
        return;
    }
    lines->erase(it);
}

ExchangeQueues::Awaiter::~Awaiter()
{
    if (!m_waiter || m_waiter->resumed)
        return;
    // Destroyed while waiting: leave the queue; a turn already handed over
    // is handed on by the pending resumption, which finds it abandoned.
    m_waiter->abandoned = true;
}

bool ExchangeQueues::Awaiter::await_ready()
{
    Line &line = (*m_lines)[m_address];
    if (line.busy)
        return false;
    line.busy = true;
    return true;
}

void ExchangeQueues::Awaiter::await_suspend(std::coroutine_handle<> handle)
{
    m_waiter = std::make_shared<Waiter>();
    m_waiter->handle = handle;
    (*m_lines)[m_address].waiting.push_back(m_waiter);
}

ExchangeQueues::Turn ExchangeQueues::Awaiter::await_resume()
{
    return Turn(m_lines, m_address);
}

qsizetype ExchangeQueues::queued(const QString &address) const
{
    const auto it = m_lines->constFind(address);
    if (it == m_lines->constEnd())
        return 0;
    return (it->busy ? 1 : 0) + qsizetype(it->waiting.size());
}

} // namespace velanto
