#pragma once

#include <QAbstractSocket>
#include <QObject>
#include <QTimer>

#include <chrono>

namespace velanto {

// Lets a coroutine wait for the first of several socket events with one
// co_await (QCoro waits for one signal at a time). It also fires when the
// socket is destroyed, so a waiter is never left hanging on a dead socket.
class SocketWakeup : public QObject {
    Q_OBJECT
public:
    enum Event { Connected = 1, ReadyRead = 2, Ended = 4 };

    SocketWakeup(QAbstractSocket *socket, int events)
    {
        if (events & Connected)
            connect(socket, &QAbstractSocket::connected, this, &SocketWakeup::fired);
        if (events & ReadyRead)
            connect(socket, &QAbstractSocket::readyRead, this, &SocketWakeup::fired);
        connect(socket, &QAbstractSocket::errorOccurred, this, &SocketWakeup::fired);
        connect(socket, &QAbstractSocket::disconnected, this, &SocketWakeup::fired);
        connect(socket, &QObject::destroyed, this, &SocketWakeup::fired);
    }

    // Also fires when `timeout` has passed, never before it (a coarse timer
    // may fire 5 % early, which would cut a 3 s connect short).
    void setTimeout(std::chrono::milliseconds timeout)
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &SocketWakeup::fired);
        m_timer.start(timeout);
    }

signals:
    void fired();

private:
    QTimer m_timer;
};

} // namespace velanto
