/*
 * Presents a connected QTcpSocket as a transport by passing on its readyRead and errorOccurred
 * signals, the latter raised also when the peer closes. Once the socket is gone, reads give
 * nothing and writes report false.
 */
#include "core/device/device_transport.h"

#include "core/device/socket_extensions.h"

namespace velanto {

TcpTransport::TcpTransport(QTcpSocket *socket, QObject *parent) : DeviceTransport(parent), m_socket(socket)
{
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, &DeviceTransport::readyRead);
    connect(socket, &QAbstractSocket::errorOccurred, this, &DeviceTransport::failed);
}

bool TcpTransport::isOpen() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

bool TcpTransport::write(const QByteArray &bytes)
{
    return isOpen() && m_socket->write(bytes) >= 0;
}

QByteArray TcpTransport::readAll()
{
    return m_socket ? m_socket->readAll() : QByteArray();
}

QString TcpTransport::errorString() const
{
    return m_socket ? m_socket->errorString() : QStringLiteral("Connection closed");
}

void TcpTransport::close()
{
    if (m_socket) {
        // Disconnecting first keeps the abort from surfacing as failed. Deletion is deferred
        // because close() may run inside a handler of this transport's own signal, as when a
        // session drops the link while draining.
        disconnect(m_socket, nullptr, this, nullptr);
        m_socket->abort();
    }
    deleteLater();
}

namespace {

// A coroutine of its own, not the connector's lambda: the lambda's captures
// may be gone while it waits.
QCoro::Task<DeviceTransport *> connectTcp(QString address, quint16 port, QObject *parent,
                                          std::chrono::milliseconds timeout)
{
    // The parent may be destroyed during the wait; the guarded pointer then reads null instead of
    // dangling.
    QPointer<QObject> owner(parent);
    QTcpSocket *socket = co_await SocketExtensions::connectToDevice(address, port, parent, timeout);
    co_return new TcpTransport(socket, owner);
}

} // namespace

DeviceConnector TcpTransport::connector(quint16 port)
{
    return [port](QString address, QObject *parent, std::chrono::milliseconds timeout) {
        return connectTcp(std::move(address), port, parent, timeout);
    };
}

} // namespace velanto
