#pragma once

#include <QObject>
#include <QPointer>
#include <QUdpSocket>

#include <QCoro/QCoroTask>

namespace velanto {

// The port every device announces itself to.
inline constexpr quint16 kAnnouncementPort = 4055;

// Holds at most one UDP socket listening for device announcements. The socket
// is a child of `owner`; the owner closes it through stopServer.
class UdpMixin {
public:
    explicit UdpMixin(QObject *owner, quint16 udpPort = kAnnouncementPort);
    virtual ~UdpMixin() = default;

    UdpMixin(const UdpMixin &) = delete;
    UdpMixin &operator=(const UdpMixin &) = delete;

    // Closes and forgets the socket held, then binds a new one to every local
    // IPv4 address on the port. A failed bind throws AppException whose message
    // begins with "Failed to create datagram socket".
    [[nodiscard]] QCoro::Task<QUdpSocket *> startServer();
    // Closes the held socket, if any, and forgets it; harmless when none is held.
    void stopServer();

    QUdpSocket *udpSocket() const { return m_socket; }
    quint16 udpPort() const { return m_udpPort; }

protected:
    // Forgets `socket` if it is still the one held (a newer one is kept).
    void forgetSocket(QUdpSocket *socket);

private:
    QObject *m_owner;
    quint16 m_udpPort;
    QPointer<QUdpSocket> m_socket;
};

// Binds a socket the way every announcement listener does: all local IPv4
// addresses, one listener per port (a second bind fails instead of splitting
// the datagrams between two sockets). Throws like UdpMixin::startServer.
QUdpSocket *bindAnnouncementSocket(quint16 port, QObject *parent);

} // namespace velanto
