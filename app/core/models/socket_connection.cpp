#include "core/models/socket_connection.h"

namespace velanto {

SocketConnection SocketConnection::create(const QString &ip, const QString &macAddress, QTcpSocket *socket,
                                          CommandTimeouts timeouts)
{
    SocketConnection connection;
    connection.ip = ip;
    connection.macAddress = macAddress;
    connection.socket = socket;
    // The registry may be dropped from inside one of its own timer slots (an
    // owner that closes everything on a reported time-out), so it is silenced
    // at once and deleted by the event loop.
    connection.repository.reset(new SocketCommandsRespository(timeouts), [](SocketCommandsRespository *repository) {
        repository->shutdown();
        repository->deleteLater();
    });
    return connection;
}

} // namespace velanto
