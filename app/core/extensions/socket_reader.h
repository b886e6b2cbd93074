#pragma once

#include <QByteArray>
#include <QPointer>
#include <QTcpSocket>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

namespace velanto {

// A pull-style reader of a socket's incoming chunks. It takes nothing from the
// socket until a read is made, so a socket that only ever gets a continuous
// listener is left to it.
class SocketReader {
public:
    explicit SocketReader(QTcpSocket *socket) : m_socket(socket) {}

    // The next chunk (everything the socket holds when it wakes up), or nothing
    // when `timeout` passes first. Throws AppException when the connection has
    // ended (at once: an ended connection never delivers), when the reader was
    // cancelled, or with "Already waiting for next." when a read is pending.
    // The caller keeps the reader alive (shared) for the duration of the read.
    QCoro::Task<std::optional<QByteArray>> next(std::chrono::milliseconds timeout);

    // A cancelled reader refuses every later read.
    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }
    bool isWaiting() const { return m_waiting; }

private:
    QPointer<QTcpSocket> m_socket;
    bool m_waiting = false;
    bool m_cancelled = false;
};

} // namespace velanto
