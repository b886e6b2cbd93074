#pragma once

#include <QHash>
#include <QString>

#include <coroutine>
#include <deque>
#include <memory>

namespace velanto {

// One queue of exchanges per device address, shared by every request/response
// channel of the program: an exchange with a device starts only when the
// previous one with the same device has ended, whichever controller started
// either. A device reads one line at a time and answers in order; two
// exchanges in flight would each take the other's answer, or restart the
// connection under the first.
//
//     ExchangeQueues::Turn turn = co_await queues.turn(address);
//     ... write, read ...            // the turn ends when `turn` is destroyed
class ExchangeQueues {
    struct Waiter;
    struct Line {
        bool busy = false;
        std::deque<std::shared_ptr<Waiter>> waiting;
    };
    using Lines = QHash<QString, Line>;

public:
    // The right to exchange with one device; handing it on when it ends.
    class Turn {
    public:
        Turn() = default;
        Turn(std::shared_ptr<Lines> lines, QString address) : m_lines(std::move(lines)), m_address(std::move(address)) {}
        Turn(Turn &&other) noexcept : m_lines(std::move(other.m_lines)), m_address(std::move(other.m_address)) {}
        Turn &operator=(Turn &&other) noexcept;
        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;
        ~Turn() { release(); }

        void release();

    private:
        std::shared_ptr<Lines> m_lines;
        QString m_address;
    };

    class Awaiter {
    public:
        Awaiter(std::shared_ptr<Lines> lines, QString address) : m_lines(std::move(lines)), m_address(std::move(address)) {}
        // Moved only before it is awaited (the coroutine machinery may).
        Awaiter(Awaiter &&other) noexcept
            : m_lines(std::move(other.m_lines)), m_address(std::move(other.m_address)),
              m_waiter(std::move(other.m_waiter))
        {
        }
        Awaiter(const Awaiter &) = delete;
        Awaiter &operator=(const Awaiter &) = delete;
        Awaiter &operator=(Awaiter &&) = delete;
        ~Awaiter();

        bool await_ready();
        void await_suspend(std::coroutine_handle<> handle);
        Turn await_resume();

    private:
        std::shared_ptr<Lines> m_lines;
        QString m_address;
        std::shared_ptr<Waiter> m_waiter;
    };

    ExchangeQueues() : m_lines(std::make_shared<Lines>()) {}

    // Resumes (from the event loop) once every earlier exchange with
    // `address` has ended; at once when none is running.
    Awaiter turn(const QString &address) { return Awaiter(m_lines, address); }

    // Exchanges running or waiting for `address` (for tests and the log).
    qsizetype queued(const QString &address) const;

private:
    friend class Turn;
    static void handOn(const std::shared_ptr<Lines> &lines, const QString &address);

    std::shared_ptr<Lines> m_lines;
};

} // namespace velanto
