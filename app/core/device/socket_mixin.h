#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpSocket>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

#include "core/device/socket_extensions.h"
#include "core/device/exchange_reader.h"
#include "core/device/exchange_queue.h"

namespace velanto {

struct SocketMixinTimeouts {
    std::chrono::milliseconds connect = kDeviceConnectTimeout;
    std::chrono::milliseconds read{2000};
    // Lets a reply of several lines arrive before its first chunk is taken.
    std::chrono::milliseconds longReplyPause{150};
};

// A request/response channel to one device at a time: write one command line,
// then read the line that answers it. Mixed into controllers (derive from it
// next to BaseController and pass `this` as owner).
//
// Exchanges never overlap: each waits for its turn in the device's queue
// (shared by every channel given the same queues), so callers may start them
// from anywhere, awaited or not. Lines that answer no request are changes made
// by another controller; they go to the handler set with onPushed.
// Failures are AppExceptions; read failures read "Erro ao ler resposta [...]".
class SocketMixin {
public:
    explicit SocketMixin(QObject *owner, quint16 port = kDeviceCommandPort, SocketMixinTimeouts timeouts = {},
                         std::shared_ptr<ExchangeQueues> queues = {});
    virtual ~SocketMixin();

    SocketMixin(const SocketMixin &) = delete;
    SocketMixin &operator=(const SocketMixin &) = delete;

    // Connects to `ip` and makes it the channel's connection (the previous one
    // is not closed: the home controller keeps it in its connection table).
    [[nodiscard]] QCoro::Task<QTcpSocket *> initSocket(QString ip);
    // Closes the channel's connection, if any, then initSocket(ip).
    [[nodiscard]] QCoro::Task<QTcpSocket *> restartSocket(QString ip);
    // Sends one line, once every earlier exchange with the device has ended,
    // and returns the line that answers it (for a whole-device query, the
    // answering lines received together). After a failed exchange the next
    // one to the same device reconnects first.
    [[nodiscard]] QCoro::Task<QString> socketSender(QString line, bool longRet = false);
    void mixinDispose();
    // Where the lines go that answer no request (the line without its end).
    void onPushed(std::function<void(const QString &line)> handler) { m_pushed = std::move(handler); }
    const std::shared_ptr<ExchangeQueues> &exchangeQueues() const { return m_queues; }

    QTcpSocket *socket() const { return m_socket; }
    bool exchangeInProgress() const { return m_exchangeInProgress; }
    const QString &currentAddress() const { return m_currentAddress; }
    quint16 port() const { return m_port; }

protected:
    // Every controller clears it when constructed.
    void setExchangeInProgress(bool value) { m_exchangeInProgress = value; }

private:
    ExchangeReader *reader();

    QPointer<QTcpSocket> m_socket;
    // Made at the first exchange on the socket: until then the socket's bytes
    // are left to whoever else listens to it.
    QPointer<ExchangeReader> m_reader;
    std::shared_ptr<ExchangeQueues> m_queues;
    std::function<void(const QString &)> m_pushed;
    bool m_exchangeInProgress = false;
    QString m_currentAddress;
    QString m_lastExchangeAddress;

    QPointer<QObject> m_owner;
    quint16 m_port;
    SocketMixinTimeouts m_timeouts;
};

} // namespace velanto
