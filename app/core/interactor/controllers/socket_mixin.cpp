/*
 * Runs one command and its reply at a time over a TCP connection. socketSender writes a line to
 * the socket initSocket stored, then readSync takes one chunk from the matching reader.
 * m_exchangeInProgress goes up before the write and down once the reply is in, so an exchange that
 * threw leaves it up and the next send reconnects. The owner may go away during a wait, so members
 * are touched afterwards only once a QPointer guard has been checked.
 */
#include "core/interactor/controllers/socket_mixin.h"

#include "core/extensions/chunk_assembler.h"
#include "core/utils/app_exception.h"
#include "core/utils/log.h"

#include <QCoro/QCoroTimer>

namespace velanto {

namespace {

// The channel's owner went away while we waited; nothing of it may be touched.
[[noreturn]] void failDisposed()
{
    throw AppException(QStringLiteral("Canal encerrado"));
}


} // namespace

SocketMixin::SocketMixin(QObject *owner, quint16 port, SocketMixinTimeouts timeouts)
    : m_owner(owner), m_port(port), m_timeouts(timeouts)
{
}

SocketMixin::~SocketMixin() = default;

QCoro::Task<QTcpSocket *> SocketMixin::initSocket(QString ip)
{
    QPointer<QObject> guard(m_owner);
    // Stored before the wait, so that after a failed connect a later reconnect from socketSender
    // goes to this address, not the earlier one.
    m_currentAddress = ip;
    m_lastExchangeAddress = ip;
    const quint16 port = m_port;
    const auto timeout = m_timeouts.connect;
    QTcpSocket *socket = co_await SocketExtensions::connectToDevice(ip, port, guard, timeout);
    if (!guard)
        failDisposed();
    m_socket = socket;
    m_reader = std::make_shared<SocketReader>(socket);
    co_return socket;
}

QCoro::Task<QTcpSocket *> SocketMixin::restartSocket(QString ip)
{
    if (m_socket) {
        SocketExtensions::destroySocket(m_socket);
        // Cleared before connecting: if the connect throws, socketSender finds no socket instead
        // of the destroyed one.
        m_socket = nullptr;
    }
    co_return co_await initSocket(ip);
}

QCoro::Task<QString> SocketMixin::socketSender(QString line, bool longRet)
{
    QPointer<QObject> guard(m_owner);
    if (m_lastExchangeAddress != m_currentAddress)
        m_exchangeInProgress = false;
    if (m_exchangeInProgress && !m_currentAddress.isEmpty()) {
        co_await restartSocket(m_currentAddress);
        if (!guard)
            failDisposed();
    }
    m_lastExchangeAddress = m_currentAddress;
    // Raised before the socket check, so a send refused there also makes the next one reconnect,
    // provided an address is known.
    m_exchangeInProgress = true;
    if (!m_socket || !m_reader)
        throw AppException(QStringLiteral("É necessário incializar o socket"));
    SocketExtensions::writeLog(m_socket, line);
    const QString reply = co_await readSync(m_reader, longRet);
    if (!guard)
        failDisposed();
    m_exchangeInProgress = false;
    co_return reply;
}

QCoro::Task<QString> SocketMixin::readSync(std::shared_ptr<SocketReader> reader, bool longRet)
{
    // The limits are copied before the first suspension and the reader is held by shared_ptr, so
    // resuming after mixinDispose needs nothing of the mixin.
    const auto pause = m_timeouts.longReplyPause;
    const auto limit = m_timeouts.read;
    std::exception_ptr failure;
    try {
        if (longRet)
            co_await QCoro::sleepFor(pause);
        const std::optional<QByteArray> chunk = co_await reader->next(limit);
        if (!chunk)
            throw AppException(QStringLiteral("App timeout"));
        const QString text = QString::fromLatin1(*chunk);
        qCDebug(lcSocket).noquote() << "[DBG] <<< " + loggedText(text);
        co_return text;
    } catch (...) {
        failure = std::current_exception();
    }
    reader->cancel();
    throw AppException(QStringLiteral("Erro ao ler resposta [") + failureText(failure) + u']');
}

void SocketMixin::mixinDispose()
{
    if (m_socket)
        SocketExtensions::destroySocket(m_socket);
    if (m_reader)
        m_reader->cancel();
    m_socket = nullptr;
    m_reader.reset();
}

} // namespace velanto
