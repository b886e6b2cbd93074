#pragma once

#include <QCoro/QCoroTask>

#include <coroutine>
#include <exception>
#include <memory>
#include <vector>

namespace velanto {

// Completion of one queued file write; awaiting it resumes once the write has
// been done (or has failed, in which case the failure is rethrown).
struct WriteTicket {
    bool done = false;
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> waiters;

    void complete(std::exception_ptr failure = nullptr)
    {
        done = true;
        error = failure;
    }

    // Resumed only after the box's state is consistent again, because a
    // resumed coroutine may call straight back into the box.
    void resumeWaiters()
    {
        auto handles = std::move(waiters);
        waiters.clear();
        for (auto handle : handles)
            handle.resume();
    }
};

class WriteTicketAwaiter {
public:
    explicit WriteTicketAwaiter(std::shared_ptr<WriteTicket> ticket) : m_ticket(std::move(ticket)) {}

    bool await_ready() const noexcept { return m_ticket->done; }
    void await_suspend(std::coroutine_handle<> handle) { m_ticket->waiters.push_back(handle); }
    void await_resume() const
    {
        if (m_ticket->error)
            std::rethrow_exception(m_ticket->error);
    }

private:
    std::shared_ptr<WriteTicket> m_ticket;
};

inline QCoro::Task<void> awaitTicket(std::shared_ptr<WriteTicket> ticket)
{
    co_await WriteTicketAwaiter(std::move(ticket));
}

} // namespace velanto
