#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpSocket>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

#include "core/extensions/socket_extensions.h"
#include "core/extensions/socket_reader.h"

namespace velanto {

struct SocketMixinTimeouts {
    std::chrono::milliseconds connect = kDeviceConnectTimeout;
    std::chrono::milliseconds read{2000};
    // Lets a reply of several lines arrive before its first chunk is taken.
    std::chrono::milliseconds longReplyPause{150};
};

// A request/response channel to one device at a time: write one command line,
// then read the first chunk the device sends back. Mixed into controllers
// (derive from it next to BaseController and pass `this` as owner).
//
// Exchanges must not overlap: await each socketSender before the next.
// Failures are AppExceptions; read failures read "Erro ao ler resposta [...]".
class SocketMixin {
public:
    explicit SocketMixin(QObject *owner, quint16 port = kDeviceCommandPort, SocketMixinTimeouts timeouts = {});
    virtual ~SocketMixin();

    SocketMixin(const SocketMixin &) = delete;
    SocketMixin &operator=(const SocketMixin &) = delete;

    // Connects to `ip` and makes it the channel's connection (the previous one
    // is not closed: the home controller keeps it in its connection table).
    QCoro::Task<QTcpSocket *> initSocket(QString ip);
    // Closes the channel's connection, if any, then initSocket(ip).
    QCoro::Task<QTcpSocket *> restartSocket(QString ip);
    // Sends one line and returns the first chunk of the reply. After a failed
    // exchange the next one to the same device reconnects first.
    QCoro::Task<QString> socketSender(QString line, bool longRet = false);
    QCoro::Task<QString> readSync(std::shared_ptr<SocketReader> reader, bool longRet);
    void mixinDispose();

    QTcpSocket *socket() const { return m_socket; }
    bool exchangeInProgress() const { return m_exchangeInProgress; }
    const QString &currentAddress() const { return m_currentAddress; }
    const QString &lastExchangeAddress() const { return m_lastExchangeAddress; }
    quint16 port() const { return m_port; }

protected:
    // Every controller clears it when constructed.
    void setExchangeInProgress(bool value) { m_exchangeInProgress = value; }

private:
    QPointer<QTcpSocket> m_socket;
    std::shared_ptr<SocketReader> m_reader;
    bool m_exchangeInProgress = false;
    QString m_currentAddress;
    QString m_lastExchangeAddress;

    QPointer<QObject> m_owner;
    quint16 m_port;
    SocketMixinTimeouts m_timeouts;
};

} // namespace velanto
