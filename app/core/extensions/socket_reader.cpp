/*
 * Reads one chunk on demand: buffered bytes first, else a single wait that ends on data, a closed
 * connection or the timeout.
 */
#include "core/extensions/socket_reader.h"

#include "core/extensions/socket_wakeup.h"
#include "core/utils/app_exception.h"

#include <QCoro/QCoroSignal>

namespace velanto {

namespace {

const QString kEnded = QStringLiteral("Connection closed by the device");

} // namespace

QCoro::Task<std::optional<QByteArray>> SocketReader::next(std::chrono::milliseconds timeout)
{
    if (m_cancelled)
        throw AppException(QStringLiteral("Reader cancelled"));
    if (m_waiting)
        throw AppException(QStringLiteral("Already waiting for next."));
    // Checked before the connection state, so bytes left by a closed connection are still
    // delivered.
    if (m_socket && m_socket->bytesAvailable() > 0)
        co_return m_socket->readAll();
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        throw AppException(kEnded);

    m_waiting = true;
    {
        SocketWakeup wakeup(m_socket, SocketWakeup::ReadyRead);
        wakeup.setTimeout(timeout);
        co_await qCoro(&wakeup, &SocketWakeup::fired);
    }
    m_waiting = false;

    // The wakeup does not say why it fired, and the reader may have been cancelled meanwhile, so
    // the checks run again.
    if (m_cancelled)
        throw AppException(QStringLiteral("Reader cancelled"));
    if (m_socket && m_socket->bytesAvailable() > 0)
        co_return m_socket->readAll();
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        throw AppException(kEnded);
    co_return std::nullopt;
}

} // namespace velanto
