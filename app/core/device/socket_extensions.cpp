/*
 * Opens, writes to and tears down the TCP connection to a device. connectToDevice() hands over a
 * connected socket or throws after destroying it; writeLog() then sends single checked lines on
 * it.
 */
#include "core/device/socket_extensions.h"

#include "core/device/socket_wakeup.h"
#include "core/utils/app_exception.h"
#include "core/utils/log.h"

#include <QCoro/QCoroSignal>
#include <QHostAddress>
#include <QPointer>


namespace velanto::SocketExtensions {

bool isCommandLine(const QString &line)
{
    // Rejects tab, CR, LF, DEL (0x7f) and accented letters; an empty line passes.
    for (QChar c : line)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

void writeLog(QTcpSocket *socket, const QString &line)
{
    // Checked before the socket, so a bad line throws whatever the connection's state. It also
    // means toLatin1() loses nothing.
    if (!isCommandLine(line))
        throw AppException(QStringLiteral("Linha de comando inválida: só ASCII visível, sem quebra de linha"));
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        throw AppException(QStringLiteral("Bad state: the connection is closed"));
    if (socket->write(line.toLatin1() + "\r\n") < 0)
        throw AppException(QStringLiteral("Bad state: ") + socket->errorString());
    qCInfo(lcSocket).noquote() << "[DBG] >>> " + line;
}

void destroySocket(QTcpSocket *socket)
{
    if (!socket)
        return;
    socket->abort();
    // Deleted later, since the caller may be running inside one of the socket's own signals.
    socket->deleteLater();
}

QCoro::Task<QTcpSocket *> connectToDevice(QString ip, quint16 port, QObject *parent, std::chrono::milliseconds timeout)
{
    // Takes numeric addresses only; a host name gives a null address.
    const QHostAddress address(ip);
    if (address.isNull())
        throw AppException(QStringLiteral("Invalid address [") + ip + u']');
    QPointer<QTcpSocket> socket = new QTcpSocket(parent);
    // Attached before connecting, so no early signal is missed.
    SocketWakeup wakeup(socket, SocketWakeup::Connected);
    socket->connectToHost(address, port);
    // A connection that succeeded or failed at once would send no further signal, and is not
    // waited for.
    if (socket->state() != QAbstractSocket::ConnectedState && socket->state() != QAbstractSocket::UnconnectedState) {
        wakeup.setTimeout(timeout);
        co_await qCoro(&wakeup, &SocketWakeup::fired);
    }
    if (!socket)
        throw AppException(QStringLiteral("Connection cancelled"));
    if (socket->state() == QAbstractSocket::ConnectedState)
        co_return socket.data();
    // UnknownSocketError is the state before any error, so here it means that the timer fired
    // first. The text is read before the socket is destroyed.
    const QString failure = socket->error() != QAbstractSocket::UnknownSocketError
                                ? socket->errorString()
                                : QStringLiteral("Connection timed out");
    destroySocket(socket);
    throw AppException(failure);
}

} // namespace velanto::SocketExtensions
