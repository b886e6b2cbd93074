#include "modules/home/controllers/home_connections.h"

#include "core/extensions/socket_extensions.h"
#include "core/utils/app_exception.h"
#include "core/utils/log.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QScopeGuard>

namespace velanto {

namespace Ext = SocketConnectionExt;

HomeConnections::HomeConnections(QObject *owner, Ext::OnData onData, Ext::OnError onError)
    : SocketMixin(owner), m_owner(owner), m_onData(std::move(onData)), m_onError(std::move(onError))
{
    setExchangeInProgress(false);
}

HomeConnections::~HomeConnections()
{
    Ext::cancelAll(m_table);
}

QCoro::Task<void> HomeConnections::open(QList<DeviceModel> devices,
                                        std::function<void(const DeviceModel &)> unreachable)
{
    QPointer<QObject> owner = m_owner;
    ++m_opening;
    // Counted down however the opening ends (the owner's death included: then
    // nothing is read any more).
    auto opened = qScopeGuard([this, owner] {
        if (owner)
            --m_opening;
    });
    for (const DeviceModel &device : devices) {
        const QString ip = device.ip();
        bool failed = false;
        try {
            const SocketConnection *existing = m_table.find(ip);
            if (existing && existing->isListening) {
                qCDebug(lcController).noquote() << "[DBG] Ignoring open socket to [" + ip + "]";
                continue;
            }
            if (!existing) {
                QTcpSocket *socket = co_await initSocket(ip);
                if (!owner)
                    co_return;
                if (m_table.contains(ip)) {
                    // Another opening got there first while we waited: one connection per device.
                    SocketExtensions::destroySocket(socket);
                    continue;
                }
                qCDebug(lcController).noquote() << "[DBG] Socket open on address [" + ip + "]";
                m_table.insert(SocketConnection::create(ip, device.macAddress(), socket));
            } else {
                co_await restart(ip);
            }
        } catch (...) {
            failed = true;
        }
        // The wait may have ended because the owner went away (the sockets
        // are its children): then nothing of it may be touched.
        if (!owner)
            co_return;
        if (failed) {
            qCDebug(lcController).noquote() << "[DBG] Error to open socket on [" + ip + "]";
            if (unreachable)
                unreachable(device);
        }
    }
    listen(QString());
}

QCoro::Task<void> HomeConnections::restart(QString ip, std::function<void()> onListenError)
{
    QPointer<QObject> owner = m_owner;
    qCDebug(lcController).noquote() << "[DBG] Socket restart [" + ip + "]";
    // Not restartSocket: the channel's own socket is whichever device was
    // connected last, and that is another device's listening connection. Only
    // this device's old connection is replaced, and closed.
    QTcpSocket *socket = co_await initSocket(ip);
    if (!owner)
        co_return;
    SocketConnection *old = m_table.find(ip);
    if (!old) {
        // The connections were closed while we reconnected (page covered,
        // project changed): nothing to restore.
        SocketExtensions::destroySocket(socket);
        throw AppException(QStringLiteral("Conexão não encontrada"));
    }
    if (old->socket != socket)
        SocketExtensions::destroySocket(old->socket);
    Ext::updateSocket(m_table, ip, socket);
    listen(ip, std::move(onListenError));
}

void HomeConnections::closeAll()
{
    Ext::cancelAll(m_table);
}

void HomeConnections::send(const QString &line, const QString &ip, const QString &mac)
{
    Ext::send(m_table, line, ip, mac);
}

bool HomeConnections::isReady(const QString &mac) const
{
    for (const SocketConnection &connection : m_table.values())
        if (connection.macAddress.compare(mac, Qt::CaseInsensitive) == 0)
            return connection.isListening && connection.socket
                   && connection.socket->state() == QAbstractSocket::ConnectedState;
    return false;
}

QCoro::Task<bool> HomeConnections::whenReady(QString mac, std::chrono::milliseconds bound)
{
    QPointer<QObject> owner = m_owner;
    QElapsedTimer clock;
    clock.start();
    // Polled: an opening is a short, rare moment, and a look every few
    // milliseconds costs nothing next to a connect.
    while (owner && !isReady(mac) && isOpening() && clock.elapsed() < bound.count()) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    }
    co_return owner && isReady(mac);
}

QCoro::Task<bool> HomeConnections::answers(QString ip)
{
    try {
        QTcpSocket *probe = co_await SocketExtensions::connectToDevice(ip, port(), m_owner);
        SocketExtensions::destroySocket(probe);
        co_return true;
    } catch (...) {
        co_return false;
    }
}

void HomeConnections::listen(const QString &ip, std::function<void()> onListenError)
{
    Ext::OnData onData = m_onData;
    Ext::OnError onError = [handler = m_onError, onListenError](const QString &message, const QString &from) {
        if (handler)
            handler(message, from);
        if (onListenError)
            onListenError();
    };
    if (ip.isEmpty())
        Ext::listenAll(m_table, onData, onError);
    else
        Ext::listenTo(m_table, ip, onData, onError);
}

} // namespace velanto
