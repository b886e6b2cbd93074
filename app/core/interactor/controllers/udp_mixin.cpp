/*
 * Binds, hands out and closes the one UDP socket a mixin holds. startServer goes through
 * stopServer first, so a restart never leaves two held.
 */
#include "core/interactor/controllers/udp_mixin.h"

#include "core/utils/app_exception.h"

#include <memory>

namespace velanto {

QUdpSocket *bindAnnouncementSocket(quint16 port, QObject *parent)
{
    // Owned here until the bind succeeds, so the throw below frees it; the parent takes over only
    // afterwards.
    auto socket = std::make_unique<QUdpSocket>();
    if (!socket->bind(QHostAddress::AnyIPv4, port, QAbstractSocket::DontShareAddress))
        throw AppException(QStringLiteral("Failed to create datagram socket: ") + socket->errorString());
    socket->setParent(parent);
    return socket.release();
}

UdpMixin::UdpMixin(QObject *owner, quint16 udpPort) : m_owner(owner), m_udpPort(udpPort) {}

QCoro::Task<QUdpSocket *> UdpMixin::startServer()
{
    // The port is bound unshared, so the old socket has to release it before the new bind.
    stopServer();
    m_socket = bindAnnouncementSocket(m_udpPort, m_owner);
    co_return m_socket.data();
}

void UdpMixin::stopServer()
{
    QUdpSocket *socket = m_socket;
    m_socket = nullptr;
    if (!socket)
        return;
    // A bound datagram socket is never "open" as a device: its state tells.
    if (socket->state() != QAbstractSocket::UnconnectedState)
        socket->close();
    socket->deleteLater();
}

void UdpMixin::forgetSocket(QUdpSocket *socket)
{
    if (m_socket == socket)
        m_socket = nullptr;
}

} // namespace velanto
