#pragma once

#include <QAbstractSocket>
#include <QObject>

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

signals:
    void fired();
};

} // namespace velanto
